#include "td/actors/TDActorManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/TowerKinds.h"
#include "tests/support/AppFixture.h"
#include "tests/td/actors/ActorFixture.h"

using Engine::CResourceHandle;

namespace
{
class TDActorManagerTest : public ActorTest::ActorFixture
{
protected:
    // The report of the fatal error the call makes; empty when none.
    static std::string FatalReport(const std::function<void()>& _Call)
    {
        TestSupport::CFatalThrows Fatal;
        try
        {
            _Call();
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            return Thrown.m_strReport;
        }
        return std::string();
    }
    CResourceHandle Template(const char* _szFamily, const char* _szClassName)
    {
        const std::string strName = std::string("Data/") + _szClassName + ".ahstemplate";
        const std::string strFamily = _szFamily;
        if (strFamily == "creep")
            return MakeTemplate<TD::CCreepTemplate>(strName, _szClassName);
        if (strFamily == "tower")
            return MakeTemplate<TD::CTowerTemplate>(strName, _szClassName);
        if (strFamily == "cow")
            return MakeTemplate<TD::CCowTemplate>(strName, _szClassName);
        if (strFamily == "gear")
            return MakeTemplate<TD::CGearTemplate>(strName, _szClassName);
        if (strFamily == "obstacle")
            return MakeTemplate<TD::CObstacleTemplate>(strName, _szClassName);
        return MakeTemplate<TD::CTDActorTemplate>(strName, _szClassName);
    }
};

struct SFactoryCase
{
    const char* m_szKey;
    const char* m_szFamily;
    Base::CTypeID m_Type;
};

TEST_F(TDActorManagerTest, TemplateClassNamePicksTheActorClass)
{
    // Keys that differ from the class names included.
    const SFactoryCase aCases[] = {
        {"Cow", "cow", TD::CCow::GetStaticType()},
        {"Gear", "gear", TD::CGear::GetStaticType()},
        {"CannonTower", "tower", TD::CCannon::GetStaticType()},
        {"CannonTowerPlus", "tower", TD::CCannonPlus::GetStaticType()},
        {"Grunt", "creep", TD::CGrunt::GetStaticType()},
        {"Mook", "creep", TD::CMook::GetStaticType()},
        {"NinjaBlue", "creep", TD::CBlueNinja::GetStaticType()},
        {"Skeleton", "creep", TD::CSkeleton::GetStaticType()},
        {"Zombie", "creep", TD::CZombie::GetStaticType()},
        {"Obstacle", "obstacle", TD::CObstacle::GetStaticType()},
        {"Portal", "obstacle", TD::CPortal::GetStaticType()},
    };
    for (const SFactoryCase& Case : aCases)
    {
        const Engine::CTypedResourceHandle<TD::CTDActorTemplate> Typed(Template(Case.m_szFamily, Case.m_szKey));
        const std::unique_ptr<TD::CTDActor> pActor = m_Manager.CreateActor(Typed);
        ASSERT_NE(pActor, nullptr) << Case.m_szKey;
        EXPECT_TRUE(pActor->IsTypeOf(Case.m_Type)) << Case.m_szKey;
        EXPECT_EQ(pActor->GetType(), Case.m_Type) << Case.m_szKey;
        // As constructed: inactive, on no map, without state.
        EXPECT_FALSE(pActor->IsActive());
        EXPECT_EQ(pActor->GetMap(), nullptr);
        EXPECT_EQ(pActor->GetStateCount(), 0u);
        EXPECT_EQ(pActor->GetTemplate(), Typed);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(TDActorManagerTest, ClassNamesAreComparedByTheirCrc)
{
    EXPECT_NE(m_Manager.FindFactory("NinjaBlue"), nullptr);
    EXPECT_EQ(m_Manager.FindFactory(Base::CCRCString("NinjaBlue")), m_Manager.FindFactory("NinjaBlue"));
    // Letter case changes the CRC.
    EXPECT_EQ(m_Manager.FindFactory("ninjablue"), nullptr);
    m_Manager.DestroyFactories();
    EXPECT_EQ(m_Manager.GetFactoryCount(), 0u);
    EXPECT_EQ(m_Manager.FindFactory("NinjaBlue"), nullptr);
}

// A class name no factory has is the template file's fault: no actor, and
// the file named once however often it is asked for (a wave spawns it
// again and again); a field asks before it is entered.
TEST_F(TDActorManagerTest, ATemplateOfNoKnownClassGivesNoActorAndIsReportedOnce)
{
    TestSupport::CLogRecorder Log;
    TD::CMap& Map = MakeMap();
    const Engine::CTypedResourceHandle<TD::CTDActorTemplate> Unknown(Template("creep", "NoSuchAlien"));
    EXPECT_EQ(m_Manager.CreateActor(Unknown), nullptr);
    EXPECT_EQ(m_Manager.CreateActor<TD::CCreep>(Unknown), nullptr);
    const size_t uChildren = Map.GetNode()->GetChildCount();
    EXPECT_EQ(m_Manager.SpawnActor(TD::SActorSpawn<TD::CCreep>{.m_Template = Unknown, .m_pMap = &Map, .m_pParent = &Map}),
              nullptr);
    EXPECT_EQ(Map.GetNode()->GetChildCount(), uChildren);
    EXPECT_EQ(Log.Count("NoSuchAlien.ahstemplate makes no actor: its \"ClassName\" \"NoSuchAlien\" is no class of "
                        "actor the game makes"),
              1u);
    EXPECT_NE(m_Manager.FindWhyNoActorComes(*Unknown).find("NoSuchAlien.ahstemplate names the class \"NoSuchAlien\""),
              std::string::npos);
    // An empty class name the same.
    const Engine::CTypedResourceHandle<TD::CTDActorTemplate> Empty(Template("creep", ""));
    EXPECT_EQ(m_Manager.CreateActor(Empty), nullptr);
    EXPECT_EQ(Log.Count("\"ClassName\" \"\" is no class of actor"), 1u);
    EXPECT_FALSE(m_Manager.FindWhyNoActorComes(*Empty).empty());
    // A known class makes its actor, and the field finds nothing lacking.
    const Engine::CTypedResourceHandle<TD::CTDActorTemplate> Grunt(Template("creep", "Grunt"));
    EXPECT_EQ(m_Manager.FindWhyNoActorComes(*Grunt), "");
    EXPECT_NE(m_Manager.CreateActor(Grunt), nullptr);
    // An invalid template makes nothing, silently.
    EXPECT_EQ(m_Manager.CreateActor(Engine::CTypedResourceHandle<TD::CTDActorTemplate>()), nullptr);
    EXPECT_EQ(Log.Count("makes no actor"), 2u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(TDActorManagerTest, TemplateOfAnotherFamilyGivesNullAndIsReportedOnce)
{
    // A creep template naming a tower class: no actor runs on a template
    // its class cannot read, and the file is named once.
    TestSupport::CLogRecorder Log;
    const Engine::CTypedResourceHandle<TD::CTDActorTemplate> Creep(Template("creep", "CannonTower"));
    EXPECT_EQ(m_Manager.CreateActor(Creep), nullptr);
    // The typed form passes the null on.
    EXPECT_EQ(m_Manager.CreateActor<TD::CTower>(Creep), nullptr);
    EXPECT_EQ(Log.Count("is a class made from another kind of template"), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
    // A resource that is no actor template at all.
    m_Reports.Clear();
    EXPECT_EQ(m_Manager.CreateActor<TD::CCreep>(MakeAnimation("Data/Walk.ahsanimation", 1.0f)), nullptr);
    EXPECT_TRUE(m_Reports.Contains("Invalid handle cast"));
}

// A template whose class fits its family but not the use (a tower asked
// for as an alien) gives no actor: the one made is given back, and the
// file is named once.
TEST_F(TDActorManagerTest, TypedCreationChecksTheActorsClass)
{
    const std::unique_ptr<TD::CCreep> pCreep = m_Manager.CreateActor<TD::CCreep>(Template("creep", "Grunt"));
    ASSERT_NE(pCreep, nullptr);
    EXPECT_TRUE(pCreep->IsTypeOf(TD::CGrunt::GetStaticType()));

    TestSupport::CLogRecorder Log;
    const CResourceHandle Tower = Template("tower", "CannonTower");
    EXPECT_EQ(m_Manager.CreateActor<TD::CCreep>(Tower), nullptr);
    EXPECT_EQ(m_Manager.CreateActor<TD::CCreep>(Tower), nullptr);
    EXPECT_EQ(Log.Count("CannonTower.ahstemplate makes no actor: its \"ClassName\" \"CannonTower\" is a kind of "
                        "actor that does not fit where the template is used"),
              1u);
    // Where it fits, the same template makes its actor.
    EXPECT_NE(m_Manager.CreateActor<TD::CTower>(Tower), nullptr);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// What the manager makes is the caller's: letting it go deletes it as the
// class it is, whatever class its template names, and its handle follows.
TEST_F(TDActorManagerTest, AMadeActorIsTheCallersToLetGo)
{
    // A cannon whose template says "CannonTowerPlus".
    const auto Plus = MakeTemplate<TD::CTowerTemplate>("Data/Plus.ahstemplate", "CannonTowerPlus");
    auto pCannon = std::make_unique<TD::CCannon>(Plus);
    const Base::CHandle<Base::CActor> Cannon(pCannon.get());
    std::unique_ptr<TD::CTDActor> pMade = m_Manager.CreateActor<TD::CTDActor>(Template("tower", "CannonTower"));
    ASSERT_NE(pMade, nullptr);
    const Base::CHandle<Base::CActor> Made(pMade.get());
    ASSERT_NE(Cannon.Get(), nullptr);
    ASSERT_NE(Made.Get(), nullptr);
    pCannon.reset();
    pMade.reset();
    EXPECT_EQ(Cannon.Get(), nullptr);
    EXPECT_EQ(Made.Get(), nullptr);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Given back, an actor is deleted through the factory its template's class
// name picks, which takes only its own class.
TEST_F(TDActorManagerTest, ActorsAreGivenBackThroughTheFactoryOfTheirTemplatesClass)
{
    std::unique_ptr<TD::CTDActor> pMade = m_Manager.CreateActor<TD::CTDActor>(Template("creep", "NinjaBlue"));
    ASSERT_NE(pMade, nullptr);
    const Base::CHandle<Base::CActor> Made(pMade.get());
    m_Manager.DestroyActor(std::move(pMade));
    EXPECT_EQ(Made.Get(), nullptr);

    // A cannon whose template says "CannonTowerPlus": that factory takes only
    // a CCannonPlus. The cannon is gone all the same.
    const auto Plus = MakeTemplate<TD::CTowerTemplate>("Data/Plus.ahstemplate", "CannonTowerPlus");
    auto pCannon = std::make_unique<TD::CCannon>(Plus);
    const Base::CHandle<Base::CActor> Cannon(pCannon.get());
    std::string strReport = FatalReport([&] { m_Manager.DestroyActor(std::move(pCannon)); });
    EXPECT_NE(strReport.find("Bad cast, object type is not this one"), std::string::npos) << strReport;
    EXPECT_NE(strReport.find("!_bAssertIfNULL || (_bAssertIfNULL && p)"), std::string::npos) << strReport;
    EXPECT_EQ(Cannon.Get(), nullptr);
    // A class name without a factory: the manager made no such actor.
    auto pPlain = MakePlainActor(MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain"));
    strReport = FatalReport([&] { m_Manager.DestroyActor(std::move(pPlain)); });
    EXPECT_NE(strReport.find("No Factory found for actor Plain"), std::string::npos) << strReport;
    m_Reports.Clear();

    // Null is ignored by the manager and the factories.
    m_Manager.DestroyActor(nullptr);
    TD::CTDActorFactory* pFactory = m_Manager.FindFactory("CannonTowerPlus");
    ASSERT_NE(pFactory, nullptr);
    pFactory->Destroy(nullptr);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Spawning puts an actor on the field in one go: active, on the map at the
// place, started unless its caller picks the first state, the parent's child.
TEST_F(TDActorManagerTest, SpawnedActorsStandOnTheMapUnderTheirParent)
{
    TD::CMap& Map = MakeMap();
    const CResourceHandle Obstacle = Template("obstacle", "Obstacle");
    for (const bool bStart : {true, false})
    {
        TD::SActorSpawn<TD::CObstacle> Spawn{
            .m_Template = Obstacle, .m_Position = TileCenter(2, 3), .m_pMap = &Map, .m_pParent = &Map};
        if (!bStart)
            Spawn.m_FirstState = [](TD::CObstacle&) {};
        TD::CObstacle* pObstacle = m_Manager.SpawnActor(Spawn);
        ASSERT_NE(pObstacle, nullptr);
        EXPECT_TRUE(pObstacle->IsActive());
        EXPECT_EQ(pObstacle->GetMap(), &Map);
        EXPECT_EQ(pObstacle->GetPosition(), TileCenter(2, 3));
        EXPECT_EQ(pObstacle->GetParentActor(), &Map);
        EXPECT_EQ(pObstacle->GetCurrentState() != nullptr, bStart);
    }
    // Nothing for an invalid template, nor without an owner.
    EXPECT_EQ(m_Manager.SpawnActor(TD::SActorSpawn<TD::CTDActor>{.m_pMap = &Map, .m_pParent = &Map}), nullptr);
    const size_t uChildren = Map.GetNode()->GetChildCount();
    EXPECT_EQ(m_Manager.SpawnActor(TD::SActorSpawn<TD::CObstacle>{.m_Template = Obstacle, .m_pMap = &Map}), nullptr);
    EXPECT_EQ(Map.GetNode()->GetChildCount(), uChildren);
}

// The map's created events see a spawned actor where it stands, not where a
// new actor starts out.
template <class T>
class CPositionRecorder : public Base::CEventSubscriber<void(T*)>
{
public:
    void Call(T* _pActor) override { m_Positions.push_back(_pActor->GetPosition()); }
    std::vector<CFloat2> m_Positions;
};

TEST_F(TDActorManagerTest, TheCreatedEventsSeeTheSpawnedActorInItsPlace)
{
    TD::CMap& Map = MakeMap();
    CPositionRecorder<TD::CCow> Cows;
    CPositionRecorder<TD::CTower> Towers;
    CPositionRecorder<TD::CTDObject> Objects;
    Map.RegisterToEventCowCreated(&Cows);
    Map.RegisterToEventTowerCreated(&Towers);
    Map.RegisterToEventTDObjectCreated(&Objects);
    const struct
    {
        const char* m_szFamily;
        const char* m_szClass;
        std::vector<CFloat2>* m_pSeen;
    } aCases[] = {{"cow", "Cow", &Cows.m_Positions},
                  {"tower", "CannonTower", &Towers.m_Positions},
                  {"obstacle", "Obstacle", &Objects.m_Positions}};
    for (const auto& Case : aCases)
    {
        const CFloat2 Place = TileCenter(2, 3);
        ASSERT_NE(m_Manager.SpawnActor(TD::SActorSpawn<TD::CTDActor>{.m_Template = Template(Case.m_szFamily, Case.m_szClass),
                                                                      .m_Position = Place,
                                                                      .m_pMap = &Map,
                                                                      .m_pParent = &Map}),
                  nullptr)
            << Case.m_szClass;
        ASSERT_EQ(Case.m_pSeen->size(), 1u) << Case.m_szClass;
        EXPECT_EQ(Case.m_pSeen->front(), Place) << Case.m_szClass;
    }
    Map.UnregisterFromEventCowCreated(&Cows);
    Map.UnregisterFromEventTowerCreated(&Towers);
    Map.UnregisterFromEventTDObjectCreated(&Objects);
}

// A created event's handler that despawns the newcomer ends it there: it is
// neither started nor adopted, and the spawn reports no actor.
class CDespawnOnCreated : public Base::CEventSubscriber<void(TD::CMapActor*)>
{
public:
    void Call(TD::CMapActor* _pActor) override
    {
        ++m_uCreated;
        if (auto* pActor = dynamic_cast<TD::CTDActor*>(_pActor))
            pActor->Despawn();
    }
    size_t m_uCreated = 0;
};

class CCountDestroyed : public Base::CEventSubscriber<void(TD::CMapActor*)>
{
public:
    void Call(TD::CMapActor*) override { ++m_uCount; }
    size_t m_uCount = 0;
};

TEST_F(TDActorManagerTest, AnActorDespawnedByItsCreatedEventIsNeitherStartedNorAdopted)
{
    TD::CMap& Map = MakeMap();
    CDespawnOnCreated Despawner;
    CCountDestroyed Destroyed;
    Map.RegisterToEventActorCreated(&Despawner);
    Map.RegisterToEventActorDestroyed(&Destroyed);
    const struct
    {
        const char* m_szFamily;
        const char* m_szClass;
    } aCases[] = {{"cow", "Cow"}, {"tower", "CannonTower"}, {"obstacle", "Obstacle"}, {"gear", "Gear"}};
    for (const auto& Case : aCases)
        for (const bool bOwnFirstState : {false, true})
        {
            bool bFirstStateAsked = false;
            TD::SActorSpawn<TD::CTDActor> Spawn{.m_Template = Template(Case.m_szFamily, Case.m_szClass),
                                                .m_Position = TileCenter(2, 3),
                                                .m_pMap = &Map,
                                                .m_pParent = &Map};
            if (bOwnFirstState)
                Spawn.m_FirstState = [&bFirstStateAsked](TD::CTDActor&) { bFirstStateAsked = true; };
            const size_t uCreated = Despawner.m_uCreated;
            const size_t uChildren = Map.GetNode()->GetChildCount();
            const size_t uDestroyed = Destroyed.m_uCount;
            EXPECT_EQ(m_Manager.SpawnActor(Spawn), nullptr) << Case.m_szClass;
            EXPECT_EQ(Despawner.m_uCreated, uCreated + 1) << Case.m_szClass;
            EXPECT_FALSE(bFirstStateAsked) << Case.m_szClass;
            EXPECT_EQ(Map.GetNode()->GetChildCount(), uChildren) << Case.m_szClass;
            EXPECT_EQ(Destroyed.m_uCount, uDestroyed + 1) << Case.m_szClass;
        }
    Map.UnregisterFromEventActorCreated(&Despawner);
    Map.UnregisterFromEventActorDestroyed(&Destroyed);
    // The map goes on: its next update deletes nothing it does not own.
    Map.Update(0.1f);
}

TEST_F(TDActorManagerTest, NewestManagerIsTheOneActorsSpawnThrough)
{
    EXPECT_EQ(TD::CTDActorManager::GetInstance(), &m_Manager);
    {
        TD::CTDActorManager Inner;
        EXPECT_EQ(TD::CTDActorManager::GetInstance(), &Inner);
    }
    EXPECT_EQ(TD::CTDActorManager::GetInstance(), &m_Manager);
}
} // namespace
