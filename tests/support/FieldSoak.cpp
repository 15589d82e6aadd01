#include "tests/support/FieldSoak.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>
#include <typeinfo>

#include "base/Buffer.h"
#include "base/EventSubscriber.h"
#include "base/StreamWriter.h"
#include "base/Handle.h"
#include "base/maths/RandomGenerator.h"
#include "base/maths/Spline.h"
#include "base/StateWatch.h"
#include "engine/app/Application.h"
#include "engine/app/Keyboard.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/FadeForm.h"
#include "gui/forms/Form.h"
#include "scripting/AngelScript.h"
#include "scripting/AngelScriptCompiler.h"
#include "td/app/FieldScriptFailure.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Saboteur.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerProjectile.h"
#include "td/actors/towers/TowerStates.h"
#include "td/app/StatManager.h"
#include "td/app/TD.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/PlayerSkill.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LevelEndingWatch.h"
#include "tests/support/LevelStateHash.h"
#include "tests/support/MenuDriver.h"

namespace TestSupport
{
namespace
{
constexpr float FrameSeconds = CGameHarness::TimeStep;
// The rules are checked this often, in frames.
constexpr uint32_t CheckInterval = 6;
// One frame in this many is drawn.
constexpr uint32_t DrawnFrameInterval = 8;
// No alien stays this long in one state that is not a walk, nor in one place.
constexpr float StuckSeconds = 60.0f;
// The last aliens' walk, carry and escape after the waves' time, and the
// opening.
constexpr float EndMarginSeconds = 240.0f;
// A disagreement between a saboteur and a tower may last one update of
// either; past this it is a fault.
constexpr float DisagreementSeconds = 1.0f;
// A destroyed tower plays its destruction within this.
constexpr float DestroyedSeconds = 10.0f;
// Every carrier is off the field within this, its load with it: the
// slowest alien, slowed, carries for up to two minutes on the longest road.
constexpr float CarrySeconds = 180.0f;
// A carrier taken back this far toward the pastures goes round (pixels).
constexpr float WayBackDistance = 77.0f;
// Moves shorter than this do not count as moving (pixels).
constexpr float StillDistance = 2.0f;
// The field's edges under the HUD's bars, in logical pixels: a click there
// lands on the HUD.
constexpr float FieldTop = 52.0f;
constexpr float FieldBottom = 668.0f;
// The hand's resting place: over neither bar.
const CFloat2 RestPoint(1.0f, 384.0f);
constexpr uint32_t MaxDeckSlots = 8;

const char* const kMaps[] = {"Homestead", "Crossroads", "Stonefield", "Orchard", "Longnight", "Meadow"};
// The maps with portals.
const char* const kMapsWithPortals[] = {"Stonefield", "Longnight"};
// The maps with a secondary entrance (entrance 0).
const char* const kMapsWithSecondEntrance[] = {"Crossroads", "Orchard", "Longnight"};

const char* const kAliens[] = {
    "Grunt", "Runner", "Clown",        "Maid",    "Roadie",  "MetalHead", "Incognito", "Professor",
    "Machinist", "Saboteur", "Boss", "Freezer", "Soldier", "TeleportUser", "NinjaRed", "NinjaBlue",
};

const char* const kElements[] = {
    "Towers/Barbecue",        "Towers/BombGenerator", "Towers/Cannon",   "Towers/CannonPlus",
    "Towers/FlameThrower",    "Towers/Fridge",        "Towers/Generator", "Towers/Mortar",
    "Towers/PoisonSplasher",  "Towers/Radiator",      "Towers/Sprinkler", "Towers/Tesla",
    "Objects/AcidTrap",       "Objects/CrateBomb",    "Objects/Decoy",   "Objects/Drill",
    "Objects/ExplosiveBarrel", "Objects/Helicowpter", "Objects/Mine",    "Objects/WaterCan",
};

std::string ElementFile(const std::string& _strElement)
{
    const size_t uSlash = _strElement.find('/');
    const bool bTower = _strElement.compare(0, uSlash, "Towers") == 0;
    return "Data/Templates/" + _strElement.substr(uSlash + 1) + (bTower ? ".ahstowertemplate" : ".ahsobjecttemplate");
}

// SplitMix64: the same numbers from a seed on every platform and library,
// for the plans and the player alike (the game's own generator is left to
// the game).
class CSoakRandom
{
public:
    explicit CSoakRandom(uint64_t _uSeed) : m_uState(_uSeed) {}
    uint64_t Next()
    {
        uint64_t z = (m_uState += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 to _uCount - 1.
    uint32_t Below(uint32_t _uCount) { return _uCount == 0 ? 0 : static_cast<uint32_t>(Next() % _uCount); }
    // Both ends included.
    uint32_t Between(uint32_t _uLow, uint32_t _uHigh) { return _uLow + Below(_uHigh - _uLow + 1); }
    float Uniform(float _fLow, float _fHigh)
    {
        return _fLow + (_fHigh - _fLow) * static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
    }
    bool Chance(float _fProbability) { return Uniform(0.0f, 1.0f) < _fProbability; }

private:
    uint64_t m_uState;
};

uint64_t PlayerSeed(uint32_t _uSeed)
{
    return 0xd21e000000000000ull ^ _uSeed;
}

std::string Seconds(float _fSeconds)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.1f s", static_cast<double>(_fSeconds));
    return szText;
}

std::string ClassName(const std::type_info& _Type)
{
    int iStatus = 0;
    char* pDemangled = abi::__cxa_demangle(_Type.name(), nullptr, nullptr, &iStatus);
    std::string strName = iStatus == 0 && pDemangled != nullptr ? pDemangled : _Type.name();
    std::free(pDemangled);
    return strName;
}

std::string StateName(const Base::CStateMachine& _Machine)
{
    const Base::CState* pState = _Machine.GetCurrentState();
    return pState != nullptr ? ClassName(typeid(*pState)) : std::string("no state");
}

// The walks: going to the cows, to a tower, back to the road, carrying.
bool IsWalk(const std::string& _strState)
{
    return _strState.find("GoTo") != std::string::npos || _strState.find("CarryCow") != std::string::npos ||
           _strState.find("ReturnToPath") != std::string::npos;
}

std::string TemplateName(const TD::CTDActor& _Actor)
{
    const TD::CTDActorTemplate* pTemplate = _Actor.GetTemplate().Get();
    return pTemplate != nullptr ? std::string(pTemplate->GetFileName().GetFileNameNoExt().c_str())
                                : ClassName(typeid(_Actor));
}

uint64_t Key(Base::SHandleId _Id)
{
    return (static_cast<uint64_t>(_Id.m_uIndex) << 32) | _Id.m_uSerial;
}

template <class TState>
bool IsIn(const Base::CStateMachine* _pMachine)
{
    const Base::CState* pState = _pMachine != nullptr ? _pMachine->GetCurrentState() : nullptr;
    return pState != nullptr && pState->IsTypeOf(TState::GetStaticType());
}

float DistanceToSegment(const CFloat2& _Point, const CFloat2& _Start, const CFloat2& _End)
{
    const CFloat2 Segment = _End - _Start;
    const float fLength2 = Segment.x * Segment.x + Segment.y * Segment.y;
    float fAlong = 0.0f;
    if (fLength2 > 0.0f)
        fAlong = std::clamp(((_Point.x - _Start.x) * Segment.x + (_Point.y - _Start.y) * Segment.y) / fLength2,
                            0.0f, 1.0f);
    const float fX = _Start.x + Segment.x * fAlong - _Point.x;
    const float fY = _Start.y + Segment.y * fAlong - _Point.y;
    return std::sqrt(fX * fX + fY * fY);
}

float Length(const Maths::CLinearSpline& _Path)
{
    float fLength = 0.0f;
    for (unsigned i = 1; i < _Path.GetWaypointCount(); ++i)
    {
        const CFloat2 Step = _Path.GetWaypoint(i) - _Path.GetWaypoint(i - 1);
        fLength += std::sqrt(Step.x * Step.x + Step.y * Step.y);
    }
    return fLength;
}

// What a creep has left to walk to the exit: the rest of the waypoints, or
// the rest of an entrance road and then the whole of them.
float WayToExit(const TD::CCreep& _Creep, const TD::CMap& _Map)
{
    const Maths::CLinearSpline* pPath = _Creep.GetPath();
    const float fWaypoints = Length(_Map.GetWaypoints());
    if (pPath == nullptr || _Creep.IsOnWaypoints())
        return fWaypoints - _Creep.GetPathDistance();
    return Length(*pPath) - _Creep.GetPathDistance() + fWaypoints;
}

// Counts what the field's events tell of aliens and cows.
class CAlienCount : public Base::CEventSubscriber<void(TD::CCreep*)>
{
public:
    explicit CAlienCount(bool _bDestroyed = false) : m_bDestroyed(_bDestroyed) {}
    void Call(TD::CCreep* _pCreep) override
    {
        if (m_bDestroyed)
            ++(_pCreep->IsDead() ? m_uBeaten : m_uEscaped);
        else
            ++m_uCount;
    }
    void Reset() { m_uCount = m_uBeaten = m_uEscaped = 0; }
    const bool m_bDestroyed;
    uint32_t m_uCount = 0;
    uint32_t m_uBeaten = 0;
    uint32_t m_uEscaped = 0;
};

class CCowCount : public Base::CEventSubscriber<void(TD::CCow*)>
{
public:
    void Call(TD::CCow*) override { ++m_uCount; }
    uint32_t m_uCount = 0;
};
} // namespace

float DistanceToRoads(const TD::CMap& _Map, const CFloat2& _Point)
{
    float fBest = std::numeric_limits<float>::max();
    auto Measure = [&](const Maths::CLinearSpline& _Road)
    {
        for (unsigned i = 1; i < _Road.GetWaypointCount(); ++i)
            fBest = std::min(fBest, DistanceToSegment(_Point, _Road.GetWaypoint(i - 1), _Road.GetWaypoint(i)));
    };
    Measure(_Map.GetWaypoints());
    for (int32_t iEntrance = 0; const Maths::CLinearSpline* pRoad = _Map.GetSplineFromEntrance(iEntrance); ++iEntrance)
        Measure(*pRoad);
    return fBest;
}

namespace
{
// What a handler may do, in the order of the table's columns.
enum EAct : uint32_t
{
    ActLeave,
    ActRestart,
    ActChooseLevel,
    ActStart,
    ActTakeTool,
    ActDropTool,
    ActLockTool,
    ActDestroySender,
    ActStopSound,
    ActStartFade,
    ActChangeBarneyState,
    ActPopBarneyState,
    ActCount,
};
const char* const kActNames[ActCount] = {
    "leave", "restart", "choose level", "Start()", "take tool", "drop tool", "lock tool", "destroy sender",
    "stop sound", "start fade", "change Barney", "pop Barney",
};
// How often each is drawn, against the others.
const uint32_t kActWeights[ActCount] = {2, 2, 2, 2, 5, 4, 3, 5, 3, 2, 2, 2};
// The column of the times an event was raised while the handlers acted.
const char* const kRaised = "raised";

bool ChangesTheLevel(EAct _Act)
{
    return _Act == ActLeave || _Act == ActRestart || _Act == ActChooseLevel;
}

// A handler acts at one raise in five; of a state's enter or leave (raised
// far more often than the rest) at one in thirty.
constexpr float ActChance = 1.0f / 5.0f;
constexpr float StateActChance = 1.0f / 30.0f;
// Of the level changes drawn while the level plays (not in its teardown,
// nor once it has ended), this share is made: most fall where a teardown
// runs.
constexpr float PlayLevelChangeChance = 0.1f;
// A seed's levels, one after the other, beyond which no handler changes it.
constexpr uint32_t MaxLevelsPerSeed = 6;
// Acts inside the handlers an act raised, and so on, this deep.
constexpr uint32_t MaxActDepth = 3;
// A fade the handlers asked tells its end within this (frames).
constexpr uint64_t FadeEndFrames = 10 * 60;

// The kinds of machine whose states' enters and leaves are told apart.
const char* const kStateEvents[][2] = {
    {"state left: level", "state entered: level"},   {"state left: Barney", "state entered: Barney"},
    {"state left: alien", "state entered: alien"},   {"state left: tower", "state entered: tower"},
    {"state left: cow", "state entered: cow"},       {"state left: other", "state entered: other"},
};
size_t MachineKind(const Base::CStateMachine& _Machine)
{
    if (Base::DynamicCast<TD::CLevel>(&_Machine, false) != nullptr)
        return 0;
    if (Base::DynamicCast<TD::CBarney>(&_Machine, false) != nullptr)
        return 1;
    if (Base::DynamicCast<TD::CCreep>(&_Machine, false) != nullptr)
        return 2;
    if (Base::DynamicCast<TD::CTower>(&_Machine, false) != nullptr)
        return 3;
    if (Base::DynamicCast<TD::CCow>(&_Machine, false) != nullptr)
        return 4;
    return 5;
}

// The levels in the actors' tree below _Actor.
uint32_t LevelsBelow(const Base::CActor& _Actor)
{
    uint32_t uLevels = 0;
    for (const Base::CActor::CActorNode* pChild = _Actor.GetNode()->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
        if (pChild->m_Data != nullptr)
            uLevels += (Base::DynamicCast<TD::CLevel>(pChild->m_Data, false) != nullptr ? 1 : 0) +
                       LevelsBelow(*pChild->m_Data);
    return uLevels;
}
} // namespace

// Plans ----------------------------------------------------------------------

float SSoakPlan::GetWavesTime() const
{
    float fTime = 0.0f;
    for (const std::vector<SKey>& Wave : m_Waves)
        if (!Wave.empty())
            fTime += Wave.back().m_fTime;
    return fTime;
}

bool SSoakPlan::Has(const std::string& _strAlien) const
{
    return std::find(m_Aliens.begin(), m_Aliens.end(), _strAlien) != m_Aliens.end();
}

std::string SSoakPlan::GetLevelText() const
{
    std::ostringstream Text;
    Text << "ROOT\n{\n"
         << "\tShip Data/Scenes/Ship.ahsship\n"
         << "\tMap Data/Maps/" << m_strMap << ".ahsmap\n"
         << "\tCowTemplate Data/Templates/Cow.ahscowtemplate\n"
         << "\tHaystackTemplate Data/Templates/Haystack.ahsobstacletemplate\n"
         << "\tRockTemplate Data/Templates/Rock.ahsobstacletemplate\n"
         << "\tPortalTemplate Data/Templates/Portal.ahsobstacletemplate\n"
         << "\tBarneyTemplate Data/Templates/Barney.ahsbarneytemplate\n"
         << "\tZapperTemplate Data/Templates/Zapper.ahszappertemplate\n"
         // The field's own script where there is one: its hints, Barney's
         // cogs and the opening. The meadow has the first field's.
         << "\tScriptProjectFileName Data/Scripts/Levels/" << (m_strMap == "Meadow" ? "Homestead" : m_strMap)
         << ".bhsproj\n"
         << "\tDeckSize " << m_Deck.size() << "\n"
         << "\tFrostEnabled " << (m_bFrost ? "true" : "false") << "\n"
         << "\tStartingCogsCount " << m_uStartingCogs << "\n"
         << "\tMusic Data/Sounds/Field.ogg\n"
         << "\tMixFile Data/Sounds/Game.ahssoundmixdata\n"
         << "\tSkills\n\t{\n\t\tBuildTower true\n\t\tUseZapper true\n\t\tUseCowBell true\n\t\tUseScrapper true\n\t}\n"
         << "\tAvailableElements\n\t{\n";
    for (const std::string& strElement : m_Deck)
        Text << "\t\t" << ElementFile(strElement) << "\n";
    Text << "\t}\n\tAlienTemplates\n\t{\n";
    for (size_t i = 0; i < m_Aliens.size(); ++i)
        Text << "\t\t" << i << " Data/Templates/" << m_Aliens[i] << ".ahsalientemplate\n";
    Text << "\t}\n\tWaves\n\t{\n";
    for (const std::vector<SKey>& Wave : m_Waves)
    {
        Text << "\t\tComposition\n\t\t{\n";
        for (const SKey& Key : Wave)
            Text << "\t\t\tKey\n\t\t\t{\n\t\t\t\tTime " << Key.m_fTime << "\n\t\t\t\tEntranceID " << Key.m_iEntrance
                 << "\n\t\t\t\tTemplateID " << Key.m_uAlien << "\n\t\t\t}\n";
        Text << "\t\t}\n";
    }
    Text << "\t}\n}\n";
    return Text.str();
}

std::string SSoakPlan::Describe() const
{
    std::ostringstream Text;
    Text << "seed " << m_uSeed << ": " << m_strMap << ", aliens";
    for (const std::string& strAlien : m_Aliens)
        Text << " " << strAlien;
    size_t uKeys = 0;
    for (const std::vector<SKey>& Wave : m_Waves)
        uKeys += Wave.size();
    Text << "; " << m_Waves.size() << " waves, " << uKeys << " aliens over " << Seconds(GetWavesTime()) << "; deck";
    for (const std::string& strElement : m_Deck)
        Text << " " << strElement.substr(strElement.find('/') + 1);
    Text << "; " << m_uStartingCogs << " cogs" << (m_bFrost ? ", frost" : "");
    if (m_bSaboteurPairs)
        Text << "; saboteurs in pairs";
    if (m_Way == EWay::Restart)
        Text << "; restarted at " << Seconds(m_fRestartAt);
    else if (m_Way == EWay::Retry)
        Text << "; tried again";
    if (m_Leave == ELeave::Menu)
        Text << "; left for the menu at " << Seconds(m_fLeaveAt);
    else if (m_Leave == ELeave::MenuAtTheEnd)
        Text << "; left for the menu " << Seconds(m_fLeaveAt) << " into the end";
    else if (m_Leave == ELeave::RestartAtTheEnd)
        Text << "; restarted " << Seconds(m_fLeaveAt) << " into the end";
    return Text.str();
}

SSoakPlan PlanSoakLevel(uint32_t _uSeed)
{
    CSoakRandom Random(0x50a4000000000000ull ^ _uSeed);
    SSoakPlan Plan;
    Plan.m_uSeed = _uSeed;
    Plan.m_strMap = kMaps[Random.Below(std::size(kMaps))];
    const bool bSecondEntrance = std::any_of(std::begin(kMapsWithSecondEntrance), std::end(kMapsWithSecondEntrance),
                                             [&](const char* _szMap) { return Plan.m_strMap == _szMap; });

    // A handful of kinds, several of each at once. Where the map has
    // portals, most often the alien who opens them: what goes through them
    // (carriers, the machinist) is met only then.
    std::vector<std::string> Kinds(std::begin(kAliens), std::end(kAliens));
    uint32_t uKinds = Random.Between(3, 7);
    const bool bPortals = std::any_of(std::begin(kMapsWithPortals), std::end(kMapsWithPortals),
                                      [&](const char* _szMap) { return Plan.m_strMap == _szMap; });
    if (bPortals && Random.Chance(0.6f))
    {
        std::swap(Kinds[0], *std::find(Kinds.begin(), Kinds.end(), "TeleportUser"));
        Plan.m_Aliens.push_back(Kinds[0]);
    }
    for (uint32_t i = static_cast<uint32_t>(Plan.m_Aliens.size()); i < uKinds; ++i)
    {
        const uint32_t uPick = i + Random.Below(static_cast<uint32_t>(Kinds.size()) - i);
        std::swap(Kinds[i], Kinds[uPick]);
        Plan.m_Aliens.push_back(Kinds[i]);
    }
    const uint32_t uWaves = Random.Between(1, 3);
    for (uint32_t uWave = 0; uWave < uWaves; ++uWave)
    {
        std::vector<SSoakPlan::SKey> Wave;
        float fTime = Random.Uniform(1.0f, 5.0f);
        const uint32_t uKeys = Random.Between(3, 10);
        for (uint32_t uKey = 0; uKey < uKeys; ++uKey)
        {
            SSoakPlan::SKey Key;
            // Bunches: often the next alien comes right behind.
            fTime += Random.Chance(0.4f) ? Random.Uniform(0.1f, 0.6f) : Random.Uniform(1.0f, 5.0f);
            Key.m_fTime = std::round(fTime * 10.0f) / 10.0f;
            Key.m_iEntrance = bSecondEntrance && Random.Chance(0.35f) ? 0 : -1;
            Key.m_uAlien = Random.Below(uKinds);
            Wave.push_back(Key);
        }
        Plan.m_Waves.push_back(Wave);
    }
    std::vector<std::string> Elements(std::begin(kElements), std::end(kElements));
    const uint32_t uDeck = Random.Between(3, MaxDeckSlots);
    for (uint32_t i = 0; i < uDeck; ++i)
    {
        const uint32_t uPick = i + Random.Below(static_cast<uint32_t>(Elements.size()) - i);
        std::swap(Elements[i], Elements[uPick]);
        Plan.m_Deck.push_back(Elements[i]);
    }
    Plan.m_uStartingCogs = Random.Between(60, 400);
    Plan.m_bFrost = Random.Chance(0.5f);
    switch (_uSeed % 5)
    {
    case 1:
        Plan.m_Way = SSoakPlan::EWay::Restart;
        Plan.m_fRestartAt = Random.Uniform(3.0f, 25.0f);
        break;
    case 2:
        Plan.m_Way = SSoakPlan::EWay::Retry;
        break;
    default:
        break;
    }

    // Drawn after all of the above, from a stream of their own: the maps,
    // aliens, decks and ways of the seeds stay what they were before these
    // came.
    CSoakRandom More(0x50a5000000000000ull ^ _uSeed);
    if (Plan.m_Way == SSoakPlan::EWay::LevelList)
    {
        const uint32_t uLeave = More.Below(20);
        if (uLeave < 3)
        {
            Plan.m_Leave = SSoakPlan::ELeave::Menu;
            Plan.m_fLeaveAt = std::round(More.Uniform(1.0f, Plan.GetWavesTime() + 20.0f) * 10.0f) / 10.0f;
        }
        else if (uLeave < 9)
        {
            Plan.m_Leave = uLeave < 6 ? SSoakPlan::ELeave::MenuAtTheEnd : SSoakPlan::ELeave::RestartAtTheEnd;
            // Before the end's 1.2 s are out, with frames to spare for the
            // pause to come.
            Plan.m_fLeaveAt = std::round(More.Uniform(0.0f, 1.0f) * 20.0f) / 20.0f;
        }
    }
    // Two saboteurs at one tower: the second right behind the first.
    if (Plan.Has("Saboteur") && More.Chance(0.7f))
    {
        const uint32_t uSaboteur = static_cast<uint32_t>(
            std::find(Plan.m_Aliens.begin(), Plan.m_Aliens.end(), "Saboteur") - Plan.m_Aliens.begin());
        for (std::vector<SSoakPlan::SKey>& Wave : Plan.m_Waves)
        {
            std::vector<SSoakPlan::SKey> Pairs;
            for (const SSoakPlan::SKey& Key : Wave)
            {
                Pairs.push_back(Key);
                if (Key.m_uAlien != uSaboteur || !More.Chance(0.7f))
                    continue;
                SSoakPlan::SKey Second = Key;
                Second.m_fTime = std::round((Key.m_fTime + More.Uniform(0.1f, 0.4f)) * 10.0f) / 10.0f;
                Pairs.push_back(Second);
                Plan.m_bSaboteurPairs = true;
            }
            std::stable_sort(Pairs.begin(), Pairs.end(),
                             [](const SSoakPlan::SKey& _A, const SSoakPlan::SKey& _B) { return _A.m_fTime < _B.m_fTime; });
            Wave = Pairs;
        }
    }
    // A boss lands with a decoy in the deck: the player holds one as it does.
    if (Plan.Has("Boss") &&
        std::find(Plan.m_Deck.begin(), Plan.m_Deck.end(), "Objects/Decoy") == Plan.m_Deck.end() &&
        More.Chance(0.7f))
        Plan.m_Deck[More.Below(static_cast<uint32_t>(Plan.m_Deck.size()))] = "Objects/Decoy";
    return Plan;
}

std::string SSoakResult::Describe() const
{
    std::ostringstream Text;
    for (const SSoakFinding& Finding : m_Findings)
        Text << "seed " << m_uSeed << ": " << Finding.m_strRule << " at " << Seconds(Finding.m_fLevelTime)
             << ": " << Finding.m_strDetail << "\n";
    return Text.str();
}

void AddActs(TActTable& _To, const TActTable& _From)
{
    for (const auto& [strEvent, Acts] : _From)
        for (const auto& [strAct, uCount] : Acts)
            _To[strEvent][strAct] += uCount;
}

std::string DescribeActs(const TActTable& _Acts)
{
    std::vector<std::string> Columns(std::begin(kActNames), std::end(kActNames));
    Columns.push_back(kRaised);
    size_t uEventWidth = std::string("event").size();
    for (const auto& Entry : _Acts)
        uEventWidth = std::max(uEventWidth, Entry.first.size());
    std::map<std::string, uint64_t> Totals;
    std::ostringstream Text;
    auto Row = [&](const std::string& _strEvent, const std::map<std::string, uint64_t>* _pCounts)
    {
        Text << _strEvent << std::string(uEventWidth - _strEvent.size() + 2, ' ');
        for (const std::string& strColumn : Columns)
        {
            std::string strCell = strColumn;
            if (_pCounts != nullptr)
            {
                const auto oCount = _pCounts->find(strColumn);
                strCell = oCount != _pCounts->end() && oCount->second != 0 ? std::to_string(oCount->second) : ".";
            }
            const size_t uWidth = std::max<size_t>(strColumn.size(), 6);
            Text << std::string(uWidth - std::min(uWidth, strCell.size()), ' ') << strCell << " |";
        }
        Text << "\n";
    };
    Row("event", nullptr);
    for (const auto& [strEvent, Counts] : _Acts)
    {
        Row(strEvent, &Counts);
        for (const auto& [strAct, uCount] : Counts)
            Totals[strAct] += uCount;
    }
    Row("all events", &Totals);
    return Text.str();
}

// Data folder ------------------------------------------------------------------

CSoakDataFolder::CSoakDataFolder() : m_strData(m_Temp.Join("Data"))
{
    namespace fs = std::filesystem;
    fs::create_directory(m_strData);
    for (const fs::directory_entry& Entry : fs::directory_iterator(CGameHarness::GetBundledDataFolder()))
        fs::create_directory_symlink(Entry.path(), fs::path(m_strData) / Entry.path().filename());
    fs::create_directory(fs::path(m_strData) / "Soak");
}

std::string CSoakDataFolder::WriteLevel(const SSoakPlan& _Plan, const CGameHarness& /*_Harness*/,
                                        const std::string& _strSuffix) const
{
    const std::string strFile = "Seed" + std::to_string(_Plan.m_uSeed) + _strSuffix + ".ahslevel";
    const std::string strName = "Data/Soak/" + strFile;
    const Engine::CResourceInfo* pInfo =
        Engine::GetResourceManager().GetLoaderManager()->FindInfo(Base::CFileName(strName));
    const std::string strBody = _Plan.GetLevelText();
    Base::CBuffer File;
    {
        Base::CStreamWriter Writer(&File);
        if (pInfo != nullptr && pInfo->m_bHasHeader)
        {
            Engine::CResourceFileHeader Header(false);
            Header.SetFromInfo(*pInfo);
            Header.SetDataLength(static_cast<uint32_t>(strBody.size()));
            Header.SetDataCRC(Base::CCRC32(Base::CCRC32::Compute(strBody.data(), strBody.size())));
            Header.Write(Writer);
        }
        Writer.WriteBytes(strBody.data(), static_cast<uint32_t>(strBody.size()));
    }
    std::ofstream(m_strData + "/Soak/" + strFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    return strName;
}

// One seed's play ----------------------------------------------------------------

namespace
{
// What no tower can stop any more, in words; null while it can be stopped.
const char* Unstoppable(const TD::CCreep& _Creep)
{
    if (_Creep.IsDead())
        return "dead";
    if (IsIn<TD::CCreepEscapeState>(&_Creep))
        return "escaping";
    // Counted at the exit with what it carries: it escapes at its next step.
    if (_Creep.HasReachedExit())
        return "carrying its load off";
    return nullptr;
}

bool IsFiring(const TD::CTower& _Tower)
{
    return IsIn<TD::CTowerFireState>(&_Tower) || IsIn<TD::CTowerFireOverclockedState>(&_Tower);
}

// Cows that can still be saved: on the field or carried, not on their way
// up, not leaving.
uint32_t CowsOn(const TD::CMap& _Map)
{
    uint32_t uCows = 0;
    for (TD::CCow* pCow : _Map.All<TD::CCow>())
        uCows += !pCow->IsReleased() && !pCow->IsPendingDestruction() ? 1 : 0;
    return uCows;
}

const char* EndingWord(TD::LevelEnding::Type _Ending)
{
    switch (_Ending)
    {
    case TD::LevelEnding::Win:
        return "won";
    case TD::LevelEnding::Lose:
        return "lost";
    case TD::LevelEnding::Restart:
        return "restarted";
    default:
        return "left";
    }
}

// The whole numbers of a text, in order.
std::vector<uint32_t> Numbers(const std::string& _strText)
{
    std::vector<uint32_t> Found;
    for (size_t i = 0; i < _strText.size();)
    {
        if (!std::isdigit(static_cast<unsigned char>(_strText[i])))
        {
            ++i;
            continue;
        }
        uint32_t uValue = 0;
        for (; i < _strText.size() && std::isdigit(static_cast<unsigned char>(_strText[i])); ++i)
            uValue = uValue * 10 + static_cast<uint32_t>(_strText[i] - '0');
        Found.push_back(uValue);
    }
    return Found;
}

std::string At(const TD::CTDActor& _Actor)
{
    return TemplateName(_Actor) + " at (" + std::to_string(int(_Actor.GetPosition().x)) + ", " +
           std::to_string(int(_Actor.GetPosition().y)) + ")";
}

// The player's tools as the scripts name them, and the HUD's slots for them.
struct SToolName
{
    const char* m_szScript;
    const char* m_szSlot;
};
const SToolName kTools[] = {{"BuildTower", nullptr}, {"Zapper", "Zapper"}, {"Scrapper", "Wrench"}, {"CowBell", "CowBell"}};

TD::CPlayerSkill* ToolOf(TD::CTYXPlayer& _Player, size_t _uTool)
{
    switch (_uTool)
    {
    case 0:
        return _Player.GetBuildTowerTool();
    case 1:
        return _Player.GetZapperTool();
    case 2:
        return _Player.GetScrapperTool();
    default:
        return _Player.GetCowBellTool();
    }
}
} // namespace

class CFieldSoak::CRun
{
public:
    CRun(CFieldSoak& _Soak, const SSoakPlan& _Plan, SSoakResult& _Result)
        : m_Soak(_Soak), m_Harness(_Soak.m_Harness), m_Menus(_Soak.m_Harness), m_Plan(_Plan), m_Result(_Result),
          m_Random(PlayerSeed(_Plan.m_uSeed))
    {
        m_LevelChanged.Set(this, &CRun::OnLevelChanged);
        Game().RegisterToEventLevelChanged(&m_LevelChanged);
        m_bDecoyInDeck =
            std::find(m_Plan.m_Deck.begin(), m_Plan.m_Deck.end(), "Objects/Decoy") != m_Plan.m_Deck.end();
        m_bSaboteurs = m_Plan.Has("Saboteur");
        m_bFreezers = m_Plan.Has("Freezer");
        m_bHandlerActs = _Soak.m_bHandlerActs;
        if (m_bHandlerActs)
            StartActing();
    }
    ~CRun()
    {
        if (m_bHandlerActs)
            StopActing();
        Forget();
        for (const std::unique_ptr<SLevelRecord>& pRecord : m_Records)
            if (TD::CLevel* pLevel = pRecord->m_Level.Get())
                pLevel->UnregisterFromEventEnded(pRecord.get());
        Game().UnregisterFromEventLevelChanged(&m_LevelChanged);
    }

    void Go();

private:
    // One level the soak entered: what it reported of its end, the player's
    // records as it began, and the field as it first reported an end.
    struct SLevelRecord : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
    {
        explicit SLevelRecord(CRun& _Run) : m_Run(_Run) {}
        void Call(TD::CLevel* _pLevel, TD::LevelEnding::Type _Ending) override
        {
            m_Run.OnEnded(*this, _pLevel, _Ending);
        }

        CRun& m_Run;
        Base::CHandle<TD::CLevel> m_Level;
        Base::SHandleId m_Info;
        bool m_bVeteran = false;
        std::string m_strWay;
        std::vector<TD::LevelEnding::Type> m_Ends;
        TD::SLevelResults m_Before;
        uint8_t m_uBestBefore = 0;
        uint32_t m_uCowsSavedBefore = 0;
        uint32_t m_uCowsLostBefore = 0;
        uint32_t m_uHerd = 0;
        uint32_t m_uCows = 0;
        uint32_t m_uBeaten = 0;
        bool m_bClosed = false;
        // Let go for a level a handler chose while it played: a level
        // replaced so reports no end of its own.
        bool m_bChosenAway = false;
    };

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CLevel* Level() { return m_Level.Get(); }
    TD::CMap* Map() { return Level() != nullptr ? Level()->GetMap() : nullptr; }
    TD::CTYXPlayer* Player() { return Game().GetPlayer(); }
    float Now() const { return static_cast<float>(m_uLevelFrames) * FrameSeconds; }

    void Find(const std::string& _strRule, const std::string& _strDetail)
    {
        // The soak's own ways into and out of the field, and the screens it
        // waits for, meet a level a handler replaced or left meanwhile: it
        // follows the handlers instead.
        if (m_bHandlerActs &&
            (_strRule == "way into the field" || _strRule == "pause" || _strRule == "end screen" ||
             _strRule == "way out of the field") &&
            (HandlersMoved() || LevelReplaced()))
            return;
        std::string strDetail = _strDetail;
        if (m_bHandlerActs && !m_RecentActs.empty())
        {
            // What the handlers did last: where to look first.
            strDetail += " [the handlers' last acts:";
            for (const std::string& strAct : m_RecentActs)
                strDetail += " " + strAct + ";";
            strDetail += "]";
        }
        m_Result.m_Findings.push_back({_strRule, strDetail, Now()});
    }
    // Once for what _strKey names over the seed's play.
    void FindOnce(const std::string& _strRule, const std::string& _strKey, const std::string& _strDetail)
    {
        if (m_Reported.insert(_strRule + ": " + _strKey).second)
            Find(_strRule, _strDetail);
    }
    // True once what _strWhat names has held at every check for _fSeconds:
    // a state between two updates of the actors involved is not a fault.
    bool Held(const std::string& _strWhat, float _fSeconds)
    {
        m_HeldNow.insert(_strWhat);
        return Now() - m_Since.try_emplace(_strWhat, Now()).first->second >= _fSeconds;
    }
    void Event(const std::string& _strWhat)
    {
        if (std::find(m_Result.m_Events.begin(), m_Result.m_Events.end(), _strWhat) == m_Result.m_Events.end())
            m_Result.m_Events.push_back(_strWhat);
    }

    // Every new level starts from the same draws: the seed's play does not
    // depend on what ran before it.
    void OnLevelChanged(TD::CLevel* _pPrevious, TD::CLevel* _pLevel)
    {
        // Each level a handler chose lets go of one level that had not
        // ended (the level is left first, then the chosen one comes). The
        // level let go may be freed by now: its record is the one whose
        // level has just gone.
        if (_pPrevious != nullptr && _pLevel == nullptr && m_uChoicesAsked > 0)
            for (const std::unique_ptr<SLevelRecord>& pRecord : m_Records)
                if (!pRecord->m_bClosed && pRecord->m_Ends.empty() && !pRecord->m_bChosenAway &&
                    (!pRecord->m_Level.IsAlive() || pRecord->m_Level.Get() == _pPrevious))
                {
                    pRecord->m_bChosenAway = true;
                    --m_uChoicesAsked;
                    break;
                }
        if (_pLevel != nullptr)
            Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator(Maths::CRandomGenerator::s_DefaultSeed);
        if (_pLevel != nullptr && m_bHandlerActs)
        {
            m_uGeneration = ++m_uLevelsMade;
            ReseedActs();
        }
    }
    void OnEnded(SLevelRecord& _Record, TD::CLevel* _pLevel, TD::LevelEnding::Type _Ending);

    bool Frame();
    bool Ended() const { return m_Ending.m_bEnded || !m_Level.IsAlive(); }
    // What the player's moves stop for: the end, or what the soak brings
    // about at its moment.
    bool Stopping() const { return Ended() || m_bLeaveNow || m_bBossLanding || Engine::CApplication::IsQuitting(); }
    // The game quit (a press on the main menu's Quit, over a field where it
    // should not be): no frame comes any more, and nothing waits for one.
    // Said once, and the game is left for a new one.
    bool QuitFound();
    bool Enter(const std::string& _strWay);
    // Entered, or a handler replaced or left the level while the soak was
    // entering it (nothing found): the play goes on with the level in play.
    bool EnterOrFollow(const std::string& _strWay);
    void Watch(const std::string& _strWay);
    void Forget();
    void WaitUncovered();
    void CloseGoneRecords();
    void Close(SLevelRecord& _Record);
    bool PlayToTheEnd();
    void LeaveToTheMenu();
    bool PressPause(const char* _szButton);
    bool Restart(const std::string& _strWay);
    void LeaveForTheMenu(const std::string& _strWhen);
    void Check();
    void CheckCreeps();
    void CheckSaboteurs();
    void CheckTargets();
    void CheckTowers();
    void CheckPreviews();
    void CheckCarriers();
    void CheckCounts();
    void CheckEnd(const char* _szWhen);
    void CheckEndScreen(GUI::CForm* _pEnd);
    uint32_t CowsOnTheField() { return CowsOn(*Map()); }

    // What the soak brings about at its moment, every frame.
    void React();
    void CheckHeldPreview();
    void ShootTheFirstOfTwoSaboteurs();

    // The player.
    void Act();
    bool ClickAt(const CFloat2& _Point, Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton);
    bool ClickHud(const std::string& _strChild);
    bool TakeTool(TD::CPlayerSkill* _pTool, const char* _szSlot);
    void DropTool();
    bool TakeSlot(uint32_t _uSlot);
    bool PointAtTheField();
    void Build();
    void Zap();
    bool HoldOn(const std::function<bool(CFloat2*)>& _Target, float _fSeconds);
    void Ring();
    void Dismantle();
    void PickCogs();
    void Wait(float _fSeconds);
    void LetAScriptTakeTheTool();
    void HoldADecoyWhileTheBossLands();
    // A ninja log the zapper has hit: it never turns back and is worn down.
    TD::CNinjaLog* HitLog();

    // The handler mode: a subscriber on every event, acting now and then.
    struct SSender
    {
        // The actor the event is about, to destroy.
        Base::SHandleId m_Actor;
        bool m_bActor = false;
        // The track the event is about, live for the call.
        Engine::CSoundTrack* m_pTrack = nullptr;
    };
    template <class T>
    static void Note(SSender& _Sender, const T& _Arg)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            using TObject = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (std::is_base_of_v<Engine::CSoundTrack, TObject>)
                _Sender.m_pTrack = const_cast<TObject*>(_Arg);
            else if constexpr (std::is_base_of_v<TD::CTDActor, TObject>)
            {
                if (_Arg != nullptr && !_Sender.m_bActor)
                {
                    _Sender.m_Actor = _Arg->GetHandleId();
                    _Sender.m_bActor = true;
                }
            }
        }
    }
    template <class TSig>
    class CActOn;
    template <class... TArgs>
    class CActOn<void(TArgs...)> : public Base::CEventSubscriber<void(TArgs...)>
    {
    public:
        CActOn(CRun& _Run, const char* _szEvent) : m_Run(_Run), m_szEvent(_szEvent) {}
        void Call(TArgs... _Args) override
        {
            SSender Sender;
            (Note(Sender, _Args), ...);
            m_Run.ActAt(m_szEvent, Sender, ActChance);
        }

    private:
        CRun& m_Run;
        const char* m_szEvent;
    };
    // A new alien: its death has a subscriber too.
    class CWatchDeath : public Base::CEventSubscriber<void(TD::CCreep*)>
    {
    public:
        explicit CWatchDeath(CRun& _Run) : m_Run(_Run) {}
        void Call(TD::CCreep* _pCreep) override { _pCreep->RegisterToEventDied(&m_Run.m_OnAlienDied); }

    private:
        CRun& m_Run;
    };
    // The ends of the fades the handlers start: an act, and after a fade-in
    // the fade-out that uncovers the screen.
    class CFadeEnd : public Base::CEventSubscriber<void()>
    {
    public:
        CFadeEnd(CRun& _Run, bool _bIn) : m_Run(_Run), m_bIn(_bIn) {}
        void Call() override { m_Run.OnFadeEnded(m_bIn); }

    private:
        CRun& m_Run;
        const bool m_bIn;
    };

    static void WatchState(Base::CStateMachine& _Machine, Base::CState& _State, bool _bEntered);
    void StartActing();
    void StopActing();
    // Every frame: the level, map, player and forms in play get the
    // subscribers; tools locked by a handler are given back in time.
    void KeepActing();
    void SubscribeForms();
    void ActAt(const char* _szEvent, const SSender& _Sender, float _fChance);
    bool MakeAct(EAct _Act, const SSender& _Sender, CSoakRandom& _Random);
    void OnFadeEnded(bool _bIn);
    // A new level: the handlers' draws start again from the seed and the
    // level's place in the seed's play.
    void ReseedActs();
    // The level a handler left, restarted or replaced: the one in play
    // entered, or the menu. False when the seed's play ends there.
    bool FollowTheHandlers();
    bool LevelReplaced()
    {
        TD::CLevel* pLevel = Level();
        return pLevel == nullptr || pLevel != Game().GetCurrentLevel();
    }
    // A handler changed the level since the soak entered the one it watches.
    bool HandlersMoved() const { return m_bHandlerActs && m_uLevelActs != m_uLevelActsAtWatch; }
    CFloat2 OnScreen(const CFloat2& _FieldPoint) { return Map()->GetPosition() + _FieldPoint; }
    bool IsReachable(const CFloat2& _Screen) const
    {
        return _Screen.x >= 2.0f && _Screen.x < 1022.0f && _Screen.y > FieldTop && _Screen.y < FieldBottom;
    }

    CFieldSoak& m_Soak;
    CGameHarness& m_Harness;
    CMenuDriver m_Menus;
    const SSoakPlan& m_Plan;
    SSoakResult& m_Result;
    CSoakRandom m_Random;
    CAssertionRecorder m_Reports;
    CFatalThrows m_FatalThrows;
    Base::CEventMemberSubscriber<CRun, void(TD::CLevel*, TD::CLevel*)> m_LevelChanged;
    bool m_bDecoyInDeck = false;
    bool m_bSaboteurs = false;
    bool m_bFreezers = false;

    // The level in play, and what is watched on it.
    Base::CHandle<TD::CLevel> m_Level;
    Base::CHandle<Base::CActor> m_WatchedMap;
    CLevelEndingWatch m_Ending;
    CAlienCount m_AliensCreated;
    CAlienCount m_AliensDestroyed{true};
    CCowCount m_CowsGone;
    uint32_t m_uHerd = 0;
    uint64_t m_uLevelFrames = 0;
    float m_fLimit = 0.0f;
    size_t m_uReportsSeen = 0;
    bool m_bWonSeen = false;
    bool m_bRestarted = false;
    // Every level entered, until it has gone and its end was looked at.
    std::vector<std::unique_ptr<SLevelRecord>> m_Records;
    struct SCreepWatch
    {
        CFloat2 m_Anchor;
        float m_fAnchorTime = 0.0f;
        bool m_bReported = false;
    };
    std::map<uint64_t, SCreepWatch> m_Creeps;
    // What held at the last check, since when (Held).
    std::map<std::string, float> m_Since;
    std::set<std::string> m_HeldNow;
    std::set<std::string> m_Reported;
    // At the last check: each firing tower's target that can no longer be
    // stopped, with its life then.
    std::map<uint64_t, std::pair<uint64_t, float>> m_Aims;
    // Since when each carrier carries, and the least of its way to the exit.
    struct SCarry
    {
        float m_fSince = 0.0f;
        float m_fLeast = 0.0f;
    };
    std::map<uint64_t, SCarry> m_Carries;

    // What the soak brings about.
    bool m_bLeaveNow = false;
    bool m_bLeft = false;
    bool m_bQuitFound = false;
    bool m_bLeaveTried = false;
    bool m_bBossLanding = false;
    Base::SHandleId m_LandingBoss;
    std::set<uint64_t> m_BossesSeen;
    std::set<uint64_t> m_SaboteursMet;
    bool m_bFreezePending = false;
    Base::SHandleId m_FreezeTower;
    uint64_t m_uFreezeFrame = 0;

    // The handler mode.
    static inline CRun* s_pActing = nullptr;
    bool m_bHandlerActs = false;
    bool m_bActing = false;
    // No handler changes the level any more: the seed is on its way out.
    bool m_bLevelsFixed = false;
    uint32_t m_uActDepth = 0;
    CSoakRandom m_ActRandom{0};
    CSoakRandom m_SoundActRandom{0};
    // An act was made at a sound's event: the seed's play is no longer the
    // seed's alone.
    bool m_bSoundActed = false;
    // The last acts made, in words, and the act each assertion was reported
    // in, by its place among the reports.
    std::deque<std::string> m_RecentActs;
    std::map<size_t, std::string> m_ReportCauses;
    // The seed's levels so far, and the one whose draws the handlers use.
    uint32_t m_uLevelsMade = 0;
    uint32_t m_uGeneration = 0;
    uint32_t m_uGenerationPlayed = 0;
    // Level changes the level in play may still have.
    uint32_t m_uLevelChangesLeft = 0;
    uint64_t m_uLevelActs = 0;
    // Levels chosen by handlers not yet seen letting go of the level before.
    uint32_t m_uChoicesAsked = 0;
    uint64_t m_uLevelActsAtWatch = 0;
    // What the last level change asked: a level of this info, or the menu.
    Base::SHandleId m_AskedInfo;
    bool m_bAskedMenu = false;
    std::vector<Base::SHandleId> m_Infos;
    Base::SHandleId m_ActLevel;
    Base::SHandleId m_ActMap;
    bool m_bPlayerSubscribed = false;
    std::vector<std::pair<uint64_t, size_t>> m_Unlocks;
    // When Barney, his state popped by a handler, is given his state back.
    uint64_t m_uBarneyBackAt = 0;
    bool m_bFadeInPending = false;
    bool m_bFadeOutPending = false;
    uint64_t m_uFadeAsked = 0;
    CFadeEnd m_FadeInEnded{*this, true};
    CFadeEnd m_FadeOutEnded{*this, false};
    CActOn<void(TD::CLevel*, TD::CLevel*)> m_OnLevelChanged{*this, "game: level changed"};
    CActOn<void()> m_OnPaused{*this, "game: paused"};
    CActOn<void()> m_OnResumed{*this, "game: resumed"};
    CActOn<void(Engine::CSoundTrack*)> m_OnSoundStarted{*this, "sound: started"};
    CActOn<void(Engine::CSoundTrack*)> m_OnSoundEnded{*this, "sound: ended"};
    CActOn<void(TD::CLevel*, TD::LevelEnding::Type)> m_OnEnded{*this, "level: ended"};
    CActOn<void()> m_OnLevelStarted{*this, "level: started"};
    CActOn<void()> m_OnPreviewsStarted{*this, "level: previews started"};
    CActOn<void()> m_OnPreviewsStopped{*this, "level: previews stopped"};
    CActOn<void(TD::CPlayerSkill*)> m_OnToolUnlocked{*this, "level: tool unlocked"};
    CWatchDeath m_WatchDeath{*this};
    CActOn<void(TD::CCreep*)> m_OnAlienCreated{*this, "map: alien created"};
    CActOn<void(TD::CCreep*)> m_OnAlienDestroyed{*this, "map: alien destroyed"};
    CActOn<void(TD::CCreep*)> m_OnAlienDied{*this, "alien: died"};
    CActOn<void(TD::CCow*)> m_OnCowCreated{*this, "map: cow created"};
    CActOn<void(TD::CCow*)> m_OnCowDestroyed{*this, "map: cow destroyed"};
    CActOn<void(TD::CTower*)> m_OnTowerCreated{*this, "map: tower created"};
    CActOn<void(TD::CTower*)> m_OnTowerDestroyed{*this, "map: tower destroyed"};
    CActOn<void(TD::CTower*)> m_OnTowerDisassembly{*this, "map: tower taken apart"};
    CActOn<void(TD::CTDObject*)> m_OnObjectCreated{*this, "map: object created"};
    CActOn<void(TD::CTDObject*)> m_OnObjectDestroyed{*this, "map: object destroyed"};
    CActOn<void(TD::CDeckObject*)> m_OnDeckObjectCreated{*this, "map: deck object created"};
    CActOn<void(TD::CDeckObject*)> m_OnDeckObjectDestroyed{*this, "map: deck object destroyed"};
    CActOn<void(TD::CPortal*)> m_OnPortalOpened{*this, "map: portal opened"};
    CActOn<void(TD::CPortal*)> m_OnPortalClosed{*this, "map: portal closed"};
    CActOn<void()> m_OnCogGenerated{*this, "map: cog generated"};
    CActOn<void()> m_OnNinjaLogHit{*this, "map: ninja log hit"};
    CActOn<void(uint32_t, uint32_t)> m_OnCogCount{*this, "player: cog count changed"};
    CActOn<void(TD::CPlayerSkill*)> m_OnGrabbed{*this, "tool: grabbed"};
    CActOn<void(TD::CPlayerSkill*)> m_OnDropped{*this, "tool: dropped"};
    CActOn<void(TD::CPlayerSkill*)> m_OnReleased{*this, "tool: released"};
    CActOn<void(TD::CBuildTower*, TD::CTDActorFromDeck*)> m_OnBuilt{*this, "tool: element built"};
    CActOn<void(TD::CWrench*)> m_OnWrenchUsed{*this, "tool: wrench used"};
    CActOn<void(TD::CZapper*)> m_OnZapperBroken{*this, "tool: zapper broken"};
    CActOn<void(TD::CZapper*)> m_OnZapperRepaired{*this, "tool: zapper repaired"};
    CActOn<void(GUI::CWindow*)> m_OnShowed{*this, "form: showed"};
    CActOn<void(GUI::CWindow*)> m_OnHidden{*this, "form: hidden"};
    CActOn<void(GUI::CForm*)> m_OnFocus{*this, "form: focus changed"};
};

bool CFieldSoak::CRun::Frame()
{
    // Counted in the level's frames: a drawn frame reads the clock, whose
    // step is not quite the fixed one, so the same level's frames are drawn
    // on every play of it.
    const bool bDrawn = m_uLevelFrames % DrawnFrameInterval == 0;
    if (!(bDrawn ? m_Harness.Step() : m_Harness.StepWithoutDrawing()))
    {
        QuitFound();
        return false;
    }
    if (m_bHandlerActs)
        KeepActing();
    if (m_Level.IsAlive() && Level()->IsSetUp())
    {
        ++m_uLevelFrames;
        if (Player()->GetZapperTool()->IsHitting())
            ++m_Result.m_uZapFrames;
        React();
        if (m_uLevelFrames % CheckInterval == 0)
            Check();
    }
    CloseGoneRecords();
    return true;
}

void CFieldSoak::CRun::Watch(const std::string& _strWay)
{
    Forget();
    CloseGoneRecords();
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    m_Level = Base::CHandle<TD::CLevel>(pLevel);
    m_Ending.m_bEnded = false;
    m_Ending.m_Ending = TD::LevelEnding::End;
    m_AliensCreated.Reset();
    m_AliensDestroyed.Reset();
    m_CowsGone.m_uCount = 0;
    m_Creeps.clear();
    m_Since.clear();
    m_HeldNow.clear();
    m_Aims.clear();
    m_Carries.clear();
    m_uLevelFrames = 0;
    m_bWonSeen = false;
    m_bLeaveNow = false;
    m_bBossLanding = false;
    m_BossesSeen.clear();
    m_SaboteursMet.clear();
    m_bFreezePending = false;
    m_uReportsSeen = m_Reports.GetCount();
    m_uLevelActsAtWatch = m_uLevelActs;
    m_uGenerationPlayed = m_uGeneration;
    if (m_bHandlerActs)
        KeepActing();
    pLevel->RegisterToEventEnded(&m_Ending);
    TD::CMap* pMap = pLevel->GetMap();
    m_WatchedMap = Base::CHandle<Base::CActor>(pMap);
    pMap->RegisterToEventAlienCreated(&m_AliensCreated);
    pMap->RegisterToEventAlienDestroyed(&m_AliensDestroyed);
    pMap->RegisterToEventCowDestroyed(&m_CowsGone);
    m_uHerd = static_cast<uint32_t>(pLevel->GetCows().size());
    m_fLimit = m_Plan.GetWavesTime() + EndMarginSeconds;

    auto pRecord = std::make_unique<SLevelRecord>(*this);
    pRecord->m_Level = m_Level;
    pRecord->m_strWay = _strWay;
    pRecord->m_bVeteran = Game().IsVeteranModeEnabled();
    pRecord->m_uHerd = m_uHerd;
    if (TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo())
    {
        // The herd, as the story line's levels give it: the end screen, the
        // records and the achievements measure the cows kept against it.
        if (auto* pData = Base::DynamicCast<TD::CTDLevelInfoData>(pInfo->GetStepData().Get(), false))
            pData->m_uCowCount = m_uHerd;
        pRecord->m_Info = pInfo->GetHandleId();
        pRecord->m_Before = pInfo->GetResults(pRecord->m_bVeteran);
        pRecord->m_uBestBefore = pInfo->GetBestScore();
    }
    if (const TD::CStatManager* pStats = Game().GetStatManager())
    {
        pRecord->m_uCowsSavedBefore = pStats->m_uCowsSaved;
        pRecord->m_uCowsLostBefore = pStats->m_uCowsLost;
    }
    pLevel->RegisterToEventEnded(pRecord.get());
    m_Records.push_back(std::move(pRecord));
}

void CFieldSoak::CRun::Forget()
{
    if (TD::CLevel* pLevel = m_Level.Get())
        pLevel->UnregisterFromEventEnded(&m_Ending);
    if (auto* pMap = Base::DynamicCast<TD::CMap>(m_WatchedMap.Get(), false))
    {
        pMap->UnregisterFromEventAlienCreated(&m_AliensCreated);
        pMap->UnregisterFromEventAlienDestroyed(&m_AliensDestroyed);
        pMap->UnregisterFromEventCowDestroyed(&m_CowsGone);
    }
    m_WatchedMap = Base::CHandle<Base::CActor>();
    m_Level = Base::CHandle<TD::CLevel>();
}

void CFieldSoak::CRun::OnEnded(SLevelRecord& _Record, TD::CLevel* _pLevel, TD::LevelEnding::Type _Ending)
{
    // The field as the player is told of it: the end screen and the records
    // are made in this same event.
    if (_Record.m_Ends.empty())
    {
        const TD::CMap* pMap = _pLevel != nullptr ? _pLevel->GetMap() : nullptr;
        _Record.m_uCows = pMap != nullptr ? CowsOn(*pMap) : 0;
        _Record.m_uBeaten = m_AliensDestroyed.m_uBeaten;
    }
    _Record.m_Ends.push_back(_Ending);
}

void CFieldSoak::CRun::CloseGoneRecords()
{
    for (const std::unique_ptr<SLevelRecord>& pRecord : m_Records)
        if (!pRecord->m_bClosed && !pRecord->m_Level.IsAlive())
            Close(*pRecord);
}

// A level gone: the ends it reported, and the records against what the
// player saw (the first end reported) and the field then.
void CFieldSoak::CRun::Close(SLevelRecord& _Record)
{
    _Record.m_bClosed = true;
    const std::string strLevel = "the level entered by " + _Record.m_strWay;
    const std::vector<TD::LevelEnding::Type>& Ends = _Record.m_Ends;
    if (Ends.empty())
    {
        if (!_Record.m_bChosenAway)
            Find("one end per level", strLevel + " went without reporting an end");
        return;
    }
    auto IsOutcome = [](TD::LevelEnding::Type _Ending)
    { return _Ending == TD::LevelEnding::Win || _Ending == TD::LevelEnding::Lose; };
    const size_t uOutcomes = static_cast<size_t>(std::count_if(Ends.begin(), Ends.end(), IsOutcome));
    // A win or a loss comes first if at all, and nothing after the level is
    // left.
    const bool bInOrder = std::is_partitioned(Ends.begin(), Ends.end(), IsOutcome);
    if (uOutcomes > 1 || Ends.size() - uOutcomes > 1 || !bInOrder)
    {
        std::string strEnds;
        for (TD::LevelEnding::Type Ending : Ends)
            strEnds += std::string(strEnds.empty() ? "" : ", then ") + EndingWord(Ending);
        Find("one end per level", strLevel + " reported " + strEnds);
    }

    const bool bWon = Ends.front() == TD::LevelEnding::Win;
    const bool bLost = Ends.front() == TD::LevelEnding::Lose;
    std::ostringstream Wrong;
    auto Expect = [&](const char* _szWhat, int64_t _iGot, int64_t _iWanted)
    {
        if (_iGot != _iWanted)
            Wrong << (Wrong.tellp() > 0 ? "; " : "") << _szWhat << " " << _iGot << " where " << _iWanted;
    };
    if (const TD::CTDLevelInfo* pInfo = Base::CHandle<TD::CTDLevelInfo>::FromId(_Record.m_Info).Get())
    {
        const TD::SLevelResults& After = pInfo->GetResults(_Record.m_bVeteran);
        Expect("the level's wins went up by", int64_t(After.m_uWonCount) - _Record.m_Before.m_uWonCount, bWon ? 1 : 0);
        Expect("its losses went up by", int64_t(After.m_uLostCount) - _Record.m_Before.m_uLostCount, bLost ? 1 : 0);
        Expect("its best score is", pInfo->GetBestScore(),
               bWon ? std::max<int64_t>(_Record.m_uBestBefore, _Record.m_uCows) : _Record.m_uBestBefore);
        Expect("its aliens beaten went up by",
               int64_t(After.m_uCreepsKilled) - int64_t(_Record.m_Before.m_uCreepsKilled), _Record.m_uBeaten);
    }
    if (const TD::CStatManager* pStats = Game().GetStatManager())
    {
        Expect("the cows saved went up by", int64_t(pStats->m_uCowsSaved) - _Record.m_uCowsSavedBefore,
               bWon ? _Record.m_uCows : 0);
        // What a loss adds to the cows lost is the statistics' own matter.
        if (bWon || !bLost)
            Expect("the cows lost went up by", int64_t(pStats->m_uCowsLost) - _Record.m_uCowsLostBefore,
                   bWon ? _Record.m_uHerd - _Record.m_uCows : 0);
    }
    if (Wrong.tellp() > 0)
        Find("the records are the field's", strLevel + " was " + EndingWord(Ends.front()) + " with " +
                                                std::to_string(_Record.m_uCows) + " of " +
                                                std::to_string(_Record.m_uHerd) + " cows on the field and " +
                                                std::to_string(_Record.m_uBeaten) + " aliens beaten: " + Wrong.str());
}

// From the click that asked for the field: the level set up with the HUD
// shown, the opening passed with a key for each scene, the play started,
// and Escape bringing the pause dialog and taking it away.
bool CFieldSoak::CRun::Enter(const std::string& _strWay)
{
    const bool bHud = m_Harness.StepUntil(
        [&]
        {
            TD::CLevel* pLevel = Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->IsSetUp() && pLevel->GetCurrentProgram() != nullptr &&
                   m_Menus.Form("Hud", "Hud") != nullptr && m_Menus.Form("Hud", "Deck") != nullptr;
        },
        30 * 60);
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    if (QuitFound())
        return false;
    if (pLevel == nullptr || !pLevel->IsSetUp())
    {
        Find("way into the field", _strWay + ": no level set up");
        return false;
    }
    Watch(_strWay);
    // The same player every time the field is entered: a field tried again
    // is played as it was the first time, and must end the same.
    m_Random = CSoakRandom(PlayerSeed(m_Plan.m_uSeed));
    if (!bHud)
    {
        Find("way into the field", _strWay + ": the field came without its HUD");
        return false;
    }
    bool bOpened = m_Menus.SkipOpening();
    // Barney keeps the field's clock: a handler that popped his state holds
    // the opening until he is given it back, which the menus' frames do not.
    if (!bOpened && m_bHandlerActs && m_uBarneyBackAt != 0)
    {
        for (int iFrame = 0; iFrame < 120 && m_uBarneyBackAt != 0; ++iFrame)
            if (!Frame())
                break;
        bOpened = m_Menus.SkipOpening();
    }
    if (!bOpened)
    {
        // Where the opening stopped: the level's view, and Barney, who keeps
        // the field's clock.
        TD::CLevel* pNow = Game().GetCurrentLevel();
        const TD::CBarney* pBarney = pNow != nullptr ? pNow->GetBarney() : nullptr;
        Find("way into the field",
             _strWay + ": the play did not start after the opening (the level in " +
                 (pNow != nullptr ? StateName(*pNow) : std::string("none")) + ", Barney in " +
                 (pBarney != nullptr ? StateName(*pBarney) + (pBarney->IsActive() ? "" : ", switched off")
                                     : std::string("none")) +
                 ")");
        return false;
    }
    m_Harness.Input().MoveMouse(RestPoint.x, RestPoint.y);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    const bool bPaused = m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    // A pause or resume asked is made at the frame's safe point: judged
    // after a frame. A handler that changed the level between the two
    // presses leaves the second to pause the new level, which the player
    // then resumes.
    const bool bResumed =
        m_Harness.Step() &&
        m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") == nullptr && !Game().IsPaused(); }, 10);
    if (!bPaused || !bResumed)
    {
        Find("way into the field", _strWay + (bPaused ? ": Escape again left the field paused"
                                                       : ": Escape brought no pause dialog"));
        if (Game().IsPaused())
            Game().Resume();
        return false;
    }
    return true;
}

bool CFieldSoak::CRun::EnterOrFollow(const std::string& _strWay)
{
    const size_t uFindings = m_Result.m_Findings.size();
    if (Enter(_strWay))
        return true;
    return m_bHandlerActs && !m_Result.m_bGameSpoilt && m_Result.m_Findings.size() == uFindings && LevelReplaced();
}

// As a player waits: a fade covering the screen (one a handler started,
// the end of the last seed's) takes the clicks it covers.
void CFieldSoak::CRun::WaitUncovered()
{
    m_Harness.StepUntil(
        [&]
        {
            GUI::CGuiManager* pGui = Game().GetGuiManager();
            const GUI::CFadeForm* pFade = pGui != nullptr ? GUI::CFadeForm::GetFadeForm(pGui) : nullptr;
            return pFade == nullptr || !pFade->IsVisible();
        },
        10 * 60);
}

void CFieldSoak::CRun::Go()
{
    // The main menu, and once a profile.
    if (!m_Harness.StepUntil([&] { return m_Menus.Screen("MainMenu") != nullptr; }, 20 * 60))
    {
        Find("menus", "no main menu");
        m_Result.m_bGameSpoilt = true;
        return;
    }
    // Clicked once it shows: the last seed's end may still be fading.
    WaitUncovered();
    if (!m_Soak.m_bProfileMade)
    {
        // Asked for by Play, the new profile goes on to the level list; the
        // soak's own level is chosen from the menu again below.
        if (!m_Menus.Press(m_Menus.Screen("MainMenu"), "Play") || !m_Menus.AskForProfile("Soak") ||
            !m_Harness.StepUntil([&] { return m_Menus.Screen("Levels") != nullptr; }, 600) ||
            !m_Menus.Press(m_Menus.Screen("Levels"), "Back") ||
            !m_Harness.StepUntil([&] { return m_Menus.Screen("MainMenu") != nullptr; }, 600))
        {
            Find("menus", "no profile could be made");
            m_Result.m_bGameSpoilt = true;
            return;
        }
        m_Soak.m_bProfileMade = true;
    }
    const std::string strFile = m_Soak.m_Data.WriteLevel(m_Plan, m_Harness);
    std::vector<std::string> Files = {strFile};
    // The level a handler may choose instead: the same field under
    // another name.
    if (m_bHandlerActs)
        Files.push_back(m_Soak.m_Data.WriteLevel(m_Plan, m_Harness, "Other"));
    std::vector<TD::CTDLevelInfo*> Levels = m_Harness.SetStoryLevels(Files);
    Levels.front()->Unlock();
    for (TD::CTDLevelInfo* pInfo : Levels)
        m_Infos.push_back(pInfo->GetHandleId());
    if (!m_Menus.Press(m_Menus.Screen("MainMenu"), "Play") ||
        !m_Harness.StepUntil([&] { return m_Menus.Screen("Levels") != nullptr; }, 600) ||
        !m_Menus.Click(m_Menus.Screen("Levels"), "Level0"))
    {
        Find("menus", "no level list");
        m_Result.m_bGameSpoilt = true;
        return;
    }
    if (!EnterOrFollow("the level list") || !PlayToTheEnd())
    {
        m_bLevelsFixed = true;
        LeaveToTheMenu();
        CloseGoneRecords();
        return;
    }
    m_Result.m_uEndState = HashLevelState(Level(), Player());
    if (m_Plan.m_Way == SSoakPlan::EWay::Retry)
    {
        const std::string strFirstEnding = m_Result.m_strEnding;
        GUI::CForm* pEnd = m_Menus.Form("Hud", m_Result.m_strEnding == "won" ? "Won" : "Lost");
        // The level tried again is the one played to its end, to the
        // handlers' draws.
        m_uLevelsMade = m_uGenerationPlayed - 1;
        // The level tried again is told by the old one's handle: until that
        // has gone, the old one is still the game's (a fade may hold it).
        const Base::CHandle<TD::CLevel> Before = m_Level;
        WaitUncovered();
        if (!m_Menus.Press(pEnd, "Retry"))
            Find("end screen", "no Try again after the level was " + m_Result.m_strEnding);
        else if (!m_Harness.StepUntil([&] { return !Before.IsAlive() && Game().GetCurrentLevel() != nullptr; },
                                      30 * 60))
            Find("way into the field", "Try again: the level did not come back");
        else if (EnterOrFollow("Try again") && PlayToTheEnd())
        {
            m_Result.m_uRetryEndState = HashLevelState(Level(), Player());
            if ((m_Result.m_uRetryEndState != m_Result.m_uEndState || m_Result.m_strEnding != strFirstEnding) &&
                !m_bSoundActed)
                Find("one seed, one end state", "tried again, the field was " + m_Result.m_strEnding +
                                                    " where it was " + strFirstEnding + " the first time (" +
                                                    DescribeLevelState(Level(), Player()) + ")");
        }
    }
    m_bLevelsFixed = true;
    LeaveToTheMenu();
    CloseGoneRecords();
}

bool CFieldSoak::CRun::QuitFound()
{
    if (!Engine::CApplication::IsQuitting())
        return false;
    if (!m_bQuitFound)
    {
        m_bQuitFound = true;
        Find("the game goes on",
             std::string("the game quit") +
                 (Game().GetCurrentLevel() != nullptr && m_Menus.Screen("MainMenu") != nullptr
                      ? ", the main menu over the field in play"
                      : ""));
        m_Result.m_bGameSpoilt = true;
    }
    return true;
}

bool CFieldSoak::CRun::PlayToTheEnd()
{
    for (;;)
    {
        if (QuitFound())
            return false;
        // A level a handler left, restarted or replaced: the one in play.
        if (m_bHandlerActs && LevelReplaced())
        {
            if (!FollowTheHandlers())
                return false;
            continue;
        }
        if (Ended())
            break;
        if (Now() > m_fLimit)
        {
            Find("level end", "not ended within its waves' " + Seconds(m_Plan.GetWavesTime()) + " and " +
                                  Seconds(EndMarginSeconds) + "; " + DescribeLevelState(Level(), Player()));
            return false;
        }
        if (m_bLeaveNow)
        {
            // The field turned won or lost, and the level has not said so yet.
            m_bLeaveNow = false;
            m_bLeaveTried = true;
            if (m_Plan.m_Leave == SSoakPlan::ELeave::MenuAtTheEnd)
            {
                LeaveForTheMenu("at the end");
                if (m_bLeft)
                    return false;
            }
            else if (Restart("Restart the level at the end"))
                Event("restarted at the end");
            if (m_bHandlerActs && LevelReplaced())
                continue;
            if (!m_Level.IsAlive() || m_Menus.Form("Hud", "Deck") == nullptr)
                return false;
            continue;
        }
        if (m_Plan.m_Way == SSoakPlan::EWay::Restart && !m_bRestarted && Level()->GetLevelTime() >= m_Plan.m_fRestartAt)
        {
            m_bRestarted = true;
            if (Restart("Restart the level"))
                Event("restarted during play");
            if (m_bHandlerActs && LevelReplaced())
                continue;
            if (!m_Level.IsAlive() || m_Menus.Form("Hud", "Deck") == nullptr)
                return false;
            continue;
        }
        if (m_Plan.m_Leave == SSoakPlan::ELeave::Menu && !m_bLeaveTried && Level()->GetLevelTime() >= m_Plan.m_fLeaveAt)
        {
            m_bLeaveTried = true;
            LeaveForTheMenu("during play");
            if (m_bLeft)
                return false;
            continue;
        }
        if (m_bBossLanding)
        {
            HoldADecoyWhileTheBossLands();
            continue;
        }
        Act();
    }
    if (!m_Level.IsAlive())
    {
        Find("level end", "the level went without an ending");
        return false;
    }
    m_Result.m_fLevelTime = Now();
    m_Result.m_strEnding = m_Ending.m_Ending == TD::LevelEnding::Win    ? "won"
                           : m_Ending.m_Ending == TD::LevelEnding::Lose ? "lost"
                                                                        : "ended otherwise";
    CheckEnd("as it ended");
    m_Result.m_uSpawned += m_AliensCreated.m_uCount;
    const char* szForm = m_Ending.m_Ending == TD::LevelEnding::Win ? "Won" : "Lost";
    if (!m_Harness.StepUntil([&] { return m_Menus.Form("Hud", szForm) != nullptr || (m_bHandlerActs && LevelReplaced()); },
                             10 * 60))
    {
        Find("end screen", "no end screen after the level was " + m_Result.m_strEnding);
        return false;
    }
    // Left or replaced by a handler of its end: the level in play is played.
    if (m_bHandlerActs && LevelReplaced())
        return PlayToTheEnd();
    CheckEndScreen(m_Menus.Form("Hud", szForm));
    return true;
}

// Escape, then a button of the pause dialog; false when there was no
// dialog (the level had reported its end) or no button.
bool CFieldSoak::CRun::PressPause(const char* _szButton)
{
    DropTool();
    m_Harness.Input().MoveMouse(RestPoint.x, RestPoint.y);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    if (!m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10))
    {
        if (!Ended())
            Find("pause", std::string("Escape brought no pause dialog to press ") + _szButton + " on");
        if (Game().IsPaused())
            Game().Resume();
        return false;
    }
    WaitUncovered();
    return m_Menus.Press(m_Menus.Form("Hud", "Pause"), _szButton);
}

// The level, watched until it has gone (what it reports as it goes counts
// too), and the new one entered.
bool CFieldSoak::CRun::Restart(const std::string& _strWay)
{
    const Base::CHandle<TD::CLevel> Before = m_Level;
    if (!PressPause("Restart"))
        return false;
    if (!m_Harness.StepUntil([&] { return !Before.IsAlive() && Game().GetCurrentLevel() != nullptr; }, 30 * 60))
    {
        Find("way into the field", _strWay + ": the level did not come back");
        return false;
    }
    return EnterOrFollow(_strWay);
}

void CFieldSoak::CRun::LeaveForTheMenu(const std::string& _strWhen)
{
    if (!PressPause("Menu"))
        return;
    m_bLeft = true;
    m_Result.m_fLevelTime = Now();
    m_Result.m_strEnding = "left for the menu";
    m_Result.m_uSpawned += m_AliensCreated.m_uCount;
    Event("left for the menu " + _strWhen);
    if (!m_Harness.StepUntil([&] { return !m_Level.IsAlive(); }, 30 * 60))
        Find("way out of the field", "Main menu " + _strWhen + ": the level did not go");
}

// Leaves whatever shows for the main menu: the end screen's Menu, the
// pause dialog's, or the game's own end of the level when neither is there.
void CFieldSoak::CRun::LeaveToTheMenu()
{
    DropTool();
    WaitUncovered();
    if (GUI::CForm* pEnd = m_Menus.Form("Hud", "Won") != nullptr ? m_Menus.Form("Hud", "Won") : m_Menus.Form("Hud", "Lost"))
        m_Menus.Press(pEnd, "Menu");
    else if (Game().GetCurrentLevel() != nullptr)
    {
        m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
        m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
        if (m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10))
        {
            WaitUncovered();
            m_Menus.Press(m_Menus.Form("Hud", "Pause"), "Menu");
        }
        else
        {
            if (Game().IsPaused())
                Game().Resume();
            Game().EndCurrentLevel();
        }
    }
    Forget();
    if (!m_Harness.StepUntil(
            [&] { return Game().GetCurrentLevel() == nullptr && m_Menus.Screen("MainMenu") != nullptr; }, 30 * 60))
        m_Result.m_bGameSpoilt = true;
}

// Rules ----------------------------------------------------------------------------

void CFieldSoak::CRun::Check()
{
    const std::vector<std::string>& Reports = m_Reports.GetReports();
    for (; m_uReportsSeen < Reports.size(); ++m_uReportsSeen)
    {
        const auto oCause = m_ReportCauses.find(m_uReportsSeen);
        Find("assertion", Reports[m_uReportsSeen] +
                              (oCause != m_ReportCauses.end() ? " (reported inside the act " + oCause->second + ")" : ""));
    }
    if (Map() == nullptr)
        return;
    CheckCreeps();
    CheckSaboteurs();
    CheckTargets();
    CheckTowers();
    CheckPreviews();
    CheckCarriers();
    CheckCounts();
    if (!m_bWonSeen && IsIn<TD::CLevelWonState>(Level()))
    {
        m_bWonSeen = true;
        CheckEnd("as it turned to won");
    }
    // What no longer holds starts again from nothing.
    std::erase_if(m_Since, [&](const auto& _Entry) { return m_HeldNow.count(_Entry.first) == 0; });
    m_HeldNow.clear();
}

void CFieldSoak::CRun::CheckCreeps()
{
    std::set<uint64_t> Alive;
    for (TD::CCreep* pCreep : Map()->All<TD::CCreep>())
    {
        const uint64_t uKey = Key(pCreep->GetHandleId());
        Alive.insert(uKey);
        auto [oWatch, bNew] = m_Creeps.try_emplace(uKey);
        SCreepWatch& Watch = oWatch->second;
        const CFloat2 Delta = pCreep->GetPosition() - Watch.m_Anchor;
        if (bNew || Delta.x * Delta.x + Delta.y * Delta.y > StillDistance * StillDistance)
        {
            Watch.m_Anchor = pCreep->GetPosition();
            Watch.m_fAnchorTime = Now();
        }
        if (Watch.m_bReported)
            continue;
        const std::string strState = StateName(*pCreep);
        const Base::CState* pState = pCreep->GetCurrentState();
        const float fInState = pState != nullptr ? pState->GetTimeInState() : 0.0f;
        std::ostringstream Where;
        Where << TemplateName(*pCreep) << " at (" << pCreep->GetPosition().x << ", " << pCreep->GetPosition().y
              << ") in " << strState;
        if (!IsWalk(strState) && fInState > StuckSeconds)
        {
            Watch.m_bReported = true;
            Find("alien stuck in a state", Where.str() + " for " + Seconds(fInState));
        }
        else if (Now() - Watch.m_fAnchorTime > StuckSeconds)
        {
            Watch.m_bReported = true;
            Find("alien standing still", Where.str() + ", still for " + Seconds(Now() - Watch.m_fAnchorTime));
        }
    }
    std::erase_if(m_Creeps, [&](const auto& _Entry) { return Alive.count(_Entry.first) == 0; });
}

void CFieldSoak::CRun::CheckSaboteurs()
{
    std::vector<TD::CTower*> Towers = Map()->All<TD::CTower>().ToVector();
    std::vector<TD::CCreep*> Creeps = Map()->All<TD::CCreep>().ToVector();
    auto IsLiveTower = [&](const TD::CTDActor* _pActor)
    { return std::find(Towers.begin(), Towers.end(), _pActor) != Towers.end(); };
    auto Disagree = [&](const char* _szRule, const std::string& _strWhat)
    {
        if (Held(_strWhat, DisagreementSeconds))
            FindOnce(_szRule, _strWhat, _strWhat);
    };
    for (TD::CCreep* pCreep : Creeps)
    {
        auto* pSaboteur = Base::DynamicCast<TD::CDefiler>(pCreep, false);
        if (pSaboteur == nullptr || !IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur))
            continue;
        TD::CTower* pTower = pSaboteur->GetTargetTower();
        const std::string strWho = "a saboteur at (" + std::to_string(int(pCreep->GetPosition().x)) + ", " +
                                   std::to_string(int(pCreep->GetPosition().y)) + ")";
        if (pTower == nullptr || !IsLiveTower(pTower))
            Disagree("saboteurs and towers disagree", strWho + " takes apart a tower that is not on the field");
        else if (!pTower->IsDestroyed() && !pTower->IsBeingDisassembled())
            Disagree("every saboteur's tower counts down or is let go",
                     strWho + " stands at a " + At(*pTower) + " that nobody takes apart");
        else if (!pTower->IsDestroyed() && pTower->GetDisassembler() != static_cast<TD::CTDActor*>(pCreep))
            Disagree("saboteurs and towers disagree", strWho + " takes apart a " + TemplateName(*pTower) +
                                                          " that another holds");
    }
    for (TD::CTower* pTower : Towers)
    {
        if (!pTower->IsBeingDisassembled() || pTower->IsDestroyed())
            continue;
        const TD::CTDActor* pWho = pTower->GetDisassembler();
        auto oCreep = std::find(Creeps.begin(), Creeps.end(), pWho);
        auto* pSaboteur = oCreep != Creeps.end() ? Base::DynamicCast<TD::CDefiler>(*oCreep, false) : nullptr;
        const std::string strTower = "a " + At(*pTower);
        if (pSaboteur == nullptr)
            Disagree("saboteurs and towers disagree", strTower + " is taken apart by no saboteur on the field");
        else if (!IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur) || pSaboteur->GetTargetTower() != pTower)
            Disagree("saboteurs and towers disagree",
                     strTower + " is taken apart by a saboteur in " + StateName(*pSaboteur) +
                         (pSaboteur->GetTargetTower() == pTower ? "" : " holding another tower"));
    }
}

void CFieldSoak::CRun::CheckTargets()
{
    std::vector<TD::CCreep*> Creeps = Map()->All<TD::CCreep>().ToVector();
    std::vector<TD::CTower*> Towers = Map()->All<TD::CTower>().ToVector();
    std::vector<TD::CCow*> Cows = Map()->All<TD::CCow>().ToVector();
    std::vector<TD::CDeckObject*> Objects = Map()->All<TD::CDeckObject>().ToVector();
    auto IsLiveCreep = [&](const TD::CCreep* _pCreep)
    { return std::find(Creeps.begin(), Creeps.end(), _pCreep) != Creeps.end(); };
    auto Once = [&](const std::string& _strWhat) { FindOnce("target not alive", _strWhat, _strWhat); };
    auto Touched = [&](const std::string& _strWhat) { FindOnce("no alien touches the held preview", _strWhat, _strWhat); };
    for (TD::CTower* pTower : Towers)
        if (pTower->GetTarget() != nullptr && !IsLiveCreep(pTower->GetTarget()))
            Once("a " + TemplateName(*pTower) + " aims at an alien that is not on the field");

    // A firing tower's target that can no longer be stopped, at two checks
    // running: between a death and the tower's next look a frame may pass.
    std::map<uint64_t, std::pair<uint64_t, float>> Aims;
    for (TD::CTower* pTower : Towers)
    {
        TD::CCreep* pTarget = pTower->GetTarget();
        const char* szWhy = pTarget != nullptr && IsFiring(*pTower) && IsLiveCreep(pTarget) ? Unstoppable(*pTarget)
                                                                                              : nullptr;
        if (szWhy == nullptr)
            continue;
        const uint64_t uTower = Key(pTower->GetHandleId());
        const uint64_t uCreep = Key(pTarget->GetHandleId());
        Aims[uTower] = {uCreep, pTarget->GetLife()};
        const auto oBefore = m_Aims.find(uTower);
        if (oBefore == m_Aims.end() || oBefore->second.first != uCreep)
            continue;
        const std::string strWhat =
            "a " + TemplateName(*pTower) + " keeps firing at a " + TemplateName(*pTarget) + " that is " + szWhy;
        std::ostringstream Life;
        if (pTarget->GetLife() < oBefore->second.second)
            Life << " (its life " << oBefore->second.second << ", then " << pTarget->GetLife() << ")";
        FindOnce("no tower fires at an alien it cannot stop", strWhat, strWhat + Life.str());
    }
    m_Aims = std::move(Aims);

    std::function<void(const Base::CActor&)> Projectiles = [&](const Base::CActor& _Actor)
    {
        if (const auto* pProjectile = Base::DynamicCast<TD::CTowerProjectile>(&_Actor, false))
            if (pProjectile->GetTarget() != nullptr && !IsLiveCreep(pProjectile->GetTarget()))
                Once("a projectile flies at an alien that is not on the field");
        for (const Base::CActor::CActorNode* pChild = _Actor.GetNode()->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling())
            if (pChild->m_Data != nullptr)
                Projectiles(*pChild->m_Data);
    };
    Projectiles(*Level());
    Projectiles(*Map());
    for (TD::CCreep* pCreep : Creeps)
    {
        auto* pSaboteur = Base::DynamicCast<TD::CDefiler>(pCreep, false);
        if (pSaboteur != nullptr && pSaboteur->GetTargetTower() != nullptr)
        {
            if (std::find(Towers.begin(), Towers.end(), pSaboteur->GetTargetTower()) == Towers.end())
                Once("a saboteur names a tower that is not on the field");
            else if (!pSaboteur->GetTargetTower()->IsActive())
                Touched("a saboteur goes for an inactive " + TemplateName(*pSaboteur->GetTargetTower()) +
                        ", a preview");
        }
        // The boss carries a group of cows, every other alien one thing.
        std::vector<const TD::ICreepObjective*> Carried;
        if (const auto* pBoss = Base::DynamicCast<TD::CBoss>(pCreep, false))
            Carried.assign(pBoss->GetHeldObjectives().begin(), pBoss->GetHeldObjectives().end());
        if (pCreep->GetCarriedObjective() != nullptr)
            Carried.push_back(pCreep->GetCarriedObjective());
        for (const TD::ICreepObjective* pCarried : Carried)
        {
            const bool bLive = std::any_of(Cows.begin(), Cows.end(),
                                           [&](const TD::CCow* _pCow)
                                           { return static_cast<const TD::ICreepObjective*>(_pCow) == pCarried; }) ||
                               std::any_of(Objects.begin(), Objects.end(),
                                           [&](const TD::CDeckObject* _pObject)
                                           { return dynamic_cast<const TD::ICreepObjective*>(_pObject) == pCarried; });
            const TD::CTDActor* pActor =
                bLive ? const_cast<TD::ICreepObjective*>(pCarried)->GetObjectiveActor() : nullptr;
            if (!bLive)
                Once("a " + TemplateName(*pCreep) + " carries what is not on the field");
            else if (pActor != nullptr && !pActor->IsActive())
                Touched("a " + TemplateName(*pCreep) + " carries an inactive " + TemplateName(*pActor) + ", a preview");
        }
    }
    for (TD::CCow* pCow : Cows)
    {
        TD::CCreep* pCarrier = pCow->GetCarrier();
        if (pCarrier == nullptr || pCow->IsReleased())
            continue;
        const auto* pBoss = Base::DynamicCast<TD::CBoss>(pCarrier, false);
        const TD::ICreepObjective* pObjective = pCow;
        if (!IsLiveCreep(pCarrier))
            Once("a cow is carried by an alien that is not on the field");
        else if (pBoss != nullptr ? std::find(pBoss->GetHeldObjectives().begin(), pBoss->GetHeldObjectives().end(),
                                              pObjective) == pBoss->GetHeldObjectives().end()
                                  : pCarrier->GetCarriedObjective() != pObjective)
            Once("a cow names a " + TemplateName(*pCarrier) + " as its carrier, which carries something else");
    }
}

// A destroyed tower plays its destruction and goes: frozen, idle or firing
// it is back in play with nothing to take it apart again.
void CFieldSoak::CRun::CheckTowers()
{
    for (TD::CTower* pTower : Map()->All<TD::CTower>())
    {
        if (!pTower->IsDestroyed())
            continue;
        const std::string strKey = "destroyed tower " + std::to_string(Key(pTower->GetHandleId()));
        if (!IsIn<TD::CTowerDestructionState>(pTower) && Held(strKey + " elsewhere", DisagreementSeconds))
            FindOnce("a destroyed tower leaves", strKey,
                     "a " + At(*pTower) + " is destroyed but in " + StateName(*pTower) + " instead of its destruction");
        if (Held(strKey, DestroyedSeconds))
            FindOnce("a destroyed tower leaves", strKey + " stays",
                     "a " + At(*pTower) + " is still on the field " + Seconds(DestroyedSeconds) +
                         " after it was destroyed, in " + StateName(*pTower));
    }
}

// Only the build tool in the hand has a preview (an element not switched
// on yet): one left behind stands on its tile for the rest of the level.
// Previews are drawn but listed nowhere: looked for among what the map draws.
void CFieldSoak::CRun::CheckPreviews()
{
    TD::CBuildTower* pTool = Player()->GetBuildTowerTool();
    const TD::CTDActorFromDeck* pHeld =
        Player()->GetPlayerHand()->GetCurrentTool() == pTool ? pTool->GetPreview() : nullptr;
    auto Look = [&](const TD::CTDActorFromDeck* _pElement)
    {
        if (_pElement->IsActive() || _pElement == pHeld || _pElement->IsPendingDestruction())
            return;
        const std::string strKey = "inactive " + std::to_string(Key(_pElement->GetHandleId()));
        if (Held(strKey, DisagreementSeconds))
            FindOnce("no preview outlives the held tool", strKey,
                     "an inactive " + At(*_pElement) + " stands on the field, the preview of no tool in the hand");
    };
    for (const TD::IRenderableByMap* pDrawn : Map()->GetRenderables())
        if (const auto* pElement = dynamic_cast<const TD::CTDActorFromDeck*>(pDrawn))
            Look(pElement);
}

// A carrier walks to the exit: round and round through the portals, or
// standing at one, its load is never saved nor lost and the level never
// ends. Nothing takes it farther from the exit than it was, and it is gone
// within a bound.
void CFieldSoak::CRun::CheckCarriers()
{
    std::set<uint64_t> Carrying;
    for (TD::CCreep* pCreep : Map()->All<TD::CCreep>())
    {
        const auto* pBoss = Base::DynamicCast<TD::CBoss>(pCreep, false);
        if (pCreep->GetCarriedObjective() == nullptr && (pBoss == nullptr || pBoss->GetHeldObjectives().empty()))
            continue;
        const uint64_t uKey = Key(pCreep->GetHandleId());
        Carrying.insert(uKey);
        SCarry& Carry = m_Carries.try_emplace(uKey, SCarry{Now(), std::numeric_limits<float>::max()}).first->second;
        const float fCarried = Now() - Carry.m_fSince;
        m_Result.m_fLongestCarry = std::max(m_Result.m_fLongestCarry, fCarried);
        const std::string strWhat = "a " + At(*pCreep) + " carrying " + (pBoss != nullptr ? "its group" : "its load");
        if (fCarried > CarrySeconds)
            FindOnce("every carrier leaves", "carrier " + std::to_string(uKey),
                     strWhat + " for " + Seconds(fCarried) + " is still on the field, in " + StateName(*pCreep));
        const float fWay = WayToExit(*pCreep, *Map());
        if (fWay > Carry.m_fLeast + WayBackDistance)
            FindOnce("every carrier leaves", "carrier back " + std::to_string(uKey),
                     strWhat + " was taken back from " + std::to_string(int(Carry.m_fLeast)) + " to " +
                         std::to_string(int(fWay)) + " pixels from the exit, in " + StateName(*pCreep));
        Carry.m_fLeast = std::min(Carry.m_fLeast, fWay);
    }
    std::erase_if(m_Carries, [&](const auto& _Entry) { return Carrying.count(_Entry.first) == 0; });
}

void CFieldSoak::CRun::CheckCounts()
{
    const uint32_t uListed = static_cast<uint32_t>(Map()->All<TD::CCow>().size());
    if (uListed + m_CowsGone.m_uCount != m_uHerd)
        FindOnce("cows do not add up", "herd",
                 std::to_string(uListed) + " on the field, carried or on their way up and " +
                     std::to_string(m_CowsGone.m_uCount) + " gone of a herd of " + std::to_string(m_uHerd));
    // The count the scripts read (the end screen, the achievements) and the
    // records keep.
    const uint32_t uOnTheField = CowsOnTheField();
    if (Map()->GetCowCount() != uOnTheField && Held("the map's cow count", DisagreementSeconds))
        FindOnce("the map's cow count is the cows on the field", "count",
                 "the map counts " + std::to_string(Map()->GetCowCount()) + " cows where " +
                     std::to_string(uOnTheField) + " are on the field or carried (" +
                     std::to_string(uListed - std::min(uListed, uOnTheField)) + " on their way up)");
    const uint32_t uAlive = static_cast<uint32_t>(Map()->All<TD::CCreep>().size());
    const CAlienCount& Gone = m_AliensDestroyed;
    if (m_AliensCreated.m_uCount != uAlive + Gone.m_uBeaten + Gone.m_uEscaped ||
        Map()->GetKilledCreepCount() != Gone.m_uBeaten)
        FindOnce("aliens do not add up", "aliens",
                 std::to_string(m_AliensCreated.m_uCount) + " spawned, " + std::to_string(uAlive) +
                     " on the field, " + std::to_string(Gone.m_uBeaten) + " beaten (the field counts " +
                     std::to_string(Map()->GetKilledCreepCount()) + "), " + std::to_string(Gone.m_uEscaped) +
                     " escaped");
}

void CFieldSoak::CRun::CheckEnd(const char* _szWhen)
{
    if (Map() == nullptr)
        return;
    const bool bWon = std::string(_szWhen) == "as it turned to won" ||
                      (m_Ending.m_bEnded && m_Ending.m_Ending == TD::LevelEnding::Win);
    const bool bLost = m_Ending.m_bEnded && m_Ending.m_Ending == TD::LevelEnding::Lose;
    const uint32_t uCows = CowsOnTheField();
    if (bWon && uCows == 0 && m_Reported.insert("won without a cow").second)
        Find("won without a cow", std::string("no cow on the field ") + _szWhen + "; " +
                                      std::to_string(Map()->GetCowCount()) + " still listed, " +
                                      std::to_string(m_CowsGone.m_uCount) + " gone of " + std::to_string(m_uHerd));
    if (bLost && uCows != 0)
        Find("lost with cows", std::to_string(uCows) + " cows on the field " + _szWhen);
    if (m_Ending.m_bEnded && (bWon || bLost))
    {
        const uint32_t uAlive = static_cast<uint32_t>(Map()->All<TD::CCreep>().size());
        if (bWon && uAlive != 0)
            Find("won with aliens", std::to_string(uAlive) + " aliens still on the field");
    }
}

// What the end screen tells: the cows kept of the herd and the aliens
// beaten, as the field was when the level reported its end.
void CFieldSoak::CRun::CheckEndScreen(GUI::CForm* _pEnd)
{
    if (m_Records.empty())
        return;
    const SLevelRecord& Record = *m_Records.back();
    const auto* pResult = Base::DynamicCast<GUI::CText>(CMenuDriver::Child(_pEnd, "Result"), false);
    if (pResult == nullptr)
    {
        Find("the end screen is the field's", "the end screen shows no result");
        return;
    }
    std::string strText = pResult->GetText();
    const std::vector<uint32_t> Figures = Numbers(strText);
    if (Figures.size() >= 3 && Figures[0] == Record.m_uCows && Figures[1] == Record.m_uHerd &&
        Figures[2] == Record.m_uBeaten)
        return;
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    Find("the end screen is the field's",
         "\"" + strText + "\" where " + std::to_string(Record.m_uCows) + " of " + std::to_string(Record.m_uHerd) +
             " cows were on the field and " + std::to_string(Record.m_uBeaten) + " aliens beaten as it was " +
             m_Result.m_strEnding);
}

// What the soak brings about -------------------------------------------------------

void CFieldSoak::CRun::React()
{
    // The end's last moments, before the level reports it.
    if ((m_Plan.m_Leave == SSoakPlan::ELeave::MenuAtTheEnd || m_Plan.m_Leave == SSoakPlan::ELeave::RestartAtTheEnd) &&
        !m_bLeaveTried && !m_bLeaveNow && !Level()->IsEnded())
    {
        const Base::CState* pState = Level()->GetCurrentState();
        m_bLeaveNow = pState != nullptr && pState->IsTypeOf(TD::CLevelEndState::GetStaticType()) &&
                      pState->GetTimeInState() >= m_Plan.m_fLeaveAt;
    }
    if (Map() == nullptr)
        return;
    CheckHeldPreview();
    if (m_bSaboteurs)
        ShootTheFirstOfTwoSaboteurs();
    if (m_bFreezePending && m_uLevelFrames >= m_uFreezeFrame)
    {
        m_bFreezePending = false;
        // As the freezer's skill does to every switched-on tower in its
        // reach: the tower is in its destruction.
        auto* pTower = Base::DynamicCast<TD::CTower>(Base::CHandle<Base::CActor>::FromId(m_FreezeTower).Get(), false);
        if (pTower != nullptr && pTower->IsActive())
        {
            pTower->Freeze();
            Event("a freeze landed on a tower being taken down");
        }
    }
    if (m_bDecoyInDeck && !m_bBossLanding)
        for (TD::CCreep* pCreep : Map()->All<TD::CCreep>())
            if (Base::DynamicCast<TD::CBoss>(pCreep, false) != nullptr && IsIn<TD::CBossSpawnState>(pCreep) &&
                m_BossesSeen.insert(Key(pCreep->GetHandleId())).second)
            {
                m_bBossLanding = true;
                m_LandingBoss = pCreep->GetHandleId();
                break;
            }
}

// Every frame: the boss's landing turns decoys into gears at once.
void CFieldSoak::CRun::CheckHeldPreview()
{
    TD::CBuildTower* pTool = Player()->GetBuildTowerTool();
    const TD::CTDActorFromDeck* pPreview =
        Player()->GetPlayerHand()->GetCurrentTool() == pTool ? pTool->GetPreview() : nullptr;
    if (pPreview != nullptr && (pPreview->IsDestroyed() || pPreview->IsPendingDestruction()))
        FindOnce("no alien touches the held preview", "destroyed",
                 "the held " + TemplateName(*pPreview) + "'s preview was " +
                     (pPreview->IsDestroyed() ? "destroyed (turned into a gear)" : "taken off the field"));
}

// A second saboteur at a tower the first takes apart finds it held and is
// to go back; the first is shot dead right then, before the second's next
// step, in half of such meetings.
void CFieldSoak::CRun::ShootTheFirstOfTwoSaboteurs()
{
    const std::vector<TD::CCreep*> Creeps = Map()->All<TD::CCreep>().ToVector();
    for (TD::CCreep* pCreep : Creeps)
    {
        auto* pSecond = Base::DynamicCast<TD::CDefiler>(pCreep, false);
        if (pSecond == nullptr || pSecond->IsDead() || !IsIn<TD::CDefilerDisassembleTowerState>(pSecond))
            continue;
        const TD::CTower* pTower = pSecond->GetTargetTower();
        if (pTower == nullptr || !pTower->IsBeingDisassembled() ||
            pTower->GetDisassembler() == static_cast<TD::CTDActor*>(pSecond))
            continue;
        const auto oFirst = std::find_if(Creeps.begin(), Creeps.end(), [&](const TD::CCreep* _pOther)
                                         { return static_cast<const TD::CTDActor*>(_pOther) == pTower->GetDisassembler(); });
        auto* pFirst = oFirst != Creeps.end() ? Base::DynamicCast<TD::CDefiler>(*oFirst, false) : nullptr;
        if (pFirst == nullptr || pFirst->IsDead() || pFirst->HasShield() ||
            !m_SaboteursMet.insert(Key(pSecond->GetHandleId())).second || !m_Random.Chance(0.5f))
            continue;
        // A shot that takes the whole of its life, as a tower's may.
        pFirst->Damage(pFirst->GetLife());
        Event("the first of two saboteurs at a tower shot as the second came");
    }
}

// The player --------------------------------------------------------------------------

bool CFieldSoak::CRun::ClickAt(const CFloat2& _Point, Engine::MouseButton::Type _Button)
{
    CSyntheticInput& Input = m_Harness.Input();
    Input.MoveMouse(_Point.x, _Point.y);
    if (!Frame() || Stopping())
        return false;
    Input.PressMouse(_Button);
    Input.ReleaseMouse(_Button);
    return Frame() && !Stopping();
}

bool CFieldSoak::CRun::ClickHud(const std::string& _strChild)
{
    GUI::CForm* pDeck = m_Menus.Form("Hud", "Deck");
    GUI::CWindow* pWindow = CMenuDriver::Child(pDeck, _strChild.c_str());
    if (pWindow == nullptr)
        return false;
    Maths::C2DVector<float> Position = pWindow->GetAbsolutePosition();
    for (GUI::CWindow* pParent = pWindow->GetParent(); pParent != nullptr; pParent = pParent->GetParent())
        Position = Position + pParent->GetAbsolutePosition();
    const auto& Size = pWindow->GetAbsoluteSize();
    return ClickAt(CFloat2(Position.x + Size.width / 2, Position.y + Size.height / 2));
}

bool CFieldSoak::CRun::TakeTool(TD::CPlayerSkill* _pTool, const char* _szSlot)
{
    TD::CPointer* pHand = Player()->GetPlayerHand();
    if (pHand->GetCurrentTool() == _pTool)
        return true;
    return ClickHud(_szSlot) && !Stopping() && pHand->GetCurrentTool() == _pTool;
}

void CFieldSoak::CRun::DropTool()
{
    if (Player() == nullptr || Player()->GetPlayerHand()->GetCurrentTool() == nullptr || Map() == nullptr)
        return;
    ClickAt(RestPoint, Engine::MouseButton::RightButton);
}

// The build tool with the slot's element; false when the slot gives
// nothing (still filling its bar after the last build).
bool CFieldSoak::CRun::TakeSlot(uint32_t _uSlot)
{
    DropTool();
    return ClickHud("Deck" + std::to_string(_uSlot)) && !Stopping() &&
           Player()->GetPlayerHand()->GetCurrentTool() == Player()->GetBuildTowerTool();
}

// The hand over a tile of the field, as it looks for a place.
bool CFieldSoak::CRun::PointAtTheField()
{
    TD::CMap* pMap = Map();
    for (int iTry = 0; iTry < 8; ++iTry)
    {
        const CFloat2 Point =
            OnScreen(pMap->GetTileCenter(static_cast<uint8_t>(m_Random.Below(pMap->GetRowCount())),
                                         static_cast<uint8_t>(m_Random.Below(pMap->GetColumnCount()))));
        if (!IsReachable(Point))
            continue;
        m_Harness.Input().MoveMouse(Point.x, Point.y);
        return Frame() && !Stopping();
    }
    return false;
}

void CFieldSoak::CRun::Act()
{
    const float fPick = m_Random.Uniform(0.0f, 1.0f);
    // A log once hit is worn down before anything else, as the hint says:
    // left, it would hold the field open.
    if (HitLog() != nullptr || fPick < 0.30f)
        Zap();
    else if (fPick < 0.60f)
        Build();
    else if (fPick < 0.62f)
        LetAScriptTakeTheTool();
    else if (fPick < 0.72f)
        Ring();
    else if (fPick < 0.80f)
        Dismantle();
    else if (fPick < 0.92f)
        PickCogs();
    else
        Wait(m_Random.Uniform(0.5f, 2.0f));
    if (!Stopping())
        Wait(m_Random.Uniform(0.1f, 0.8f));
}

TD::CNinjaLog* CFieldSoak::CRun::HitLog()
{
    for (TD::CTDObject* pObject : Map()->All<TD::CTDObject>())
    {
        auto* pLog = Base::DynamicCast<TD::CNinjaLog>(pObject, false);
        if (pLog != nullptr && pLog->WasEverAttacked() && !pLog->HasRespawned())
            return pLog;
    }
    return nullptr;
}

void CFieldSoak::CRun::Wait(float _fSeconds)
{
    const uint64_t uEnd = m_uLevelFrames + static_cast<uint64_t>(_fSeconds / FrameSeconds);
    while (m_uLevelFrames < uEnd && !Stopping())
        if (!Frame())
            return;
}

void CFieldSoak::CRun::Build()
{
    TD::CTYXPlayer* pPlayer = Player();
    std::vector<uint32_t> Affordable;
    for (uint32_t i = 0; i < std::min(pPlayer->GetSlotCount(), MaxDeckSlots); ++i)
        if (pPlayer->GetSlot(i).GetCost() <= pPlayer->GetCogCount())
            Affordable.push_back(i);
    if (Affordable.empty())
        return;
    const uint32_t uSlot = Affordable[m_Random.Below(static_cast<uint32_t>(Affordable.size()))];
    TD::CBuildTower* pTool = pPlayer->GetBuildTowerTool();
    if (!TakeSlot(uSlot))
        return;
    std::vector<std::pair<bool, TD::STileCoord>> Tiles;
    TD::CMap* pMap = Map();
    for (uint8_t uRow = 0; uRow < pMap->GetRowCount(); ++uRow)
        for (uint8_t uColumn = 0; uColumn < pMap->GetColumnCount(); ++uColumn)
        {
            const TD::STileCoord Tile{uRow, uColumn};
            const CFloat2 Centre = pMap->GetTileCenter(uRow, uColumn);
            if (pTool->IsBuildableOn(Tile) && IsReachable(OnScreen(Centre)))
                Tiles.emplace_back(DistanceToRoads(*pMap, Centre) < 1.6f * 77.0f, Tile);
        }
    // Mostly beside a road, where a tower is of use.
    const bool bByRoad = m_Random.Chance(0.8f) && std::any_of(Tiles.begin(), Tiles.end(), [](const auto& _T) { return _T.first; });
    std::erase_if(Tiles, [&](const auto& _Tile) { return bByRoad && !_Tile.first; });
    if (Tiles.empty())
    {
        DropTool();
        return;
    }
    const TD::STileCoord Tile = Tiles[m_Random.Below(static_cast<uint32_t>(Tiles.size()))].second;
    const CFloat2 Point = OnScreen(pMap->GetTileCenter(Tile.m_uRow, Tile.m_uColumn));
    m_Harness.Input().MoveMouse(Point.x, Point.y);
    if (!Frame() || Stopping())
        return;
    if (!pTool->IsBuildable())
    {
        DropTool();
        return;
    }
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    if (!Frame() || Stopping())
        return;
    m_Result.m_uBuilt += pPlayer->GetPlayerHand()->GetCurrentTool() != pTool ? 1 : 0;
    DropTool();
}

// Holds the zapper's beam on what _Target says, for up to _fSeconds or
// until it answers false (the target gone).
bool CFieldSoak::CRun::HoldOn(const std::function<bool(CFloat2*)>& _Target, float _fSeconds)
{
    CSyntheticInput& Input = m_Harness.Input();
    bool bPressed = false;
    const uint64_t uEnd = m_uLevelFrames + static_cast<uint64_t>(_fSeconds / FrameSeconds);
    while (m_uLevelFrames < uEnd && !Stopping())
    {
        CFloat2 FieldPoint;
        if (!_Target(&FieldPoint))
            break;
        const CFloat2 Point = OnScreen(FieldPoint);
        if (!IsReachable(Point))
            break;
        Input.MoveMouse(Point.x, Point.y);
        if (!bPressed)
            Input.PressMouse();
        bPressed = true;
        if (!Frame())
        {
            // Never left held: the next seed's menus would take its release
            // for their click.
            Input.ReleaseMouse();
            return false;
        }
    }
    if (bPressed)
        Input.ReleaseMouse();
    if (!Stopping())
        Input.MoveMouse(RestPoint.x, RestPoint.y);
    return true;
}

void CFieldSoak::CRun::Zap()
{
    if (!TakeTool(Player()->GetZapperTool(), "Zapper"))
        return;
    TD::CMap* pMap = Map();
    auto Follow = [&](Base::SHandleId _Id) {
        return [this, _Id](CFloat2* _pPoint)
        {
            const Base::CActor* pActor = Base::CHandle<Base::CActor>::FromId(_Id).Get();
            const auto* pMapActor = Base::DynamicCast<TD::CTDActor>(pActor, false);
            if (pMapActor == nullptr || Map() == nullptr)
                return false;
            *_pPoint = pMapActor->GetPosition();
            return true;
        };
    };
    // A log hit before first, until it is gone.
    if (TD::CNinjaLog* pLog = HitLog())
    {
        HoldOn(Follow(pLog->GetHandleId()), 6.0f);
        return;
    }
    std::vector<TD::CCreep*> Creeps = pMap->All<TD::CCreep>().ToVector();
    std::vector<TD::CTower*> Towers = pMap->All<TD::CTower>().ToVector();
    std::vector<TD::CTDActor*> Barrels;
    for (TD::CDeckObject* pObject : pMap->All<TD::CDeckObject>())
        if (Base::DynamicCast<TD::CExplosiveBarrel>(pObject, false) != nullptr)
            Barrels.push_back(pObject);
    std::vector<TD::CTDActor*> Logs;
    std::vector<TD::CTDActor*> Obstacles;
    std::vector<TD::CTDActor*> OpenPortals;
    for (TD::CTDObject* pObject : pMap->All<TD::CTDObject>())
    {
        if (Base::DynamicCast<TD::CNinjaLog>(pObject, false) != nullptr)
            Logs.push_back(pObject);
        else if (const auto* pPortal = Base::DynamicCast<TD::CPortal>(pObject, false))
        {
            if (pPortal->IsOpen())
                OpenPortals.push_back(pObject);
        }
        else if (Base::DynamicCast<TD::CObstacle>(pObject, false) != nullptr)
            Obstacles.push_back(pObject);
    }
    const float fPick = m_Random.Uniform(0.0f, 1.0f);
    // An open portal zapped down closes them all.
    if (!OpenPortals.empty() && m_Random.Chance(0.3f))
        HoldOn(Follow(OpenPortals[m_Random.Below(static_cast<uint32_t>(OpenPortals.size()))]->GetHandleId()),
               m_Random.Uniform(0.5f, 3.0f));
    else if (!Logs.empty() && fPick < 0.15f)
    {
        TD::CTDActor* pLog = Logs[m_Random.Below(static_cast<uint32_t>(Logs.size()))];
        HoldOn(Follow(pLog->GetHandleId()), 6.0f);
    }
    else if (!Barrels.empty() && fPick < 0.30f)
        HoldOn(Follow(Barrels[m_Random.Below(static_cast<uint32_t>(Barrels.size()))]->GetHandleId()),
               m_Random.Uniform(0.3f, 3.0f));
    else if (!Towers.empty() && fPick < 0.45f)
        HoldOn(Follow(Towers[m_Random.Below(static_cast<uint32_t>(Towers.size()))]->GetHandleId()),
               m_Random.Uniform(0.5f, 2.5f));
    else if (!Obstacles.empty() && fPick < 0.52f)
        HoldOn(Follow(Obstacles[m_Random.Below(static_cast<uint32_t>(Obstacles.size()))]->GetHandleId()),
               m_Random.Uniform(0.5f, 3.0f));
    else if (!Creeps.empty())
    {
        // An alien, and the next one nearest where it fell.
        Base::SHandleId Id = Creeps[m_Random.Below(static_cast<uint32_t>(Creeps.size()))]->GetHandleId();
        CFloat2 Last;
        HoldOn(
            [&](CFloat2* _pPoint)
            {
                if (Map() == nullptr)
                    return false;
                const auto* pCreep = Base::DynamicCast<TD::CCreep>(Base::CHandle<Base::CActor>::FromId(Id).Get(), false);
                if (pCreep == nullptr || pCreep->IsDead())
                {
                    pCreep = nullptr;
                    float fBest = std::numeric_limits<float>::max();
                    for (TD::CCreep* pOther : Map()->All<TD::CCreep>())
                    {
                        const CFloat2 Delta = pOther->GetPosition() - Last;
                        const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
                        if (!pOther->IsDead() && fDistance < fBest)
                        {
                            fBest = fDistance;
                            pCreep = pOther;
                        }
                    }
                    if (pCreep == nullptr)
                        return false;
                    Id = pCreep->GetHandleId();
                }
                Last = pCreep->GetPosition();
                *_pPoint = Last;
                return true;
            },
            m_Random.Uniform(1.0f, 4.0f));
    }
}

void CFieldSoak::CRun::Ring()
{
    // The tool first: taking it runs frames, which may take what was listed.
    if (Map()->GetCowCount() == 0 || !TakeTool(Player()->GetCowBellTool(), "CowBell"))
        return;
    std::vector<TD::CCow*> Cows = Map()->All<TD::CCow>().ToVector();
    if (Cows.empty())
        return;
    const CFloat2 Near = Cows[m_Random.Below(static_cast<uint32_t>(Cows.size()))]->GetPosition() +
                         CFloat2(m_Random.Uniform(-40.0f, 40.0f), m_Random.Uniform(-40.0f, 40.0f));
    HoldOn(
        [&](CFloat2* _pPoint)
        {
            *_pPoint = Near;
            return true;
        },
        m_Random.Uniform(0.5f, 3.0f));
    DropTool();
}

void CFieldSoak::CRun::Dismantle()
{
    if ((Map()->GetTowerCount() == 0 && Map()->All<TD::CDeckObject>().size() == 0) ||
        !TakeTool(Player()->GetScrapperTool(), "Wrench") || Stopping())
        return;
    std::vector<TD::CTDActor*> Built;
    for (TD::CTower* pTower : Map()->All<TD::CTower>())
        Built.push_back(pTower);
    for (TD::CDeckObject* pObject : Map()->All<TD::CDeckObject>())
        Built.push_back(pObject);
    if (Built.empty())
        return;
    const TD::CTDActor* pChosen = Built[m_Random.Below(static_cast<uint32_t>(Built.size()))];
    const Base::SHandleId Chosen = pChosen->GetHandleId();
    const CFloat2 Point = OnScreen(pChosen->GetPosition());
    if (IsReachable(Point))
        ClickAt(Point);
    // Where freezers come, one's skill may reach the tower while it is
    // taken down.
    const auto* pTower = Base::DynamicCast<TD::CTower>(Base::CHandle<Base::CActor>::FromId(Chosen).Get(), false);
    if (m_bFreezers && !m_bFreezePending && pTower != nullptr && pTower->IsDestroyed())
    {
        m_bFreezePending = true;
        m_FreezeTower = Chosen;
        m_uFreezeFrame = m_uLevelFrames + m_Random.Between(0, 20);
    }
    DropTool();
}

void CFieldSoak::CRun::PickCogs()
{
    DropTool();
    // The drop's handlers may have taken the field away.
    if (Stopping() || Map() == nullptr)
        return;
    std::vector<CFloat2> Points;
    for (TD::CTDObject* pObject : Map()->All<TD::CTDObject>())
    {
        auto* pGear = Base::DynamicCast<TD::CGear>(pObject, false);
        if (pGear != nullptr && !pGear->IsGrabbed())
            Points.push_back(OnScreen(pGear->GetPosition()));
    }
    for (const CFloat2& Point : Points)
        if (IsReachable(Point) && !ClickAt(Point))
            return;
}

// A level's script locks or switches off the tool in the hand and gives it
// back a moment later: most often the build tool, its preview on the field.
void CFieldSoak::CRun::LetAScriptTakeTheTool()
{
    TD::CTYXPlayer* pPlayer = Player();
    const size_t uTool = m_Random.Chance(0.7f) ? 0 : 1 + m_Random.Below(3);
    TD::CPlayerSkill* pTool = ToolOf(*pPlayer, uTool);
    if (pTool == nullptr || pTool->IsLocked())
        return;
    if (uTool == 0)
    {
        std::vector<uint32_t> Affordable;
        for (uint32_t i = 0; i < std::min(pPlayer->GetSlotCount(), MaxDeckSlots); ++i)
            if (pPlayer->GetSlot(i).GetCost() <= pPlayer->GetCogCount())
                Affordable.push_back(i);
        if (Affordable.empty() || !TakeSlot(Affordable[m_Random.Below(static_cast<uint32_t>(Affordable.size()))]))
            return;
    }
    else if (!TakeTool(pTool, kTools[uTool].m_szSlot))
        return;
    if (!PointAtTheField())
    {
        DropTool();
        return;
    }
    Wait(m_Random.Uniform(0.1f, 0.5f));
    if (Stopping() || pPlayer->GetPlayerHand()->GetCurrentTool() != pTool)
    {
        DropTool();
        return;
    }
    const bool bLock = m_Random.Chance(0.5f);
    const std::string strTool = kTools[uTool].m_szScript;
    auto Run = [&](const std::string& _strFunction)
    {
        const std::string strProblem = m_Soak.RunScript(_strFunction);
        if (!strProblem.empty())
            Find("level script", _strFunction + ": " + strProblem);
    };
    Run((bLock ? "Lock" : "Deactivate") + strTool);
    Event(bLock ? "the tool in the hand locked by a script" : "the tool in the hand switched off by a script");
    Wait(m_Random.Uniform(0.3f, 1.5f));
    // A level that ended meanwhile gives its tools back by its own skills.
    if (!Ended())
        Run((bLock ? "Unlock" : "Activate") + strTool);
    DropTool();
}

// A boss lands while the player holds a decoy over the field: decoys
// placed on the field turn into gears, the one in the hand is the
// player's still.
void CFieldSoak::CRun::HoldADecoyWhileTheBossLands()
{
    m_bBossLanding = false;
    TD::CTYXPlayer* pPlayer = Player();
    int32_t iSlot = -1;
    for (uint32_t i = 0; i < std::min(pPlayer->GetSlotCount(), MaxDeckSlots); ++i)
    {
        const TD::CTDActorFromDeckTemplate* pTemplate = pPlayer->GetSlot(i).GetTemplate().Get();
        if (pTemplate != nullptr && pTemplate->GetFileName().GetFileNameNoExt() == "Decoy" &&
            pPlayer->GetSlot(i).GetCost() <= pPlayer->GetCogCount())
            iSlot = static_cast<int32_t>(i);
    }
    if (iSlot < 0 || !TakeSlot(static_cast<uint32_t>(iSlot)))
        return;
    if (Base::DynamicCast<TD::CDecoy>(pPlayer->GetBuildTowerTool()->GetPreview(), false) == nullptr ||
        !PointAtTheField())
    {
        DropTool();
        return;
    }
    const uint64_t uEnd = m_uLevelFrames + static_cast<uint64_t>(10.0f / FrameSeconds);
    while (!Stopping() && m_uLevelFrames < uEnd)
    {
        const Base::CActor* pBoss = Base::CHandle<Base::CActor>::FromId(m_LandingBoss).Get();
        if (pBoss == nullptr || !IsIn<TD::CBossSpawnState>(pBoss))
        {
            Event("a decoy held while a boss landed");
            break;
        }
        if (!Frame())
            return;
    }
    Wait(m_Random.Uniform(0.2f, 0.6f));
    DropTool();
}

// The handler mode ------------------------------------------------------------------------

void CFieldSoak::CRun::StartActing()
{
    m_SoundActRandom = CSoakRandom(0x50a7000000000000ull ^ m_Plan.m_uSeed);
    s_pActing = this;
    Base::SetTransitionWatch(&CRun::WatchState);
    Game().RegisterToEventLevelChanged(&m_OnLevelChanged);
    Game().RegisterToEventGamePaused(&m_OnPaused);
    Game().RegisterToEventGameResumed(&m_OnResumed);
    if (Engine::CSoundPlayer* pSounds = Game().GetSoundPlayer())
    {
        pSounds->RegisterToEventSoundStarted(&m_OnSoundStarted);
        pSounds->RegisterToEventSoundEnded(&m_OnSoundEnded);
    }
    ReseedActs();
    m_bActing = true;
}

void CFieldSoak::CRun::StopActing()
{
    m_bActing = false;
    Base::SetTransitionWatch(nullptr);
    s_pActing = nullptr;
    // The tools a handler locked are the player's again for the next seed.
    if (Player() != nullptr)
        for (const auto& [uFrame, uTool] : m_Unlocks)
            if (TD::CPlayerSkill* pTool = ToolOf(*Player(), uTool); pTool != nullptr && pTool->IsLocked())
                pTool->Unlock();
    m_Unlocks.clear();
    // A fade a handler started is not left covering the next seed's menus.
    GUI::CGuiManager* pGui = Game().GetGuiManager();
    GUI::CFadeForm* pFade = pGui != nullptr ? GUI::CFadeForm::GetFadeForm(pGui) : nullptr;
    if (m_bFadeInPending && pFade != nullptr && !pFade->IsFadingOut())
        pGui->FadeOut(0.0f, nullptr);
}

void CFieldSoak::CRun::WatchState(Base::CStateMachine& _Machine, Base::CState& /*_State*/, bool _bEntered)
{
    if (s_pActing == nullptr)
        return;
    SSender Sender;
    if (const auto* pActor = Base::DynamicCast<TD::CTDActor>(&_Machine, false))
    {
        Sender.m_Actor = pActor->GetHandleId();
        Sender.m_bActor = true;
    }
    s_pActing->ActAt(kStateEvents[MachineKind(_Machine)][_bEntered ? 1 : 0], Sender, StateActChance);
}

void CFieldSoak::CRun::ReseedActs()
{
    m_ActRandom = CSoakRandom(0x50a6000000000000ull ^ (static_cast<uint64_t>(m_uGeneration) << 32) ^ m_Plan.m_uSeed);
    m_uLevelChangesLeft = m_uGeneration < MaxLevelsPerSeed && m_ActRandom.Chance(0.6f) ? 1 : 0;
}

void CFieldSoak::CRun::KeepActing()
{
    const uint64_t uFrame = m_Harness.GetFrameCount();
    if (Player() != nullptr)
    {
        // Taken out first: an unlock's handlers may lock another tool, which
        // joins the list.
        std::vector<size_t> Due;
        for (auto oUnlock = m_Unlocks.begin(); oUnlock != m_Unlocks.end();)
        {
            if (uFrame < oUnlock->first)
            {
                ++oUnlock;
                continue;
            }
            Due.push_back(oUnlock->second);
            oUnlock = m_Unlocks.erase(oUnlock);
        }
        for (const size_t uTool : Due)
            if (TD::CPlayerSkill* pTool = Player() != nullptr ? ToolOf(*Player(), uTool) : nullptr;
                pTool != nullptr && pTool->IsLocked())
                pTool->Unlock();
    }
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    if (m_uBarneyBackAt != 0 && uFrame >= m_uBarneyBackAt)
    {
        // Switched off (paused, say), he is given it once he is on again.
        TD::CBarney* pBarney = pLevel != nullptr ? pLevel->GetBarney() : nullptr;
        if (pBarney == nullptr || pBarney->GetCurrentState() != nullptr || pBarney->GetDefaultStateName().empty())
            m_uBarneyBackAt = 0;
        else if (pBarney->IsActive())
        {
            m_uBarneyBackAt = 0;
            pBarney->ChangeState(pBarney->GetDefaultStateName());
        }
    }
    if (pLevel != nullptr && !(pLevel->GetHandleId() == m_ActLevel))
    {
        m_ActLevel = pLevel->GetHandleId();
        pLevel->RegisterToEventEnded(&m_OnEnded);
        pLevel->RegisterToEventLevelStarted(&m_OnLevelStarted);
        pLevel->RegisterToEventPreviewsStarted(&m_OnPreviewsStarted);
        pLevel->RegisterToEventPreviewsStopped(&m_OnPreviewsStopped);
        pLevel->RegisterToEventToolUnlocked(&m_OnToolUnlocked);
    }
    TD::CMap* pMap = pLevel != nullptr ? pLevel->GetMap() : nullptr;
    if (pMap != nullptr && !(pMap->GetHandleId() == m_ActMap))
    {
        m_ActMap = pMap->GetHandleId();
        pMap->RegisterToEventAlienCreated(&m_WatchDeath);
        pMap->RegisterToEventAlienCreated(&m_OnAlienCreated);
        pMap->RegisterToEventAlienDestroyed(&m_OnAlienDestroyed);
        pMap->RegisterToEventCowCreated(&m_OnCowCreated);
        pMap->RegisterToEventCowDestroyed(&m_OnCowDestroyed);
        pMap->RegisterToEventTowerCreated(&m_OnTowerCreated);
        pMap->RegisterToEventTowerDestroyed(&m_OnTowerDestroyed);
        pMap->RegisterToEventTowerDisassemblyStarted(&m_OnTowerDisassembly);
        pMap->RegisterToEventTDObjectCreated(&m_OnObjectCreated);
        pMap->RegisterToEventTDObjectDestroyed(&m_OnObjectDestroyed);
        pMap->RegisterToEventDeckObjectCreated(&m_OnDeckObjectCreated);
        pMap->RegisterToEventDeckObjectDestroyed(&m_OnDeckObjectDestroyed);
        pMap->RegisterToEventPortalOpened(&m_OnPortalOpened);
        pMap->RegisterToEventPortalClosed(&m_OnPortalClosed);
        pMap->RegisterToEventCogGenerated(&m_OnCogGenerated);
        pMap->RegisterToEventNinjaLogHit(&m_OnNinjaLogHit);
        for (TD::CCreep* pCreep : pMap->All<TD::CCreep>())
            pCreep->RegisterToEventDied(&m_OnAlienDied);
    }
    if (!m_bPlayerSubscribed && Player() != nullptr)
    {
        // The player and his tools are the game's, for every level.
        m_bPlayerSubscribed = true;
        TD::CTYXPlayer* pPlayer = Player();
        pPlayer->RegisterToEventCogCountChanged(&m_OnCogCount);
        for (size_t uTool = 0; uTool < std::size(kTools); ++uTool)
            if (TD::CPlayerSkill* pTool = ToolOf(*pPlayer, uTool))
            {
                pTool->RegisterToEventGrabbed(&m_OnGrabbed);
                pTool->RegisterToEventDropped(&m_OnDropped);
                pTool->RegisterToEventReleased(&m_OnReleased);
            }
        pPlayer->GetBuildTowerTool()->RegisterToEventElementBuilt(&m_OnBuilt);
        pPlayer->GetScrapperTool()->RegisterToEventUsed(&m_OnWrenchUsed);
        pPlayer->GetZapperTool()->RegisterToEventBroken(&m_OnZapperBroken);
        pPlayer->GetZapperTool()->RegisterToEventRepaired(&m_OnZapperRepaired);
    }
    SubscribeForms();
    // A fade-out ends by telling its end, or by a FadeIn asked while it runs
    // (the game's, a level script's), which takes its place and drops its
    // handlers: no end is owed then.
    if (GUI::CGuiManager* pGui = Game().GetGuiManager(); m_bFadeOutPending && pGui != nullptr)
        if (const GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm(pGui); pFade != nullptr && !pFade->IsFadingOut())
        {
            m_bFadeOutPending = false;
            Event("a handler's fade-out overtaken by a fade-in");
        }
    if ((m_bFadeInPending || m_bFadeOutPending) && uFrame > m_uFadeAsked + FadeEndFrames)
    {
        FindOnce("every fade tells its end", m_bFadeInPending ? "in" : "out",
                 std::string(m_bFadeInPending ? "a fade-in" : "a fade-out") + " a handler asked " +
                     Seconds(static_cast<float>(uFrame - m_uFadeAsked) * FrameSeconds) + " ago has not told its end");
        m_bFadeInPending = m_bFadeOutPending = false;
    }
}

// Forms come and go with the screens: each frame every form has the
// subscribers once.
void CFieldSoak::CRun::SubscribeForms()
{
    GUI::CGuiManager* pGui = Game().GetGuiManager();
    if (pGui == nullptr)
        return;
    for (uint32_t uModule = 0; uModule < pGui->GetModuleCount(); ++uModule)
    {
        GUI::CGuiModule* pModule = pGui->GetModule(uModule);
        if (pModule == nullptr)
            continue;
        for (uint32_t uForm = 0; uForm < pModule->GetFormCount(); ++uForm)
        {
            GUI::CForm* pForm = pModule->GetForm(uForm);
            if (pForm == nullptr)
                continue;
            pForm->UnregisterFromEventShowed(&m_OnShowed);
            pForm->UnregisterFromEventHidden(&m_OnHidden);
            pForm->UnregisterFromEventFocusChanged(&m_OnFocus);
            pForm->RegisterToEventShowed(&m_OnShowed);
            pForm->RegisterToEventHidden(&m_OnHidden);
            pForm->RegisterToEventFocusChanged(&m_OnFocus);
        }
    }
}

void CFieldSoak::CRun::ActAt(const char* _szEvent, const SSender& _Sender, float _fChance)
{
    // A level's script acts while its level is the game's.
    if (!m_bActing || Game().GetCurrentLevel() == nullptr)
        return;
    ++m_Result.m_Acts[_szEvent][kRaised];
    // The sounds end as the audio device plays them, not at a frame of the
    // game's: their draws are their own, so that the rest stays the seed's.
    const bool bSound = std::strncmp(_szEvent, "sound:", 6) == 0;
    CSoakRandom& Random = bSound ? m_SoundActRandom : m_ActRandom;
    if (m_uActDepth >= MaxActDepth || !Random.Chance(_fChance))
        return;
    uint32_t uTotal = 0;
    for (uint32_t uWeight : kActWeights)
        uTotal += uWeight;
    uint32_t uPick = Random.Below(uTotal);
    uint32_t uAct = 0;
    while (uPick >= kActWeights[uAct])
        uPick -= kActWeights[uAct++];
    const EAct Act = static_cast<EAct>(uAct);
    if (ChangesTheLevel(Act))
    {
        // While the level plays most are let go: a level that is torn down,
        // has ended or is not in play yet meets them all.
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        const bool bPlaying = pLevel != nullptr && pLevel->IsSetUp() && !pLevel->IsEnded() && m_Level.IsAlive() &&
                              pLevel == Level() && !m_Ending.m_bEnded;
        if (m_bLevelsFixed || m_uLevelChangesLeft == 0 || (bPlaying && !Random.Chance(PlayLevelChangeChance)))
            return;
    }
    ++m_uActDepth;
    // Counted first: the act may end in a report that leaves through here.
    uint64_t& uCount = m_Result.m_Acts[_szEvent][kActNames[Act]];
    ++uCount;
    const size_t uReportsBefore = m_Reports.GetCount();
    const std::string strAct = std::string(kActNames[Act]) + " at " + _szEvent + " (" + Seconds(Now()) + ")";
    if (!MakeAct(Act, _Sender, Random) && --uCount == 0)
        m_Result.m_Acts[_szEvent].erase(kActNames[Act]);
    else
    {
        m_bSoundActed = m_bSoundActed || bSound;
        m_RecentActs.push_back(strAct);
        if (m_RecentActs.size() > 6)
            m_RecentActs.pop_front();
    }
    for (size_t uReport = uReportsBefore; uReport < m_Reports.GetCount(); ++uReport)
        m_ReportCauses.try_emplace(uReport, strAct);
    --m_uActDepth;
}

bool CFieldSoak::CRun::MakeAct(EAct _Act, const SSender& _Sender, CSoakRandom& _Random)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    TD::CTYXPlayer* pPlayer = Player();
    switch (_Act)
    {
    case ActLeave:
    case ActRestart:
    case ActChooseLevel:
    {
        if (pLevel == nullptr)
            return false;
        TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo();
        if (_Act == ActChooseLevel)
        {
            // The other of the seed's two levels.
            const bool bFirst = pInfo != nullptr && !m_Infos.empty() && pInfo->GetHandleId() == m_Infos.front();
            pInfo = m_Infos.size() < 2 ? nullptr
                                       : Base::CHandle<TD::CTDLevelInfo>::FromId(m_Infos[bFirst ? 1 : 0]).Get();
            if (pInfo == nullptr)
                return false;
        }
        --m_uLevelChangesLeft;
        ++m_uLevelActs;
        m_bAskedMenu = _Act == ActLeave;
        m_AskedInfo = pInfo != nullptr ? pInfo->GetHandleId() : Base::SHandleId();
        if (_Act == ActLeave)
            Game().EndCurrentLevel();
        else if (_Act == ActRestart)
            Game().EndCurrentLevelForRestart();
        else
        {
            ++m_uChoicesAsked;
            Game().EnterLevel(pInfo);
        }
        return true;
    }
    case ActStart:
        // A level's script runs once the level is set up: none can start
        // one before (it would start before its own opening).
        if (pLevel == nullptr || !pLevel->IsSetUp())
            return false;
        pLevel->Start();
        return true;
    case ActTakeTool:
    {
        if (pPlayer == nullptr)
            return false;
        TD::CPointer* pHand = pPlayer->GetPlayerHand();
        switch (_Random.Below(4))
        {
        case 0:
        {
            // As a script does: a slot's template, once it has come.
            const uint32_t uSlots = pPlayer->GetSlotCount();
            if (uSlots == 0)
                return false;
            const auto& Template = pPlayer->GetSlot(_Random.Below(uSlots)).GetTemplate();
            if (!Template.IsValidHandle() || !Template.Get()->IsLoaded())
                return false;
            pHand->ToggleBuildTower(Template);
            return true;
        }
        case 1:
            pHand->ToggleZapper();
            return true;
        case 2:
            pHand->ToggleScrapper();
            return true;
        default:
            pHand->ToggleCowBell();
            return true;
        }
    }
    case ActDropTool:
        if (pPlayer == nullptr)
            return false;
        pPlayer->GetPlayerHand()->DropCurrentTool();
        return true;
    case ActLockTool:
    {
        if (pPlayer == nullptr)
            return false;
        const size_t uTool = _Random.Below(static_cast<uint32_t>(std::size(kTools)));
        TD::CPlayerSkill* pTool = ToolOf(*pPlayer, uTool);
        if (pTool == nullptr || pTool->IsLocked())
            return false;
        // Given back a moment later, as LetAScriptTakeTheTool does.
        m_Unlocks.emplace_back(m_Harness.GetFrameCount() + _Random.Between(10, 90), uTool);
        pTool->Lock();
        return true;
    }
    case ActDestroySender:
    {
        auto* pActor = _Sender.m_bActor
                           ? Base::DynamicCast<TD::CTDActor>(Base::CHandle<Base::CActor>::FromId(_Sender.m_Actor).Get(), false)
                           : nullptr;
        // Barney keeps the field's clock: without him no level of the soak
        // would end as it should.
        if (pActor == nullptr || Base::DynamicCast<TD::CBarney>(pActor, false) != nullptr)
            return false;
        pActor->Despawn();
        return true;
    }
    case ActStopSound:
        if (_Sender.m_pTrack != nullptr)
            _Sender.m_pTrack->Stop(_Random.Chance(0.5f) ? 0.0f : 0.3f);
        else if (Engine::CSoundPlayer* pSounds = Game().GetSoundPlayer())
            pSounds->StopAllSounds();
        else
            return false;
        return true;
    case ActStartFade:
    {
        // As the scripts' FadeIn: not over one running, and the handlers'
        // own one at a time.
        GUI::CGuiManager* pGui = Game().GetGuiManager();
        GUI::CFadeForm* pFade = pGui != nullptr ? GUI::CFadeForm::GetFadeForm(pGui) : nullptr;
        if (pFade == nullptr || pFade->IsFadingIn() || m_bFadeInPending || m_bFadeOutPending)
            return false;
        m_bFadeInPending = true;
        m_uFadeAsked = m_Harness.GetFrameCount();
        static const float kDurations[] = {0.0f, 0.2f, 0.6f};
        pGui->FadeIn(CColor(0.0f, 0.0f, 0.0f, 1.0f), kDurations[_Random.Below(3)], &m_FadeInEnded, nullptr);
        return true;
    }
    case ActChangeBarneyState:
    case ActPopBarneyState:
    {
        TD::CBarney* pBarney = pLevel != nullptr ? pLevel->GetBarney() : nullptr;
        if (pBarney == nullptr)
            return false;
        if (_Act == ActPopBarneyState)
        {
            // Barney keeps the field's clock: a level script that pops his
            // state gives him one again, a moment later.
            m_uBarneyBackAt = m_Harness.GetFrameCount() + _Random.Between(10, 90);
            pBarney->PopState();
        }
        // A machine switched off (the game paused) takes no new state.
        else if (!pBarney->GetDefaultStateName().empty() && pBarney->IsActive())
            pBarney->ChangeState(pBarney->GetDefaultStateName());
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

void CFieldSoak::CRun::OnFadeEnded(bool _bIn)
{
    (_bIn ? m_bFadeInPending : m_bFadeOutPending) = false;
    ActAt(_bIn ? "fade: in ended" : "fade: out ended", SSender(), ActChance);
    if (!_bIn || !m_bActing)
        return;
    // The screen uncovered, unless a fade-out is under way already.
    GUI::CGuiManager* pGui = Game().GetGuiManager();
    GUI::CFadeForm* pFade = pGui != nullptr ? GUI::CFadeForm::GetFadeForm(pGui) : nullptr;
    if (pFade == nullptr || pFade->IsFadingOut())
        return;
    m_bFadeOutPending = true;
    m_uFadeAsked = m_Harness.GetFrameCount();
    pGui->FadeOut(m_ActRandom.Chance(0.5f) ? 0.0f : 0.3f, &m_FadeOutEnded);
}

bool CFieldSoak::CRun::FollowTheHandlers()
{
    CloseGoneRecords();
    const bool bSettled = m_Harness.StepUntil(
        [&]
        {
            TD::CLevel* pLevel = Game().GetCurrentLevel();
            // A field whose own script failed is left for the level list,
            // which names the script: a finding of its own, below.
            if (pLevel == nullptr)
                return m_Menus.Screen("MainMenu") != nullptr ||
                       (!TD::GetFieldScriptFailureFile().empty() && m_Menus.Screen("Levels") != nullptr);
            return pLevel != Level() && pLevel->IsSetUp() && m_Menus.Form("Hud", "Hud") != nullptr;
        },
        30 * 60);
    KeepActing();
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    const uint32_t uLevels = Game().GetRootActor() != nullptr ? LevelsBelow(*Game().GetRootActor()) : 0;
    if (QuitFound())
        return false;
    if (!bSettled)
    {
        Find("the level asked last is the one in play",
             std::string("a handler's level change came to no level nor the menu within 30 s") +
                 (pLevel != nullptr ? " (a level is current, not set up or without its HUD)" : ""));
        m_Result.m_bGameSpoilt = true;
        return false;
    }
    if (pLevel == nullptr)
    {
        if (!TD::GetFieldScriptFailureFile().empty())
            Find("the shipped scripts hold", std::string("the field's own script failed at ") +
                                                 TD::GetFieldScriptFailureFile().c_str() + " line " +
                                                 std::to_string(TD::GetFieldScriptFailureLine()));
        if (uLevels != 0)
            Find("the level asked last is the one in play",
                 "back in the menu, " + std::to_string(uLevels) + " levels are still in the actors' tree");
        if (Game().IsPaused())
        {
            // The pause belonged to the level that went.
            Find("the level asked last is the one in play", "back in the menu, the game is still paused");
            Game().Resume();
        }
        Forget();
        CloseGoneRecords();
        m_Result.m_strEnding = "left for the menu";
        m_Result.m_uSpawned += m_AliensCreated.m_uCount;
        Event("left for the menu by a handler");
        return false;
    }
    const TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo();
    if (HandlersMoved() && (m_bAskedMenu || pInfo == nullptr || !(pInfo->GetHandleId() == m_AskedInfo) || uLevels != 1))
        Find("the level asked last is the one in play",
             std::string("after a handler asked for ") + (m_bAskedMenu ? "the menu" : "a level") + ", a level " +
                 (pInfo != nullptr && pInfo->GetHandleId() == m_AskedInfo ? "of the info asked" : "of another info") +
                 " plays with " + std::to_string(uLevels) + " levels in the actors' tree");
    Event("a level entered after a handler changed it");
    m_uLevelActsAtWatch = m_uLevelActs;
    return EnterOrFollow("a handler's level change");
}

// Seeds --------------------------------------------------------------------------------

CFieldSoak::CFieldSoak(CGameHarness& _Harness, const CSoakDataFolder& _Data) : m_Harness(_Harness), m_Data(_Data)
{
    // A field tried again must end as the first time: its frames may not be
    // longer the first time for the files that were still coming. The ways
    // into a field are met with loads spread over frames beside the soak
    // (Menu/WaysIntoAField).
    m_Harness.HoldClockWhileLoading();
}

CFieldSoak::~CFieldSoak() = default;

SSoakResult CFieldSoak::Play(uint32_t _uSeed)
{
    const SSoakPlan Plan = PlanSoakLevel(_uSeed);
    SSoakResult Result;
    Result.m_uSeed = _uSeed;
    const uint64_t uFramesBefore = m_Harness.GetFrameCount();
    try
    {
        CRun Run(*this, Plan, Result);
        Run.Go();
    }
    catch (const CFatalThrown& _Fatal)
    {
        Result.m_Findings.push_back({"fatal error", _Fatal.m_strReport, 0.0f});
        Result.m_bGameSpoilt = true;
    }
    Result.m_uFrames = m_Harness.GetFrameCount() - uFramesBefore;
    // Built for the seed that needed it: nothing of it outlives the seed,
    // nor may it outlive the game.
    if (m_pScriptModule != nullptr)
        m_pScriptModule->Discard();
    m_pScriptModule = nullptr;
    return Result;
}

std::string CFieldSoak::RunScript(const std::string& _strFunction)
{
    using namespace AngelScript;
    auto* pCompiler = Base::DynamicCast<Scripting::CAngelScriptCompiler>(m_Harness.Game().GetScriptCompiler(), false);
    if (pCompiler == nullptr)
        return "the game has no script compiler";
    if (m_pScriptModule == nullptr)
    {
        std::string strSource;
        for (const SToolName& Tool : kTools)
            for (const char* szCall : {"Lock", "Unlock", "Deactivate", "Activate"})
                strSource += std::string("void ") + szCall + Tool.m_szScript + "() { GetGame().GetPlayer().Get" +
                             Tool.m_szScript + "Tool()." + szCall + "(); }\n";
        asIScriptModule* pModule = pCompiler->GetASEngine()->GetModule("FieldSoak", asGM_ALWAYS_CREATE);
        pModule->AddScriptSection("FieldSoak", strSource.c_str(), strSource.size());
        if (pModule->Build() < 0)
        {
            pModule->Discard();
            return "the soak's script does not compile";
        }
        m_pScriptModule = pModule;
    }
    asIScriptFunction* pFunction = m_pScriptModule->GetFunctionByDecl(("void " + _strFunction + "()").c_str());
    if (pFunction == nullptr)
        return "no such function";
    asIScriptContext* pContext = pCompiler->GetASEngine()->CreateContext();
    pContext->Prepare(pFunction);
    const int iResult = pContext->Execute();
    const std::string strProblem = iResult == asEXECUTION_EXCEPTION  ? pContext->GetExceptionString()
                                   : iResult != asEXECUTION_FINISHED ? "the script did not finish"
                                                                      : "";
    pContext->Release();
    return strProblem;
}
} // namespace TestSupport
