// One level as a step of the story line or of a level category: its data
// (the "ahslevelinfo" file) and the player's results on it, kept apart for
// normal play and for veteran mode. The level records its outcome here, the
// statistics add their counters, and saves copy both result blocks whole.
#pragma once

#include <cstdint>

#include "base/FileName.h"
#include "base/String.h"
#include "engine/resources/ResourceHandle.h"
#include "game/progression/ProgressionStep.h"
#include "td/data/info/LevelResults.h"
#include "td/data/info/TDLevelInfoData.h"

namespace TD
{
class CTDLevelInfo : public Game::CProgressionStep
{
    BASE_DECLARE_TYPE(CTDLevelInfo, Game::CProgressionStep)
public:
    // Data of another class is reported ("Invalid handle cast"); the level
    // info then answers the defaults of an empty level.
    explicit CTDLevelInfo(const CStepHandle& _StepData);
    ~CTDLevelInfo() override;

    // The block of the mode: true selects veteran play.
    SLevelResults& GetResults(bool _bVeteran) { return _bVeteran ? m_VeteranResults : m_NormalResults; }
    const SLevelResults& GetResults(bool _bVeteran) const { return _bVeteran ? m_VeteranResults : m_NormalResults; }
    // Both blocks back to zero, as a new profile has them.
    void ClearResults();

    // Counts stop at their largest value rather than wrap.
    void IncrementPlayed(bool _bVeteran);
    void IncrementWon(bool _bVeteran);
    void IncrementLost(bool _bVeteran);
    // A veteran score also counts for the normal best.
    void SetScore(uint8_t _uScore, bool _bVeteran);
    // The previous best takes the best so far, before a new score arrives.
    void UpdateBestScore();
    uint8_t GetPreviousBestScore() const { return m_uPreviousBestScore; }
    void SetPreviousBestScore(uint8_t _uScore) { m_uPreviousBestScore = _uScore; }
    // The larger of the two bests.
    uint8_t GetBestScore() const;

    // Veteran: won in veteran mode; normal: won in either mode.
    bool IsWon(bool _bVeteran) const;
    // Won in the mode asked (as IsWon), every cow kept (see the .cpp).
    bool IsPerfected(bool _bVeteran) const;
    // Sums over both modes.
    uint32_t GetWonCount() const;
    uint32_t GetCogCollected() const;
    uint32_t GetCogDecayed() const;

    // From the data; defaults without it.
    const Base::CFileName& GetMenuRtcName() const;
    uint32_t GetCowCount() const;
    const Base::CString& GetCategory() const;
    const Base::CString& GetWinRtcIdentifier() const;
    const Base::CString& GetLoseRtcIdentifier() const;
    const Base::CFileName& GetLevelUnlocked() const;
    const Engine::CTypedResourceHandle<CTDLevelInfoData>& GetLevelInfoData() const { return m_LevelInfoData; }
    // The step file name without folder and extension: how traces name the
    // level ("LevelName").
    const Base::CString& GetShortName() const { return GetStepFileName().GetFileNameNoExt(); }

    // The script project that kept the field from being entered the last
    // time it was asked for, because it does not compile; empty otherwise.
    // What the player is told, not the step's data.
    const Base::CString& GetBrokenScript() const { return m_strBrokenScript; }
    void SetBrokenScript(const Base::CString& _strProject) const { m_strBrokenScript = _strProject; }

private:
    SLevelResults m_NormalResults;
    SLevelResults m_VeteranResults;
    Engine::CTypedResourceHandle<CTDLevelInfoData> m_LevelInfoData;
    uint8_t m_uPreviousBestScore = 0;
    mutable Base::CString m_strBrokenScript;
};
} // namespace TD
