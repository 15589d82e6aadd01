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
    Engine::CTypedResourceHandle<CTDLevelInfoData> Data(_Step);
    try
    {
        Game::CAhsProgressionStepLoader::ReadStepData(_Step, _Reader, _Root);
        if (Data.Get() != nullptr)
            ReadLevelKeys(*Data, _Root);
    }
    catch (...)
    {
        // Refused, the level is left as created (the step's part is left so
        // by the step's loader): no cow count, unlocked level or cut-scene
        // of a damaged file is kept.
        if (CTDLevelInfoData* pData = Data.Get())
        {
            pData->m_MenuRtc = Base::CFileName();
            pData->m_LevelUnlocked = Base::CFileName();
            pData->m_strCategory = Base::CString();
            pData->m_strWinRtcIdentifier = Base::CString();
            pData->m_strLoseRtcIdentifier = Base::CString();
            pData->m_uCowCount = 0;
        }
        throw;
    }
}

void CAhsTDLevelInfoLoader::ReadLevelKeys(CTDLevelInfoData& _Data, const Engine::CAhsNode& _Root)
{
    if (const Engine::CAhsNode* pNode = _Root.FindNode("MenuRtc"))
        _Data.m_MenuRtc = pNode->GetValueAsFileName();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("WinRtcIdentifier"))
        _Data.m_strWinRtcIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("LoseRtcIdentifier"))
        _Data.m_strLoseRtcIdentifier = pNode->GetValue();
    // A cow on every tile of the largest grid at most.
    if (const Engine::CAhsNode* pNode = _Root.FindNode("CowCount"))
        _Data.m_uCowCount = DataFile::ReadUnsigned(_Data, "CowCount", pNode->GetValue(), DataFile::kMostTileIndex + 1);
    if (const Engine::CAhsNode* pNode = _Root.FindNode("Category"))
        _Data.m_strCategory = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("LevelUnlocked"))
        _Data.m_LevelUnlocked = pNode->GetValueAsFileName();
}
} // namespace TD
