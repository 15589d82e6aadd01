// One save of the game: a profile over one save record. It stores the live
// game into the record and applies the record to the game; what it touches
// is gathered in CSaveGameState, so the same code serves the game and any
// caller holding only some of the parts (null parts are skipped).
#pragma once

#include <cstdint>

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

void StoreSaveData(CTDSaveData& _Data, const CSaveGameState& _State);
void ApplySaveData(const CTDSaveData& _Data, CSaveGameState& _State);

class CTDSave : public Game::IProfile
{
    BASE_DECLARE_TYPE(CTDSave, Game::IProfile)
public:
    CTDSave(Game::CProfileManager& _Manager,
            const Engine::CTypedResourceHandle<CTDSaveData>& _Record);
    ~CTDSave() override;

    const Base::CString& GetName() const override;
    const Base::CFileName& GetFileName() const override;
    // A damaged record is not written: false, and the file stays.
    bool Save() override;
    bool SaveAs(const Base::CFileName& _FileName) override;
    void StoreFromGame() override;
    void ApplyToGame() override;
    bool IsDamaged() const override;

    // The player's choice for a damaged save: the damaged file is kept beside
    // it (the same name with the extension "bak") and the save may be written
    // again. False when the copy
    // could not be made.
    bool ReplaceDamagedFile();
    // What the hidden unlock name does: every story level opens and counts
    // one veteran play and win.
    void UnlockEveryStoryLevel();

    CTDSaveData& GetRecord() const { return *m_Record.Get(); }

private:
    Game::CProfileManager& m_Manager;
    Engine::CTypedResourceHandle<CTDSaveData> m_Record;
};
} // namespace TD
