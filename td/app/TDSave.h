// One save of the game: a profile over one save record. It stores the live
// game into the record and applies the record to the game; what it touches
// is gathered in CSaveGameState, so the same code serves the game and any
// caller holding only some of the parts (null parts are skipped).
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/resources/ResourceHandle.h"
#include "game/ProfileManager.h"
#include "td/data/save/TDSaveData.h"

namespace Engine
{
class CSoundMixer;
}

namespace Game
{
class CAchievementManager;
}

namespace TD
{
class CLevelCategories;
class CLevelProgression;
class CTDSaveData;
class CTD;

struct CSaveGameState
{
    // The parts the game has now (null when it has not).
    static CSaveGameState FromGame(CTD& _Game);
    // Puts the flag, the running time and the statistics back into the game.
    void ToGame(CTD& _Game) const;

    CLevelProgression* m_pStoryLine = nullptr;
    CLevelCategories* m_pChallenges = nullptr;
    CLevelCategories* m_pExtras = nullptr;
    Game::CAchievementManager* m_pAchievements = nullptr;
    Engine::CSoundMixer* m_pMixer = nullptr;
    bool m_bVeteranMode = false;
    // Microseconds the application has run over all sessions.
    uint64_t m_uTotalTime = 0;
    // The statistics manager's counters (zero when the game has none).
    SSavedStatistics m_Statistics;
};

// The level records are rebuilt from the levels the game holds; a record of
// a level the game does not hold (not loaded yet, or gone from the data) is
// kept as it is, after the others.
void StoreSaveData(CTDSaveData& _Data, const CSaveGameState& _State);
// Returns the keys of the records that no level of the game takes yet.
std::vector<uint32_t> ApplySaveData(const CTDSaveData& _Data, CSaveGameState& _State);

// Why the last write of a save did not happen.
enum class SaveProblem : uint8_t
{
    None,
    // Read damaged: not written over until the player replaces it.
    Damaged,
    // The folder cannot be made or written (read-only, no permission, a
    // file in its place).
    FolderLocked,
    DiskFull,
    // The user's disk quota is used up.
    QuotaFull,
    // The file would pass the largest file the process may write (a limit
    // set for it, `ulimit -f`) or the file system holds.
    FileTooLarge,
    // Any other failure to write.
    NotWritten,
};
// The problem a failed write's system error number stands for.
SaveProblem ProblemOfWriteError(int _iErrorNumber);

// What stands where a save's file goes.
enum class SaveEntry : uint8_t
{
    None,
    // A plain file, or a link to one.
    File,
    // A folder, or a link to one.
    Folder,
    NamedPipe,
    // A device, a socket, a link to nothing.
    Other,
};
SaveEntry GetSaveEntry(const Base::CFileName& _FileName);

class CTDSave : public Game::IProfile
{
    BASE_DECLARE_TYPE(CTDSave, Game::IProfile)
public:
    // _bHasFile: the record was read from its file (or from what is left
    // of it), rather than made new.
    CTDSave(Game::CProfileManager& _Manager,
            const Engine::CTypedResourceHandle<CTDSaveData>& _Record, bool _bHasFile = false);
    ~CTDSave() override;

    const Base::CString& GetName() const override;
    const Base::CFileName& GetFileName() const override;
    // A damaged record is not written: false, and the file stays.
    bool Save() override;
    bool SaveAs(const Base::CFileName& _FileName) override;
    void StoreFromGame() override;
    // Records of levels the game has not loaded yet wait for them (see
    // PlaceWaitingLevels).
    void ApplyToGame() override;
    bool IsDamaged() const override;

    // What kept the last write from happening; None once one went through.
    SaveProblem GetSaveProblem() const { return m_eProblem; }
    // True when a file of this save exists as far as the save knows: it was
    // read from one, or a write went through. A failed write keeps it whole.
    bool HasFile() const { return m_bHasFile; }
    // The identifiers of the texts that tell the player what failed and what
    // was kept; empty when the last write went through.
    std::vector<Base::CString> GetSaveProblemTexts() const;
    // Those texts in the player's language, joined; empty when nothing failed.
    Base::CString GetSaveProblemMessage() const;

    // The player's choice for a damaged save: the damaged file is kept beside
    // it (the same name with the extension "bak", or "bak2", "bak3"... when
    // earlier ones are there, which are never written over) and the save may
    // be written again with what could be read. What is no plain file (a
    // folder, a named pipe) is moved to that name whole, so the save's own
    // name is free again. False when nothing could be kept aside.
    bool ReplaceDamagedFile();
    // What stood in the file's place when the save was read: anything but
    // a plain file makes a save that cannot be read, and tells why.
    void SetEntry(SaveEntry _eEntry) { m_eEntry = _eEntry; }
    SaveEntry GetEntry() const { return m_eEntry; }
    static constexpr uint32_t MaxBackups = 1000;
    // The file the numbered backup goes to (1 is plain "bak").
    Base::CFileName GetBackupFileName(uint32_t _uNumber) const;
    // What replacing keeps, for the player: the text's identifier (the
    // results of the levels that could be read, or none at all), empty for a
    // sound save; and that text in the player's language with the number of
    // levels in it.
    Base::CString GetDamageTextIdentifier() const;
    Base::CString GetDamageReport() const;
    // Levels that loaded after this save was applied: those its record
    // names take their results and open now; the story line and the
    // categories follow as an apply makes them.
    void PlaceWaitingLevels(CLevelProgression& _Levels);
    size_t GetWaitingLevelCount() const { return m_WaitingLevels.size(); }
    // What the hidden unlock name does: every story level opens and counts
    // one veteran play and win.
    void UnlockEveryStoryLevel();

    CTDSaveData& GetRecord() const { return *m_Record.Get(); }

    // The current save of the game, when it is one of these.
    static CTDSave* GetCurrent();

private:
    Game::CProfileManager& m_Manager;
    Engine::CTypedResourceHandle<CTDSaveData> m_Record;
    // Keys of records whose levels had not loaded when the save was applied.
    // Keys of records whose levels the game did not hold when the save was
    // applied: every place such a level arrives in takes its record, as
    // applying would have given it to each. Those not placed anywhere yet
    // are still waiting.
    std::unordered_set<uint32_t> m_LateLevels;
    std::unordered_set<uint32_t> m_WaitingLevels;
    SaveProblem m_eProblem = SaveProblem::None;
    SaveEntry m_eEntry = SaveEntry::File;
    bool m_bHasFile = false;
};
} // namespace TD
