/*
 * Builds the field, templates and actors that creep and cow tests run on, with nothing read from
 * real maps or animations. The constructor readies the services and templates, which outlive any
 * one map. MakeField must come next, because the spawn helpers and both run loops work on the map
 * it leaves in m_pMap. Spawned actors are driven by Run or RunUntil in fixed steps, and StateName
 * turns the state they reach into text a test can compare.
 */
#include "tests/td/actors/creeps/CreepFixture.h"

#include <memory>

#include "game/modifiers/ModifierData.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"

namespace CreepTest
{
namespace
{
struct SAnimation
{
    const char* m_szName;
    float m_fLength;
};

// These are animation names, not state names, so the list does not match StateName one to one: the
// rocket jump states there have no entry of their own name here.
const SAnimation CreepAnimations[] = {
    {"Spawn", 0.5f},      {"GoToCow", 1.0f}, {"CarryCow", 1.0f}, {"Escape", 0.5f}, {"Die", 0.5f},
    {"TeleportIn", 0.25f}, {"TeleportOut", 0.25f}, {"Skill", 0.5f}, {"Jumping", 1.0f}, {"Land", 0.25f},
    {"OpenPortal", 0.5f},
};

// The cow's Abducted state likewise differs from its "Abduction" animation, and the
// CarriedTeleport pair has no state of that name in StateName.
const SAnimation CowAnimations[] = {
    {"Idle", 2.0f},       {"Grabbed", 0.25f},    {"Carried", 1.0f},          {"Abduction", 0.5f},
    {"Dropped", 0.25f},   {"ComeBack", 1.0f},    {"StartRun", 0.25f},        {"Run", 1.0f},
    {"TakeOff", 0.25f},   {"Fly", 1.0f},         {"Land", 0.25f},            {"TeleportIn", 0.25f},
    {"TeleportOut", 0.25f}, {"CarriedTeleportIn", 0.25f}, {"CarriedTeleportOut", 0.25f}, {"RocketJump", 1.0f},
};
} // namespace

std::string StateName(const Base::CStateMachine& _Machine)
{
    const Base::CState* pState = _Machine.GetCurrentState();
    if (pState == nullptr)
        return "None";
    // Built on the first call and kept. The cow's teleport states carry a "Cow" prefix, since the
    // creep's own would otherwise read the same in a trace.
    static const std::vector<std::pair<Base::CTypeID, const char*>> s_Names = {
        {TD::CCreepSpawnState::GetStaticType(), "Spawn"},
        {TD::CCreepGoToCowState::GetStaticType(), "GoToCow"},
        {TD::CCreepCarryCowState::GetStaticType(), "CarryCow"},
        {TD::CCreepEscapeState::GetStaticType(), "Escape"},
        {TD::CCreepDieState::GetStaticType(), "Die"},
        {TD::CCreepTeleportInState::GetStaticType(), "TeleportIn"},
        {TD::CCreepTeleportOutState::GetStaticType(), "TeleportOut"},
        {TD::CCreepSkillState::GetStaticType(), "Skill"},
        {TD::CCreepOpenPortalState::GetStaticType(), "OpenPortal"},
        {TD::CCreepStartRocketJumpState::GetStaticType(), "StartRocketJump"},
        {TD::CCreepRocketJumpState::GetStaticType(), "RocketJump"},
        {TD::CCreepEndRocketJumpState::GetStaticType(), "EndRocketJump"},
        {TD::CCowIdleState::GetStaticType(), "Idle"},
        {TD::CCowGrabbedState::GetStaticType(), "Grabbed"},
        {TD::CCowCarriedState::GetStaticType(), "Carried"},
        {TD::CCowAbductedState::GetStaticType(), "Abducted"},
        {TD::CCowDroppedState::GetStaticType(), "Dropped"},
        {TD::CCowComeBackState::GetStaticType(), "ComeBack"},
        {TD::CCowStartRunState::GetStaticType(), "StartRun"},
        {TD::CCowRunState::GetStaticType(), "Run"},
        {TD::CCowTakeOffState::GetStaticType(), "TakeOff"},
        {TD::CCowFlyState::GetStaticType(), "Fly"},
        {TD::CCowLandState::GetStaticType(), "Land"},
        {TD::CCowTeleportInState::GetStaticType(), "CowTeleportIn"},
        {TD::CCowTeleportOutState::GetStaticType(), "CowTeleportOut"},
    };
    // Compares exact types, unlike IsIn, which goes through IsTypeOf: a state class derived from a
    // listed one falls through to "Other" until it gets its own row.
    for (const auto& [Type, szName] : s_Names)
        if (pState->GetType() == Type)
            return szName;
    return "Other";
}

CreepFixture::CreepFixture()
{
    m_ObjectServices.m_Params[64] = 1e6f;
    m_ObjectServices.m_pManager = &m_Manager;
    m_ObjectServices.m_pPlayer = &m_Player;
    m_ObjectServices.m_pHand = &m_Hand;
    m_CreepTemplate = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
    TD::CCreepTemplate::CValues Values;
    Values.m_fSpeed = CreepSpeed;
    Values.m_fHitPoints = CreepLife;
    Values.m_fThreat = CreepThreat;
    m_CreepTemplate->SetValues(Values);
    m_CreepTemplate->SetSkin(MakeSkin("Data/Grunt.ahsskin", CFloat2(0.0f, 0.0f)));
    // Each name is both the template's key and part of the resource path, as in
    // "Data/Grunt/Spawn.ahsanim". The temporary string lives until the whole call ends, so its
    // c_str() stays valid.
    for (const SAnimation& Animation : CreepAnimations)
        m_CreepTemplate->AddAnimation(
            Animation.m_szName,
            MakeAnimation(("Data/Grunt/" + std::string(Animation.m_szName) + ".ahsanim").c_str(), Animation.m_fLength));

    m_CowTemplate = MakeTemplate<TD::CCowTemplate>("Data/Cow.ahstemplate", "Cow");
    m_CowTemplate->SetSpeed(CowSpeed);
    m_CowTemplate->SetSkin(MakeSkin("Data/Cow.ahsskin", CFloat2(0.0f, 0.0f)));
    // A folder of its own keeps names found in both tables, such as "Land" and "TeleportIn", apart
    // as resources.
    for (const SAnimation& Animation : CowAnimations)
        m_CowTemplate->AddAnimation(
            Animation.m_szName,
            MakeAnimation(("Data/Cow/" + std::string(Animation.m_szName) + ".ahsanim").c_str(), Animation.m_fLength));

    m_PortalTemplate = MakeTemplate<TD::CObstacleTemplate>("Data/Portal.ahstemplate", "Portal");
}

// Replaces the map held so far, so pointers to creeps started on the earlier one must not be used
// after a second call. Extra flags are dereferenced unchecked: each needs a non-null pointer and a
// tile within 4 rows by 8 columns.
TD::CMap& CreepFixture::MakeField(const std::vector<std::pair<TD::STileCoord, const TD::CTileFlag*>>& _ExtraFlags,
                                  const CFloat2& _Exit)
{
    // A new resource each time: tile flags stay on a named one.
    static int s_iField = 0;
    const std::string strName = "Data/Field" + std::to_string(++s_iField) + ".ahsmap";
    auto Data = MakeMapData(strName.c_str(), 4, 8);
    auto Flag = [&](uint8_t _uRow, uint8_t _uColumn, const TD::CTileFlag& _Flag) {
        Data->GetTile(_uRow, _uColumn)->AddFlag(_Flag);
    };
    Flag(GrabRow, GrabColumn, TD::CTileFlag::GrabPoint());
    Flag(0, 5, TD::CTileFlag::Pasture());
    Flag(2, 5, TD::CTileFlag::Pasture());
    Flag(3, 7, TD::CTileFlag::Pasture());
    for (const auto& [Coord, pFlag] : _ExtraFlags)
        Flag(Coord.m_uRow, Coord.m_uColumn, *pFlag);

    // Runs level along the middle of row 1, from x = 0 to column 5's centre, which is 5.5 tiles.
    // EntranceLength() states that figure by hand, so change both together.
    Maths::CLinearSpline Entrance;
    Entrance.AddWaypoint(CFloat2(0.0f, 1.5f * TileSize));
    Entrance.AddWaypoint(GrabPoint());
    TD::CMapEntrance Main;
    Main.Set(GrabRow, 0, 8);
    Data->SetMainEntrance(Main, Entrance);

    // Starts where the entrance ends, so a creep switching paths there does not jump. With the
    // default exit it goes 2 tiles down and 5.5 left, 7.5 in all; an exit off row 3's centre line
    // makes the last leg slant.
    Maths::CLinearSpline Waypoints;
    Waypoints.AddWaypoint(GrabPoint());
    Waypoints.AddWaypoint(CFloat2(GrabPoint().x, 3.5f * TileSize));
    Waypoints.AddWaypoint(_Exit);
    Data->SetWaypoints(Waypoints);

    m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
    m_pMap->Activate();
    // Has to follow the flags above, and precede SpawnCow, which asks the map for the tile's
    // pasture.
    m_pMap->CreatePastures();
    return *m_pMap;
}

TD::CCreep* CreepFixture::SpawnCreep()
{
    TD::CCreep* pCreep = StartOnMainEntrance(m_Manager.CreateActor<TD::CCreep>(m_CreepTemplate), *m_pMap);
    EXPECT_NE(pCreep, nullptr);
    return pCreep;
}

// Skips the walk and the grab by setting up their result directly. The entrance length is spent
// before the switch, bringing the creep to the grab point, so _fDistance counts from there: 2 *
// TileSize puts it at the corner in row 3.
TD::CCreep* CreepFixture::CarryCowTo(TD::CCow* _pCow, float _fDistance)
{
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->ChangeState<TD::CCreepCarryCowState>(TD::CCreepStateParams(pCreep));
    pCreep->Advance(EntranceLength());
    pCreep->SetObjective(_pCow);
    pCreep->SwitchToWaypoints();
    pCreep->Advance(_fDistance);
    return pCreep;
}

TD::CCow* CreepFixture::SpawnCow(uint8_t _uRow, uint8_t _uColumn)
{
    TD::CCow* pCow = Place<TD::CCow>(m_CowTemplate, TileCenter(_uRow, _uColumn));
    if (pCow != nullptr)
        pCow->SetPasture(m_pMap->GetPasture(_uRow, _uColumn));
    return pCow;
}

TD::CCow* CreepFixture::SpawnCowAt(const CFloat2& _Position)
{
    return Place<TD::CCow>(m_CowTemplate, _Position);
}

TD::CPortal* CreepFixture::SpawnPortal(uint8_t _uRow, uint8_t _uColumn, bool _bOpen)
{
    TD::CPortal* pPortal = Place<TD::CPortal>(m_PortalTemplate, TileCenter(_uRow, _uColumn));
    if (pPortal != nullptr && _bOpen)
        pPortal->Open();
    return pPortal;
}

// Tests the predicate before each update, so one that already holds costs no frame, and once more
// after the last, so a change made by the final update still counts. The default 2000 frames are
// about 33 seconds of game time; a limit of 0 only tests.
bool CreepFixture::RunUntil(const std::function<bool()>& _Predicate, unsigned _uLimit)
{
    for (unsigned uFrame = 0; uFrame < _uLimit; ++uFrame)
    {
        if (_Predicate())
            return true;
        m_pMap->Update(Step);
    }
    return _Predicate();
}

// The resource is found by name, so modifiers meant to differ in their data need different names.
// It is marked loaded by hand because its values are set here.
Engine::CTypedResourceHandle<Game::CModifierData> CreepFixture::MakeSpeedData(const char* _szName)
{
    auto Data = Resources().GetNamedResource<Game::CModifierData>(_szName);
    Data->SetPermanent(true);
    Data->SetLoaded();
    return Data;
}

// Has no early exit: 60 frames advance the map by one second whatever happens on it.
void CreepFixture::Run(unsigned _uFrames)
{
    for (unsigned uFrame = 0; uFrame < _uFrames; ++uFrame)
        m_pMap->Update(Step);
}
} // namespace CreepTest
