// One level as a step of the story line or of a level category: the common
// step data, and the level's own menu data (menu cut-scene, win and lose
// cut-scene identifiers, cow count, category, the challenge level it
// unlocks). Loaded from "ahslevelinfo" files, never saved.
#pragma once

#include <cstdint>

#include "base/FileName.h"
#include "base/String.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "game/progression/ProgressionStepData.h"

namespace TD
{
class CTDLevelInfoData : public Game::CProgressionStepData
{
    BASE_DECLARE_TYPE(CTDLevelInfoData, Game::CProgressionStepData)
public:
    Base::CFileName m_MenuRtc;
    Base::CFileName m_LevelUnlocked;
    Base::CString m_strCategory;
    Base::CString m_strWinRtcIdentifier;
    Base::CString m_strLoseRtcIdentifier;
    // A file without "CowCount" has none.
    uint32_t m_uCowCount = 0;
};

class CAhsTDLevelInfoLoader : public Game::CAhsProgressionStepLoader
{
    BASE_DECLARE_TYPE(CAhsTDLevelInfoLoader, Game::CAhsProgressionStepLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // The step's common keys, then the level's own.
    void ReadStepData(const Engine::CTypedResourceHandle<Game::CProgressionStepData>& _Step,
                      Base::CStreamReader& _Reader, const Engine::CAhsNode& _Root) override;

private:
    static void ReadLevelKeys(CTDLevelInfoData& _Data, const Engine::CAhsNode& _Root);
};

using CAhsTDLevelInfoLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsTDLevelInfoLoader>;
} // namespace TD
