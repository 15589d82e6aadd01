/*
 * Builds the world that creep kind tests run in: game parameters with known values, a fresh map
 * and templates made in memory. SetUp prepares the parameters, a tower template and a default
 * field, which a test may replace through MakeField. SetOut gets its template from KindTemplate
 * and puts the creep on the current m_pMap, so a test that wants its own field must make it before
 * it sets out creeps or places towers.
 */
#include "tests/td/actors/creeps/KindsFixture.h"

#include "td/data/map/MapData.h"
#include "tests/td/actors/creeps/CreepFixture.h"

namespace KindsTest
{
namespace
{
const std::pair<const char*, float> KindAnimations[] = {
    {"Spawn", 0.1f},      {"GoToCow", 1.0f},     {"CarryCow", 1.0f}, {"Escape", 0.5f},
    {"Die", 0.5f},        {"Skill", SkillLength}, {"TeleportIn", 0.25f}, {"TeleportOut", 0.25f},
    {"Jumping", 1.0f},    {"Land", 0.25f},       {"OpenPortal", 0.5f},
};
const char* const Suffixes[] = {"", "UnderCover", "Berserk", "Unarmed"};
} // namespace

void KindsFixture::SetUp()
{
    TowerFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-started game.
    if (HasFatalFailure())
        return;
    Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
    // Pads the list until the highest id set below is a valid index: with FreezeRadius at 45, the
    // loop stops at 46 entries.
    while (pParams->GetData()->GetCount() <= FreezeRadius)
        pParams->AddParam("TestPadding", 0.0f);
    const std::pair<Param, float> Values[] = {
        {ShieldCoolDown, 8.0f}, {ShieldRadius, 1.0f},  {ShieldDuration, 4.0f}, {RiffCoolDown, 3.0f},
        {RiffRadius, 1.0f},     {BerserkLife, 150.0f}, {BerserkSpeed, 1.5f},   {ClownRadius, 1.0f},
        {UnmaskedSpeed, 2.0f},  {VacuumRadius, 1.0f},  {AcidRadius, 1.0f},     {AcidLife, 2.0f},
        {FreezeCoolDown, 5.0f}, {FreezeRadius, 1.0f},
    };
    for (const auto& [Id, fValue] : Values)
        SetGameParam(Id, fValue);
    m_TowerTemplate = MakeTowerTemplate(TD::CTowerParams(), {});
    MakeField();
}

// Each call destroys the previous map, so a reference returned earlier is dead afterwards.
TD::CMap& KindsFixture::MakeField(const FlagList& _Flags)
{
    // A new resource each time: tile flags stay on a named one.
    static int s_iField = 0;
    m_pMap.reset();
    auto Data = Resources().GetNamedResource<TD::CMapData>("Data/KindsField" + std::to_string(++s_iField) + ".ahsmap");
    MapTest::AddPathField(*Data, TileSize);
    for (const TD::STileCoord Pasture : {At(0, 5), At(2, 5), At(3, 7)})
        Data->GetTile(Pasture.m_uRow, Pasture.m_uColumn)->AddFlag(TD::CTileFlag::Pasture());
    for (const auto& [Coord, pFlag] : _Flags)
        Data->GetTile(Coord.m_uRow, Coord.m_uColumn)->AddFlag(*pFlag);
    // The tiles are filled in here by code, so the data is marked as loaded by hand before the map
    // is built on it.
    Data->SetLoaded();
    m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
    m_pMap->Activate();
    m_pMap->CreatePastures();
    return *m_pMap;
}

Engine::CTypedResourceHandle<TD::CCreepTemplate> KindsFixture::KindTemplate(const std::string& _strKey, float _fSpeed)
{
    const std::string strName = _strKey + std::to_string(static_cast<int>(_fSpeed)) + ".ahsalientemplate";
    auto Found = m_Kinds.find(strName);
    if (Found != m_Kinds.end())
        return Found->second;
    auto Template = MakeTemplate<TD::CCreepTemplate>(strName, _strKey.c_str(), {});
    // Each of the 11 names is added under all 4 suffixes, 44 animations in all; the empty suffix
    // gives the plain name, "Berserk" gives "SpawnBerserk".
    for (const char* szSuffix : Suffixes)
        for (const auto& [szName, fLength] : KindAnimations)
            Template->AddAnimation(std::string(szName) + szSuffix,
                                   MakeAnimation(strName + szName + szSuffix, fLength));
    TD::CCreepTemplate::CValues Values;
    Values.m_fHitPoints = KindLife;
    Values.m_fSpeed = _fSpeed;
    Values.m_fThreat = KindThreat;
    Template->SetValues(Values);
    Template->SetCollisionData(MakeSquare(strName + ".ahs2dcollision", 20.0f));
    m_Kinds[strName] = Template;
    return Template;
}

TD::CCreep* KindsFixture::SetOut(const std::string& _strKey, float _fDistance, float _fSpeed)
{
    TD::CCreep* pCreep =
        CreepTest::StartOnMainEntrance(Manager().CreateActor<TD::CCreep>(KindTemplate(_strKey, _fSpeed)), *m_pMap);
    // EXPECT_NE lets the function go on, hence the separate null return; callers can get nullptr.
    EXPECT_NE(pCreep, nullptr) << _strKey;
    if (pCreep == nullptr)
        return nullptr;
    // The distance counts along the path the creep was just started on, so EntranceAt(2) puts it
    // 2.5 tiles in.
    pCreep->ForcePosition(pCreep->GetPath(), _fDistance);
    pCreep->GoToObjective();
    return pCreep;
}

TD::CTower* KindsFixture::PlaceTowerAt(uint8_t _uRow, uint8_t _uColumn)
{
    return Place<TD::CTower>(m_TowerTemplate, TileCenter(_uRow, _uColumn));
}
} // namespace KindsTest
