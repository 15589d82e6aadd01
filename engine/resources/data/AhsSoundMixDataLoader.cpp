/*
 * Fills a sound mix from a document in which each child of the root describes one sound. Load
 * parses the whole text, turns the children into name and settings pairs in a local list, and only
 * then hands them to the resource. Nothing is cleared beforehand, so loading adds to whatever the
 * mix already holds.
 */
#include "engine/resources/data/AhsSoundMixDataLoader.h"

#include <utility>
#include <vector>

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
    // The typed handle gives null for a resource that is not a sound mix; Load then returns
    // without reading from the stream.
    CTypedResourceHandle<CSoundMixData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);

    // Every entry is read before the first is kept, so a refused file
    // changes nothing.
    std::vector<std::pair<Base::CString, CSoundMixInfo>> Entries;
    // The child's own name is not looked at: its value names the sound, and its nodes hold the
    // settings.
    for (CAhsNode* pEntry = Document.GetRoot()->GetFirstChild(); pEntry != nullptr; pEntry = pEntry->GetNextSibling())
    {
        // A fresh object for each sound, so an entry the file leaves out keeps its default and
        // never takes the value of the sound before it.
        CSoundMixInfo Info;
        if (const CAhsNode* pNode = pEntry->FindNode("Volume"))
            Info.m_fVolume = DataNumber::ReadFloat("Volume", pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MinPitchRatio"))
            Info.m_fMinPitchRatio = DataNumber::ReadFloat("MinPitchRatio", pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MaxPitchRatio"))
            Info.m_fMaxPitchRatio = DataNumber::ReadFloat("MaxPitchRatio", pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("Priority"))
            Info.m_uPriority = DataNumber::ReadUnsigned("Priority", pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("MaxInstance"))
            Info.m_uMaxInstance = DataNumber::ReadUnsigned("MaxInstance", pNode->GetValue());
        if (const CAhsNode* pNode = pEntry->FindNode("Type"))
            Info.m_Type = ConvertToSoundType(pNode->GetValue());
        Entries.emplace_back(pEntry->GetValueAsFileName().GetFullFileName(), Info);
    }
    // Entries are handed over in file order, and a sound listed twice is set twice.
    for (const auto& [strName, Info] : Entries)
        Data->SetSoundMix(strName, Info);
}
} // namespace Engine
