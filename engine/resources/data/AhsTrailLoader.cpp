#include "engine/resources/data/AhsTrailLoader.h"

#include "base/Array.h"
#include "base/Exception.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/TrailData.h"

namespace Engine
{
CResourceHandle CAhsTrailLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CTrailData>(_strName);
}

void CAhsTrailLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CTrailData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CResourceManager& Manager = GetResourceManager();
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode* pRoot = Document.GetRoot();

    // Checked before anything is set, so a refused file changes nothing. A
    // size made up from one word would draw a trail nobody wrote.
    const CAhsNode* pSize = pRoot->FindNode("SampleSize");
    if (pSize != nullptr)
    {
        Base::CArray<Base::CString> Words;
        pSize->GetValue().Split(" ", Words);
        if (Words.GetSize() < 2)
            throw Base::CException("Words.GetSize() >= 2", "The trail " + Data->GetName() +
                                                               " has a SampleSize without two numbers: \"" +
                                                               pSize->GetValue() + "\"");
    }

    if (const CAhsNode* pNode = pRoot->FindNode("SampleLifeTime"))
        Data->SetSampleLifeTime(Base::ConvertToFloat(pNode->GetValue()));
    if (const CAhsNode* pNode = pRoot->FindNode("MaxSampleCount"))
        Data->SetMaxSampleCount(Base::ConvertToUInt(pNode->GetValue()));
    // More than two words are reported by the reading and the first two kept.
    if (pSize != nullptr)
        Data->SetSampleSize(pSize->GetValueAsFloat2());
    if (const CAhsNode* pNode = pRoot->FindNode("SampleMaterial"))
        Data->SetSampleMaterial(CTypedResourceHandle<CMaterial>(Manager.LoadResource(pNode->GetValueAsFileName())));
}
} // namespace Engine
