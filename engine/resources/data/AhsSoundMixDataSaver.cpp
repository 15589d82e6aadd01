/*
 * Writes each sound of a mix as a node whose value is the sound's name and whose children are its
 * settings. The document is built in memory and passed to the writer last, after both checks on
 * the handle.
 */
#include "engine/resources/data/AhsSoundMixDataSaver.h"

#include "base/Assert.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/data/SoundMixData.h"

namespace Engine
{
void CAhsSoundMixDataSaver::Save(const CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    if (!_pResource.IsValidHandle())
        Refuse(_pResource, "the handle holds no resource");
    CTypedResourceHandle<CSoundMixData> Data(_pResource);
    if (Data.Get() == nullptr)
        Refuse(_pResource, "the handle holds no resource of the saver's type");

    CAhsDocument Document;
    for (const auto& [strName, Info] : Data->GetSoundMixes())
    {
        CAhsNode* pSound = Document.GetRoot()->AddChild("Sound");
        // The name goes into the value because that is where the loader reads its key; the node
        // name "Sound" is the same for each entry.
        pSound->SetValue(strName);
        pSound->AddChild("Volume")->SetValue(Info.m_fVolume);
        pSound->AddChild("MinPitchRatio")->SetValue(Info.m_fMinPitchRatio);
        pSound->AddChild("MaxPitchRatio")->SetValue(Info.m_fMaxPitchRatio);
        pSound->AddChild("Priority")->SetValue(Info.m_uPriority);
        pSound->AddChild("MaxInstance")->SetValue(Info.m_uMaxInstance);
        pSound->AddChild("Type")->SetValue(ConvertToString(Info.m_Type));
    }
    // A mix without sounds reaches this point too and is written as a root without children.
    WriteDocument(_pResource, Document, _Writer);
}
} // namespace Engine
