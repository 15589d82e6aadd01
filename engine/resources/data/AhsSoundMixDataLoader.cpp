#include "engine/resources/data/AhsSoundMixDataLoader.h"

#include "base/FileName.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/SoundMixData.h"

namespace Engine
{
CResourceHandle CAhsSoundMixDataLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CSoundMixData>(_strName);
}

void CAhsSoundMixDataLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                  uint32_t _uLength)
{
    CTypedResourceHandle<CSoundMixData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);

    for (CAhsNode* pEntry = Document.GetRoot()->GetFirstChild(); pEntry != nullptr; pEntry = pEntry->GetNextSibling())
    {
        CSoundMixInfo Info;
        if (const CAhsNode* pNode = pEntry->FindNode("Volume"))
            Info.m_fVolume = Base::ConvertToFloat(pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MinPitchRatio"))
            Info.m_fMinPitchRatio = Base::ConvertToFloat(pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MaxPitchRatio"))
            Info.m_fMaxPitchRatio = Base::ConvertToFloat(pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("Priority"))
            Info.m_uPriority = Base::ConvertToUInt(pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MaxInstance"))
            Info.m_uMaxInstance = Base::ConvertToUInt(pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("Type"))
            Info.m_Type = ConvertToSoundType(pNode->GetValue());
        Data->SetSoundMix(pEntry->GetValueAsFileName().GetFullFileName(), Info);
    }
}
} // namespace Engine
