#include "td/data/info/TDLevelInfoData.h"

#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsNode.h"
#include "td/data/DataReading.h"

namespace TD
{
Engine::CResourceHandle CAhsTDLevelInfoLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CTDLevelInfoData>(_strName);
}

void CAhsTDLevelInfoLoader::ReadStepData(const Engine::CTypedResourceHandle<Game::CProgressionStepData>& _Step,
                                         Base::CStreamReader& _Reader, const Engine::CAhsNode& _Root)
{
    Game::CAhsProgressionStepLoader::ReadStepData(_Step, _Reader, _Root);
    Engine::CTypedResourceHandle<CTDLevelInfoData> Data(_Step);
    if (Data.Get() == nullptr)
        return;
    if (const Engine::CAhsNode* pNode = _Root.FindNode("MenuRtc"))
        Data->m_MenuRtc = pNode->GetValueAsFileName();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("WinRtcIdentifier"))
        Data->m_strWinRtcIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("LoseRtcIdentifier"))
        Data->m_strLoseRtcIdentifier = pNode->GetValue();
    // A cow on every tile of the largest grid at most.
    if (const Engine::CAhsNode* pNode = _Root.FindNode("CowCount"))
        Data->m_uCowCount = DataFile::ReadUnsigned(*Data, "CowCount", pNode->GetValue(),
                                                   DataFile::kMostTileIndex + 1);
    if (const Engine::CAhsNode* pNode = _Root.FindNode("Category"))
        Data->m_strCategory = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("LevelUnlocked"))
        Data->m_LevelUnlocked = pNode->GetValueAsFileName();
}
} // namespace TD
