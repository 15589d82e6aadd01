/*
 * Moves a player's progress between the running game and a save record, and has the record written
 * to disk. CSaveGameState sits between the two: FromGame gathers pointers to the game's live
 * objects and copies of its plain values, StoreSaveData fills the record from them, and
 * ApplySaveData followed by ToGame goes the other way. Levels are matched by a key made from their
 * file name. Record levels the game does not hold yet are remembered by ApplyToGame, and
 * PlaceWaitingLevels opens them as their lists load. A record marked damaged is refused by SaveAs
 * until ReplaceDamagedFile has dealt with the old file.
 */
#include "td/app/TDSave.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/Logger.h"
#include "engine/app/Localizer.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/AchievementManager.h"
#include "td/app/LevelProgression.h"
#include "td/app/StatManager.h"
#include "td/app/TD.h"
#include "td/data/save/TDSaveData.h"
#include "td/level/TDLevelInfo.h"

namespace TD
{
namespace
{
// The key depends on the step file's full name alone, not on the level's place in its list. Steps
// can be reordered without harm, but a renamed file no longer finds its saved results.
uint32_t LevelKey(const CTDLevelInfo& _Level)
{
    const Base::CString strName = _Level.GetStepFileName().GetFullFileName();
    return Base::CCRC32::Compute(strName.data(), strName.size());
}

// Appends to the record without clearing it, so several lists can be stored one after another;
// StoreSaveData empties the level list first. Locked levels are left out, which gives the record
// its meaning: a level it names is open, and ApplyRecord relies on that.
void StoreLevels(CTDSaveData& _Data, const CLevelProgression& _Levels)
{
    for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
    {
        const CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i);
        if (pLevel == nullptr || pLevel->IsLocked())
            continue;
        SSavedLevel& Saved = _Data.m_Levels.emplace_back();
        Saved.m_uKey = LevelKey(*pLevel);
        // False selects the normal results and true the veteran ones; ApplyRecord must use the
        // same pairing when it puts them back.
        Saved.m_Normal = pLevel->GetResults(false);
        Saved.m_Veteran = pLevel->GetResults(true);
    }
}

// The manager and the record name their counters alike, so one copy serves
// both ways.
template <class From, class To> void CopyStatistics(const From& _From, To& _To)
{
    // Each counter is copied by hand, so a new one must be added here as well as to both types.
    // Otherwise it is neither saved nor restored, and nothing fails to compile.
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
    // A missing list counts as an empty one, so callers can loop over the challenges and the
    // extras without testing either.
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

// The key of every level the game holds, locked or not.
std::set<uint32_t> HeldLevelKeys(const CSaveGameState& _State)
{
    // Locked levels count as held too: StoreSaveData must not mistake one for a level that has yet
    // to load and carry its old record along.
    std::set<uint32_t> Keys;
    const auto Add = [&Keys](const CLevelProgression& _Levels)
    {
        for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
            if (const CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i))
                Keys.insert(LevelKey(*pLevel));
    };
    if (_State.m_pStoryLine != nullptr)
        Add(*_State.m_pStoryLine);
    for (CLevelCategories* pCategories : {_State.m_pChallenges, _State.m_pExtras})
        ForEachCategory(pCategories, [&Add](Game::CProgressionStep&, CLevelProgression& _Levels)
                        { Add(_Levels); });
    return Keys;
}

void LogSave(const Base::CString& _strText, Base::LogLevel::Type _eLevel)
{
    Base::CLogger::GetInstance().Log(_strText, _eLevel, 0);
}

// The record's level results by key, the first of a key where a damaged
// save holds more: looked up once per level the game holds, however many
// the save lists.
using CSavedLevels = std::unordered_map<uint32_t, const SSavedLevel*>;

// The map points into the record's own level list, so it is valid only while that list is neither
// changed nor destroyed. try_emplace leaves an existing key alone: of two records with key 7, the
// one listed first is used.
CSavedLevels IndexLevels(const CTDSaveData& _Data)
{
    CSavedLevels Levels;
    Levels.reserve(_Data.m_Levels.size());
    for (const SSavedLevel& Level : _Data.m_Levels)
        Levels.try_emplace(Level.m_uKey, &Level);
    return Levels;
}

// The record's results on the level: it opens. False when the record does
// not name it.
bool ApplyRecord(const CSavedLevels& _Saved, CTDLevelInfo& _Level)
{
    // Being named in the record is enough to open the level, even when both sets of results are
    // zero. On false the level is left untouched, and the caller decides what that means:
    // ApplyLevels locks it, PlaceWaitingLevels leaves it as it is.
    const auto oFound = _Saved.find(LevelKey(_Level));
    if (oFound == _Saved.end())
        return false;
    const SSavedLevel* pSaved = oFound->second;
    _Level.Unlock();
    _Level.GetResults(false) = pSaved->m_Normal;
    _Level.GetResults(true) = pSaved->m_Veteran;
    return true;
}

// After its levels were applied, the story line stands on its last open
// level, and is over once its last level was won.
void SettleStoryLine(CLevelProgression& _Story)
{
    // Call this only once the levels' locks and results are final, since both the refresh and the
    // test below read the story as it stands.
    _Story.Refresh();
    const uint32_t uCount = _Story.GetProgressionStepCount();
    // The count is tested before the subtraction: with no steps, 0 - 1 would wrap to 4294967295
    // and ask for a level that does not exist.
    const CTDLevelInfo* pLast = uCount != 0 ? _Story.GetLevelInfo(uCount - 1) : nullptr;
    if (pLast != nullptr && !pLast->IsLocked() && pLast->GetWonCount() != 0)
        _Story.SetOver();
}

// True when some level ends unlocked.
bool ApplyLevels(const CSavedLevels& _Saved, CLevelProgression& _Levels)
{
    // Makes the whole list match the record. With three levels of which the record names the first
    // and third, those two open with their results, the second is cleared and locked, and the
    // answer is true.
    bool bAnyUnlocked = false;
    for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
    {
        CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i);
        if (pLevel == nullptr)
            continue;
        if (!ApplyRecord(_Saved, *pLevel))
        {
            // Results are cleared as well as the lock set, so that what the game held before this
            // save was applied does not linger in a level the save does not name.
            pLevel->ClearResults();
            pLevel->Lock();
            continue;
        }
        bAnyUnlocked = true;
    }
    return bAnyUnlocked;
}
} // namespace

// The story line, categories, achievements and mixer are pointers to the game's own objects, so a
// change made through the state takes effect at once. Veteran mode, total time and statistics are
// copies: changing them does nothing to the game until ToGame is called.
CSaveGameState CSaveGameState::FromGame(CTD& _Game)
{
    CSaveGameState State;
    State.m_pStoryLine = _Game.GetStoryLine();
    State.m_pChallenges = _Game.GetChallengeCategories();
    State.m_pExtras = _Game.GetDLCCategories();
    State.m_pAchievements = _Game.GetAchievementManager();
    // Without a sound player the mixer is null. Storing then leaves the record's volumes as they
    // were, and applying sets none.
    State.m_pMixer =
        _Game.GetSoundPlayer() != nullptr ? _Game.GetSoundPlayer()->GetSoundMixer() : nullptr;
    State.m_bVeteranMode = _Game.IsVeteranModeEnabled();
    State.m_uTotalTime = _Game.GetTotalTime();
    if (const CStatManager* pStatistics = _Game.GetStatManager())
        CopyStatistics(*pStatistics, State.m_Statistics);
    return State;
}

// Hands back only the copied values; the levels, achievements and volumes were already changed
// through the pointers.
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

    // A level the game does not hold keeps its record: it may not have
    // loaded yet, and rebuilding without it would lose the player's results.
    const std::set<uint32_t> Held = HeldLevelKeys(_State);
    // These are copies, taken before the record's list is cleared below. If the record names A, B
    // and C while the game holds A open and B locked, the new list is A with the game's results,
    // then C as it was; B is dropped because the game knows it to be locked.
    std::vector<SSavedLevel> Kept;
    for (const SSavedLevel& Level : _Data.m_Levels)
        if (!Held.contains(Level.m_uKey))
            Kept.push_back(Level);
    if (!Kept.empty())
        LogSave("The save of " + _Data.m_strPlayerName + " keeps " +
                    Base::ConvertToString(static_cast<uint32_t>(Kept.size())) +
                    " level records as they were: their levels have not loaded",
                Base::LogLevel::Information);

    _Data.m_Levels.clear();
    if (_State.m_pStoryLine != nullptr)
        StoreLevels(_Data, *_State.m_pStoryLine);
    for (CLevelCategories* pCategories : {_State.m_pChallenges, _State.m_pExtras})
        ForEachCategory(pCategories, [&_Data](Game::CProgressionStep&, CLevelProgression& _Levels)
                        { StoreLevels(_Data, _Levels); });
    // The kept records cannot clash with the ones just stored, since their keys are by definition
    // not held by the game.
    _Data.m_Levels.insert(_Data.m_Levels.end(), Kept.begin(), Kept.end());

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

// Changes the live objects through the state's pointers and its plain values in place, so the
// caller must follow with ToGame. Returns the keys of the record's levels that the game does not
// hold, in the record's order.
std::vector<uint32_t> ApplySaveData(const CTDSaveData& _Data, CSaveGameState& _State)
{
    if (_State.m_pMixer != nullptr)
    {
        _State.m_pMixer->SetGeneralVolume(Engine::SoundType::Music, _Data.m_fMusicVolume);
        _State.m_pMixer->SetGeneralVolume(Engine::SoundType::FX, _Data.m_fEffectsVolume);
    }
    _State.m_bVeteranMode = _Data.m_bVeteranMode;

    const CSavedLevels Saved = IndexLevels(_Data);
    if (CLevelProgression* pStory = _State.m_pStoryLine)
    {
        ApplyLevels(Saved, *pStory);
        SettleStoryLine(*pStory);
    }
    for (CLevelCategories* pCategories : {_State.m_pChallenges, _State.m_pExtras})
        ForEachCategory(pCategories,
                        [&Saved](Game::CProgressionStep& _Category, CLevelProgression& _Levels)
                        {
                            // A category is open when at least one of its levels is. One whose
                            // level list is not there is skipped by ForEachCategory and keeps its
                            // lock as it stands; PlaceWaitingLevels can open it later.
                            if (ApplyLevels(Saved, _Levels))
                                _Category.Unlock();
                            else
                                _Category.Lock();
                        });

    if (_State.m_pAchievements != nullptr)
    {
        // The record decides both ways: an achievement it does not list is locked again, even if
        // it was unlocked in the game before.
        const std::unordered_set<uint32_t> Unlocked(_Data.m_UnlockedAchievements.begin(),
                                                    _Data.m_UnlockedAchievements.end());
        for (size_t i = 0; i < _State.m_pAchievements->GetAchievementCount(); ++i)
        {
            Game::CAchievement* pAchievement =
                _State.m_pAchievements->GetAchievementByIndex(static_cast<uint32_t>(i));
            if (pAchievement == nullptr)
                continue;
            // Quietly: nothing is reported to the platform again.
            if (Unlocked.contains(pAchievement->GetID()))
                pAchievement->UnlockQuietly();
            else
                pAchievement->Lock();
        }
    }
    // Applying a save never lowers the total time: 500 in the game and 300 in the record leaves
    // 500.
    _State.m_uTotalTime = std::max(_State.m_uTotalTime, _Data.m_uTotalTime);
    // Whole, not merged: the counters are the record's, even those of a new
    // record or one whose statistics could not be read.
    _State.m_Statistics = _Data.m_Statistics;

    const std::set<uint32_t> Held = HeldLevelKeys(_State);
    std::vector<uint32_t> Waiting;
    // The insert succeeds only the first time a key is seen, so unheld records with keys 5, 9, 5
    // give 5, 9.
    std::unordered_set<uint32_t> Listed;
    for (const SSavedLevel& Level : _Data.m_Levels)
        if (!Held.contains(Level.m_uKey) && Listed.insert(Level.m_uKey).second)
            Waiting.push_back(Level.m_uKey);
    return Waiting;
}

// Sorts the system's error number into the kinds of trouble the player can be told about. Any
// number not listed, zero included, becomes the general NotWritten.
SaveProblem ProblemOfWriteError(int _iErrorNumber)
{
    switch (_iErrorNumber)
    {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case EISDIR:
        return SaveProblem::FolderLocked;
    case ENOSPC:
        return SaveProblem::DiskFull;
    case EDQUOT:
        return SaveProblem::QuotaFull;
    case EFBIG:
        return SaveProblem::FileTooLarge;
    default:
        return SaveProblem::NotWritten;
    }
}

SaveEntry GetSaveEntry(const Base::CFileName& _FileName)
{
    const Base::CExactFileNames Exact;
    const std::filesystem::path Path(Base::CFile::GetPlatformPath(_FileName));
    // Passing an error code keeps status from throwing. The code itself is not read, because a
    // failed query already shows in the returned type.
    std::error_code Error;
    // Through a link to what it names; a link to nothing is still something
    // that stands there.
    const std::filesystem::file_status Status = std::filesystem::status(Path, Error);
    switch (Status.type())
    {
    case std::filesystem::file_type::regular:
        return SaveEntry::File;
    case std::filesystem::file_type::directory:
        return SaveEntry::Folder;
    case std::filesystem::file_type::fifo:
        return SaveEntry::NamedPipe;
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        // The second query looks at the entry itself instead of following it. A link whose target
        // is gone is not_found to status but a symlink here, so it counts as Other; a name with
        // nothing behind it is None, and so is one that neither query can tell anything about.
        return std::filesystem::exists(std::filesystem::symlink_status(Path, Error)) ? SaveEntry::Other
                                                                                     : SaveEntry::None;
    default:
        return SaveEntry::Other;
    }
}

// The record handle must refer to a loaded record, since the methods use it without a test.
// _bHasFile says whether a file from before exists, which decides what the player is told when a
// write fails.
CTDSave::CTDSave(Game::CProfileManager& _Manager,
                 const Engine::CTypedResourceHandle<CTDSaveData>& _Record, bool _bHasFile)
    : m_Manager(_Manager), m_Record(_Record), m_bHasFile(_bHasFile)
{
}

// Null is an ordinary answer here: there may be no game, no profile manager, or a current save
// that is not of this class.
CTDSave* CTDSave::GetCurrent()
{
    CTD* pGame = GetGame();
    Game::CProfileManager* pManager = pGame != nullptr ? pGame->GetProfileManager() : nullptr;
    return pManager != nullptr ? Base::DynamicCast<CTDSave>(pManager->GetCurrentSave()) : nullptr;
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

// Writes the record as it stands and does not collect the game's progress; call StoreFromGame
// first for that. The result is also kept in m_eProblem, from which GetSaveProblemTexts builds the
// player's message.
bool CTDSave::SaveAs(const Base::CFileName& _FileName)
{
    // The test concerns the record, not the target name, so a damaged record is refused under a
    // new file name too.
    if (IsDamaged())
    {
        LogSave("The save " + _FileName.GetShownName() +
                    " was read damaged: it is not written over until the player replaces it",
                Base::LogLevel::Error);
        m_eProblem = SaveProblem::Damaged;
        return false;
    }
    try
    {
        m_Manager.SaveProfileFile(m_Record, _FileName);
        m_eProblem = SaveProblem::None;
        // Set only after the write succeeded: from now on a failed save can tell the player that
        // the last one is kept.
        m_bHasFile = true;
        return true;
    }
    catch (const Base::CFileException& Exception)
    {
        // Only the file exception carries an error number, so it is handled apart from the general
        // one below, which can say no more than NotWritten.
        m_eProblem = ProblemOfWriteError(Exception.GetErrorNumber());
        LogSave(
            "The save " + _FileName.GetShownName() +
                " could not be written: " + Exception.GetMessage() +
                (m_bHasFile ? " (the file from before is kept)" : " (nothing was saved before)"),
            Base::LogLevel::Error);
        return false;
    }
    catch (const Base::CException& Exception)
    {
        m_eProblem = SaveProblem::NotWritten;
        LogSave(
            "The save " + _FileName.GetShownName() +
                " could not be written: " + Exception.GetMessage() +
                (m_bHasFile ? " (the file from before is kept)" : " (nothing was saved before)"),
            Base::LogLevel::Error);
        return false;
    }
}

// Returns text identifiers, not finished texts: first what went wrong, then whether an earlier
// save remains. A full disk with no file from before gives SAVE_FAILED_FULL and SAVE_KEPT_NONE.
// The list is empty when the last save went well.
std::vector<Base::CString> CTDSave::GetSaveProblemTexts() const
{
    switch (m_eProblem)
    {
    case SaveProblem::None:
        return {};
    case SaveProblem::Damaged:
        // The damaged file itself is what stays.
        return {"SAVE_FAILED_DAMAGED"};
    case SaveProblem::FolderLocked:
        return {"SAVE_FAILED_FOLDER", m_bHasFile ? "SAVE_KEPT_LAST" : "SAVE_KEPT_NONE"};
    case SaveProblem::DiskFull:
        return {"SAVE_FAILED_FULL", m_bHasFile ? "SAVE_KEPT_LAST" : "SAVE_KEPT_NONE"};
    case SaveProblem::QuotaFull:
        return {"SAVE_FAILED_QUOTA", m_bHasFile ? "SAVE_KEPT_LAST" : "SAVE_KEPT_NONE"};
    case SaveProblem::FileTooLarge:
        return {"SAVE_FAILED_FILE_LIMIT", m_bHasFile ? "SAVE_KEPT_LAST" : "SAVE_KEPT_NONE"};
    case SaveProblem::NotWritten:
        break;
    }
    return {"SAVE_FAILED", m_bHasFile ? "SAVE_KEPT_LAST" : "SAVE_KEPT_NONE"};
}

// Joins the localized sentences with single spaces. Without a game or a localizer, the bare
// identifiers are shown instead.
Base::CString CTDSave::GetSaveProblemMessage() const
{
    const CTD* pGame = GetGame();
    const Engine::CLocalizer* pLocalizer = pGame != nullptr ? pGame->GetLocalizer() : nullptr;
    Base::CString strMessage;
    for (const Base::CString& strIdentifier : GetSaveProblemTexts())
    {
        if (!strMessage.empty())
            strMessage += " ";
        strMessage +=
            pLocalizer != nullptr ? pLocalizer->LocalizeText(strIdentifier) : strIdentifier;
    }
    return strMessage;
}

// The backup stands in the save's own folder, with the extension replaced: for "Anna.sav", number
// 1 gives "Anna.bak" and number 2 "Anna.bak2".
Base::CFileName CTDSave::GetBackupFileName(uint32_t _uNumber) const
{
    const Base::CFileName& FileName = GetFileName();
    const Base::CString strExtension =
        _uNumber <= 1 ? Base::CString("bak") : "bak" + Base::ConvertToString(_uNumber);
    return Base::CFileName::Combine(FileName.GetSubDirectory(),
                                    Base::CFileName(FileName.GetFileNameNoExt() + "." + strExtension));
}

// Writes no save itself: it sets the damaged file aside and clears the damaged mark, so that the
// next Save is let through. On false the record stays damaged and saving stays refused.
bool CTDSave::ReplaceDamagedFile()
{
    if (!IsDamaged())
        return true;
    const Base::CFileName& FileName = GetFileName();
    const SaveEntry eEntry = GetSaveEntry(FileName);
    const Base::CExactFileNames Exact;
    Base::CFileSystem& FileSystem = Base::CFileSystem::GetInstance();
    Base::CFileName Backup;
    // Every damaged file is kept: an earlier backup is never written over,
    // the next free number is taken. A plain file is copied (the save's own
    // file is then replaced in one step); anything else is moved, whole, to
    // free the name, since a file cannot be written over it.
    for (uint32_t uNumber = 1; uNumber <= MaxBackups && !Backup.IsValid() && eEntry != SaveEntry::None; ++uNumber)
    {
        const Base::CFileName Candidate = GetBackupFileName(uNumber);
        try
        {
            if (eEntry == SaveEntry::File)
                FileSystem.CopyToNewFile(FileName, Candidate);
            else
                FileSystem.MoveToNewName(FileName, Candidate);
            Backup = Candidate;
        }
        catch (const Base::CFileException& Exception)
        {
            // A taken name shows as EEXIST from the copy or move itself, and the next number is
            // tried: with "bak" and "bak2" there, the third round makes "bak3". Any other error
            // ends the attempt, as another name would not cure it.
            if (Exception.GetErrorNumber() == EEXIST)
                continue;
            LogSave("The damaged save " + FileName.GetShownName() +
                        " could not be kept aside: " + Exception.GetMessage(),
                    Base::LogLevel::Error);
            return false;
        }
        catch (const Base::CException& Exception)
        {
            LogSave("The damaged save " + FileName.GetShownName() +
                        " could not be kept aside: " + Exception.GetMessage(),
                    Base::LogLevel::Error);
            return false;
        }
    }
    // This case must be tested before the backup's name: the loop does not run when nothing is
    // there, so Backup is invalid then too, and a missing file would be reported as too many
    // backups.
    if (eEntry == SaveEntry::None)
        LogSave("The damaged save " + FileName.GetShownName() +
                    " is no longer there: the save is written anew from what could be read",
                Base::LogLevel::Warning);
    else if (!Backup.IsValid())
    {
        LogSave("The damaged save " + FileName.GetShownName() + " could not be kept aside: " +
                    Base::ConvertToString(MaxBackups) + " backups of it are there already",
                Base::LogLevel::Error);
        return false;
    }
    else
        LogSave("The damaged save " + FileName.GetShownName() + " is kept as " + Backup.GetShownName() +
                    ": the save is written anew from what could be read (" +
                    Base::ConvertToString(static_cast<uint32_t>(m_Record->m_Levels.size())) +
                    " level records)",
                Base::LogLevel::Warning);
    // Reached only when the old file has been kept or was already gone. Clearing the mark any
    // earlier would let a save overwrite the damaged file before it had a backup.
    m_Record->m_bDamaged = false;
    m_eEntry = SaveEntry::File;
    if (m_eProblem == SaveProblem::Damaged)
        m_eProblem = SaveProblem::None;
    return true;
}

Base::CString CTDSave::GetDamageTextIdentifier() const
{
    if (!IsDamaged())
        return Base::CString();
    // What stands under the save's name comes first: for a folder or a pipe, the number of records
    // read would tell the player nothing. Otherwise the text depends on whether any level record
    // was recovered: none gives PROFILE_UNREADABLE_TEXT, twelve give PROFILE_DAMAGED_TEXT.
    switch (m_eEntry)
    {
    case SaveEntry::Folder:
        return "PROFILE_FOLDER_TEXT";
    case SaveEntry::NamedPipe:
        return "PROFILE_PIPE_TEXT";
    case SaveEntry::Other:
        return "PROFILE_NOT_FILE_TEXT";
    case SaveEntry::None:
    case SaveEntry::File:
        break;
    }
    return m_Record->m_Levels.empty() ? "PROFILE_UNREADABLE_TEXT" : "PROFILE_DAMAGED_TEXT";
}

Base::CString CTDSave::GetDamageReport() const
{
    const Base::CString strIdentifier = GetDamageTextIdentifier();
    if (strIdentifier.empty())
        return strIdentifier;
    const CTD* pGame = GetGame();
    const Engine::CLocalizer* pLocalizer = pGame != nullptr ? pGame->GetLocalizer() : nullptr;
    Base::CString strText =
        pLocalizer != nullptr ? pLocalizer->LocalizeText(strIdentifier) : strIdentifier;
    // The number is put in after localization, so each translation can place "%d" where it likes
    // or leave it out.
    strText.ReplaceAll("%d", Base::ConvertToString(static_cast<uint32_t>(m_Record->m_Levels.size())));
    return strText;
}

// Updates the record in memory only; Save must follow for it to reach the disk.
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
    // The state must start from the game and not empty: it brings the objects to change, and the
    // total time the record's is compared with.
    CSaveGameState State = CSaveGameState::FromGame(*pGame);
    const std::vector<uint32_t> Late = ApplySaveData(*m_Record, State);
    // Two sets start out equal. m_WaitingLevels shrinks as levels load and serves for the count in
    // the log; m_LateLevels stays whole, so a list that is loaded again can still have its levels
    // opened from the record.
    m_LateLevels = std::unordered_set<uint32_t>(Late.begin(), Late.end());
    m_WaitingLevels = m_LateLevels;
    State.ToGame(*pGame);
    if (!m_WaitingLevels.empty())
        LogSave("The save of " + GetName() + " names " +
                    Base::ConvertToString(static_cast<uint32_t>(m_WaitingLevels.size())) +
                    " levels that have not loaded: they take their results when they load",
                Base::LogLevel::Information);
}

// To be called with a level list that has just loaded, after ApplyToGame has noted which levels
// were late. It can be called again for the same list: levels already open are left alone.
void CTDSave::PlaceWaitingLevels(CLevelProgression& _Levels)
{
    CTD* pGame = GetGame();
    if (m_LateLevels.empty() || pGame == nullptr)
        return;
    uint32_t uPlaced = 0;
    const CSavedLevels Saved = IndexLevels(*m_Record);
    for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
    {
        CTDLevelInfo* pLevel = _Levels.GetLevelInfo(i);
        if (pLevel == nullptr)
            continue;
        const uint32_t uKey = LevelKey(*pLevel);
        // A level that was held when the save was applied has had its turn then, and whatever lock
        // it has now is the game's own.
        if (!m_LateLevels.contains(uKey))
            continue;
        // The level has loaded, so it no longer waits, whether or not it takes the record's
        // results below.
        m_WaitingLevels.erase(uKey);
        // Open already (kept from the list it replaced, or placed before):
        // what it holds is newer than the record.
        if (pLevel->IsLocked() && ApplyRecord(Saved, *pLevel))
            ++uPlaced;
    }
    // No lock or result changed, so neither the story line nor a category needs bringing up to
    // date.
    if (uPlaced == 0)
        return;
    if (&_Levels == pGame->GetStoryLine())
        SettleStoryLine(_Levels);
    const CSaveGameState State = CSaveGameState::FromGame(*pGame);
    for (CLevelCategories* pCategories : {State.m_pChallenges, State.m_pExtras})
        ForEachCategory(
            pCategories,
            [&_Levels](Game::CProgressionStep& _Category, CLevelProgression& _CategoryLevels)
            {
                // The list is recognized by its address, which finds the step it belongs to. At
                // least one of its levels was just opened, so the category opens too, by the same
                // rule as in ApplySaveData.
                if (&_CategoryLevels == &_Levels)
                    _Category.Unlock();
            });
    LogSave("The save of " + GetName() + " opened " + Base::ConvertToString(uPlaced) +
                " levels as they loaded, with their results" +
                (m_WaitingLevels.empty()
                     ? Base::CString()
                     : "; " + Base::ConvertToString(static_cast<uint32_t>(m_WaitingLevels.size())) +
                           " still wait"),
            Base::LogLevel::Information);
}

// Changes the story's levels in the game, not the record, which takes them over at the next
// StoreFromGame. The challenges and extras are left alone. The counts are raised, not set, so a
// second call adds to them again.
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
