#include "tests/support/FieldSoak.h"

#include <cxxabi.h>

#include <algorithm>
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
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Saboteur.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerProjectile.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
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
    if (m_Way == EWay::Restart)
        Text << "; restarted at " << Seconds(m_fRestartAt);
    else if (m_Way == EWay::Retry)
        Text << "; tried again";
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

class CFieldSoak::CRun
{
public:
    CRun(CFieldSoak& _Soak, const SSoakPlan& _Plan, SSoakResult& _Result)
        : m_Soak(_Soak), m_Harness(_Soak.m_Harness), m_Menus(_Soak.m_Harness), m_Plan(_Plan), m_Result(_Result),
          m_Random(PlayerSeed(_Plan.m_uSeed))
    {
        m_LevelChanged.Set(this, &CRun::OnLevelChanged);
        Game().RegisterToEventLevelChanged(&m_LevelChanged);
    }
    ~CRun()
    {
        Forget();
        Game().UnregisterFromEventLevelChanged(&m_LevelChanged);
    }

    void Go();

private:
    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CLevel* Level() { return m_Level.Get(); }
    TD::CMap* Map() { return Level() != nullptr ? Level()->GetMap() : nullptr; }
    TD::CTYXPlayer* Player() { return Game().GetPlayer(); }
    float Now() const { return static_cast<float>(m_uLevelFrames) * FrameSeconds; }

    void Find(const std::string& _strRule, const std::string& _strDetail)
    {
        m_Result.m_Findings.push_back({_strRule, _strDetail, Now()});
    }

    // Every new level starts from the same draws: the seed's play does not
    // depend on what ran before it.
    void OnLevelChanged(TD::CLevel* /*_pPrevious*/, TD::CLevel* _pLevel)
    {
        if (_pLevel != nullptr)
            Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator(Maths::CRandomGenerator::s_DefaultSeed);
    }

    bool Frame();
    bool Ended() const { return m_Ending.m_bEnded || !m_Level.IsAlive(); }
    bool Enter(const std::string& _strWay);
    void Watch();
    void Forget();
    bool PlayToTheEnd();
    void LeaveToTheMenu();
    void Restart();
    void Check();
    void CheckCreeps();
    void CheckSaboteurs();
    void CheckTargets();
    void CheckCounts();
    void CheckEnd(const char* _szWhen);
    uint32_t CowsOnTheField();

    // The player.
    void Act();
    bool ClickAt(const CFloat2& _Point, Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton);
    bool ClickHud(const std::string& _strChild);
    bool TakeTool(TD::CPlayerSkill* _pTool, const char* _szSlot);
    void DropTool();
    void Build();
    void Zap();
    bool HoldOn(const std::function<bool(CFloat2*)>& _Target, float _fSeconds);
    void Ring();
    void Dismantle();
    void PickCogs();
    void Wait(float _fSeconds);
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
    struct SCreepWatch
    {
        CFloat2 m_Anchor;
        float m_fAnchorTime = 0.0f;
        bool m_bReported = false;
    };
    std::map<uint64_t, SCreepWatch> m_Creeps;
    // Disagreements by what they are about, since when.
    std::map<std::string, float> m_Disagreements;
    std::set<std::string> m_Reported;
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
        if (m_uLevelFrames % CheckInterval == 0)
            Check();
    }
    return true;
}

void CFieldSoak::CRun::Watch()
{
    Forget();
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    m_Level = Base::CHandle<TD::CLevel>(pLevel);
    m_Ending.m_bEnded = false;
    m_Ending.m_Ending = TD::LevelEnding::End;
    m_AliensCreated.Reset();
    m_AliensDestroyed.Reset();
    m_CowsGone.m_uCount = 0;
    m_Creeps.clear();
    m_Disagreements.clear();
    m_uLevelFrames = 0;
    m_bWonSeen = false;
    m_uReportsSeen = m_Reports.GetCount();
    pLevel->RegisterToEventEnded(&m_Ending);
    TD::CMap* pMap = pLevel->GetMap();
    m_WatchedMap = Base::CHandle<Base::CActor>(pMap);
    pMap->RegisterToEventAlienCreated(&m_AliensCreated);
    pMap->RegisterToEventAlienDestroyed(&m_AliensDestroyed);
    pMap->RegisterToEventCowDestroyed(&m_CowsGone);
    m_uHerd = static_cast<uint32_t>(pLevel->GetCows().size());
    m_fLimit = m_Plan.GetWavesTime() + EndMarginSeconds;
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
    Watch();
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
        if (m_Plan.m_Way == SSoakPlan::EWay::Restart && !m_bRestarted && Level()->GetLevelTime() >= m_Plan.m_fRestartAt)
        {
            Restart();
            if (!m_Level.IsAlive() || m_Menus.Form("Hud", "Deck") == nullptr)
                return false;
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
    return true;
}

void CFieldSoak::CRun::Restart()
{
    DropTool();
    m_Harness.Input().MoveMouse(RestPoint.x, RestPoint.y);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    m_bRestarted = true;
    if (!m_Harness.StepUntil([&] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 10))
    {
        Find("pause", "Escape brought no pause dialog to restart from");
        return;
    }
    const Base::CHandle<TD::CLevel> Before = m_Level;
    Forget();
    if (!m_Menus.Press(m_Menus.Form("Hud", "Pause"), "Restart"))
        return;
    if (!m_Harness.StepUntil([&] { return !Before.IsAlive() && Game().GetCurrentLevel() != nullptr; }, 30 * 60))
    {
        Find("way into the field", "Restart the level: the level did not come back");
        return;
    }
    Enter("Restart the level");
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
    CheckCounts();
    if (!m_bWonSeen && IsIn<TD::CLevelWonState>(Level()))
    {
        m_bWonSeen = true;
        CheckEnd("as it turned to won");
    }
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
    std::set<std::string> Found;
    auto Disagree = [&](const std::string& _strWhat) { Found.insert(_strWhat); };
    for (TD::CCreep* pCreep : Creeps)
    {
        auto* pSaboteur = Base::DynamicCast<TD::CDefiler>(pCreep, false);
        if (pSaboteur == nullptr || !IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur))
            continue;
        TD::CTower* pTower = pSaboteur->GetTargetTower();
        const std::string strWho = "a saboteur at (" + std::to_string(int(pCreep->GetPosition().x)) + ", " +
                                   std::to_string(int(pCreep->GetPosition().y)) + ")";
        if (pTower == nullptr || !IsLiveTower(pTower))
            Disagree(strWho + " takes apart a tower that is not on the field");
        else if (!pTower->IsDestroyed() &&
                 (!pTower->IsBeingDisassembled() || pTower->GetDisassembler() != static_cast<TD::CTDActor*>(pCreep)))
            Disagree(strWho + " takes apart a " + TemplateName(*pTower) +
                     (pTower->IsBeingDisassembled() ? " that another holds" : " that nobody takes apart"));
    }
    for (TD::CTower* pTower : Towers)
    {
        if (!pTower->IsBeingDisassembled() || pTower->IsDestroyed())
            continue;
        const TD::CTDActor* pWho = pTower->GetDisassembler();
        auto oCreep = std::find(Creeps.begin(), Creeps.end(), pWho);
        auto* pSaboteur = oCreep != Creeps.end() ? Base::DynamicCast<TD::CDefiler>(*oCreep, false) : nullptr;
        const std::string strTower = "a " + TemplateName(*pTower) + " at (" +
                                     std::to_string(int(pTower->GetPosition().x)) + ", " +
                                     std::to_string(int(pTower->GetPosition().y)) + ")";
        if (pSaboteur == nullptr)
            Disagree(strTower + " is taken apart by no saboteur on the field");
        else if (!IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur) || pSaboteur->GetTargetTower() != pTower)
            Disagree(strTower + " is taken apart by a saboteur in " + StateName(*pSaboteur) +
                     (pSaboteur->GetTargetTower() == pTower ? "" : " holding another tower"));
    }
    std::erase_if(m_Disagreements, [&](const auto& _Entry) { return Found.count(_Entry.first) == 0; });
    for (const std::string& strWhat : Found)
    {
        const float fSince = m_Disagreements.try_emplace(strWhat, Now()).first->second;
        if (Now() - fSince >= DisagreementSeconds && m_Reported.insert(strWhat).second)
            Find("saboteurs and towers disagree", strWhat);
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
    auto Once = [&](const std::string& _strWhat)
    {
        if (m_Reported.insert(_strWhat).second)
            Find("target not alive", _strWhat);
    };
    for (TD::CTower* pTower : Towers)
        if (pTower->GetTarget() != nullptr && !IsLiveCreep(pTower->GetTarget()))
            Once("a " + TemplateName(*pTower) + " aims at an alien that is not on the field");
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
        if (pSaboteur != nullptr && pSaboteur->GetTargetTower() != nullptr &&
            std::find(Towers.begin(), Towers.end(), pSaboteur->GetTargetTower()) == Towers.end())
            Once("a saboteur names a tower that is not on the field");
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
            if (!bLive)
                Once("a " + TemplateName(*pCreep) + " carries what is not on the field");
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

// Cows that can still be saved: on the field, not on their way up.
uint32_t CFieldSoak::CRun::CowsOnTheField()
{
    uint32_t uCows = 0;
    for (TD::CCow* pCow : Map()->All<TD::CCow>())
        uCows += !pCow->IsReleased() && !pCow->IsPendingDestruction() ? 1 : 0;
    return uCows;
}

void CFieldSoak::CRun::CheckCounts()
{
    const uint32_t uCows = Map()->GetCowCount();
    if (uCows + m_CowsGone.m_uCount != m_uHerd && m_Reported.insert("herd").second)
        Find("cows do not add up", std::to_string(uCows) + " on the field or carried and " +
                                       std::to_string(m_CowsGone.m_uCount) + " gone of a herd of " +
                                       std::to_string(m_uHerd));
    const uint32_t uAlive = static_cast<uint32_t>(Map()->All<TD::CCreep>().size());
    const CAlienCount& Gone = m_AliensDestroyed;
    if ((m_AliensCreated.m_uCount != uAlive + Gone.m_uBeaten + Gone.m_uEscaped ||
         Map()->GetKilledCreepCount() != Gone.m_uBeaten) &&
        m_Reported.insert("aliens").second)
        Find("aliens do not add up", std::to_string(m_AliensCreated.m_uCount) + " spawned, " +
                                         std::to_string(uAlive) + " on the field, " + std::to_string(Gone.m_uBeaten) +
                                         " beaten (the field counts " +
                                         std::to_string(Map()->GetKilledCreepCount()) + "), " +
                                         std::to_string(Gone.m_uEscaped) + " escaped");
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

// The player --------------------------------------------------------------------------

bool CFieldSoak::CRun::ClickAt(const CFloat2& _Point, Engine::MouseButton::Type _Button)
{
    CSyntheticInput& Input = m_Harness.Input();
    Input.MoveMouse(_Point.x, _Point.y);
    if (!Frame() || Ended())
        return false;
    Input.PressMouse(_Button);
    Input.ReleaseMouse(_Button);
    return Frame() && !Ended();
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
    return ClickHud(_szSlot) && !Ended() && pHand->GetCurrentTool() == _pTool;
}

void CFieldSoak::CRun::DropTool()
{
    if (Player() == nullptr || Player()->GetPlayerHand()->GetCurrentTool() == nullptr || Map() == nullptr)
        return;
    ClickAt(RestPoint, Engine::MouseButton::RightButton);
}

void CFieldSoak::CRun::Act()
{
    const float fPick = m_Random.Uniform(0.0f, 1.0f);
    // A log once hit is worn down before anything else, as the hint says:
    // left, it would hold the field open.
    if (HitLog() != nullptr || fPick < 0.30f)
        Zap();
    else if (fPick < 0.62f)
        Build();
    else if (fPick < 0.72f)
        Ring();
    else if (fPick < 0.80f)
        Dismantle();
    else if (fPick < 0.92f)
        PickCogs();
    else
        Wait(m_Random.Uniform(0.5f, 2.0f));
    if (!Ended())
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
    while (m_uLevelFrames < uEnd && !Ended())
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
    DropTool();
    const uint32_t uSlot = Affordable[m_Random.Below(static_cast<uint32_t>(Affordable.size()))];
    TD::CBuildTower* pTool = pPlayer->GetBuildTowerTool();
    // A slot still filling its bar after the last build gives nothing.
    if (!ClickHud("Deck" + std::to_string(uSlot)) || pPlayer->GetPlayerHand()->GetCurrentTool() != pTool)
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
    if (!Frame() || Ended())
        return;
    if (!pTool->IsBuildable())
    {
        DropTool();
        return;
    }
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    if (!Frame() || Ended())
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
    while (m_uLevelFrames < uEnd && !Ended())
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
    if (!Ended())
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
        !TakeTool(Player()->GetScrapperTool(), "Wrench") || Ended())
        return;
    std::vector<TD::CTDActor*> Built;
    for (TD::CTower* pTower : Map()->All<TD::CTower>())
        Built.push_back(pTower);
    for (TD::CDeckObject* pObject : Map()->All<TD::CDeckObject>())
        Built.push_back(pObject);
    if (Built.empty())
        return;
    const CFloat2 Point = OnScreen(Built[m_Random.Below(static_cast<uint32_t>(Built.size()))]->GetPosition());
    if (IsReachable(Point))
        ClickAt(Point);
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
    return Result;
}
} // namespace TestSupport
