// The seeded randomized play test: each seed makes a level of its own over
// one of the bundled maps (random waves of every alien kind, several at
// once, a random deck of towers and deck objects, every tool), enters it
// through the menus, plays it with a random player who builds, zaps, rings
// and dismantles through the game's own mouse and keyboard, at the fixed
// step to its end, and checks the rules of the play every few frames:
//   - the level ends within its waves' time and a margin;
//   - no alien stays over a minute of game time in one state that is not a
//     walk, nor stands still that long;
//   - saboteurs and towers agree on who takes what apart, and every
//     saboteur's tower counts down or is let go;
//   - what towers, projectiles, saboteurs and carriers aim at is alive, and
//     no tower fires at an alien that is dead, escaping or carrying its load
//     off;
//   - a destroyed tower is in its destruction and leaves;
//   - no preview of the build tool outlives the tool in the hand, and no
//     alien touches the one it holds;
//   - every carrier leaves within a bound;
//   - cows on the field, carried and gone add up to the herd, and the map's
//     count of cows (what the scripts read) is the cows on the field;
//   - aliens beaten and escaped add up to those spawned;
//   - a won level has a cow on the field, a lost one none;
//   - the end screen's figures (cows saved of the herd, aliens beaten) and
//     the player's records (the level's won and lost counts, its best
//     score, aliens beaten, cows saved and lost) are the field's at its end;
//   - a level reports one end, the one the player sees: at most a win or a
//     loss, then at most one leaving, nothing after that;
//   - no assertion is reported;
//   - every way the soak takes into the field (the level list, Restart,
//     Try again) shows the HUD, and Escape the pause dialog.
//   - one seed, one end state: a field tried again ends as it did the
//     first time (and field_soak --twice plays each seed again in another
//     game, after other seeds, and compares).
// In the handler mode (CFieldSoak::ActFromEveryHandler) every event the
// game raises (the level's, the map's, the player's and his tools', the
// sounds', the forms', the fades' and every state's enter and leave) has a
// subscriber that now and then, at random from the seed, does one act a
// level script could do right there: leave, restart, choose another level,
// Start(), take, drop or lock a tool, destroy the actor that raised it, stop
// a sound, start a fade, change or pop Barney's state. The rules above hold
// all the same (a level left or replaced by a handler is followed to the one
// in play), and besides: a fade-out asked tells its end.
// Besides the player's own moves, a seed may leave for the menu or restart
// at a moment of its own (the last 1.2 s before the end is reported too), a
// level's script may lock or switch off the tool in the hand, the player
// holds a decoy while a boss lands, a freeze lands on a tower being taken
// down, and of two saboteurs at one tower the first may be shot as the
// second comes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/maths/Vector2.h"
#include "tests/support/TestSupport.h"

namespace AngelScript
{
class asIScriptModule;
} // namespace AngelScript

namespace TD
{
class CMap;
} // namespace TD

namespace TestSupport
{
class CGameHarness;

// From a point of the field to the nearest of the aliens' roads: how the
// soak and the determinism run choose the tiles that matter.
float DistanceToRoads(const TD::CMap& _Map, const CFloat2& _Point);

// What a seed plays.
struct SSoakPlan
{
    struct SKey
    {
        float m_fTime = 0.0f;
        // -1 for the main entrance.
        int32_t m_iEntrance = -1;
        // Into m_Aliens.
        uint32_t m_uAlien = 0;
    };
    // How the field is entered besides the level list.
    enum class EWay
    {
        LevelList,
        // Escape, "Restart the level" at m_fRestartAt seconds of play.
        Restart,
        // "Try again" on the end screen: the same seed played a second time.
        Retry,
    };

    uint32_t m_uSeed = 0;
    // The bundled map's name ("Homestead"...).
    std::string m_strMap;
    std::vector<std::string> m_Aliens;
    std::vector<std::vector<SKey>> m_Waves;
    std::vector<std::string> m_Deck;
    uint32_t m_uStartingCogs = 0;
    bool m_bFrost = false;
    // Leaving the field of its own accord, on the level list's way in.
    enum class ELeave
    {
        Stay,
        // Escape, "Main menu" at m_fLeaveAt seconds of play.
        Menu,
        // Escape and "Main menu", or "Restart the level", m_fLeaveAt
        // seconds after the field turned won or lost, before the level
        // reports it.
        MenuAtTheEnd,
        RestartAtTheEnd,
    };

    EWay m_Way = EWay::LevelList;
    float m_fRestartAt = 0.0f;
    ELeave m_Leave = ELeave::Stay;
    float m_fLeaveAt = 0.0f;
    // Saboteurs were sent in pairs, one right behind the other.
    bool m_bSaboteurPairs = false;

    bool Has(const std::string& _strAlien) const;
    bool LeavesForTheMenu() const { return m_Leave == ELeave::Menu || m_Leave == ELeave::MenuAtTheEnd; }

    // The seconds the waves take to spawn, one after the other.
    float GetWavesTime() const;
    // The level file's text (its body, without the file header).
    std::string GetLevelText() const;
    std::string Describe() const;
};

SSoakPlan PlanSoakLevel(uint32_t _uSeed);

// How often each act was made in the handler mode, by event, then by act.
using TActTable = std::map<std::string, std::map<std::string, uint64_t>>;
void AddActs(TActTable& _To, const TActTable& _From);
// The table as text: a line per event, a column per act, and the totals.
std::string DescribeActs(const TActTable& _Acts);

// A rule broken, when and how.
struct SSoakFinding
{
    std::string m_strRule;
    std::string m_strDetail;
    float m_fLevelTime = 0.0f;
};

struct SSoakResult
{
    uint32_t m_uSeed = 0;
    std::vector<SSoakFinding> m_Findings;
    // "won", "lost", "left for the menu" or what else the play came to.
    std::string m_strEnding;
    // The digest of the level as it ended (LevelStateHash.h).
    uint64_t m_uEndState = 0;
    // Of a retried seed, the second play's.
    uint64_t m_uRetryEndState = 0;
    float m_fLevelTime = 0.0f;
    uint32_t m_uSpawned = 0;
    uint32_t m_uBuilt = 0;
    uint32_t m_uZapFrames = 0;
    // The longest any alien carried its load, the boss its group.
    float m_fLongestCarry = 0.0f;
    // What the soak brought about besides the player's moves, in words
    // ("the tool in the hand locked by a script" ...), each once.
    std::vector<std::string> m_Events;
    // The frames the game stepped for the seed.
    uint64_t m_uFrames = 0;
    // The handler mode's acts.
    TActTable m_Acts;
    // The game's state can no longer be trusted (a fatal error went
    // through it, or the level could not be left): make a new game.
    bool m_bGameSpoilt = false;

    bool IsClean() const { return m_Findings.empty(); }
    // One line per finding, each with the seed.
    std::string Describe() const;
};

// A data folder for the soak: the bundled Data/ reached through links, and
// a folder of its own where each seed's level file is written.
class CSoakDataFolder
{
public:
    CSoakDataFolder();
    const std::string& GetPath() const { return m_strData; }
    // Writes the seed's level file with its header; its name in the game.
    // A suffix makes a second level of the same field.
    std::string WriteLevel(const SSoakPlan& _Plan, const CGameHarness& _Harness,
                           const std::string& _strSuffix = "") const;

private:
    CTempDir m_Temp;
    std::string m_strData;
};

// Plays seeds one after another in one started game, which must have been
// made on a CSoakDataFolder's path.
class CFieldSoak
{
public:
    CFieldSoak(CGameHarness& _Harness, const CSoakDataFolder& _Data);
    ~CFieldSoak();
    CFieldSoak(const CFieldSoak&) = delete;
    CFieldSoak& operator=(const CFieldSoak&) = delete;

    SSoakResult Play(uint32_t _uSeed);
    // The handler mode, for the seeds played from then on.
    void ActFromEveryHandler(bool _bActing) { m_bHandlerActs = _bActing; }

private:
    class CRun;
    // Runs "void _strFunction()" of the soak's script module, built on the
    // game's own compiler: what a level's script may do to the player's
    // tools. The script exception's text, empty when it ran through.
    std::string RunScript(const std::string& _strFunction);

    CGameHarness& m_Harness;
    const CSoakDataFolder& m_Data;
    bool m_bProfileMade = false;
    bool m_bHandlerActs = false;
    AngelScript::asIScriptModule* m_pScriptModule = nullptr;
};
} // namespace TestSupport
