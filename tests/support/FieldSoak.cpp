#include "tests/support/FieldSoak.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

#include "base/Buffer.h"
#include "base/EventSubscriber.h"
#include "base/StreamWriter.h"
#include "base/Handle.h"
#include "base/maths/RandomGenerator.h"
#include "base/maths/Spline.h"
#include "engine/app/Keyboard.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceManager.h"
#include "scripting/AngelScript.h"
#include "scripting/AngelScriptCompiler.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Saboteur.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/deck/ExplosiveBarrel.h"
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

// Data folder ------------------------------------------------------------------

CSoakDataFolder::CSoakDataFolder() : m_strData(m_Temp.Join("Data"))
{
    namespace fs = std::filesystem;
    fs::create_directory(m_strData);
    for (const fs::directory_entry& Entry : fs::directory_iterator(CGameHarness::GetBundledDataFolder()))
        fs::create_directory_symlink(Entry.path(), fs::path(m_strData) / Entry.path().filename());
    fs::create_directory(fs::path(m_strData) / "Soak");
}

std::string CSoakDataFolder::WriteLevel(const SSoakPlan& _Plan, const CGameHarness& /*_Harness*/) const
{
    const std::string strName = "Data/Soak/Seed" + std::to_string(_Plan.m_uSeed) + ".ahslevel";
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
    std::ofstream(m_strData + "/Soak/Seed" + std::to_string(_Plan.m_uSeed) + ".ahslevel", std::ios::binary)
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
    }
    ~CRun()
    {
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
    };

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CLevel* Level() { return m_Level.Get(); }
    TD::CMap* Map() { return Level() != nullptr ? Level()->GetMap() : nullptr; }
    TD::CTYXPlayer* Player() { return Game().GetPlayer(); }
    float Now() const { return static_cast<float>(m_uLevelFrames) * FrameSeconds; }

    void Find(const std::string& _strRule, const std::string& _strDetail)
    {
        m_Result.m_Findings.push_back({_strRule, _strDetail, Now()});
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
    void OnLevelChanged(TD::CLevel* /*_pPrevious*/, TD::CLevel* _pLevel)
    {
        if (_pLevel != nullptr)
            Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator(Maths::CRandomGenerator::s_DefaultSeed);
    }
    void OnEnded(SLevelRecord& _Record, TD::CLevel* _pLevel, TD::LevelEnding::Type _Ending);

    bool Frame();
    bool Ended() const { return m_Ending.m_bEnded || !m_Level.IsAlive(); }
    // What the player's moves stop for: the end, or what the soak brings
    // about at its moment.
    bool Stopping() const { return Ended() || m_bLeaveNow || m_bBossLanding; }
    bool Enter(const std::string& _strWay);
    void Watch(const std::string& _strWay);
    void Forget();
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
    bool m_bLeaveTried = false;
    bool m_bBossLanding = false;
    Base::SHandleId m_LandingBoss;
    std::set<uint64_t> m_BossesSeen;
    std::set<uint64_t> m_SaboteursMet;
    bool m_bFreezePending = false;
    Base::SHandleId m_FreezeTower;
    uint64_t m_uFreezeFrame = 0;
};

bool CFieldSoak::CRun::Frame()
{
    // Counted in the level's frames: a drawn frame reads the clock, whose
    // step is not quite the fixed one, so the same level's frames are drawn
    // on every play of it.
    const bool bDrawn = m_uLevelFrames % DrawnFrameInterval == 0;
    if (!(bDrawn ? m_Harness.Step() : m_Harness.StepWithoutDrawing()))
        return false;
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
    if (!m_Menus.SkipOpening())
    {
        Find("way into the field", _strWay + ": the play did not start after the opening");
        return false;
    }
    m_Harness.Input().MoveMouse(RestPoint.x, RestPoint.y);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    const bool bPaused = m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    const bool bResumed = m_Harness.StepUntil(
        [&] { return m_Menus.Form("Hud", "Pause") == nullptr && !Game().IsPaused(); }, 10);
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

void CFieldSoak::CRun::Go()
{
    // The main menu, and once a profile.
    if (!m_Harness.StepUntil([&] { return m_Menus.Screen("MainMenu") != nullptr; }, 20 * 60))
    {
        Find("menus", "no main menu");
        m_Result.m_bGameSpoilt = true;
        return;
    }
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
    std::vector<TD::CTDLevelInfo*> Levels = m_Harness.SetStoryLevels({strFile});
    Levels.front()->Unlock();
    if (!m_Menus.Press(m_Menus.Screen("MainMenu"), "Play") ||
        !m_Harness.StepUntil([&] { return m_Menus.Screen("Levels") != nullptr; }, 600) ||
        !m_Menus.Click(m_Menus.Screen("Levels"), "Level0"))
    {
        Find("menus", "no level list");
        m_Result.m_bGameSpoilt = true;
        return;
    }
    if (!Enter("the level list") || !PlayToTheEnd())
    {
        LeaveToTheMenu();
        CloseGoneRecords();
        return;
    }
    m_Result.m_uEndState = HashLevelState(Level(), Player());
    if (m_Plan.m_Way == SSoakPlan::EWay::Retry)
    {
        const std::string strFirstEnding = m_Result.m_strEnding;
        GUI::CForm* pEnd = m_Menus.Form("Hud", m_Result.m_strEnding == "won" ? "Won" : "Lost");
        if (!m_Menus.Press(pEnd, "Retry"))
            Find("end screen", "no Try again after the level was " + m_Result.m_strEnding);
        else if (Enter("Try again") && PlayToTheEnd())
        {
            m_Result.m_uRetryEndState = HashLevelState(Level(), Player());
            if (m_Result.m_uRetryEndState != m_Result.m_uEndState || m_Result.m_strEnding != strFirstEnding)
                Find("one seed, one end state", "tried again, the field was " + m_Result.m_strEnding +
                                                    " where it was " + strFirstEnding + " the first time (" +
                                                    DescribeLevelState(Level(), Player()) + ")");
        }
    }
    LeaveToTheMenu();
    CloseGoneRecords();
}

bool CFieldSoak::CRun::PlayToTheEnd()
{
    while (!Ended())
    {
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
            if (!m_Level.IsAlive() || m_Menus.Form("Hud", "Deck") == nullptr)
                return false;
            continue;
        }
        if (m_Plan.m_Way == SSoakPlan::EWay::Restart && !m_bRestarted && Level()->GetLevelTime() >= m_Plan.m_fRestartAt)
        {
            m_bRestarted = true;
            if (Restart("Restart the level"))
                Event("restarted during play");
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
    if (!m_Harness.StepUntil([&] { return m_Menus.Form("Hud", szForm) != nullptr; }, 10 * 60))
    {
        Find("end screen", "no end screen after the level was " + m_Result.m_strEnding);
        return false;
    }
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
    return Enter(_strWay);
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
    if (GUI::CForm* pEnd = m_Menus.Form("Hud", "Won") != nullptr ? m_Menus.Form("Hud", "Won") : m_Menus.Form("Hud", "Lost"))
        m_Menus.Press(pEnd, "Menu");
    else if (Game().GetCurrentLevel() != nullptr)
    {
        m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
        m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
        if (m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10))
            m_Menus.Press(m_Menus.Form("Hud", "Pause"), "Menu");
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
        Find("assertion", Reports[m_uReportsSeen]);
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
// on yet): one left behind stands on its tile for the rest of the level,
// counted with what was built.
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
    for (const TD::CTower* pTower : Map()->All<TD::CTower>())
        Look(pTower);
    for (const TD::CDeckObject* pObject : Map()->All<TD::CDeckObject>())
        Look(pObject);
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
            return false;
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
