#include "td/app/TDSave.h"

#include <algorithm>

#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/Logger.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/AchievementManager.h"
#include "td/app/LevelProgression.h"
#include "td/app/StatManager.h"
#include "td/app/TD.h"
#include "td/app/TDLevelInfo.h"
#include "td/data/save/TDSaveData.h"

namespace TD
{
namespace
{
uint32_t LevelKey(const CTDLevelInfo& _Level)
{
    const Base::CString strName = _Level.GetStepFileName().GetFullFileName();
    return Base::CCRC32::Compute(strName.data(), strName.size());
}

void StoreLevels(CTDSaveData& _Data, const CLevelProgression& _Levels)
{
    for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
    {
        const CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i);
        if (pLevel == nullptr || pLevel->IsLocked())
            continue;
        SSavedLevel& Saved = _Data.m_Levels.emplace_back();
        Saved.m_uKey = LevelKey(*pLevel);
        Saved.m_Normal = pLevel->GetResults(false);
        Saved.m_Veteran = pLevel->GetResults(true);
    }
}

// The manager and the record name their counters alike, so one copy serves
// both ways.
template <class From, class To> void CopyStatistics(const From& _From, To& _To)
{
    _To.m_uTowersOverclocked = _From.m_uTowersOverclocked;
    _To.m_uElementsBuilt = _From.m_uElementsBuilt;
    _To.m_uWrenchUses = _From.m_uWrenchUses;
    _To.m_uZapperBreakdowns = _From.m_uZapperBreakdowns;
    _To.m_uCowsSaved = _From.m_uCowsSaved;
    _To.m_uCowsLost = _From.m_uCowsLost;
    _To.m_uGamePauses = _From.m_uGamePauses;
    _To.m_uBestBombCount = _From.m_uBestBombCount;
    _To.m_uCowWalkingDistance = _From.m_uCowWalkingDistance;
    _To.m_uCowRunningDistance = _From.m_uCowRunningDistance;
    _To.m_uCowLiftedDistance = _From.m_uCowLiftedDistance;
    _To.m_uZappingTime = _From.m_uZappingTime;
}

// The level category of every category step, in order; a category without
// one is skipped.
template <class Visit> void ForEachCategory(CLevelCategories* _pCategories, Visit _Visit)
{
    if (_pCategories == nullptr)
        return;
    for (uint32_t i = 0; i < _pCategories->GetProgressionStepCount(); ++i)
    {
        Game::CProgressionStep* pStep = _pCategories->GetStep(i);
        CLevelProgression* pLevels =
            pStep != nullptr ? _pCategories->GetLevelCategory(pStep->GetStepFileName()) : nullptr;
        if (pLevels != nullptr)
            _Visit(*pStep, *pLevels);
    }
}

// True when some level ends unlocked.
bool ApplyLevels(const CTDSaveData& _Data, CLevelProgression& _Levels)
{
    bool bAnyUnlocked = false;
    for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
    {
        CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i);
        if (pLevel == nullptr)
            continue;
        const uint32_t uKey = LevelKey(*pLevel);
        const auto oSaved =
            std::find_if(_Data.m_Levels.begin(), _Data.m_Levels.end(),
                         [uKey](const SSavedLevel& _Level) { return _Level.m_uKey == uKey; });
        if (oSaved == _Data.m_Levels.end())
        {
            pLevel->ClearResults();
            pLevel->Lock();
            continue;
        }
        pLevel->Unlock();
        pLevel->GetResults(false) = oSaved->m_Normal;
        pLevel->GetResults(true) = oSaved->m_Veteran;
        bAnyUnlocked = true;
    }
    return bAnyUnlocked;
}
} // namespace

CSaveGameState CSaveGameState::FromGame(CTD& _Game)
{
    CSaveGameState State;
    State.m_pStoryLine = _Game.GetStoryLine();
    State.m_pChallenges = _Game.GetChallengeCategories();
    State.m_pExtras = _Game.GetDLCCategories();
    State.m_pAchievements = _Game.GetAchievementManager();
    State.m_pMixer =
        _Game.GetSoundPlayer() != nullptr ? _Game.GetSoundPlayer()->GetSoundMixer() : nullptr;
    State.m_bVeteranMode = _Game.IsVeteranModeEnabled();
    State.m_uTotalTime = _Game.GetTotalTime();
    if (const CStatManager* pStatistics = _Game.GetStatManager())
        CopyStatistics(*pStatistics, State.m_Statistics);
    return State;
}

void CSaveGameState::ToGame(CTD& _Game) const
{
    _Game.SetVeteranMode(m_bVeteranMode);
    _Game.SetTotalTimeAtLeast(m_uTotalTime);
    if (CStatManager* pStatistics = _Game.GetStatManager())
        CopyStatistics(m_Statistics, *pStatistics);
}

void StoreSaveData(CTDSaveData& _Data, const CSaveGameState& _State)
{
    if (_State.m_pMixer != nullptr)
    {
        _Data.m_fMusicVolume = _State.m_pMixer->GetGeneralVolume(Engine::SoundType::Music);
        _Data.m_fEffectsVolume = _State.m_pMixer->GetGeneralVolume(Engine::SoundType::FX);
    }
    _Data.m_bVeteranMode = _State.m_bVeteranMode;

    _Data.m_Levels.clear();
    if (_State.m_pStoryLine != nullptr)
        StoreLevels(_Data, *_State.m_pStoryLine);
    for (CLevelCategories* pCategories : {_State.m_pChallenges, _State.m_pExtras})
        ForEachCategory(pCategories, [&_Data](Game::CProgressionStep&, CLevelProgression& _Levels)
                        { StoreLevels(_Data, _Levels); });

    _Data.m_UnlockedAchievements.clear();
    if (_State.m_pAchievements != nullptr)
    {
        for (size_t i = 0; i < _State.m_pAchievements->GetAchievementCount(); ++i)
        {
            const Game::CAchievement* pAchievement =
                _State.m_pAchievements->GetAchievementByIndex(static_cast<uint32_t>(i));
            if (pAchievement != nullptr && !pAchievement->IsLocked())
                _Data.m_UnlockedAchievements.push_back(pAchievement->GetID());
        }
    }
    _Data.m_uTotalTime = _State.m_uTotalTime;
    _Data.m_Statistics = _State.m_Statistics;
}

void ApplySaveData(const CTDSaveData& _Data, CSaveGameState& _State)
{
    if (_State.m_pMixer != nullptr)
    {
        _State.m_pMixer->SetGeneralVolume(Engine::SoundType::Music, _Data.m_fMusicVolume);
        _State.m_pMixer->SetGeneralVolume(Engine::SoundType::FX, _Data.m_fEffectsVolume);
    }
    _State.m_bVeteranMode = _Data.m_bVeteranMode;

    if (CLevelProgression* pStory = _State.m_pStoryLine)
    {
        ApplyLevels(_Data, *pStory);
        pStory->Refresh();
        const uint32_t uCount = pStory->GetProgressionStepCount();
        const CTDLevelInfo* pLast = uCount != 0 ? pStory->GetLevelInfo(uCount - 1) : nullptr;
        if (pLast != nullptr && !pLast->IsLocked() && pLast->GetWonCount() != 0)
            pStory->SetOver();
    }
    for (CLevelCategories* pCategories : {_State.m_pChallenges, _State.m_pExtras})
        ForEachCategory(pCategories,
                        [&_Data](Game::CProgressionStep& _Category, CLevelProgression& _Levels)
                        {
                            if (ApplyLevels(_Data, _Levels))
                                _Category.Unlock();
                            else
                                _Category.Lock();
                        });

    if (_State.m_pAchievements != nullptr)
    {
        const std::vector<uint32_t>& Unlocked = _Data.m_UnlockedAchievements;
        for (size_t i = 0; i < _State.m_pAchievements->GetAchievementCount(); ++i)
        {
            Game::CAchievement* pAchievement =
                _State.m_pAchievements->GetAchievementByIndex(static_cast<uint32_t>(i));
            if (pAchievement == nullptr)
                continue;
            // Quietly: nothing is reported to the platform again.
            if (std::find(Unlocked.begin(), Unlocked.end(), pAchievement->GetID()) !=
                Unlocked.end())
                pAchievement->UnlockQuietly();
            else
                pAchievement->Lock();
        }
    }
    _State.m_uTotalTime = std::max(_State.m_uTotalTime, _Data.m_uTotalTime);
    // Whole, not merged: the counters are the record's, even those of a new
    // record or one whose statistics could not be read.
    _State.m_Statistics = _Data.m_Statistics;
}

CTDSave::CTDSave(Game::CProfileManager& _Manager,
                 const Engine::CTypedResourceHandle<CTDSaveData>& _Record)
    : m_Manager(_Manager), m_Record(_Record)
{
}

CTDSave::~CTDSave() = default;

const Base::CString& CTDSave::GetName() const
{
    return m_Record->m_strPlayerName;
}

const Base::CFileName& CTDSave::GetFileName() const
{
    return m_Record->GetFileName();
}

bool CTDSave::IsDamaged() const
{
    return m_Record->m_bDamaged;
}

bool CTDSave::Save()
{
    return SaveAs(GetFileName());
}

bool CTDSave::SaveAs(const Base::CFileName& _FileName)
{
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    if (IsDamaged())
    {
        Logger.Log("The save " + _FileName.GetFullFileName() +
                       " was read damaged: it is not written over until the player replaces it",
                   Base::LogLevel::Error, 0);
        return false;
    }
    try
    {
        m_Manager.SaveProfileFile(m_Record, _FileName);
        return true;
    }
    catch (const Base::CException& Exception)
    {
        Logger.Log("The save " + _FileName.GetFullFileName() +
                       " could not be written: " + Exception.GetMessage(),
                   Base::LogLevel::Error, 0);
        return false;
    }
}

bool CTDSave::ReplaceDamagedFile()
{
    if (!IsDamaged())
        return true;
    const Base::CFileName& FileName = GetFileName();
    const Base::CFileName Backup = Base::CFileName::Combine(
        FileName.GetSubDirectory(), Base::CFileName(FileName.GetFileNameNoExt() + ".bak"));
    try
    {
        if (Base::CFileSystem::GetInstance().FileExists(FileName))
            Base::CFileSystem::GetInstance().CopyFile(FileName, Backup);
    }
    catch (const Base::CException& Exception)
    {
        Base::CLogger::GetInstance().Log("The damaged save " + FileName.GetFullFileName() +
                                             " could not be kept aside: " + Exception.GetMessage(),
                                         Base::LogLevel::Error, 0);
        return false;
    }
    m_Record->m_bDamaged = false;
    return true;
}

void CTDSave::StoreFromGame()
{
    CTD* pGame = GetGame();
    if (pGame == nullptr)
        return;
    StoreSaveData(*m_Record, CSaveGameState::FromGame(*pGame));
}

void CTDSave::ApplyToGame()
{
    CTD* pGame = GetGame();
    if (pGame == nullptr)
        return;
    CSaveGameState State = CSaveGameState::FromGame(*pGame);
    ApplySaveData(*m_Record, State);
    State.ToGame(*pGame);
}

void CTDSave::UnlockEveryStoryLevel()
{
    CTD* pGame = GetGame();
    CLevelProgression* pStory = pGame != nullptr ? pGame->GetStoryLine() : nullptr;
    if (pStory == nullptr)
        return;
    for (uint32_t i = 0; i < pStory->GetProgressionStepCount(); ++i)
    {
        if (CTDLevelInfo* pLevel = pStory->GetLevelInfo(i))
        {
            pLevel->Unlock();
            pLevel->IncrementWon(true);
            pLevel->IncrementPlayed(true);
        }
    }
}
} // namespace TD
