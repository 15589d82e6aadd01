/*
 * Builds small levels entirely in code and plays them through the game harness, so that a test
 * controls every tile, wave and actor template. SetUpGame starts the game and fills the shared
 * templates; MakeLevelData then turns a spec into level data, drawing on those templates and on a
 * field and scenes made for that level alone. StartLevel puts the data into a live level and steps
 * until its loads are done. A running level count goes into the resource names, which keeps the
 * data of successive levels apart. The remaining methods act on the level in play, so they need
 * StartLevel to have succeeded first.
 */
#include "tests/td/level/LevelFixture.h"

#include "base/maths/Spline.h"
#include "engine/animation/Joint.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/RtcData.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Producers.h"
#include "td/actors/towers/Tower.h"
#include "td/app/TD.h"
#include "td/data/scene/SceneData.h"
#include "td/field/Map.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GoldenImage.h"

namespace LevelTest
{
namespace
{
constexpr uint8_t Rows = 4;
constexpr uint8_t Columns = 8;
constexpr uint8_t GrabRow = 1;
constexpr uint8_t GrabColumn = 5;
constexpr uint32_t BarneyXParam = 18;
constexpr uint32_t BarneyYParam = 19;

// Takes row then column but returns x then y, so the column gives the first coordinate: the grab
// tile (1, 5) has its centre at (5.5 * 77, 1.5 * 77) = (423.5, 115.5).
CFloat2 Centre(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}
} // namespace

void CLevelGame::SetUpGame()
{
    // On failure this returns from SetUpGame at once, leaving the templates unset; everything
    // below needs the running game.
    ASSERT_TRUE(m_Harness.StartAndRun());
    // The bundled table is shorter than the game's: Barney's place (18, 19)
    // is added here.
    Game::CGameParamsManager* pParams = Game().GetGameParamsManager();
    // Twenty new entries make indexes 18 and 19 exist however short the table was, which the two
    // SetParam calls below rely on.
    for (int i = 0; i < 20; ++i)
        pParams->AddParam("LevelTest" + std::to_string(i), 0.0f);
    pParams->SetParam(BarneyXParam, 100.0f);
    pParams->SetParam(BarneyYParam, 40.0f);
    m_CreepTemplate = MakeTemplate<TD::CCreepTemplate>("Data/LevelTest/Grunt.ahstemplate", "Grunt");
    TD::CCreepTemplate::CValues Values;
    Values.m_fSpeed = 77.0f;
    Values.m_fHitPoints = 100.0f;
    Values.m_fThreat = 1.0f;
    m_CreepTemplate->SetValues(Values);
    // The order of this list matters: MakeLevelData picks aliens by index, and index 0, the grunt,
    // stands in for every key that names none.
    m_Aliens.push_back(m_CreepTemplate);
    m_Aliens.push_back(MakeTemplate<TD::CCreepTemplate>("Data/LevelTest/Runner.ahstemplate", "Grunt"));
    m_Aliens.push_back(MakeTemplate<TD::CCreepTemplate>("Data/LevelTest/Sneak.ahstemplate", "Grunt"));
    // All three kinds get the same speed, hit points and threat, so a test that mixes them sees no
    // difference in strength.
    for (auto& Alien : m_Aliens)
        Alien->SetValues(Values);
    m_Aliens[2]->m_bAppearsInPreview = false;
    m_CowTemplate = MakeTemplate<TD::CCowTemplate>("Data/LevelTest/Cow.ahstemplate", "Cow");
    m_CowTemplate->SetSpeed(38.5f);
    m_BarneyTemplate = MakeTemplate<TD::CBarneyTemplate>("Data/LevelTest/Barney.ahstemplate", "Barney");
    m_HaystackTemplate = MakeTemplate<TD::CObstacleTemplate>("Data/LevelTest/Haystack.ahstemplate", "Obstacle");
    m_RockTemplate = MakeTemplate<TD::CObstacleTemplate>("Data/LevelTest/Rock.ahstemplate", "Obstacle");
    m_MushroomsTemplate = MakeTemplate<TD::CObstacleTemplate>("Data/LevelTest/Mushrooms.ahstemplate", "Mushrooms");
    m_PortalTemplate = MakeTemplate<TD::CObstacleTemplate>("Data/LevelTest/Portal.ahstemplate", "Portal");
    for (int i = 0; i < 6; ++i)
    {
        // Only Tower5 gets the generator's class name, so a spec must ask for all six elements
        // before the generator is on offer.
        auto Element = MakeTemplate<TD::CTowerTemplate>("Data/LevelTest/Tower" + std::to_string(i) + ".ahstemplate",
                                                         i == 5 ? TD::CGenerator::ClassName : "Tower");
        m_Elements.push_back(Element);
    }
    // The barn makes its elements through the factories; the last is the
    // game's own generator.
    Game().GetActorManager()->RegisterFactoryOf<TD::CTower, TD::CTowerTemplate>("Tower");
}

void CLevelGame::TearDownGame()
{
    // Ends the level while the harness, a member of this object, is still alive.
    if (Level() != nullptr)
        Game().DestroyCurrentLevel();
}

// Being defined in this source file, the template can only be instantiated here. The resource is
// filled in by hand and marked loaded; callers go on to set the values of its own type.
template <class T>
Engine::CTypedResourceHandle<T> CLevelGame::MakeTemplate(const std::string& _strName, const char* _szClassName)
{
    auto Template = Engine::GetResourceManager().GetNamedResource<T>(_strName);
    Template->SetFileName(Base::CFileName(_strName));
    Template->SetClassName(_szClassName);
    Template->SetLoaded();
    return Template;
}

// Relies on MakeLevelData having already raised the level count, so that field N belongs to level
// N.
Engine::CTypedResourceHandle<TD::CMapData> CLevelGame::MakeField(const std::vector<STileFlag>& _ExtraFlags)
{
    const std::string strName = "Data/LevelTest/Field" + std::to_string(m_uLevelCount) + ".ahsmap";
    auto Data = Engine::GetResourceManager().GetNamedResource<TD::CMapData>(strName);
    // Dimensions are given as rows then columns, the size as width then height: 4 by 8 tiles make
    // 616 by 308.
    Data->SetDimensions(Rows, Columns);
    Data->SetSize(CFloat2(TileSize * Columns, TileSize * Rows));
    for (uint8_t uRow = 0; uRow < Rows; ++uRow)
        for (uint8_t uColumn = 0; uColumn < Columns; ++uColumn)
            Data->CreateTile(uRow, uColumn);
    // The tile is dereferenced directly, so flags can only be added after the loop above has
    // created the tiles, and extra flags must lie within the 4 by 8 field.
    auto Flag = [&](uint8_t _uRow, uint8_t _uColumn, const TD::CTileFlag& _Flag) {
        Data->GetTile(_uRow, _uColumn)->AddFlag(_Flag);
    };
    Flag(GrabRow, GrabColumn, TD::CTileFlag::GrabPoint());
    for (uint8_t uRow : {uint8_t(0), uint8_t(2)})
    {
        Flag(uRow, GrabColumn, TD::CTileFlag::Pasture());
        Flag(uRow, GrabColumn, TD::CTileFlag::CowSpawn());
    }
    for (const STileFlag& Extra : _ExtraFlags)
        Flag(Extra.m_uRow, Extra.m_uColumn, Extra.m_pFlag());

    // The entrance runs straight from the left edge at y = 115.5 to the centre of the grab tile.
    Maths::CLinearSpline Entrance;
    Entrance.AddWaypoint(CFloat2(0.0f, 1.5f * TileSize));
    Entrance.AddWaypoint(Centre(GrabRow, GrabColumn));
    TD::CMapEntrance Main;
    Main.Set(GrabRow, 0, Columns);
    Data->SetMainEntrance(Main, Entrance);
    // The way out begins where the entrance ends, goes down to the middle of row 3 at y = 269.5,
    // then left to the edge at x = 0.
    Maths::CLinearSpline Waypoints;
    Waypoints.AddWaypoint(Centre(GrabRow, GrabColumn));
    Waypoints.AddWaypoint(CFloat2(Centre(GrabRow, GrabColumn).x, 3.5f * TileSize));
    Waypoints.AddWaypoint(CFloat2(0.0f, 3.5f * TileSize));
    Data->SetWaypoints(Waypoints);
    Data->SetLoaded();
    return Data;
}

Engine::CTypedResourceHandle<TD::CLevelData> CLevelGame::MakeLevelData(const SLevelSpec& _Spec)
{
    // Raised before any name is built, since the level, field, barn, ship and scene names all
    // carry this number; the first level is number 1.
    ++m_uLevelCount;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const std::string strName = "Data/LevelTest/Level" + std::to_string(m_uLevelCount) + ".ahslevel";
    auto Data = Manager.GetNamedResource<TD::CLevelData>(strName);
    Data->SetFileName(Base::CFileName(strName));
    Data->SetMapData(MakeField(_Spec.m_ExtraFlags));
    Data->SetCowTemplate(m_CowTemplate);
    Data->SetHaystackTemplate(m_HaystackTemplate);
    Data->SetRockTemplate(m_RockTemplate);
    Data->SetMushroomsTemplate(m_MushroomsTemplate);
    if (_Spec.m_bPortalTemplate)
        Data->SetPortalTemplate(m_PortalTemplate);
    Data->SetZapperAvailability(_Spec.m_bZapperWithoutTemplate);
    if (_Spec.m_bBarney)
        Data->SetBarneyTemplate(m_BarneyTemplate);
    Data->SetDeckSize(_Spec.m_uDeckSize);
    Data->SetStartingCogsCount(_Spec.m_uStartingCogs);
    // The count indexes m_Elements directly, so it must not exceed the six made in SetUpGame.
    for (uint32_t i = 0; i < _Spec.m_uElementCount; ++i)
        Data->AddAvailableElement(m_Elements[i]);
    // One assault for each timetable; every assault runs them all.
    Data->SetAssaultCount(static_cast<uint32_t>(_Spec.m_Waves.size()));
    for (uint32_t uWave = 0; uWave < _Spec.m_Waves.size(); ++uWave)
    {
        TD::CCreepWaveInfo Wave;
        for (size_t uKey = 0; uKey < _Spec.m_Waves[uWave].size(); ++uKey)
        {
            TD::CCreepWaveInfo::CKey Key;
            Key.m_fTime = _Spec.m_Waves[uWave][uKey];
            // Both indexes are checked, so a short or missing list falls back to the grunt. With
            // times {0, 3} and aliens {1} for wave 0, the first key gets the runner and the second
            // the grunt.
            const bool bChosen = uWave < _Spec.m_KeyAliens.size() && uKey < _Spec.m_KeyAliens[uWave].size();
            Key.m_CreepTemplate = m_Aliens[bChosen ? _Spec.m_KeyAliens[uWave][uKey] : 0];
            Wave.AddKey(Key);
        }
        // A wave without times is not set, yet it still counts as an assault: {{}, {0}} gives two
        // assaults and sets only wave 1.
        if (Wave.GetKeyCount() != 0)
            Data->SetWave(uWave, Wave);
    }
    if (_Spec.m_bBarn)
    {
        auto Barn = Manager.GetNamedResource<TD::CBarnData>("Data/LevelTest/Barn" + std::to_string(m_uLevelCount));
        Barn->m_Size = _Spec.m_BarnSize;
        if (!_Spec.m_BarnDummies.empty())
            Barn->m_Rtc = MakeSceneRtc("Barn", _Spec.m_BarnDummies);
        Barn->SetLoaded();
        Data->SetBarnData(Barn);
    }
    if (_Spec.m_bShip)
    {
        auto Ship = Manager.GetNamedResource<TD::CShipData>("Data/LevelTest/Ship" + std::to_string(m_uLevelCount));
        Ship->m_Size = _Spec.m_ShipSize;
        if (!_Spec.m_ShipDummies.empty())
            Ship->m_Rtc = MakeSceneRtc("Ship", _Spec.m_ShipDummies);
        Ship->SetLoaded();
        Data->SetShipData(Ship);
    }
    Data->SetLoaded();
    return Data;
}

// Makes a cut-scene of a single looping scene, one second long, over a skeleton that holds the
// dummies. Their points are relative to the stage joint: with its offset of (5, 7), a dummy given
// at (10, 20) ends up at (15, 27).
Engine::CTypedResourceHandle<Engine::CRtcData> CLevelGame::MakeSceneRtc(const std::string& _strName,
                                                                         const std::vector<CFloat2>& _Dummies)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const std::string strBase = "Data/LevelTest/" + _strName + std::to_string(m_uLevelCount);
    auto Controller = Manager.GetNamedResource<Engine::CCompositeControllerData>(strBase + ".ahscompositecontroller");
    // Nested one level down: the dummies are found depth first by their
    // last name.
    Engine::CJoint* pStage = Controller->GetSkeleton()->GetRoot()->CreateChild();
    pStage->SetName(Base::CHierarchicalName("Stage"));
    pStage->SetPosition(StageOffset.x, StageOffset.y, 0.0f);
    for (size_t i = 0; i < _Dummies.size(); ++i)
    {
        Engine::CJoint* pDummy = pStage->CreateChild();
        pDummy->SetName(Base::CHierarchicalName("Stage/DUMMY_" + std::to_string(i)));
        pDummy->SetPosition(_Dummies[i].x, _Dummies[i].y, 0.0f);
    }
    Controller->SetLoaded();
    auto Animation = Manager.GetNamedResource<Engine::CAnimation>(strBase + ".ahsanimation");
    Animation->SetLength(1.0f);
    Animation->SetLoaded();
    auto Rtc = Manager.GetNamedResource<Engine::CRtcData>(strBase + ".ahsrtc");
    Rtc->SetCompositeController(Controller);
    Engine::CRtcScene Scene;
    Scene.m_Animation = Animation;
    Scene.m_bLoop = true;
    Rtc->AddScene(Scene);
    Rtc->SetLoaded();
    return Rtc;
}

TD::CLevel* CLevelGame::StartLevel(const Engine::CTypedResourceHandle<TD::CLevelData>& _Data)
{
    // The story is set up only once; later levels reuse the same level info and differ only in the
    // data given below.
    if (m_pInfo == nullptr)
        m_pInfo = m_Harness.SetStoryLevels({"Data/LevelTest/Story.ahslevel"})[0];
    Game().SetCurrentLevel(m_pInfo);
    TD::CLevel* pLevel = Level();
    // An ASSERT cannot be used in a function that returns a value, hence the expectation followed
    // by an explicit return.
    EXPECT_NE(pLevel, nullptr);
    if (pLevel == nullptr)
        return nullptr;
    // The data must be in place before the first step, as set-up happens in the frames that
    // follow.
    pLevel->SetLevelData(_Data);
    EXPECT_TRUE(m_Harness.Step());
    EXPECT_TRUE(m_Harness.WaitForLoads());
    return Level();
}

void CLevelGame::ExpectFrame(const std::string& _strGolden)
{
    GUI::CGuiManager* pGui = Game().GetGuiManager();
    for (uint32_t u = 0; u < pGui->GetModuleCount(); ++u)
        pGui->GetModule(u)->Hide();
    pGui->GetSystemModule()->Hide();
    // Hiding the screens shows only in a newly drawn frame, so the level moves on by one step
    // before the capture.
    ASSERT_TRUE(m_Harness.Step());
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/level/fixtures/" + _strGolden);
    // Every module is shown again, including one that was hidden before the call.
    for (uint32_t u = 0; u < pGui->GetModuleCount(); ++u)
        pGui->GetModule(u)->Show();
    pGui->GetSystemModule()->Show();
}

void CLevelGame::KillAllCreeps()
{
    TD::CMap* pMap = Level()->GetMap();
    // Despawning works from a copied list, so the loop does not depend on the map's own collection
    // staying unchanged.
    std::vector<TD::CCreep*> Creeps = pMap->All<TD::CCreep>().ToVector();
    for (TD::CCreep* pCreep : Creeps)
        pCreep->Despawn();
}
} // namespace LevelTest
