// A hook for the load-time tool, off unless the environment asks for it
// (OSTRAVEL_LOAD_TIMING=<story step>, 0 for the first level). The game then
// notes in its log the first frame that showed the main menu, asks for that
// level of the story line as the level screen would, notes when the level's
// first frame was drawn, and quits. The tool times the lines as they reach
// the log file; no player ever meets this.
#pragma once

#include <cstdint>
#include <memory>

namespace TD
{
class CTD;

class CLoadTiming
{
public:
    static constexpr const char* EnvironmentName = "OSTRAVEL_LOAD_TIMING";
    // The lines the tool waits for.
    static constexpr const char* MenuShownLine = "Load timing: main menu on screen";
    static constexpr const char* LevelRequestedLine = "Load timing: level requested";
    static constexpr const char* LevelShownLine = "Load timing: level on screen";

    // Null unless the environment names a step.
    static std::unique_ptr<CLoadTiming> FromEnvironment();
    explicit CLoadTiming(uint32_t _uStep) : m_uStep(_uStep) {}

    // At the end of each game update: what the previous frame drew is on
    // screen by now.
    void Update(CTD& _Game);

private:
    enum class Phase
    {
        WaitingForMenu,
        MenuDrawn,
        WaitingForStory,
        WaitingForLevel,
        LevelDrawn,
        Done,
    };

    uint32_t m_uStep;
    Phase m_Phase = Phase::WaitingForMenu;
};
} // namespace TD
