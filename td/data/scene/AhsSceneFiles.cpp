/*
 * Reads and writes the two-key text form that both scene kinds share: one template body serves the
 * two, and the explicit instantiations at the end produce their code. Loading parses the body into
 * a document and takes over the keys it finds, so an absent key leaves its field as it was. Saving
 * builds a fresh document with both keys and hands it to the writer last.
 */
#include "td/data/scene/AhsSceneFiles.h"

#include "base/Assert.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "td/data/DataReading.h"

namespace TD
{
template <class Scene>
Engine::CResourceHandle CAhsSceneLoader<Scene>::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<Scene>(_strName);
}

template <class Scene>
void CAhsSceneLoader<Scene>::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                  uint32_t _uLength)
{
    Engine::CTypedResourceHandle<Scene> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Engine::CAhsNode& Root = *Document.GetRoot();
    if (const Engine::CAhsNode* pRtc = Root.FindNode("Rtc"))
        Data->m_Rtc = DataFile::Request<Engine::CRtcData>(*Data, "Rtc", pRtc->GetValueAsFileName());
    if (const Engine::CAhsNode* pSize = Root.FindNode("Size"))
        Data->m_Size = DataFile::ReadVector(*Data, "Size", pSize->GetValue(), DataFile::kSizes);
}

template <class Scene>
void CAhsSceneSaver<Scene>::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_Resource.IsValidHandle());
    Engine::CTypedResourceHandle<Scene> Data(_Resource);
    if (Data.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    Engine::CAhsDocument Document;
    // A scene without a cut-scene still gets the key, with an empty value.
    Document.GetRoot()->AddChild("Rtc")->SetValue(Data->m_Rtc.Get() != nullptr ? Data->m_Rtc->GetName()
                                                                                : Base::CString());
    Document.GetRoot()->AddChild("Size")->SetValue(DataFile::WriteVector(Data->m_Size));
    WriteDocument(_Resource, Document, _Writer);
}

// The bodies live in this source file, so a further scene kind needs its own lines here.
template class CAhsSceneLoader<CBarnData>;
template class CAhsSceneLoader<CShipData>;
template class CAhsSceneSaver<CBarnData>;
template class CAhsSceneSaver<CShipData>;
} // namespace TD
