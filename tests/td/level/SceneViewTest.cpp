// The barn and ship views of a level through the game harness: which
// previews stand on which dummies, how the ship shares its dummies out, the
// barn's look-ups and selection, and the scenes' cut-scenes.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/maths/RandomGenerator.h"
#include "base/StreamWriter.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Rtc.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/RtcData.h"
#include "engine/resources/data/SkinData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/towers/Producers.h"
#include "td/app/TD.h"
#include "td/level/LevelStates.h"
#include "td/level/ScenePreview.h"
#include "td/player/Player.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/LevelFixture.h"

namespace LevelTest
{
namespace
{
class SceneViewTest : public LevelFixture
{
protected:
    static std::vector<CFloat2> Row(size_t _uCount)
    {
        std::vector<CFloat2> Dummies;
        for (size_t i = 0; i < _uCount; ++i)
            Dummies.emplace_back(20.0f + 30.0f * i, 50.0f);
        return Dummies;
    }
    // A level whose barn offers that many of the fixture's elements (more
    // than its one deck slot), with its dummies in a row.
    TD::CBarn* StartBarn(uint32_t _uElements, size_t _uDummies)
    {
        SLevelSpec Spec;
        Spec.m_uDeckSize = 1;
        Spec.m_uElementCount = _uElements;
        Spec.m_bBarn = true;
        Spec.m_BarnDummies = Row(_uDummies);
        return StartLevel(Spec) != nullptr ? Level()->GetBarn() : nullptr;
    }
    // Two elements on a one-slot deck, so the barn is available, and a ship.
    static SLevelSpec BarnAndShip(size_t _uShipDummies)
    {
        SLevelSpec Spec;
        Spec.m_uDeckSize = 1;
        Spec.m_uElementCount = 2;
        Spec.m_bBarn = true;
        Spec.m_BarnDummies = Row(2);
        Spec.m_bShip = true;
        Spec.m_ShipDummies = Row(_uShipDummies);
        return Spec;
    }
};

// Ship previews ---------------------------------------------------------------

struct SShipCase
{
    const char* m_szName;
    std::vector<std::vector<uint32_t>> m_KeyAliens;
    size_t m_uDummies;
    // The fixture's alien of each preview, in dummy order.
    std::vector<uint32_t> m_Shown;
};

void PrintTo(const SShipCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// Runs of the same alien: {alien, how many} in order.
std::vector<uint32_t> Runs(std::initializer_list<std::pair<uint32_t, size_t>> _Runs)
{
    std::vector<uint32_t> Aliens;
    for (const auto& [uAlien, uCount] : _Runs)
        Aliens.insert(Aliens.end(), uCount, uAlien);
    return Aliens;
}

class ShipPreviews : public SceneViewTest, public testing::WithParamInterface<SShipCase>
{
};

TEST_P(ShipPreviews, EveryKindShowsAndTheSpareDummiesGoByHowOftenItComes)
{
    SLevelSpec Spec;
    Spec.m_Waves.clear();
    for (const std::vector<uint32_t>& Keys : GetParam().m_KeyAliens)
        Spec.m_Waves.push_back(WaveTimes(Keys.size(), 0.0f));
    Spec.m_KeyAliens = GetParam().m_KeyAliens;
    Spec.m_bShip = true;
    Spec.m_ShipDummies = Row(GetParam().m_uDummies);
    ASSERT_NE(StartLevel(Spec), nullptr);
    const TD::CShip* pShip = Level()->GetShip();
    ASSERT_NE(pShip, nullptr);
    ASSERT_EQ(pShip->GetPreviewCount(), GetParam().m_Shown.size());
    for (uint32_t i = 0; i < pShip->GetPreviewCount(); ++i)
    {
        const TD::CTDActor* pAlien = pShip->GetPreview(i);
        EXPECT_EQ(pAlien->GetTemplate().Get(), m_Aliens[GetParam().m_Shown[i]].Get()) << i;
        EXPECT_EQ(pAlien->GetPosition(), Spec.m_ShipDummies[i] + StageOffset) << i;
        EXPECT_EQ(pAlien->GetAnimationName(), "Idle");
        // Only drawn: neither on the field nor updated.
        EXPECT_EQ(pAlien->GetMap(), nullptr);
        EXPECT_EQ(pAlien->GetParentActor(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShipPreviews,
    testing::Values(
        // Spare 4: the first kind gets trunc(6 / 8 x 4 + 1) = 4, the second 2.
        SShipCase{"six_and_two_on_six", {{0, 0, 1, 0, 0, 1, 0, 0}}, 6, {0, 0, 0, 0, 1, 1}},
        // Hidden aliens neither show nor count: spare 2 of 4 gives 2 and 1,
        // and the last dummy stays empty.
        SShipCase{"hidden_kind_left_out", {{0, 2, 2, 0, 2, 1, 0, 2, 2}}, 4, {0, 0, 1}},
        // Kinds in the order the waves first send them, each at least once.
        SShipCase{"one_of_each_across_waves", {{1}, {0, 0, 0}}, 2, {1, 0}},
        SShipCase{"no_aliens_no_previews", {{2, 2}}, 3, {}},
        // Spare 22 shared by 13 and 9 of 22 comes out whole: 14 and 10, and
        // no dummy stays empty (keys of one time are sent last listed first).
        SShipCase{"whole_shares_fill_every_dummy", {Runs({{1, 9}, {0, 13}})}, 24, Runs({{0, 14}, {1, 10}})}),
    [](const testing::TestParamInfo<SShipCase>& _Info)
    { return std::string(_Info.param.m_szName); });

TEST_F(SceneViewTest, AliensFromTheShipsMiddleRightwardsFaceBack)
{
    SLevelSpec Spec;
    // One kind: it takes every dummy.
    Spec.m_Waves = {{0.0f, 0.0f, 0.0f}};
    Spec.m_bShip = true;
    const float fMiddle = Spec.m_ShipSize.x * 0.5f;
    // Left of the middle, on it, right of it (world x, after the stage's offset).
    Spec.m_ShipDummies = {CFloat2(fMiddle - StageOffset.x - 1.0f, 10.0f),
                          CFloat2(fMiddle - StageOffset.x, 10.0f), CFloat2(fMiddle, 10.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    const TD::CShip* pShip = Level()->GetShip();
    ASSERT_EQ(pShip->GetPreviewCount(), 3u);
    EXPECT_FALSE(pShip->GetPreview(0)->IsFlipped());
    EXPECT_TRUE(pShip->GetPreview(1)->IsFlipped());
    EXPECT_TRUE(pShip->GetPreview(2)->IsFlipped());
}

// Scene data that do not fit the level's waves only show less: told, the
// kinds the waves send first shown one each, and the level goes on.
TEST_F(SceneViewTest, FewerDummiesThanKindsAreToldAndTheFirstKindsShown)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 1.0f, 2.0f}};
    Spec.m_KeyAliens = {{1, 0, 0}};
    Spec.m_bShip = true;
    Spec.m_ShipDummies = Row(1);
    const TestSupport::CFatalThrows Throws;
    TestSupport::CAssertionRecorder Reports;
    ASSERT_NE(StartLevel(Spec), nullptr);
    EXPECT_TRUE(Reports.Contains("Not enough dummies in the alien preview RTC for this level"));
    EXPECT_TRUE(Reports.Contains("sends 2 kinds of aliens, the ship has 1 dummies"));
    const TD::CShip* pShip = Level()->GetShip();
    ASSERT_NE(pShip, nullptr);
    ASSERT_EQ(pShip->GetPreviewCount(), 1u);
    EXPECT_EQ(pShip->GetPreview(0)->GetTemplate().Get(), m_Aliens[1].Get());
    EXPECT_EQ(pShip->GetPreview(0)->GetPosition(), Spec.m_ShipDummies[0] + StageOffset);
}

// A cut-scene of many joints is the data's to give: its dummies are found in
// one walk of its skeleton. Searched again from the root for every index, a
// ship of a hundred thousand dummies took minutes to stand up.
TEST_F(SceneViewTest, AShipOfManyDummiesStandsUpInStepWithItsSkeleton)
{
    SLevelSpec Spec;
    // Aliens that do not show: no preview is made, only the dummies counted.
    Spec.m_Waves = {{0.0f}};
    Spec.m_KeyAliens = {{2}};
    Spec.m_bShip = true;
    Spec.m_ShipDummies = Row(1);
    ASSERT_NE(StartLevel(Spec), nullptr);
    const TD::CShip* pShip = Level()->GetShip();
    ASSERT_NE(pShip, nullptr);
    Engine::CCompositeControllerData* pController = pShip->GetData()->m_Rtc->GetCompositeController().Get();
    ASSERT_NE(pController, nullptr);
    Engine::CJoint* pStage = pController->GetSkeleton()->GetRoot()->GetFirstChild();
    ASSERT_NE(pStage, nullptr);
    const uint32_t uDummies = 100000;
    for (uint32_t i = 1; i < uDummies; ++i)
        pStage->CreateChild()->SetName(Base::CHierarchicalName("Stage/DUMMY_" + std::to_string(i)));
    TD::CLevel* pLevel = Level();
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            const TD::CShip Ship(pShip->GetData(), pLevel);
            return Ship.CountDummies() == uDummies && Ship.FindDummy(uDummies - 1) != nullptr &&
                   Ship.GetPreviewCount() == 0;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// The kinds of aliens the waves send are tallied in one pass over the keys:
// compared with every kind met before, a level of many keys and many kinds
// took a time growing with their product.
TEST_F(SceneViewTest, AShipTalliesManyKindsInStepWithTheWaves)
{
    SLevelSpec Spec;
    Spec.m_bShip = true;
    Spec.m_ShipDummies = Row(1);
    Engine::CTypedResourceHandle<TD::CLevelData> Data = MakeLevelData(Spec);
    ASSERT_NE(StartLevel(Data), nullptr);
    const TD::CShip* pShip = Level()->GetShip();
    ASSERT_NE(pShip, nullptr);
    const uint32_t uKinds = 50000;
    const uint32_t uKeys = 10 * uKinds;
    std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>> Kinds;
    for (uint32_t i = 0; i < uKinds; ++i)
    {
        Kinds.push_back(Engine::GetResourceManager().GetNamedResource<TD::CCreepTemplate>(
            "Data/LevelTest/Kind" + std::to_string(i) + ".ahstemplate"));
        Kinds.back()->SetClassName("Grunt");
        Kinds.back()->SetLoaded();
    }
    std::vector<TD::CCreepWaveInfo::CKey> Keys(uKeys);
    for (uint32_t i = 0; i < uKeys; ++i)
        Keys[i].m_CreepTemplate = Kinds[i % uKinds];
    TD::CCreepWaveInfo Wave;
    Wave.AddKeys(std::move(Keys));
    Data->AddWave(Wave);
    TD::CLevel* pLevel = Level();
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            // One dummy for many kinds: told, and the first kind shown.
            TestSupport::CAssertionRecorder Reports;
            const TD::CShip Ship(pShip->GetData(), pLevel);
            return Ship.GetPreviewCount() == 1 && Reports.Contains("sends 50001 kinds of aliens");
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// Barn ------------------------------------------------------------------------

TEST_F(SceneViewTest, BarnElementsStandOnTheirDummiesInOfferOrder)
{
    // One dummy short: the last element stands at the scene's corner.
    const TD::CBarn* pBarn = StartBarn(3, 2);
    ASSERT_NE(pBarn, nullptr);
    const std::vector<CFloat2> Dummies = Row(2);
    ASSERT_EQ(pBarn->GetElementCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const TD::CTDActorFromDeck* pElement = pBarn->GetDeckElementForIndex(i);
        ASSERT_NE(pElement, nullptr);
        EXPECT_EQ(pElement->GetTemplate().Get(), m_Elements[i].Get());
        EXPECT_EQ(pElement->GetAnimationName(), "IdleBarn");
        EXPECT_EQ(pBarn->GetDeckElementIndexForTemplate(*m_Elements[i]), int32_t(i));
    }
    EXPECT_EQ(pBarn->GetDeckElementForIndex(0)->GetPosition(), Dummies[0] + StageOffset);
    EXPECT_EQ(pBarn->GetDeckElementForIndex(1)->GetPosition(), Dummies[1] + StageOffset);
    EXPECT_EQ(pBarn->GetDeckElementForIndex(2)->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_EQ(pBarn->GetDeckElementForIndex(3), nullptr);
    EXPECT_EQ(pBarn->GetDeckElementIndexForTemplate(*m_Elements[4]), -1);
    // Without pictures or collision shapes nothing is under any point.
    EXPECT_EQ(pBarn->GetDeckElementForPosition(Dummies[0] + StageOffset), nullptr);
    EXPECT_EQ(pBarn->GetDeckElementIndexForPosition(Dummies[0] + StageOffset), -1);
}

// Elements whose pictures and shapes overlap: the later one in the offer is
// the one under a shared point, for the picture's look-up and the shape's
// alike.
TEST_F(SceneViewTest, OverlappingBarnElementsGiveBothLookUpsTheLaterOne)
{
    // A picture and a shape 40 units wide around each element; the dummies
    // lie 30 apart.
    auto Skin = Engine::GetResourceManager().GetNamedResource<Engine::CSkinData>("Data/LevelTest/Square.ahsskin");
    Engine::CJoint* pRoot = Skin->GetSkeleton()->GetRoot();
    Base::CArray<Engine::CSkinVertex> Vertices;
    for (const CFloat2 Corner : {CFloat2(-20, -20), CFloat2(20, -20), CFloat2(-20, 20), CFloat2(20, 20)})
    {
        Engine::CSkinVertex Vertex;
        Vertex.m_Position = CFloat3(Corner.x, Corner.y, 0.0f);
        Vertex.m_pJoint = pRoot;
        Vertices.Add(Vertex);
    }
    Skin->SetVertices(Vertices, false, false, false);
    Skin->SetIndices(Base::CArray<uint16_t>{0, 1, 2, 2, 1, 3});
    Skin->SetLoaded();
    auto Shape = Engine::GetResourceManager().GetNamedResource<Engine::C2DCollisionData>(
        "Data/LevelTest/Square.ahs2dcollision");
    Shape->AddRect(Maths::CRectangle(CFloat2(-20, -20), CFloat2(20, 20)));
    Shape->SetLoaded();
    for (auto& Element : m_Elements)
    {
        Element->SetSkin(Skin);
        Element->SetCollisionData(Shape);
    }
    const TD::CBarn* pBarn = StartBarn(3, 3);
    ASSERT_NE(pBarn, nullptr);
    const std::vector<CFloat2> Dummies = Row(3);
    struct SPoint
    {
        const char* m_szName;
        CFloat2 m_Point;
        int32_t m_iIndex;
    };
    const SPoint aPoints[] = {
        {"the first alone", Dummies[0] + StageOffset - CFloat2(15.0f, 0.0f), 0},
        {"the first and second", Dummies[0] + StageOffset + CFloat2(15.0f, 0.0f), 1},
        {"the second and third", Dummies[1] + StageOffset + CFloat2(15.0f, 0.0f), 2},
        {"nothing", Dummies[0] + StageOffset + CFloat2(0.0f, 25.0f), -1},
    };
    for (const SPoint& Point : aPoints)
    {
        SCOPED_TRACE(Point.m_szName);
        EXPECT_EQ(pBarn->GetDeckElementForPosition(Point.m_Point),
                  Point.m_iIndex < 0 ? nullptr : pBarn->GetDeckElementForIndex(uint32_t(Point.m_iIndex)));
        EXPECT_EQ(pBarn->GetDeckElementIndexForPosition(Point.m_Point), Point.m_iIndex);
    }
}

// The deck has a generator while a generator's slot is in it, whatever the
// barn's selections did: selecting only tints, and emptying the deck between
// a selection and its unselection leaves no count behind.
TEST_F(SceneViewTest, TheDeckHasAGeneratorExactlyWhileAGeneratorSlotIsInIt)
{
    TD::CBarn* pBarn = StartBarn(6, 6);
    ASSERT_NE(pBarn, nullptr);
    TD::CDeck* pDeck = Game().GetPlayer()->GetDeck();
    pDeck->SetMaxSlotCount(2);
    const int32_t iGenerator = pBarn->GetDeckElementIndexForTemplate(*m_Elements[5]);
    ASSERT_EQ(iGenerator, 5);
    TD::CSlot Generator;
    Generator.SetTemplate(m_Elements[5]);
    TD::CSlot Tower;
    Tower.SetTemplate(m_Elements[0]);

    pBarn->SelectDeckElement(iGenerator);
    pBarn->SelectDeckElement(iGenerator);
    EXPECT_FALSE(pDeck->HasGenerator()) << "nothing in the deck yet";
    pDeck->AddSlot(Generator);
    pDeck->AddSlot(Tower);
    EXPECT_TRUE(pDeck->HasGenerator());
    pDeck->Clear();
    pBarn->UnselectDeckElement(iGenerator);
    EXPECT_EQ(pDeck->GetSlotCount(), 0u);
    EXPECT_FALSE(pDeck->HasGenerator());
    pBarn->SelectDeckElement(iGenerator);
    pDeck->AddSlot(Generator);
    EXPECT_TRUE(pDeck->HasGenerator()) << "the generator's slot is back";
    pDeck->RemoveSlot(Generator);
    EXPECT_FALSE(pDeck->HasGenerator());

    // An index past the elements is reported and changes nothing.
    const TestSupport::CLogRecorder& Log = m_Harness.Log();
    pBarn->SelectDeckElement(6);
    pBarn->UnselectDeckElement(-1);
    EXPECT_TRUE(Log.Contains("_iIndex < GetElementCount()"));
    EXPECT_FALSE(pDeck->HasGenerator());
}

// Generators pace their cogs by how many generator objects exist, pictures
// included (the build tool's preview counts too): the barn's copy of a
// generator counts as one of them.
TEST_F(SceneViewTest, ABarnShowingTheGeneratorCountsAmongTheGeneratorsWhileItStands)
{
    const int iBefore = TD::CGenerator::GetCount();
    TD::CBarn* pBarn = StartBarn(6, 6);
    ASSERT_NE(pBarn, nullptr);
    ASSERT_EQ(pBarn->GetDeckElementIndexForTemplate(*m_Elements[5]), 5);
    EXPECT_EQ(TD::CGenerator::GetCount(), iBefore + 1);
}

// Scenes ----------------------------------------------------------------------

struct SLateSceneCase
{
    const char* m_szName;
    bool m_bLateBarn;
    bool m_bLateShip;
};

void PrintTo(const SLateSceneCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LateSceneData : public SceneViewTest, public testing::WithParamInterface<SLateSceneCase>
{
protected:
    // A copy of the scene's data under another name, not loaded yet.
    template <class TScene>
    Engine::CTypedResourceHandle<TScene> Late(const Engine::CTypedResourceHandle<TScene>& _Scene,
                                              const std::string& _strName)
    {
        auto Copy = Engine::GetResourceManager().GetNamedResource<TScene>("Data/LevelTest/Late" + _strName);
        Copy->m_Rtc = _Scene->m_Rtc;
        Copy->m_Size = _Scene->m_Size;
        return Copy;
    }
};

// The ship counts its dummies as it is made and the barn stands its elements
// on its own: a level whose scene data has not arrived (a barn named through
// the player's language is asked for at set-up) sets up once it has.
TEST_P(LateSceneData, TheLevelSetsUpOnceEveryScenesDataHasArrived)
{
    const SLevelSpec Spec = BarnAndShip(2);
    const auto Data = MakeLevelData(Spec);
    std::vector<Engine::IResource*> Pending;
    if (GetParam().m_bLateBarn)
    {
        Data->SetBarnData(Late(Data->GetBarnData(), "Barn"));
        Pending.push_back(Data->GetBarnData().Get());
    }
    if (GetParam().m_bLateShip)
    {
        Data->SetShipData(Late(Data->GetShipData(), "Ship"));
        Pending.push_back(Data->GetShipData().Get());
    }
    StartLevel(Data);
    for (Engine::IResource* pScene : Pending)
    {
        Steps(3);
        ASSERT_NE(Level(), nullptr);
        EXPECT_FALSE(Level()->IsSetUp());
        EXPECT_EQ(Level()->GetShip(), nullptr);
        pScene->SetLoaded();
    }
    Steps(1);
    ASSERT_TRUE(Level()->IsSetUp());
    ASSERT_NE(Level()->GetShip(), nullptr);
    ASSERT_NE(Level()->GetBarn(), nullptr);
    EXPECT_EQ(Level()->GetShip()->GetPreviewCount(), 2u);
    EXPECT_EQ(Level()->GetBarn()->GetElementCount(), 2u);
    EXPECT_EQ(Level()->GetBarn()->GetPreview(1)->GetPosition(), Spec.m_BarnDummies[1] + StageOffset);
}

INSTANTIATE_TEST_SUITE_P(Table, LateSceneData,
                         testing::Values(SLateSceneCase{"barn", true, false}, SLateSceneCase{"ship", false, true},
                                         SLateSceneCase{"both", true, true}),
                         [](const testing::TestParamInfo<SLateSceneCase>& _Info)
                         { return std::string(_Info.param.m_szName); });

// The barn a level's identifier names in the player's language is the
// level's own: the level data is cached and shared (a restart reads it
// again), so it keeps the barn and identifier its file gave, and saving it
// after the level ran writes what was loaded.
TEST_F(SceneViewTest, ALocalizedBarnIsTheLevelsOwnAndTheSharedDataStaysAsLoaded)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    SLevelSpec Spec = BarnAndShip(2);
    const auto Data = MakeLevelData(Spec);
    const Engine::CTypedResourceHandle<TD::CBarnData> Named = Data->GetBarnData();
    Named->SetFileName(Base::CFileName("Data/LevelTest/Named.ahsbarn"));
    const Engine::CTypedResourceHandle<TD::CBarnData> Local =
        Manager.LoadResource(Base::CFileName("Data/Scenes/Barn.ahsbarn"));
    ASSERT_TRUE(StepUntil([&] { return !Manager.IsLoading(); }, 100));
    ASSERT_NE(Local.Get(), nullptr);
    ASSERT_NE(Local->m_Size, Named->m_Size);
    Engine::CLocalizer* pLocalizer = Game().GetLocalizer();
    ASSERT_TRUE(pLocalizer->AreTextsAvailable());
    pLocalizer->GetLocalizedTexts()->AddLocalizedResource(
        {pLocalizer->GetLanguage(), "LEVELTEST_BARN", Local->GetFileName()});
    Data->SetBarnIdentifier("LEVELTEST_BARN");
    const Engine::CResourceInfo* pSaver = Manager.GetSaverManager()->FindInfo(Base::CCRCString("ahslevel"));
    ASSERT_NE(pSaver, nullptr);
    auto Saved = [&] {
        Base::CBuffer Body;
        {
            Base::CStreamWriter Writer(&Body);
            pSaver->m_pSaver->Save(Data, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    };
    const std::string strLoaded = Saved();

    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_NE(Level()->GetBarn(), nullptr);
    EXPECT_EQ(Level()->GetBarn()->GetSize(), Local->m_Size);
    EXPECT_TRUE(Level()->IsBarnAvailable());
    EXPECT_EQ(Data->GetBarnData(), Named);
    EXPECT_EQ(Data->GetBarnIdentifier(), "LEVELTEST_BARN");
    EXPECT_EQ(Saved(), strLoaded);
    EXPECT_EQ(strLoaded.find("Scenes"), std::string::npos) << strLoaded;
}

class CPositionRecorder : public Base::CEventSubscriber<void(const CFloat2&)>
{
public:
    void Call(const CFloat2& _Position) override { m_Positions.push_back(_Position); }
    std::vector<CFloat2> m_Positions;
};

TEST_F(SceneViewTest, ScenesPlayTheirCutSceneOutsideTheDisplayTreeAndGiveItBack)
{
    ASSERT_NE(StartLevel(BarnAndShip(1)), nullptr);
    TD::CBarn* pBarn = Level()->GetBarn();
    TD::CShip* pShip = Level()->GetShip();
    std::vector<Engine::CRtc*> Scenes = {pBarn->GetRtc(), pShip->GetRtc()};
    for (Engine::CRtc* pRtc : Scenes)
    {
        ASSERT_NE(pRtc, nullptr);
        EXPECT_TRUE(pRtc->IsPlaying());
        EXPECT_EQ(pRtc->GetDisplayNode(), nullptr);
    }

    CPositionRecorder Recorder;
    pBarn->RegisterToEventPositionChanged(&Recorder);
    pBarn->SetPosition(CFloat2(-12.0f, 3.0f));
    pBarn->UnregisterFromEventPositionChanged(&Recorder);
    EXPECT_EQ(Recorder.m_Positions, std::vector<CFloat2>{CFloat2(-12.0f, 3.0f)});
    EXPECT_EQ(pBarn->GetPosition(), CFloat2(-12.0f, 3.0f));

    const Engine::CRtcPlayer* pPlayer = Game().GetRtcPlayer();
    const Base::CHandle<Engine::CRtc> Barn(Scenes[0]);
    const Base::CHandle<Engine::CRtc> Ship(Scenes[1]);
    Level()->EndPreviews();
    Steps(1);
    EXPECT_FALSE(Barn.IsAlive());
    EXPECT_FALSE(Ship.IsAlive());
    EXPECT_TRUE(pPlayer->GetRtcList().IsEmpty());
}
// Pictures --------------------------------------------------------------------

TEST_F(SceneViewTest, TheBundledShipAndBarnAsTheCameraShowsThem)
{
    // The previews start their animations at random moments: the same
    // draws every run.
    Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Engine::CResourceHandle Barn =
        Manager.LoadResource(Base::CFileName("Data/Scenes/Barn.ahsbarn"));
    const Engine::CResourceHandle Ship =
        Manager.LoadResource(Base::CFileName("Data/Scenes/Ship.ahsship"));
    const Engine::CResourceHandle Cannon =
        Manager.LoadResource(Base::CFileName("Data/Templates/Cannon.ahstowertemplate"));
    const Engine::CResourceHandle Grunt =
        Manager.LoadResource(Base::CFileName("Data/Templates/Grunt.ahsalientemplate"));
    const Engine::CResourceHandle Runner =
        Manager.LoadResource(Base::CFileName("Data/Templates/Runner.ahsalientemplate"));
    ASSERT_TRUE(StepUntil([&] { return !Manager.IsLoading(); }, 100));

    SLevelSpec Spec;
    Spec.m_uDeckSize = 1;
    Spec.m_Waves = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    const auto Data = MakeLevelData(Spec);
    Data->SetBarnData(Barn);
    Data->SetShipData(Ship);
    for (int i = 0; i < 3; ++i)
        Data->AddAvailableElement(Cannon);
    // Four grunts and two runners on twelve pads: each kind once, the ten
    // spare pads shared by how often each comes (7 and 4), one left empty.
    TD::CCreepWaveInfo Wave;
    for (const Engine::CResourceHandle* pAlien : {&Grunt, &Runner, &Grunt, &Grunt, &Runner, &Grunt})
    {
        TD::CCreepWaveInfo::CKey Key;
        Key.m_CreepTemplate = *pAlien;
        Wave.AddKey(Key);
    }
    Data->SetWave(0, Wave);
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_EQ(Level()->GetShip()->GetPreviewCount(), 11u);
    ASSERT_EQ(Level()->GetBarn()->GetElementCount(), 3u);
    Level()->GetBarn()->SelectDeckElement(1);

    Level()->StartPreviews();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(Level()); }, 400));
    ExpectFrame("ShipView.png");
    Level()->GoToBarn();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(Level()); }, 400));
    ExpectFrame("BarnView.png");
}
} // namespace
} // namespace LevelTest
