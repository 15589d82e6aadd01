// A level of the bundled campaign played as a player would: through the
// menus to the level, then a play script's clicks on the HUD and the field
// made with the harness's synthetic mouse. Every wait watches the level and
// fails, with the level's state in the message, once nothing has moved for
// a minute of game time, so a stuck play-through ends instead of hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Handle.h"
#include "base/maths/Vector2.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PlayScript.h"

namespace GUI
{
class CForm;
class CWindow;
} // namespace GUI

namespace TD
{
class CCreep;
class CLevel;
} // namespace TD

namespace TestSupport
{
class CPlayThrough
{
public:
    // Waits and zaps draw one frame in this many; clicks draw every frame.
    static constexpr unsigned DrawnFrameInterval = 8;
    // Game time without progress after which a wait fails.
    static constexpr float StallSeconds = 60.0f;
    // Game time a script's ending may take after its last step.
    static constexpr float EndingSeconds = 600.0f;

    explicit CPlayThrough(CGameHarness& _Harness) : m_Harness(_Harness) {}

    // From the main menu: a new profile, the story line open up to the
    // level named (its level file's name), the level chosen on the level
    // screen; succeeds once its HUD shows.
    testing::AssertionResult EnterLevel(const std::string& _strLevel);
    // The script's steps at their level times, then frames until the level
    // ends, which must be the expected ending.
    testing::AssertionResult Play(const SPlayScript& _Script);
    // The script's steps the same way, the repeated ones until the last
    // once-only one has run; the level plays on from there for the caller
    // (the script's expected ending is not waited for).
    testing::AssertionResult PlaySteps(const SPlayScript& _Script);

    // Frames until the predicate holds. Fails after _fLimitSeconds of game
    // time, when the game quits, or when the level shows no progress (kills,
    // cows, cogs, aliens, assault and wave, state) for StallSeconds.
    testing::AssertionResult RunUntil(const std::function<bool()>& _Predicate, float _fLimitSeconds,
                                      const std::string& _strWhat);
    // The level's state in words: game and level time, state, assault and
    // wave, aliens alive, cows, cogs.
    std::string DescribeLevel() const;

    // Frames in which the zapper hit an alien.
    uint32_t GetZapHitFrames() const { return m_uZapHitFrames; }
    // The template names of what the clicks built, and how many builds.
    const std::multiset<std::string>& GetBuiltKinds() const { return m_BuiltKinds; }
    uint32_t GetPickedCogs() const { return m_uPickedCogs; }

private:
    // What counts as the level moving on. Aliens walking do not, nor cogs
    // landing: Barney is no child of the level and throws them while it is
    // paused.
    struct SProgress
    {
        // The level by its handle's id: a new level may take the old one's
        // address, never its id.
        Base::SHandleId m_LevelId;
        std::string m_strState;
        uint32_t m_uAssaults = 0;
        uint32_t m_uWaves = 0;
        size_t m_uAliens = 0;
        uint32_t m_uKilled = 0;
        uint32_t m_uCows = 0;
        uint32_t m_uCogs = 0;
        uint32_t m_uTowers = 0;

        bool operator==(const SProgress& _Other) const = default;
    };
    SProgress ReadProgress() const;
    TD::CLevel* Level() const;
    GUI::CForm* ShownForm(const char* _szModule, const char* _szName) const;
    GUI::CWindow* FindChild(GUI::CForm* _pForm, const std::string& _strName) const;
    // A press and release at the point, reached by a move, with a frame for
    // the move and one for the GUI's deferred work.
    bool ClickAt(const CFloat2& _Point);
    bool ClickChild(GUI::CForm* _pForm, const std::string& _strName);
    CFloat2 TileOnScreen(uint8_t _uRow, uint8_t _uColumn) const;
    TD::CCreep* AlienNear(const CFloat2& _Point) const;
    // The living alien closest to a cow, null when none is.
    TD::CCreep* AlienNearestTheHerd() const;
    // Where the build tool in hand goes by the roads: the free tile whose
    // range takes in the most road no tower guards yet (road guarded already
    // counts a little), nearest a grab point when two tie; false when the
    // element reaches no road from any free tile.
    bool BestTileByTheRoads(uint8_t& _uRow, uint8_t& _uColumn) const;
    // Where the cogs not yet grabbed lie, on the screen.
    std::vector<CFloat2> LooseCogs() const;

    testing::AssertionResult RunScript(const SPlayScript& _Script, bool _bToTheEnd);
    // One frame of a wait: drawn or not, counted.
    bool Advance();
    testing::AssertionResult Run(const SPlayStep& _Step, const SPlayCommand& _Command);
    testing::AssertionResult Zap(const SPlayStep& _Step, const SPlayCommand& _Command);
    testing::AssertionResult BuildByTheRoads(const SPlayStep& _Step, const SPlayCommand& _Command);
    testing::AssertionResult Fail(const SPlayStep& _Step, const std::string& _strWhy) const;

    CGameHarness& m_Harness;
    uint64_t m_uFrames = 0;
    // The stall watch spans the waits: what the level showed when it last
    // moved on, and the frame it did.
    SProgress m_LastProgress;
    uint64_t m_uLastChange = 0;
    uint32_t m_uZapHitFrames = 0;
    std::multiset<std::string> m_BuiltKinds;
    // The template of the deck slot last clicked.
    std::string m_strChosenKind;
    uint32_t m_uPickedCogs = 0;
    const SPlayScript* m_pScript = nullptr;
    // The frames the hand of the script in play takes to reach what it
    // clicks (kept, not read through the script, which may be gone by the
    // next click in the menus).
    uint64_t m_uHandFrames = 0;
};
} // namespace TestSupport
