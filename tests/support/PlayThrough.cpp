/*
 * Plays a level the way a player would, through simulated mouse and keyboard input, and reports
 * the result as test assertions. EnterLevel walks the menus to a level in play; Play and PlaySteps
 * then need that level and hand the script to RunScript. RunScript picks the step that is due
 * first, lets RunUntil run frames until its level time has come, and gives its commands to Run,
 * which turns them into clicks or a held beam. The frame counter m_uFrames is the clock that the
 * limits, the hand's travel and the zaps share. Failures carry a description of the level, so that
 * a broken play can be read from the message alone.
 */
#include "tests/support/PlayThrough.h"

#include "engine/app/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/app/Keyboard.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/TextBox.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/app/LevelProgression.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/LevelEndingWatch.h"
#include "tests/support/MenuDriver.h"

namespace TestSupport
{
namespace
{
// Game time per frame. Durations in seconds are divided by it to count in frames, and m_uFrames is
// multiplied by it to get back to seconds.
constexpr float FrameSeconds = CGameHarness::TimeStep;
// How long a hand takes from one alien to the next.
constexpr uint64_t HandMoveFrames = 30;
// Where the hand rests between clicks: on the field's left edge, over
// neither bar, so that a click elsewhere starts with a move onto it.
const CFloat2 RestPoint(1.0f, 384.0f);

// True for a state derived from TState as well, which is why StateName has to test won and lost
// before the end state they share. The level must not be null.
template <class TState> bool IsIn(const TD::CLevel* _pLevel)
{
    // A level may have no current state yet; that counts as being in none.
    const Base::CState* pState = _pLevel->GetCurrentState();
    return pState != nullptr && pState->IsTypeOf(TState::GetStaticType());
}

// Most specific first: the end states share a base.
std::string StateName(const TD::CLevel* _pLevel)
{
    if (_pLevel->GetCurrentState() == nullptr)
        return "none";
    // All the tests are made here, and the loop below takes the first that holds. A state put
    // after its own base would never be named.
    const std::pair<bool, const char*> aStates[] = {
        {IsIn<TD::CLevelWonState>(_pLevel), "won"},
        {IsIn<TD::CLevelLostState>(_pLevel), "lost"},
        {IsIn<TD::CLevelEndState>(_pLevel), "ended"},
        {IsIn<TD::CLevelLaunchFirstAssaultState>(_pLevel), "first assault"},
        {IsIn<TD::CLevelLaunchLastAssaultState>(_pLevel), "last assault"},
        {IsIn<TD::CLevelLaunchAssaultState>(_pLevel), "assault"},
        {IsIn<TD::CLevelStartState>(_pLevel), "start"},
        {IsIn<TD::CLevelTravelState>(_pLevel), "travelling"},
    };
    for (const auto& [bIn, szName] : aStates)
    {
        if (bIn)
            return szName;
    }
    return "preview";
}

// Rounds to one decimal for the messages: 12.34 becomes "12.3 s".
std::string Seconds(float _fSeconds)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.1f s", static_cast<double>(_fSeconds));
    return szText;
}

} // namespace

// Asked of the game on each call, not kept, because a frame may end or replace the level. It is
// null while no level is running, so callers check it again after running frames.
TD::CLevel* CPlayThrough::Level() const
{
    return m_Harness.Game().GetCurrentLevel();
}

// Takes the snapshot that RunUntil compares with the last one to tell a play that moves from one
// that hangs. A difference between two snapshots counts as progress, so a value that changes by
// itself, such as a running time, would defeat the stall check if it were added here.
CPlayThrough::SProgress CPlayThrough::ReadProgress() const
{
    SProgress Progress;
    const TD::CLevel* pLevel = Level();
    if (pLevel != nullptr)
        Progress.m_LevelId = pLevel->GetHandleId();
    // The cogs belong to the player, not the level, so they are read even when there is no level.
    if (TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer())
        Progress.m_uCogs = pPlayer->GetCogCount();
    if (pLevel == nullptr)
        return Progress;
    Progress.m_strState = StateName(pLevel);
    Progress.m_uAssaults = pLevel->GetLaunchedAssaultCount();
    // Without a current assault the wave and alien counts keep their defaults.
    if (const TD::CCreepAssault* pAssault = pLevel->GetCurrentAssault())
    {
        Progress.m_uWaves = pAssault->GetLaunchedWaveCount();
        Progress.m_uAliens = pAssault->GetLivingCreepCount();
    }
    if (const TD::CMap* pMap = pLevel->GetMap())
    {
        Progress.m_uKilled = pMap->GetKilledCreepCount();
        Progress.m_uCows = pMap->GetCowCount();
        Progress.m_uTowers = pMap->GetBuiltTowerCount();
    }
    return Progress;
}

// Sums up the play in one line for the failure messages. It copes with a missing level or map,
// since it is also called after the level has gone or the game has quit.
std::string CPlayThrough::DescribeLevel() const
{
    // Game time comes from the frames counted here, level time from the level itself, so the two
    // may differ in one message.
    std::string strText = "game time " + Seconds(static_cast<float>(m_uFrames) * FrameSeconds);
    if (m_Harness.Game().IsPaused())
        strText += " (paused)";
    const TD::CLevel* pLevel = Level();
    if (pLevel == nullptr)
        return strText + ", no level";
    const SProgress Progress = ReadProgress();
    strText += ", level time " + Seconds(pLevel->GetLevelTime()) + ", state " + Progress.m_strState;
    if (!pLevel->IsStarted())
        strText += " (play not started)";
    strText += ", assaults launched " + std::to_string(Progress.m_uAssaults);
    if (const TD::CCreepAssault* pAssault = pLevel->GetCurrentAssault())
        strText += ", wave " + std::to_string(Progress.m_uWaves) + " of " +
                   std::to_string(pAssault->GetWaveCount());
    strText += ", aliens alive " + std::to_string(Progress.m_uAliens) + ", aliens killed " +
               std::to_string(Progress.m_uKilled) + ", cows " + std::to_string(Progress.m_uCows) +
               ", cogs " + std::to_string(Progress.m_uCogs) + " (" +
               std::to_string(pLevel->GetMap() != nullptr ? pLevel->GetMap()->GetCogCount() : 0u) +
               " on the field), towers built " + std::to_string(Progress.m_uTowers);
    return strText;
}

// Runs one frame and counts it. False means that the harness could not go on, which callers report
// as the game having quit.
bool CPlayThrough::Advance()
{
    // Drawing is left out on the frames between, to save time: with an interval of 10, frames 0,
    // 10 and 20 would be drawn.
    const bool bDrawn = m_uFrames % DrawnFrameInterval == 0;
    if (!(bDrawn ? m_Harness.Step() : m_Harness.StepWithoutDrawing()))
        return false;
    ++m_uFrames;
    return true;
}

// Runs frames until the predicate holds, and fails on whichever comes first: the caller's limit,
// StallSeconds without a change in the progress, or the game quitting. The predicate is tested
// before the limits, so a condition that already holds costs no frame, and one that comes true on
// the last allowed frame still passes.
testing::AssertionResult CPlayThrough::RunUntil(const std::function<bool()>& _Predicate,
                                                float _fLimitSeconds, const std::string& _strWhat)
{
    // Rounded, not cut off, as the division may land just below a whole number of frames.
    const uint64_t uStallFrames = static_cast<uint64_t>(std::lround(StallSeconds / FrameSeconds));
    const uint64_t uLimit =
        m_uFrames + static_cast<uint64_t>(std::lround(_fLimitSeconds / FrameSeconds));
    while (!_Predicate())
    {
        if (m_uFrames >= uLimit)
            return testing::AssertionFailure()
                   << _strWhat << ": not within " << Seconds(_fLimitSeconds) << " of game time; "
                   << DescribeLevel();
        const SProgress Now = ReadProgress();
        // The last snapshot and the frame it changed on outlive this call, so a standstill is
        // measured across several waits. What changed during clicks or a zap is noticed on the
        // first pass of the next wait.
        if (!(Now == m_LastProgress))
        {
            m_LastProgress = Now;
            m_uLastChange = m_uFrames;
        }
        if (m_uFrames - m_uLastChange >= uStallFrames)
            return testing::AssertionFailure()
                   << _strWhat << ": no progress for " << Seconds(StallSeconds) << " of game time; "
                   << DescribeLevel();
        if (!Advance())
            return testing::AssertionFailure()
                   << _strWhat << ": the game quit; " << DescribeLevel();
    }
    return testing::AssertionSuccess();
}

// Gives the form only if a player could see and use it: its module is there, it is visible, and it
// is not already waiting to be deleted. Otherwise null, which FindChild and ClickChild accept, so
// lookups can be chained without a check between.
GUI::CForm* CPlayThrough::ShownForm(const char* _szModule, const char* _szName) const
{
    GUI::CGuiManager* pGui = m_Harness.Game().GetGuiManager();
    GUI::CGuiModule* pModule = pGui != nullptr ? pGui->GetModule(_szModule) : nullptr;
    GUI::CForm* pForm = pModule != nullptr ? pModule->GetForm(_szName) : nullptr;
    return pForm != nullptr && pForm->IsVisible() && !pModule->IsWaitingForDeletion(pForm)
               ? pForm
               : nullptr;
}

GUI::CWindow* CPlayThrough::FindChild(GUI::CForm* _pForm, const std::string& _strName) const
{
    return _pForm != nullptr ? _pForm->GetChild(_strName.c_str()) : nullptr;
}

// Makes one full click: the hand's travel, the move, the button, and the return to the rest point.
// True says only that the frames ran, not that anything took the click, so callers look at the
// game's state afterwards.
bool CPlayThrough::ClickAt(const CFloat2& _Point)
{
    CSyntheticInput& Input = m_Harness.Input();
    // The hand on its way there.
    const uint64_t uArrival = m_uFrames + m_uHandFrames;
    // The travel passes in real frames, during which the field goes on moving. With no level, or
    // an ended one, the hand does not wait, so menu clicks are immediate.
    while (m_uFrames < uArrival && Level() != nullptr && !Level()->IsEnded())
    {
        if (!Advance())
            return false;
    }
    // The move gets a frame of its own, so that the game has the pointer over the target before
    // the button goes down.
    Input.MoveMouse(_Point.x, _Point.y);
    if (!m_Harness.Step())
        return false;
    Input.PressMouse();
    Input.ReleaseMouse();
    if (!m_Harness.Step())
        return false;
    // These two frames went straight to the harness, so that both are drawn, and Advance did not
    // count them.
    m_uFrames += 2;
    Input.MoveMouse(RestPoint.x, RestPoint.y);
    return true;
}

// False covers a missing form, a missing child and a game that quit during the click; the callers'
// messages name the likeliest.
bool CPlayThrough::ClickChild(GUI::CForm* _pForm, const std::string& _strName)
{
    GUI::CWindow* pWindow = FindChild(_pForm, _strName);
    if (pWindow == nullptr)
        return false;
    // A window's position counts from its parent's.
    Maths::C2DVector<float> Position = pWindow->GetAbsolutePosition();
    // Adds up the offsets to the outermost window. A button at x 10 in a panel at 100 in a form at
    // 50 starts at 160; if it is 40 wide, the click lands at 180.
    for (GUI::CWindow* pParent = pWindow->GetParent(); pParent != nullptr;
         pParent = pParent->GetParent())
        Position = Position + pParent->GetAbsolutePosition();
    const auto& Size = pWindow->GetAbsoluteSize();
    return ClickAt(CFloat2(Position.x + Size.width / 2, Position.y + Size.height / 2));
}

// Adds the map's own position to the tile's centre, which is relative to the field. ClickAt needs
// the sum, while distances between things on the field need the plain centre. The level and its
// map must exist.
CFloat2 CPlayThrough::TileOnScreen(uint8_t _uRow, uint8_t _uColumn) const
{
    const TD::CMap* pMap = Level()->GetMap();
    return pMap->GetPosition() + pMap->GetTileCenter(_uRow, _uColumn);
}

// Goes from the main menu to a level whose play has begun, making a profile on the way. It expects
// a game without a profile, since it needs Play to lead to the profile screen first. The order
// matters: the story line is unlocked after the profile is made and before the level screen is
// opened again.
testing::AssertionResult CPlayThrough::EnterLevel(const std::string& _strLevel)
{
    auto Screen = [this](const char* _szName) { return ShownForm("Menu", _szName); };
    if (!RunUntil([&] { return Screen("MainMenu") != nullptr; }, 10.0f, "the main menu"))
        return testing::AssertionFailure() << "no main menu";
    // The first "Play" asks for a profile.
    if (!ClickChild(Screen("MainMenu"), "Play") || Screen("Profiles") == nullptr)
        return testing::AssertionFailure() << "no profile screen after Play";
    // A player takes longer to type a name than the files the profile screen
    // asked for (the story line's among them) take to come.
    if (!m_Harness.WaitForLoads())
        return testing::AssertionFailure() << "the profile screen's loads did not end";
    // Null both when there is no such child and when it is no text box; the next check catches
    // either.
    auto* pName = Base::DynamicCast<GUI::CTextBox>(FindChild(Screen("Profiles"), "Name"));
    if (pName == nullptr || !ClickChild(Screen("Profiles"), "Name"))
        return testing::AssertionFailure() << "no name box on the profile screen";
    // The box was clicked just before, so that these characters have a place to go.
    for (char c : std::string("Player"))
        m_Harness.Input().Char(static_cast<unsigned char>(c));
    // Then Play goes on to the level choice; back to the menu while the
    // story is opened.
    if (!ClickChild(Screen("Profiles"), "Create") || Screen("Levels") == nullptr ||
        !ClickChild(Screen("Levels"), "Back") || Screen("MainMenu") == nullptr)
        return testing::AssertionFailure() << "the profile was not made";

    // The story as a player who has won the levels before this one.
    TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
    // The step count stands for "not found", as no valid index equals it.
    uint32_t uIndex = pStory->GetProgressionStepCount();
    for (uint32_t i = 0;
         i < pStory->GetProgressionStepCount() && uIndex == pStory->GetProgressionStepCount(); ++i)
    {
        TD::CTDLevelInfo* pInfo = pStory->GetLevelInfo(i);
        // Unlocked before the names are compared, so the wanted level is opened too. For a level
        // at index 2 the loop unlocks 0, 1 and 2, then stops and leaves the later ones as they
        // are.
        pInfo->Unlock();
        if (std::string(pInfo->GetShortName().c_str()) == _strLevel)
            uIndex = i;
    }
    if (uIndex == pStory->GetProgressionStepCount())
        return testing::AssertionFailure() << "the story line has no level " << _strLevel;
    if (!ClickChild(Screen("MainMenu"), "Play") || Screen("Levels") == nullptr)
        return testing::AssertionFailure() << "no level screen after Play";
    // The buttons are named by the level's index in the story line: index 2 is "Level2".
    if (!ClickChild(Screen("Levels"), "Level" + std::to_string(uIndex)))
        return testing::AssertionFailure()
               << "no button for level " << uIndex << " on the level screen";
    // Both forms are awaited, because the script's slot and tool clicks look for their buttons on
    // the deck.
    if (!RunUntil(
            [&] { return ShownForm("Hud", "Hud") != nullptr && ShownForm("Hud", "Deck") != nullptr; },
            20.0f, "the HUD of " + _strLevel))
        return testing::AssertionFailure() << "no HUD for " << _strLevel;
    // A player goes past the level's opening (its ship and barn views) with a
    // key for each, as the opening's own line invites.
    if (!CMenuDriver(m_Harness).SkipOpening())
        return testing::AssertionFailure() << "no play of " << _strLevel << " after its opening: " << DescribeLevel();
    return testing::AssertionSuccess();
}

// Screen positions of the cogs still lying on the field, ready for ClickAt. A cog already grabbed
// is left out even while its object exists, which lets PickCogs tell a hit from a miss by counting
// again.
std::vector<CFloat2> CPlayThrough::LooseCogs() const
{
    const TD::CMap* pMap = Level()->GetMap();
    std::vector<TD::CTDObject*> Objects = pMap->All<TD::CTDObject>().ToVector();
    std::vector<CFloat2> Points;
    for (TD::CTDObject* pObject : Objects)
    {
        auto* pGear = Base::DynamicCast<TD::CGear>(pObject, false);
        if (pGear != nullptr && !pGear->IsGrabbed())
            Points.push_back(pMap->GetPosition() + pGear->GetPosition());
    }
    return Points;
}

// Takes a point in field coordinates, not on the screen, and gives the nearest living alien, or
// null if there is none.
TD::CCreep* CPlayThrough::AlienNear(const CFloat2& _Point) const
{
    std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
    TD::CCreep* pNearest = nullptr;
    float fNearest = std::numeric_limits<float>::max();
    for (TD::CCreep* pCreep : Creeps)
    {
        const CFloat2 Delta = pCreep->GetPosition() - _Point;
        // Squared distances are enough to compare: an offset of 3 and 4 gives 25 and beats one of
        // 0 and 6, which gives 36.
        const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
        if (!pCreep->IsDead() && fDistance < fNearest)
        {
            fNearest = fDistance;
            pNearest = pCreep;
        }
    }
    return pNearest;
}

// Compares each living alien with each cow and takes the alien of the closest pair. The result is
// null when no alien lives, and also when there is no cow left to measure from.
TD::CCreep* CPlayThrough::AlienNearestTheHerd() const
{
    const TD::CMap* pMap = Level()->GetMap();
    const std::vector<TD::CCow*> Cows = pMap->All<TD::CCow>().ToVector();
    TD::CCreep* pNearest = nullptr;
    float fNearest = std::numeric_limits<float>::max();
    for (TD::CCreep* pCreep : pMap->All<TD::CCreep>().ToVector())
    {
        if (pCreep->IsDead())
            continue;
        for (const TD::CCow* pCow : Cows)
        {
            const CFloat2 Delta = pCreep->GetPosition() - pCow->GetPosition();
            const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
            if (fDistance < fNearest)
            {
                fNearest = fDistance;
                pNearest = pCreep;
            }
        }
    }
    return pNearest;
}

// Scores each free tile by the road its range would take in, and gives the best. The build tool
// must already hold the tower, because its template supplies the range and the tool decides where
// it may stand. Row and column are written only when a tile is found; on false they keep the
// caller's values.
bool CPlayThrough::BestTileByTheRoads(uint8_t& _uRow, uint8_t& _uColumn) const
{
    const TD::CMap* pMap = Level()->GetMap();
    const TD::CBuildTower* pBuild = m_Harness.Game().GetPlayer()->GetBuildTowerTool();
    const auto* pTower = Base::DynamicCast<TD::CTowerTemplate>(pBuild->GetTemplate().Get(), false);
    const float fRange = pTower != nullptr ? static_cast<float>(pTower->GetParams().m_uRange) : 0.0f;
    const size_t uColumns = pMap->GetColumnCount();
    // One entry per tile, row by row: with 12 columns, row 3 column 4 is entry 40. Guarded below
    // uses the same layout.
    std::vector<bool> Road(pMap->GetRowCount() * uColumns, false);
    std::vector<bool> Guarded(Road.size(), false);
    pMap->ForEachTileWithFlag(TD::CTileFlag::Path(),
                              [&](uint8_t _uR, uint8_t _uC, TD::CTile*) { Road[_uR * uColumns + _uC] = true; });
    // Marks the whole range of each standing tower, road or not; the score looks at this only for
    // road tiles.
    for (const TD::CTower* pBuilt : pMap->All<TD::CTower>())
        pMap->ForEachCellInRange(pBuilt->GetPosition(), static_cast<float>(pBuilt->GetRange()),
                                 [&](uint8_t _uR, uint8_t _uC) { Guarded[_uR * uColumns + _uC] = true; });
    std::vector<CFloat2> GrabPoints;
    // The grab points stand for the herd's place when tiles are compared by distance.
    pMap->ForEachTileWithFlag(TD::CTileFlag::GrabPoint(), [&](uint8_t _uR, uint8_t _uC, TD::CTile*)
                              { GrabPoints.push_back(pMap->GetTileCenter(_uR, _uC)); });
    int iBest = 0;
    float fBestDistance = std::numeric_limits<float>::max();
    for (uint8_t uRow = 0; uRow < pMap->GetRowCount(); ++uRow)
    {
        for (uint8_t uColumn = 0; uColumn < pMap->GetColumnCount(); ++uColumn)
        {
            // The tile coordinate takes the column first, unlike the row and column order used
            // elsewhere here.
            if (!pBuild->IsBuildableOn(TD::STileCoord{uColumn, uRow}))
                continue;
            const CFloat2 Center = pMap->GetTileCenter(uRow, uColumn);
            int iScore = 0;
            pMap->ForEachCellInRange(Center, fRange,
                                     [&](uint8_t _uR, uint8_t _uC)
                                     {
                                         const size_t uAt = _uR * uColumns + _uC;
                                         // Unguarded road counts four, guarded road one. Three
                                         // unguarded tiles give 12 and beat two unguarded with
                                         // three guarded, which give 11, so towers spread along
                                         // the road before they double up.
                                         iScore += Road[uAt] ? (Guarded[uAt] ? 1 : 4) : 0;
                                     });
            // Stays at the maximum if the map has no grab point; equal scores then go to the tile
            // met first, row by row.
            float fDistance = std::numeric_limits<float>::max();
            for (const CFloat2& Point : GrabPoints)
            {
                const CFloat2 Delta = Point - Center;
                fDistance = std::min(fDistance, Delta.x * Delta.x + Delta.y * Delta.y);
            }
            // Distance only breaks ties between equal scores. The test for a score above zero
            // keeps out tiles that reach no road, however near the herd they are.
            if (iScore > iBest || (iScore == iBest && iScore > 0 && fDistance < fBestDistance))
            {
                iBest = iScore;
                fBestDistance = fDistance;
                _uRow = uRow;
                _uColumn = uColumn;
            }
        }
    }
    return iBest > 0;
}

// Tries to build once. Being unable to pay, getting no tool from the slot or finding no room are
// not failures, so a repeated step simply tries again at its next time. A slot that does not
// exist, or a click on a chosen tile that builds nothing, does fail.
testing::AssertionResult CPlayThrough::BuildByTheRoads(const SPlayStep& _Step, const SPlayCommand& _Command)
{
    TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
    if (_Command.m_uSlot >= pPlayer->GetSlotCount())
        return Fail(_Step, "the deck has " + std::to_string(pPlayer->GetSlotCount()) + " slots");
    // Not yet paid for, or still waiting to be reused: another time.
    if (pPlayer->GetSlot(_Command.m_uSlot).GetCost() > pPlayer->GetCogCount())
        return testing::AssertionSuccess();
    const std::string strSlot = "Deck" + std::to_string(_Command.m_uSlot);
    if (!ClickChild(ShownForm("Hud", "Deck"), strSlot))
        return Fail(_Step, "the HUD shows no such deck slot");
    TD::CBuildTower* pBuild = pPlayer->GetBuildTowerTool();
    // The click itself does not tell whether the slot gave its tower; the tool in hand does.
    if (Level() == nullptr || pPlayer->GetPlayerHand()->GetCurrentTool() != pBuild)
        return testing::AssertionSuccess();
    const auto& Template = pPlayer->GetSlot(_Command.m_uSlot).GetTemplate();
    // The kind is the template's file name without its extension, or empty if the slot has no
    // valid template. It is copied into a string at once, as the characters may belong to a
    // temporary.
    const std::string strKind = Template.IsValidHandle() ? Template->GetFileName().GetFileNameNoExt().c_str() : "";
    uint8_t uRow = 0;
    uint8_t uColumn = 0;
    if (!BestTileByTheRoads(uRow, uColumn))
    {
        // No room by the roads: the element goes back to its slot.
        ClickChild(ShownForm("Hud", "Deck"), strSlot);
        return testing::AssertionSuccess();
    }
    if (!ClickAt(TileOnScreen(uRow, uColumn)))
        return Fail(_Step, "the game quit");
    // A build empties the hand, so a tool still held means that the place was refused. After the
    // level's end the hand proves nothing and is not asked.
    if (Level() != nullptr && !Level()->IsEnded() && pPlayer->GetPlayerHand()->GetCurrentTool() == pBuild)
        return Fail(_Step, "nothing was built on tile " + std::to_string(uRow) + " " + std::to_string(uColumn));
    m_BuiltKinds.insert(strKind);
    return testing::AssertionSuccess();
}

// Puts the script's name and the step's line first, as in "Name:12: reason (the step as written);
// state of the level". It reads m_pScript, so it may be called only once RunScript has set it.
testing::AssertionResult CPlayThrough::Fail(const SPlayStep& _Step,
                                            const std::string& _strWhy) const
{
    return testing::AssertionFailure()
           << m_pScript->m_strName << ":" << _Step.m_uLine << ": " << _strWhy << " ("
           << _Step.m_strText << "); " << DescribeLevel();
}

// Holds the beam for the command's duration, choosing its target again before each frame. The
// zapper must already be in hand: Run sees to that for the herd command, while the others rely on
// an earlier tool click. If the level ends first, the zap stops early and still counts as done.
testing::AssertionResult CPlayThrough::Zap(const SPlayStep& _Step, const SPlayCommand& _Command)
{
    TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
    TD::CZapper* pZapper = pPlayer->GetZapperTool();
    if (pPlayer->GetPlayerHand()->GetCurrentTool() != pZapper)
        return Fail(_Step, "the zapper is not in hand");
    const TD::CMap* pMap = Level()->GetMap();
    const bool bHerd = _Command.m_Kind == SPlayCommand::Kind::ZapNearestTheHerd;
    if (!bHerd && (_Command.m_uRow >= pMap->GetRowCount() || _Command.m_uColumn >= pMap->GetColumnCount()))
        return Fail(_Step, "the field has no such tile");
    // The herd command has no tile, so its row and column go unchecked and this point is not used.
    const CFloat2 Near = bHerd ? CFloat2(0.0f, 0.0f) : pMap->GetTileCenter(_Command.m_uRow, _Command.m_uColumn);
    const bool bOnTile = _Command.m_Kind == SPlayCommand::Kind::ZapTile;
    CSyntheticInput& Input = m_Harness.Input();
    bool bPressed = false;
    // The duration is counted in game frames, including those in which there is no target.
    const uint64_t uEnd =
        m_uFrames + static_cast<uint64_t>(std::lround(_Command.m_fSeconds / FrameSeconds));
    // Near the herd the beam stays on the alien it took, as a hand does,
    // and takes the next one a moment after it falls.
    Base::CHandle<TD::CCreep> Followed;
    // Starts at the current frame, so the first alien is taken without delay.
    uint64_t uNextTake = m_uFrames;
    while (m_uFrames < uEnd && Level() != nullptr && !Level()->IsEnded())
    {
        // The beam stays on the tile, or follows the alien nearest it and
        // the next one once it falls.
        TD::CCreep* pTarget = nullptr;
        if (bHerd)
        {
            // Two different questions: whether the object still exists, and whether the alien has
            // fallen. The handle makes the first one possible, where a plain pointer could dangle
            // after a frame.
            if (Followed.IsAlive() && !Followed->IsDead())
                pTarget = Followed.Get();
            else
            {
                // The wait is set once, on the pass that finds the alien gone; the handle is
                // cleared next, so later passes do not push it back. If that is frame 100 and the
                // hand takes 12 frames, the next alien is taken from frame 130; with a hand of 45
                // frames, from 145.
                if (!Followed.IsNull())
                    uNextTake = m_uFrames + std::max<uint64_t>(m_uHandFrames, HandMoveFrames);
                Followed = Base::CHandle<TD::CCreep>();
                if (m_uFrames >= uNextTake)
                {
                    pTarget = AlienNearestTheHerd();
                    Followed = Base::CHandle<TD::CCreep>(pTarget);
                }
            }
        }
        else if (!bOnTile)
            pTarget = AlienNear(Near);
        if (bOnTile || pTarget != nullptr)
        {
            // Read each frame: the frames between may have taken the level.
            const CFloat2 Point = Level()->GetMap()->GetPosition() + (bOnTile ? Near : pTarget->GetPosition());
            Input.MoveMouse(Point.x, Point.y);
            // The button goes down once and stays down while the beam follows. The move comes
            // before it, so the beam starts on the target and not at the rest point.
            if (!bPressed)
                Input.PressMouse();
            bPressed = true;
        }
        else if (bPressed)
        {
            // With nothing to aim at the button is let go, and the next target presses it again.
            Input.ReleaseMouse();
            bPressed = false;
        }
        if (!Advance())
            return Fail(_Step, "the game quit");
        // Asked after the frame, so that it tells what the beam did in it.
        if (pZapper->IsHitting())
            ++m_uZapHitFrames;
    }
    // The button must not stay down after the zap, or the next click would start with it already
    // pressed.
    if (bPressed)
        Input.ReleaseMouse();
    Input.MoveMouse(RestPoint.x, RestPoint.y);
    return testing::AssertionSuccess();
}

// Carries out one command and checks its effect in the game's state where there is one to check.
// The level must not be null; RunScript makes sure of that by testing for the end before each
// command.
testing::AssertionResult CPlayThrough::Run(const SPlayStep& _Step, const SPlayCommand& _Command)
{
    // Won or lost, the level's end state has emptied the hand and nothing
    // the player does counts any more: the play only waits for the ending.
    if (IsIn<TD::CLevelEndState>(Level()))
        return testing::AssertionSuccess();
    TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
    TD::CPointer* pHand = pPlayer->GetPlayerHand();
    TD::CMap* pMap = Level()->GetMap();
    switch (_Command.m_Kind)
    {
    case SPlayCommand::Kind::ClickDeckSlot:
    {
        if (_Command.m_uSlot >= pPlayer->GetSlotCount())
            return Fail(_Step,
                        "the deck has " + std::to_string(pPlayer->GetSlotCount()) + " slots");
        const std::string strCost = std::to_string(pPlayer->GetSlot(_Command.m_uSlot).GetCost());
        if (!ClickChild(ShownForm("Hud", "Deck"), "Deck" + std::to_string(_Command.m_uSlot)))
            return Fail(_Step, "the HUD shows no such deck slot");
        // ClickChild only says that the click was made, so the tool in hand shows whether the slot
        // gave its tower.
        if (pHand->GetCurrentTool() != pPlayer->GetBuildTowerTool())
            return Fail(_Step, "the slot gave no build tool (it costs " + strCost +
                                   " cogs, or waits to be reused)");
        const auto& Template = pPlayer->GetSlot(_Command.m_uSlot).GetTemplate();
        // Kept for the tile click that follows, which records the kind once the tower stands.
        m_strChosenKind =
            Template.IsValidHandle() ? Template->GetFileName().GetFileNameNoExt().c_str() : "";
        return testing::AssertionSuccess();
    }
    case SPlayCommand::Kind::ClickTool:
    {
        TD::CPlayerSkill* pBefore = pHand->GetCurrentTool();
        if (!ClickChild(ShownForm("Hud", "Deck"), _Command.m_strTool))
            return Fail(_Step, "the HUD shows no tool '" + _Command.m_strTool + "'");
        // Judged by the change alone, so clicking a tool that is in hand already, and stays there,
        // fails as well.
        if (pHand->GetCurrentTool() == pBefore)
            return Fail(_Step, "the tool did not change hands (locked?)");
        return testing::AssertionSuccess();
    }
    case SPlayCommand::Kind::ClickTile:
    {
        if (_Command.m_uRow >= pMap->GetRowCount() || _Command.m_uColumn >= pMap->GetColumnCount())
            return Fail(_Step, "the field has " + std::to_string(pMap->GetRowCount()) +
                                   " rows of " + std::to_string(pMap->GetColumnCount()) + " tiles");
        // Asked before the click, because a build takes the tool away. With another tool, or none,
        // the tile is just clicked and no result is checked.
        const bool bBuilding = pHand->GetCurrentTool() == pPlayer->GetBuildTowerTool();
        const std::string strKind = m_strChosenKind;
        if (!ClickAt(TileOnScreen(_Command.m_uRow, _Command.m_uColumn)))
            return Fail(_Step, "the game quit");
        // A build drops the tool from the hand; a refused place keeps it.
        if (bBuilding && pHand->GetCurrentTool() == pPlayer->GetBuildTowerTool())
            return Fail(_Step, "nothing was built there");
        if (bBuilding)
            m_BuiltKinds.insert(strKind);
        return testing::AssertionSuccess();
    }
    case SPlayCommand::Kind::ZapAlien:
    case SPlayCommand::Kind::ZapTile:
        return Zap(_Step, _Command);
    case SPlayCommand::Kind::ZapNearestTheHerd:
        // The zapper taken first, whatever the hand held.
        if (pHand->GetCurrentTool() != pPlayer->GetZapperTool() && !ClickChild(ShownForm("Hud", "Deck"), "Zapper"))
            return Fail(_Step, "the HUD shows no zapper");
        // A zapper that broke down stays out of hand a while.
        if (Level() == nullptr || Level()->IsEnded() || pHand->GetCurrentTool() != pPlayer->GetZapperTool())
            return testing::AssertionSuccess();
        return Zap(_Step, _Command);
    case SPlayCommand::Kind::BuildByTheRoads:
        return BuildByTheRoads(_Step, _Command);
    case SPlayCommand::Kind::PickCogs:
    {
        // The positions first: a grab changes the field's objects.
        const std::vector<CFloat2> Points = LooseCogs();
        // Each click runs frames, so the level may end between two cogs. The list is not read
        // again, so each position gets one click, whether it hits or not, and cogs that drop
        // meanwhile wait for the next pick.
        for (const CFloat2& Point : Points)
        {
            if (Level() == nullptr || Level()->IsEnded())
                break;
            const size_t uBefore = LooseCogs().size();
            if (!ClickAt(Point))
                return Fail(_Step, "the game quit");
            // A click counts as a pick when fewer cogs lie loose after it: 5 before and 4 after
            // adds one.
            m_uPickedCogs += LooseCogs().size() < uBefore ? 1 : 0;
        }
        return testing::AssertionSuccess();
    }
    }
    return Fail(_Step, "unknown command");
}

// Plays the script until the level ends and checks the ending against the one the script expects.
testing::AssertionResult CPlayThrough::Play(const SPlayScript& _Script)
{
    return RunScript(_Script, true);
}

// Plays only up to the last once-only step and leaves the level running, so that a test can go on
// from there. The expected ending is not checked.
testing::AssertionResult CPlayThrough::PlaySteps(const SPlayScript& _Script)
{
    return RunScript(_Script, false);
}

// Works like a small scheduler: each step has a next time, the earliest runs, and a repeated step
// is then put back with a later time. It stops at the first failure, at the level's end, or when
// nothing is due any more.
testing::AssertionResult CPlayThrough::RunScript(const SPlayScript& _Script, bool _bToTheEnd)
{
    // Kept as a pointer for Fail's messages, so the script must outlive the play.
    m_pScript = &_Script;
    m_uHandFrames = static_cast<uint64_t>(std::lround(_Script.m_fHandSeconds / FrameSeconds));
    if (Level() == nullptr || Level()->GetMap() == nullptr)
        return testing::AssertionFailure()
               << _Script.m_strName << ": no level in play; " << DescribeLevel();
    // Held by handle: the frames may end the level, and a new one may take
    // its address.
    const Base::CHandle<TD::CLevel> Played(Level());
    TestSupport::CLevelEndingWatch Ending;
    // The watch is a local object, so it has to be taken off the event again before this method
    // returns.
    Played->RegisterToEventEnded(&Ending);
    // A level destroyed without the event having been seen counts as ended too, which keeps the
    // code below from using it.
    auto Ended = [&] { return Ending.m_bEnded || !Played.IsAlive(); };
    // When each step next runs; infinity once it is done. The repeated
    // steps go on until the level ends, or until the ending has had its
    // time after the last once-only step.
    constexpr float Done = std::numeric_limits<float>::infinity();
    std::vector<float> NextTimes;
    // Without the ending, they stop with the last once-only step.
    float fRepeatsEnd = _bToTheEnd ? EndingSeconds : 0.0f;
    for (const SPlayStep& Step : _Script.m_Steps)
    {
        NextTimes.push_back(Step.m_fAt);
        // With a last once-only step at 60 s, repeats run until 60 s without the ending, and until
        // 60 s plus EndingSeconds with it. The limit is never earlier than a once-only step, so it
        // cuts none of them off.
        if (Step.m_fEvery == 0.0f)
            fRepeatsEnd = std::max(fRepeatsEnd, Step.m_fAt + (_bToTheEnd ? EndingSeconds : 0.0f));
    }
    testing::AssertionResult Result = testing::AssertionSuccess();
    while (Result && !Ended())
    {
        size_t uNext = 0;
        for (size_t i = 1; i < NextTimes.size(); ++i)
        {
            // Strictly less, so of two steps due at the same time the one written first runs
            // first.
            if (NextTimes[i] < NextTimes[uNext])
                uNext = i;
        }
        // The empty test must come first, as there is no entry to read otherwise. Once all steps
        // are done the earliest time is infinity, which is past the limit and ends the loop.
        if (NextTimes.empty() || NextTimes[uNext] > fRepeatsEnd)
            break;
        const SPlayStep& Step = _Script.m_Steps[uNext];
        const float fAt = NextTimes[uNext];
        // The time still to go, plus a margin. At level time 12 a step due at 20 gets 8 s and
        // StallSeconds; one already overdue gets the margin alone.
        const float fWait = std::max(0.0f, fAt - Played->GetLevelTime()) + StallSeconds;
        // The end is asked first, so the level's time is not read from a level that has gone.
        Result = RunUntil([&] { return Ended() || Played->GetLevelTime() >= fAt; }, fWait,
                          _Script.m_strName + ":" + std::to_string(Step.m_uLine) +
                              ": waiting for " + Seconds(fAt));
        // A failure or the level's end drops the step's remaining commands.
        for (size_t i = 0; Result && !Ended() && i < Step.m_Commands.size(); ++i)
            Result = Run(Step, Step.m_Commands[i]);
        // Counted from the planned time, not from now, so the rhythm does not drift. If a step
        // every 2 s from 5 s takes until 8 s, its next run was due at 7 s and follows at once.
        NextTimes[uNext] = Step.m_fEvery > 0.0f ? fAt + Step.m_fEvery : Done;
    }
    if (_bToTheEnd && Result && !Ended())
        Result = RunUntil(Ended, EndingSeconds, _Script.m_strName + ": the level's end");
    // The handle gives null if the level no longer exists, and then there is no event to leave.
    if (TD::CLevel* pPlayed = Played.Get())
        pPlayed->UnregisterFromEventEnded(&Ending);
    if (!Result || !_bToTheEnd)
        return Result;
    // The kind of ending is trusted only once the event has come. A level that vanished without it
    // is neither won nor lost.
    const bool bWon = Ending.m_bEnded && Ending.m_Ending == TD::LevelEnding::Win;
    const bool bLost = Ending.m_bEnded && Ending.m_Ending == TD::LevelEnding::Lose;
    // An expected loss has to be a real loss: a level that ended in another way fails both kinds
    // of script.
    if ((_Script.m_bExpectWin && !bWon) || (!_Script.m_bExpectWin && !bLost))
        return testing::AssertionFailure()
               << _Script.m_strName << ": expected a " << (_Script.m_bExpectWin ? "win" : "loss")
               << " but the level "
               << (bWon    ? "was won"
                   : bLost ? "was lost"
                           : "ended otherwise")
               << "; " << DescribeLevel();
    return testing::AssertionSuccess();
}
} // namespace TestSupport
