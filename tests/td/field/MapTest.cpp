/*
 * Exercises TD::CMap from the outside: how it lists actors by family and by tile, announces their
 * coming and going, orders what it draws, defers deletions, and answers questions about tiles,
 * pastures and paths. Most tests place actors on the fixture's 6 by 8 map, act on them, then
 * compare the map's views and counts with what is expected. Events are checked through text logs:
 * several subscribers write into one vector, so a single comparison shows which events came, for
 * which object and in what order. Subscribers and drawables are locals the map knows by raw
 * pointer, so a test takes them off before they die, unless the map goes first. Tests about cost
 * read the map's own counters of entries looked at, never a clock.
 */
#include "td/field/Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Viewport.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/TowerKinds.h"
#include "td/field/MapZone.h"
#include "td/field/RenderableByMap.h"
#include "tests/support/AppFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/td/actors/ActorFixture.h"

using ActorTest::TileSize;
using Engine::CTypedResourceHandle;

namespace
{
// Comparisons with NaN are false, so a clamp or range check written with < and > may let it
// through; the position tables feed it in on purpose.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Writes "<name>(<argument>)" for every event it hears into one log.
template <class Sig>
class CLogSubscriber;
// The general template above is only declared, so a signature other than void(...) fails to
// compile; this form takes the signature apart into its argument types.
template <class... Args>
class CLogSubscriber<void(Args...)> : public Base::CEventSubscriber<void(Args...)>
{
public:
    // The log is borrowed and must outlive the subscriber. Sharing one log between subscribers is
    // what makes the order between different events visible.
    CLogSubscriber(std::string _strName, std::vector<std::string>* _pLog)
        : m_strName(std::move(_strName)), m_pLog(_pLog)
    {
    }
    void Call(Args... _Args) override
    {
        // The comma fold below writes the arguments from left to right with nothing between them:
        // no argument gives "CogGenerated()", one position gives "PositionChanged(12,-4)".
        std::ostringstream Text;
        Text << m_strName << "(";
        ((Text << Describe(_Args)), ...);
        Text << ")";
        m_pLog->push_back(Text.str());
    }
    // Object pointers of any type convert to this overload. The text is the address as the event's
    // own parameter type sees it, and a base-class pointer may hold another address than the
    // derived one. That is why the expected entries cast to the event's type before they are
    // written.
    static std::string Describe(const void* _pObject)
    {
        std::ostringstream Text;
        Text << _pObject;
        return Text.str();
    }
    // Uses the stream's default format, so whole coordinates come out without decimals: (12.0,
    // -4.0) gives "12,-4".
    static std::string Describe(const CFloat2& _Position)
    {
        std::ostringstream Text;
        Text << _Position.x << "," << _Position.y;
        return Text.str();
    }

private:
    std::string m_strName;
    std::vector<std::string>* m_pLog;
};

// Builds the text a one-pointer event should have left in the log. It goes through the
// subscriber's own Describe because the printed form of a pointer is up to the standard library;
// both sides then agree whatever it is.
std::string Entry(const char* _szName, const void* _pObject)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) when a C string
    // is prepended to a std::string in an optimised build.
    std::string strEntry(_szName);
    strEntry += '(';
    strEntry += CLogSubscriber<void(const void*)>::Describe(_pObject);
    strEntry += ')';
    return strEntry;
}

// A drawable with a key the test sets; it writes its name when drawn and
// counts its deletion.
class CKeyedDrawable : public TD::IRenderableByMap
{
public:
    // Both pointers are borrowed. The counter may be null for tests that do not care about
    // deletion; the log may not, as Render writes to it unchecked.
    CKeyedDrawable(std::string _strName, uint32_t _uKey, std::vector<std::string>* _pLog, int* _pDeleted = nullptr)
        : m_strName(std::move(_strName)), m_uKey(_uKey), m_pLog(_pLog), m_pDeleted(_pDeleted)
    {
    }
    // The count lets a test tell a map that merely forgets a drawable from one that deletes it.
    ~CKeyedDrawable() override
    {
        if (m_pDeleted != nullptr)
            ++*m_pDeleted;
    }
    void Render(Engine::CRenderTarget*& /*_pTarget*/) override { m_pLog->push_back(m_strName); }
    // Answers with the field's present value, so a test that writes m_uKey between two frames
    // changes what the next sort sees.
    uint32_t GetRenderKey() const override { return m_uKey; }

    std::string m_strName;
    uint32_t m_uKey;

private:
    std::vector<std::string>* m_pLog;
    int* m_pDeleted;
};

// A zone that can remove itself (or another) from its update.
class CTestZone : public TD::IMapZone
{
public:
    // Unlike the drawable's, this counter is required: the destructor adds to it without a check.
    CTestZone(TD::CMap* _pMap, int* _pDeleted) : m_pMap(_pMap), m_pDeleted(_pDeleted) {}
    ~CTestZone() override { ++*m_pDeleted; }
    // Calls back into the map while the map is walking its zones, which is the situation the zone
    // test is about.
    bool Update(float /*_fDeltaTime*/) override
    {
        // Counted before the removal, and nothing of the zone is touched after it, so the method
        // itself does not depend on the zone outliving RemoveZone.
        ++m_iUpdates;
        if (m_pRemove != nullptr)
            m_pMap->RemoveZone(m_pRemove);
        return true;
    }
    TD::CMap* m_pMap;
    // Null removes nothing. The pointer is not cleared after use, so a zone that ran again would
    // ask for the same removal again.
    TD::IMapZone* m_pRemove = nullptr;
    int m_iUpdates = 0;

private:
    int* m_pDeleted;
};

// Gives each test a fresh map and one template per common kind of actor. Tests needing another
// shape or size make their own template or map beside these.
class MapTest : public ActorTest::ActorFixture
{
protected:
    MapTest()
    {
        // Six rows and eight columns, so the last tile is (5, 7); several tables below depend on
        // these numbers.
        MakeMap(6, 8);
        m_Creep = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
        m_Cow = MakeTemplate<TD::CCowTemplate>("Data/Cow.ahstemplate", "Cow");
        m_Tower = MakeTemplate<TD::CTowerTemplate>("Data/Cannon.ahstemplate", "CannonTower");
        m_Gear = MakeTemplate<TD::CGearTemplate>("Data/Gear.ahstemplate", "Gear");
        // The second name decides the class of the actor made, the template type only the data
        // behind it: this obstacle template yields a CPortal.
        m_Portal = MakeTemplate<TD::CObstacleTemplate>("Data/Portal.ahstemplate", "Portal");
    }

    // (row, column) of every tile whose creep list holds the creep, checking
    // that it is there once and in the all-actors list too.
    std::vector<std::pair<int, int>> TilesOf(const TD::CCreep* _pCreep) const { return TilesOf(_pCreep, *m_pMap); }
    // Takes the map as an argument so that a creep can be looked for on two maps. Each tile is
    // visited row by row, so the result has a fixed order and expected lists must be written in
    // that order.
    static std::vector<std::pair<int, int>> TilesOf(const TD::CCreep* _pCreep, const TD::CMap& _Map)
    {
        std::vector<std::pair<int, int>> Tiles;
        for (uint8_t uRow = 0; uRow < _Map.GetRowCount(); ++uRow)
        {
            for (uint8_t uColumn = 0; uColumn < _Map.GetColumnCount(); ++uColumn)
            {
                const auto& Creeps = _Map.OnTile<TD::CCreep>(uRow, uColumn);
                const auto& Actors = _Map.OnTile<TD::CTDActor>(uRow, uColumn);
                const auto uCount = std::count(Creeps.begin(), Creeps.end(), _pCreep);
                // Checked on tiles without the creep too, where both counts must be 0: a creep
                // left behind in just one of the two lists is caught here.
                EXPECT_EQ(uCount, std::count(Actors.begin(), Actors.end(), _pCreep));
                EXPECT_LE(uCount, 1);
                if (uCount > 0)
                    Tiles.emplace_back(uRow, uColumn);
            }
        }
        return Tiles;
    }

    CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    CTypedResourceHandle<TD::CCowTemplate> m_Cow;
    CTypedResourceHandle<TD::CTowerTemplate> m_Tower;
    CTypedResourceHandle<TD::CGearTemplate> m_Gear;
    CTypedResourceHandle<TD::CObstacleTemplate> m_Portal;
};

using Tiles = std::vector<std::pair<int, int>>;

// One walk of a creep and the tiles that must list it at the end; what lies between is not
// compared.
struct SRegistrationCase
{
    const char* m_szName;
    bool m_bWide;
    // Must hold at least one position, since the first is also where the creep is placed. The walk
    // then starts with that position again, so each case includes a move to where the creep
    // already is.
    std::vector<CFloat2> m_Moves;
    Tiles m_Expected;
};

// Runs a table of walks on one shared map, emptied after each case. Each must end with the creep
// on exactly the expected tiles, once in the whole-map lists, once among the drawables and
// announced as created once.
TEST_F(MapTest, CreepsAreListedOnTheTilesTheirFootprintCovers)
{
    // The wide creep's collision box spans 60 pixels around its pivot.
    auto Wide = MakeTemplate<TD::CCreepTemplate>("Data/Wide.ahstemplate", "Grunt");
    // Placed on the line between columns 1 and 2, at x = 2 * TileSize, the box reaches 30 pixels
    // to either side and so covers a part of both. Placed at a tile's centre it fits inside that
    // tile.
    Wide->SetCollisionData(MakeCollision("Data/Wide.ahscollision", {{CFloat2(-30, -5), CFloat2(30, 5)}}));
    // The edges differ: a creep at x = -500 is listed in column 0, while one at x = 1e9 or at NaN
    // is on no tile. Even then it stays in the whole-map lists, as the checks after the walk show.
    // Positions of 1e30 must leave nothing behind that spoils the next ordinary move.
    const SRegistrationCase aCases[] = {
        {"one tile", false, {TileCenter(1, 2)}, {{1, 2}}},
        {"twice at one place", false, {TileCenter(1, 2), TileCenter(1, 2)}, {{1, 2}}},
        {"to the next tile", false, {TileCenter(1, 2), TileCenter(1, 3)}, {{1, 3}}},
        {"down a row", false, {TileCenter(1, 2), TileCenter(2, 2), TileCenter(3, 2)}, {{3, 2}}},
        {"spanning two columns", true, {CFloat2(2 * TileSize, TileCenter(4, 0).y)}, {{4, 1}, {4, 2}}},
        {"spanning, then inside one", true, {CFloat2(2 * TileSize, 40), TileCenter(0, 5)}, {{0, 5}}},
        {"left of the grid", false, {CFloat2(-500, TileCenter(2, 0).y)}, {{2, 0}}},
        {"far right of the grid", false, {CFloat2(1e9f, 40)}, {}},
        {"not a number", false, {CFloat2(NaN, NaN)}, {}},
        {"huge, then back", false, {CFloat2(-1e30f, 1e30f), TileCenter(5, 7)}, {{5, 7}}},
    };
    for (const SRegistrationCase& Case : aCases)
    {
        const CTypedResourceHandle<TD::CCreepTemplate>& Template = Case.m_bWide ? Wide : m_Creep;
        std::vector<std::string> Log;
        CLogSubscriber<void(TD::CCreep*)> Created("AlienCreated", &Log);
        // Has to come before the creep is placed, as placing it is what raises the event.
        m_pMap->RegisterToEventAlienCreated(&Created);
        auto* pCreep = Place<TD::CCreep>(Template, Case.m_Moves.front());
        for (const CFloat2& Position : Case.m_Moves)
            pCreep->SetPosition(Position);
        // A second registration at the same place changes nothing.
        m_pMap->Register(pCreep, pCreep->GetPosition());
        EXPECT_EQ(TilesOf(pCreep), Case.m_Expected) << Case.m_szName;
        // One entry after the placing, the moves and the second registration: only joining the map
        // counts as a creation.
        EXPECT_EQ(Log, (std::vector<std::string>{Entry("AlienCreated", pCreep)})) << Case.m_szName;

        // Looked at for the off-grid cases too: a creep whose tile list is empty is still one of
        // the map's creeps.
        std::vector<TD::CCreep*> Creeps = m_pMap->All<TD::CCreep>().ToVector();
        EXPECT_EQ(Creeps, (std::vector<TD::CCreep*>{pCreep})) << Case.m_szName;
        EXPECT_EQ(m_pMap->All<TD::CTDActor>().size(), 1u);
        // The cast picks the interface pointer the drawing list holds. The count must be one, or
        // the creep would be drawn several times in a frame.
        EXPECT_EQ(std::count(m_pMap->GetRenderables().begin(), m_pMap->GetRenderables().end(),
                             static_cast<TD::IRenderableByMap*>(pCreep)),
                  1);
        // The subscriber and its log belong to this turn of the loop, so the map must forget them
        // before the turn ends.
        m_pMap->UnregisterFromEventAlienCreated(&Created);
        EXPECT_TRUE(m_pMap->Unregister(pCreep));
        EXPECT_TRUE(TilesOf(pCreep).empty());
        EXPECT_TRUE(m_pMap->GetRenderables().empty());
        // Takes the creep out of the map's children, so the next case starts empty; the counts of
        // exactly one above rely on that.
        m_pMap->DestroyChildActor(pCreep);
    }
}

// Guards the shortcut of leaving the tile lists alone when a move stays on the same tiles. That
// shortcut is right only while the creep is really listed on this map, so the test breaks the
// condition in two ways: by taking the creep off, and by sending it to a second map.
TEST_F(MapTest, ACreepIsListedAgainAfterLeavingTheMapOrGoingToAnother)
{
    const Tiles Here = {{1, 2}};
    const CFloat2 Centre = TileCenter(1, 2);
    // Moves inside one tile: the lists need no change, yet must be right.
    const CFloat2 Nudged = Centre + CFloat2(3.0f, 0.0f);
    auto* pCreep = Place<TD::CCreep>(m_Creep, Centre);
    ASSERT_EQ(TilesOf(pCreep), Here);

    // Taken off, then moving on the same tile: a move lists nothing, a
    // registration lists it again.
    m_pMap->Unregister(pCreep);
    EXPECT_TRUE(TilesOf(pCreep).empty());
    pCreep->SetPosition(Nudged);
    // Still empty: a position change must not bring back an actor that was taken off. Only an
    // explicit registration does.
    EXPECT_TRUE(TilesOf(pCreep).empty());
    EXPECT_TRUE(m_pMap->All<TD::CCreep>().empty());
    m_pMap->Register(pCreep, pCreep->GetPosition());
    EXPECT_EQ(TilesOf(pCreep), Here);
    std::vector<TD::CCreep*> Creeps = m_pMap->All<TD::CCreep>().ToVector();
    EXPECT_EQ(Creeps, (std::vector<TD::CCreep*>{pCreep}));

    // To another map and back, on the same tile of each.
    auto pOther = std::make_unique<TD::CMap>(MakeMapData("Data/Other.ahsmap", 6, 8), nullptr);
    // Both maps are 6 by 8 and the creep keeps its position, so its tiles have the same row and
    // column on each. Comparing tile numbers alone would wrongly conclude that nothing needs
    // listing.
    pOther->Activate();
    // Changing the map does both halves: it takes the creep off the old map's lists and puts it on
    // the new one's. Who owns the creep is not changed here.
    pCreep->SetMap(pOther.get());
    EXPECT_TRUE(TilesOf(pCreep).empty());
    EXPECT_EQ(TilesOf(pCreep, *pOther), Here);
    pCreep->SetPosition(Centre);
    EXPECT_EQ(TilesOf(pCreep, *pOther), Here);
    // The creep is home again before pOther is destroyed at the end of the test.
    pCreep->SetMap(m_pMap.get());
    EXPECT_TRUE(TilesOf(pCreep, *pOther).empty());
    EXPECT_EQ(TilesOf(pCreep), Here);
    pCreep->SetPosition(Nudged);
    EXPECT_EQ(TilesOf(pCreep), Here);
}

// Subscribes to fourteen events with one log, then performs each action both in a way that should
// be announced and in a way that should not. A single comparison at the end covers the missing,
// the doubled and the misplaced entries alike.
TEST_F(MapTest, EveryEventIsRaisedOnceWithItsArgument)
{
    std::vector<std::string> Log;
    CLogSubscriber<void(const CFloat2&)> PositionChanged("PositionChanged", &Log);
    CLogSubscriber<void()> CogGenerated("CogGenerated", &Log);
    CLogSubscriber<void(TD::CCreep*)> AlienCreated("AlienCreated", &Log), AlienDestroyed("AlienDestroyed", &Log);
    CLogSubscriber<void(TD::CCow*)> CowCreated("CowCreated", &Log), CowDestroyed("CowDestroyed", &Log);
    CLogSubscriber<void(TD::CTower*)> TowerCreated("TowerCreated", &Log), TowerDestroyed("TowerDestroyed", &Log);
    CLogSubscriber<void(TD::CTDObject*)> ObjectCreated("TDObjectCreated", &Log),
        ObjectDestroyed("TDObjectDestroyed", &Log);
    CLogSubscriber<void(TD::CDeckObject*)> DeckCreated("DeckObjectCreated", &Log),
        DeckDestroyed("DeckObjectDestroyed", &Log);
    CLogSubscriber<void(TD::CPortal*)> PortalClosed("PortalClosed", &Log), PortalOpened("PortalOpened", &Log);
    TD::CMap& Map = *m_pMap;
    Map.RegisterToEventPositionChanged(&PositionChanged);
    Map.RegisterToEventCogGenerated(&CogGenerated);
    Map.RegisterToEventAlienCreated(&AlienCreated);
    Map.RegisterToEventAlienDestroyed(&AlienDestroyed);
    Map.RegisterToEventCowCreated(&CowCreated);
    Map.RegisterToEventCowDestroyed(&CowDestroyed);
    Map.RegisterToEventTowerCreated(&TowerCreated);
    Map.RegisterToEventTowerDestroyed(&TowerDestroyed);
    Map.RegisterToEventTDObjectCreated(&ObjectCreated);
    Map.RegisterToEventTDObjectDestroyed(&ObjectDestroyed);
    Map.RegisterToEventDeckObjectCreated(&DeckCreated);
    Map.RegisterToEventDeckObjectDestroyed(&DeckDestroyed);
    Map.RegisterToEventPortalClosed(&PortalClosed);
    Map.RegisterToEventPortalOpened(&PortalOpened);

    // Moves the map itself, not an actor; the new position comes as the event's argument and can
    // be read back at the end.
    Map.SetPosition(CFloat2(12.0f, -4.0f));
    // A gear is the cog of this game, so its arrival is told twice: first as CogGenerated, then as
    // the creation of an object.
    auto* pGear = Place<TD::CGear>(m_Gear, TileCenter(0, 0));
    auto* pCreep = Place<TD::CCreep>(m_Creep, TileCenter(1, 0));
    auto* pCow = Place<TD::CCow>(m_Cow, TileCenter(2, 0));
    auto* pTower = Place<TD::CTower>(m_Tower, TileCenter(3, 0));
    auto Deck = MakeTemplate<TD::CDeckObjectTemplate>("Data/Mine.ahstemplate", "Mine");
    auto* pDeck = new TD::CDeckObject(CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Deck));
    // The deck object is built by hand, so the steps the placing helper does for the others are
    // spelled out here. The raw pointer stays usable after the last step because the map, now its
    // owner, keeps the object alive.
    pDeck->Activate();
    pDeck->SetMap(&Map);
    Map.AddChildActor(std::unique_ptr<TD::CDeckObject>(pDeck));
    auto* pOpen = Place<TD::CPortal>(m_Portal, TileCenter(5, 0));
    auto* pShut = Place<TD::CPortal>(m_Portal, TileCenter(5, 1));
    // Opening a portal directly raises no event. Only the map's own call announces it, and only
    // for portals it really changes.
    pOpen->Open();
    // Only the portal that was shut is told as opened.
    Map.OpenAllPortals();
    pShut->Close();
    // Moves and second registrations raise nothing.
    pCreep->SetPosition(TileCenter(1, 1));
    Map.Register(pTower, pTower->GetPosition());
    // pShut was closed directly and without an event, so the first call has only pOpen to close
    // and the second has none. That leaves one PortalClosed entry in the log.
    Map.CloseAllPortals();
    Map.CloseAllPortals();
    // The common base type lets one loop take off five families. The order of this list is the
    // order in which the destroyed events must appear below.
    for (TD::CMapActor* pActor : std::vector<TD::CMapActor*>{pCreep, pCow, pTower, pGear, pDeck})
        EXPECT_TRUE(Map.Unregister(pActor));
    // Removing what is not registered raises nothing.
    for (TD::CMapActor* pActor : std::vector<TD::CMapActor*>{pCreep, pCow, pTower, pGear, pDeck})
        EXPECT_FALSE(Map.Unregister(pActor));

    // The gear and the portals are cast to CTDObject because that is the pointer their events
    // carry; the text of the address has to match.
    const std::vector<std::string> Expected = {
        "PositionChanged(12,-4)",
        "CogGenerated()",
        Entry("TDObjectCreated", static_cast<TD::CTDObject*>(pGear)),
        Entry("AlienCreated", pCreep),
        Entry("CowCreated", pCow),
        Entry("TowerCreated", pTower),
        Entry("DeckObjectCreated", pDeck),
        Entry("TDObjectCreated", static_cast<TD::CTDObject*>(pOpen)),
        Entry("TDObjectCreated", static_cast<TD::CTDObject*>(pShut)),
        Entry("PortalOpened", pShut),
        Entry("PortalClosed", pOpen),
        Entry("AlienDestroyed", pCreep),
        Entry("CowDestroyed", pCow),
        Entry("TowerDestroyed", pTower),
        Entry("TDObjectDestroyed", static_cast<TD::CTDObject*>(pGear)),
        Entry("DeckObjectDestroyed", pDeck),
    };
    EXPECT_EQ(Log, Expected);
    EXPECT_EQ(Map.GetPosition(), CFloat2(12.0f, -4.0f));
    // Still 1 although the tower has been taken off: this number counts towers that were built,
    // not those standing.
    EXPECT_EQ(Map.GetBuiltTowerCount(), 1u);
    EXPECT_FALSE(pOpen->IsOpen());
    // A tower no longer registered leaves again: nothing changes.
    EXPECT_FALSE(Map.Unregister(pTower));
    EXPECT_EQ(Log.size(), Expected.size());

    // The subscribers are locals, while the map belongs to the fixture and lives longer. Each
    // registration above therefore needs its counterpart here.
    Map.UnregisterFromEventPositionChanged(&PositionChanged);
    Map.UnregisterFromEventCogGenerated(&CogGenerated);
    Map.UnregisterFromEventAlienCreated(&AlienCreated);
    Map.UnregisterFromEventAlienDestroyed(&AlienDestroyed);
    Map.UnregisterFromEventCowCreated(&CowCreated);
    Map.UnregisterFromEventCowDestroyed(&CowDestroyed);
    Map.UnregisterFromEventTowerCreated(&TowerCreated);
    Map.UnregisterFromEventTowerDestroyed(&TowerDestroyed);
    Map.UnregisterFromEventTDObjectCreated(&ObjectCreated);
    Map.UnregisterFromEventTDObjectDestroyed(&ObjectDestroyed);
    Map.UnregisterFromEventDeckObjectCreated(&DeckCreated);
    Map.UnregisterFromEventDeckObjectDestroyed(&DeckDestroyed);
    Map.UnregisterFromEventPortalClosed(&PortalClosed);
    Map.UnregisterFromEventPortalOpened(&PortalOpened);
}

// Checks the pair of events shared by the families against two family events. A listener to the
// shared event hears of an actor before a listener to the family's own event does, both on arrival
// and on leaving.
TEST_F(MapTest, EveryFamilyComesAndGoesThroughTheOneEventBeforeItsOwn)
{
    std::vector<std::string> Log;
    CLogSubscriber<void(TD::CMapActor*)> Created("ActorCreated", &Log), Destroyed("ActorDestroyed", &Log);
    CLogSubscriber<void(TD::CCreep*)> AlienCreated("AlienCreated", &Log);
    CLogSubscriber<void(TD::CTower*)> TowerDestroyed("TowerDestroyed", &Log);
    TD::CMap& Map = *m_pMap;
    Map.RegisterToEventActorCreated(&Created);
    Map.RegisterToEventActorDestroyed(&Destroyed);
    Map.RegisterToEventAlienCreated(&AlienCreated);
    Map.RegisterToEventTowerDestroyed(&TowerDestroyed);

    auto* pCreep = Place<TD::CCreep>(m_Creep, TileCenter(1, 1));
    auto* pTower = Place<TD::CTower>(m_Tower, TileCenter(2, 2));
    // An actor of no family is not listed, whatever it asks.
    auto pPlain = MakePlainActor(MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain"));
    // Naming the map is not enough to be listed, and neither is the explicit registration after
    // it. The actor belongs to no family, so the log stays free of it and removing it reports
    // false.
    pPlain->SetMap(&Map);
    Map.Register(pPlain.get(), TileCenter(2, 2));
    EXPECT_FALSE(Map.Unregister(pPlain.get()));

    // The list of all actors mixes families and keeps the order in which they joined: the creep,
    // then the tower.
    EXPECT_EQ(Map.All<TD::CTDActor>().ToVector(), (std::vector<TD::CTDActor*>{pCreep, pTower}));
    EXPECT_EQ(Map.OnTile<TD::CTDActor>(2, 2).ToVector(), (std::vector<TD::CTDActor*>{pTower}));
    EXPECT_TRUE(Map.OnTile<TD::CCreep>(2, 2).empty());
    EXPECT_EQ(Map.OnTile<TD::CTower>(2, 2).ToVector(), (std::vector<TD::CTower*>{pTower}));
    EXPECT_TRUE(Map.Unregister(pCreep));
    EXPECT_TRUE(Map.Unregister(pTower));
    // The tower's creation and the creep's destruction show only their shared entry, as nobody
    // listens to TowerCreated or AlienDestroyed here.
    const std::vector<std::string> Expected = {
        Entry("ActorCreated", static_cast<TD::CMapActor*>(pCreep)),
        Entry("AlienCreated", pCreep),
        Entry("ActorCreated", static_cast<TD::CMapActor*>(pTower)),
        Entry("ActorDestroyed", static_cast<TD::CMapActor*>(pCreep)),
        Entry("ActorDestroyed", static_cast<TD::CMapActor*>(pTower)),
        Entry("TowerDestroyed", pTower),
    };
    EXPECT_EQ(Log, Expected);
    EXPECT_TRUE(Map.All<TD::CTDActor>().empty());

    Map.UnregisterFromEventActorCreated(&Created);
    Map.UnregisterFromEventActorDestroyed(&Destroyed);
    Map.UnregisterFromEventAlienCreated(&AlienCreated);
    Map.UnregisterFromEventTowerDestroyed(&TowerDestroyed);
}

// Follows the kill counter through the ways a creep can leave: alive, dead and already counted,
// removed twice, and dead without ever having been on the map.
TEST_F(MapTest, EachKilledCreepCountsOnceAtItsDeathOrWhenItLeavesDead)
{
    auto* pAlive = Place<TD::CCreep>(m_Creep, TileCenter(0, 0));
    auto* pDead = Place<TD::CCreep>(m_Creep, TileCenter(0, 1));
    m_pMap->RemoveCreep(pAlive);
    // Leaving alive is no kill.
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 0u);
    // Counted as it dies, off the lists at once; its leaving counts no more.
    pDead->SetLife(0.0f);
    // The count rises inside SetLife, before anything removes the creep, so both RemoveCreep calls
    // below must recognise it as counted already.
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 1u);
    EXPECT_TRUE(m_pMap->All<TD::CCreep>().empty());
    m_pMap->RemoveCreep(pDead);
    m_pMap->RemoveCreep(pDead);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 1u);
    // Dead on no field, never registered: counted when it leaves one.
    TD::CCreep Elsewhere(m_Creep);
    // No map hears of this death, so RemoveCreep is the first to learn of it and adds it: one for
    // pDead and one for this creep make 2.
    Elsewhere.SetLife(0.0f);
    m_pMap->RemoveCreep(&Elsewhere);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 2u);
}

// One family's names, each reached through the actors' base so that the
// families fit one table.
struct SFamilyNames
{
    const char* m_szFamily;
    // Puts an unstarted actor of the family on the map, at (1, 1).
    std::function<TD::CTDActor*()> m_Place;
    // Takes the actors' base type and casts down to the family without a check, so it may only be
    // given an actor of its own family. The same holds for m_Remove.
    std::function<void(TD::CMap&, TD::CTDActor*, const CFloat2&)> m_Add;
    std::function<void(TD::CMap&, TD::CTDActor*)> m_Remove;
    std::function<std::vector<TD::CTDActor*>(const TD::CMap&, uint8_t, uint8_t)> m_OnTile;
    // What the whole-map name leaves in an array that held one null.
    std::function<std::vector<TD::CTDActor*>(const TD::CMap&)> m_Appended;
    // Hands the whole-map name a null array; the map must report it instead of writing.
    std::function<void(const TD::CMap&)> m_AppendToNull;
    // Text the report about the null array has to contain.
    const char* m_szNullArray;
    // Reported by a second removal; null: nothing is.
    const char* m_szRemovedTwice;
};

// Turns one family's member functions into functions with a common signature. T is named by the
// caller, and the exact parameter types then pick the matching member where a name is a template.
template <class T>
SFamilyNames FamilyNames(const char* _szFamily, std::function<TD::CTDActor*()> _Place,
                         void (TD::CMap::*_pAdd)(T*, const CFloat2&), void (TD::CMap::*_pRemove)(T*),
                         TD::CMapActorView<T> (TD::CMap::*_pOnTile)(uint8_t, uint8_t) const,
                         void (TD::CMap::*_pAppend)(std::vector<T*>*) const, const char* _szNullArray,
                         const char* _szRemovedTwice = nullptr)
{
    // The values follow the order of the struct's fields. The lambdas copy the member pointers
    // they capture, as the parameters are gone by the time they are called.
    return {_szFamily,
            std::move(_Place),
            [=](TD::CMap& _Map, TD::CTDActor* _pActor, const CFloat2& _Position) {
                (_Map.*_pAdd)(static_cast<T*>(_pActor), _Position);
            },
            [=](TD::CMap& _Map, TD::CTDActor* _pActor) { (_Map.*_pRemove)(static_cast<T*>(_pActor)); },
            [=](const TD::CMap& _Map, uint8_t _uRow, uint8_t _uColumn) {
                // The view holds pointers of the family's type; copying them into a vector of base
                // pointers lets the results of different families be compared.
                const auto Actors = (_Map.*_pOnTile)(_uRow, _uColumn);
                return std::vector<TD::CTDActor*>(Actors.begin(), Actors.end());
            },
            [=](const TD::CMap& _Map) {
                // Starts with one null entry, so a result of size 1 means that nothing was
                // appended, and a null in front of an actor shows that the earlier content was
                // kept.
                std::vector<T*> Array{nullptr};
                (_Map.*_pAppend)(&Array);
                return std::vector<TD::CTDActor*>(Array.begin(), Array.end());
            },
            [=](const TD::CMap& _Map) { (_Map.*_pAppend)(nullptr); },
            _szNullArray,
            _szRemovedTwice};
}

// The families' own names work the one registry: each lists, finds and
// removes an actor of its family alone, and the all-actors names see it.
TEST_F(MapTest, EachFamilysNamesListFindAndRemoveItsActorsAlone)
{
    using TD::CMap;
    TD::CMap& Map = *m_pMap;
    // Only the registration is looked at: no actor is started.
    auto Spawned = [&](const Engine::CResourceHandle& _Template) {
        // The handle is captured by copy: it is a parameter of the outer lambda, perhaps bound to
        // a temporary, and the inner one runs long after that call has returned.
        return [&, _Template] {
            return TestSupport::PlaceOnMap<TD::CTDActor>(m_Manager, Map, _Template, TileCenter(1, 1), false);
        };
    };
    // The base class of the deck objects, which asks no game parameter.
    const auto Deck = MakeTemplate<TD::CDeckObjectTemplate>("Data/Mine.ahstemplate", "Mine");
    auto DeckObject = [&]() -> TD::CTDActor* {
        auto pObject = std::make_unique<TD::CDeckObject>(CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Deck));
        pObject->Activate();
        // The position is set before the map, so the object is already at (1, 1) when SetMap lists
        // it.
        pObject->SetPosition(TileCenter(1, 1));
        pObject->SetMap(&Map);
        return Map.AddChildActor(std::move(pObject));
    };
    // Only the tower's line has the last argument, because only that family reports the removal of
    // something that is not there.
    const SFamilyNames aCases[] = {
        FamilyNames<TD::CCreep>("creep", Spawned(m_Creep), &CMap::AddCreep, &CMap::RemoveCreep,
                                &CMap::GetCreepsOnTile<>, &CMap::GetCreeps, "_pCreepArray"),
        FamilyNames<TD::CCow>("cow", Spawned(m_Cow), &CMap::AddCow, &CMap::RemoveCow, &CMap::GetCowsOnTile<>,
                              &CMap::GetCows, "_pCowsArray"),
        FamilyNames<TD::CTower>("tower", Spawned(m_Tower), &CMap::AddTower, &CMap::RemoveTower,
                                &CMap::GetTowersOnTile<>, &CMap::GetTowers, "_pTowersArray",
                                "oMapIter != m_TowerMap.End()"),
        FamilyNames<TD::CTDObject>("object", Spawned(m_Gear), &CMap::AddTDObject, &CMap::RemoveTDObject,
                                   &CMap::GetTDObjectsOnTile<>, &CMap::GetTDObjects, "_pTDObjectArray"),
        FamilyNames<TD::CDeckObject>("deck object", DeckObject, &CMap::AddDeckObject, &CMap::RemoveDeckObject,
                                     &CMap::GetDeckObjectsOnTile<>, &CMap::GetDeckObjects, "_pDeckObjectArray"),
    };
    std::vector<std::string> Log;
    CLogSubscriber<void(TD::CMapActor*)> Created("Created", &Log), Destroyed("Destroyed", &Log);
    Map.RegisterToEventActorCreated(&Created);
    Map.RegisterToEventActorDestroyed(&Destroyed);
    for (const SFamilyNames& Case : aCases)
    {
        // Both records are emptied for each case: the exact counts below must not include what the
        // previous family left, its destruction among it.
        Log.clear();
        m_Reports.Clear();
        TD::CTDActor* pActor = Case.m_Place();
        ASSERT_NE(pActor, nullptr) << Case.m_szFamily;
        const std::vector<TD::CTDActor*> Alone = {pActor};
        // Its own registration went through its family's Add.
        EXPECT_EQ(Case.m_OnTile(Map, 1, 1), Alone) << Case.m_szFamily;
        EXPECT_EQ(Map.GetActorsOnTile(1, 1).ToVector(), Alone) << Case.m_szFamily;
        // No other family's name sees it.
        for (const SFamilyNames& Other : aCases)
            if (&Other != &Case)
            {
                EXPECT_TRUE(Other.m_OnTile(Map, 1, 1).empty()) << Case.m_szFamily << " as " << Other.m_szFamily;
                // Size 1 is the null the array began with, so the other family's whole-map name
                // found no actor.
                EXPECT_EQ(Other.m_Appended(Map).size(), 1u) << Case.m_szFamily << " as " << Other.m_szFamily;
            }
        // Appended after what the array held.
        EXPECT_EQ(Case.m_Appended(Map), (std::vector<TD::CTDActor*>{nullptr, pActor})) << Case.m_szFamily;
        Case.m_AppendToNull(Map);
        // Exactly one report: the null array is told once and the call then ends without a second
        // complaint.
        EXPECT_EQ(m_Reports.GetCount(), 1u) << Case.m_szFamily;
        EXPECT_TRUE(m_Reports.Contains(Case.m_szNullArray)) << Case.m_szFamily;
        m_Reports.Clear();

        Case.m_Remove(Map, pActor);
        EXPECT_TRUE(Case.m_OnTile(Map, 1, 1).empty()) << Case.m_szFamily;
        EXPECT_TRUE(Map.GetActorsOnTile(1, 1).empty()) << Case.m_szFamily;
        EXPECT_EQ(Case.m_Appended(Map).size(), 1u) << Case.m_szFamily;
        // The first removal is an ordinary one and must be silent for the towers as well.
        EXPECT_EQ(m_Reports.GetCount(), 0u) << Case.m_szFamily;
        // Removed again: nothing changes, and only the towers' name tells.
        Case.m_Remove(Map, pActor);
        // For the towers a second removal gives one report, for the other families none.
        EXPECT_EQ(m_Reports.GetCount(), Case.m_szRemovedTwice != nullptr ? 1u : 0u) << Case.m_szFamily;
        if (Case.m_szRemovedTwice != nullptr)
        {
            EXPECT_TRUE(m_Reports.Contains(Case.m_szRemovedTwice)) << Case.m_szFamily;
        }

        // Added again it is listed again, once however often it is added.
        Case.m_Add(Map, pActor, pActor->GetPosition());
        // A second Add for an actor already listed must change neither the lists nor the log.
        Case.m_Add(Map, pActor, pActor->GetPosition());
        EXPECT_EQ(Case.m_OnTile(Map, 1, 1), Alone) << Case.m_szFamily;
        EXPECT_EQ(Case.m_Appended(Map), (std::vector<TD::CTDActor*>{nullptr, pActor})) << Case.m_szFamily;
        const TD::CMapActor* pMapActor = pActor;
        // Three entries for the whole case: the first placing, the first removal and the first Add
        // after it. The repeated removal and the repeated Add leave no trace. The pointer is taken
        // as CMapActor, the type these events carry.
        EXPECT_EQ(Log, (std::vector<std::string>{Entry("Created", pMapActor), Entry("Destroyed", pMapActor),
                                                 Entry("Created", pMapActor)}))
            << Case.m_szFamily;
        // Empties tile (1, 1) for the next family, whose checks expect to be alone there.
        Map.DestroyChildActor(pActor);
    }
    Map.UnregisterFromEventActorCreated(&Created);
    Map.UnregisterFromEventActorDestroyed(&Destroyed);
}

// Taking one cow out must close the gap and keep the others in order, not move the last into the
// free place. Cow numbers are used as indices, so callers see any reordering.
TEST_F(MapTest, CowsKeepTheirRegistrationOrder)
{
    std::vector<TD::CCow*> Cows;
    for (uint8_t uColumn = 0; uColumn < 4; ++uColumn)
        Cows.push_back(Place<TD::CCow>(m_Cow, TileCenter(2, uColumn)));
    m_pMap->Unregister(Cows[1]);
    ASSERT_EQ(m_pMap->GetCowCount(), 3u);
    EXPECT_EQ(m_pMap->GetCow(0), Cows[0]);
    // Index 1 now gives what was the third cow; swapping the last one in would have given Cows[3].
    EXPECT_EQ(m_pMap->GetCow(1), Cows[2]);
    EXPECT_EQ(m_pMap->GetCow(2), Cows[3]);
    EXPECT_EQ(m_pMap->All<TD::CCow>().ToVector(), (std::vector<TD::CCow*>{Cows[0], Cows[2], Cows[3]}));
    // Counts by kind.
    Place<TD::CGear>(m_Gear, TileCenter(0, 0));
    Place<TD::CPortal>(m_Portal, TileCenter(0, 1));
    Place<TD::CTower>(m_Tower, TileCenter(0, 2));
    EXPECT_EQ(m_pMap->GetCogCount(), 1u);
    // The portal is the only obstacle placed: it counts because its class derives from the
    // obstacle's.
    EXPECT_EQ(m_pMap->GetObstacleCount(), 1u);
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
    EXPECT_FALSE(m_pMap->IsThereAGenerator());
    EXPECT_FALSE(m_pMap->IsTileEmpty(0, 2));
    EXPECT_TRUE(m_pMap->IsTileEmpty(1, 2));
}

// The map's questions about kinds look at every listed actor of the family
// and count the actors of their kind alone, the kind's own kinds included
// (a portal is an obstacle); only an active generator makes one.
TEST_F(MapTest, KindQuestionsCountTheirKindAmongTheListedFamily)
{
    const auto Rock = MakeTemplate<TD::CObstacleTemplate>("Data/Rock.ahstemplate", "Obstacle");
    const auto Generator = MakeTemplate<TD::CTowerTemplate>("Data/Generator.ahstemplate", "Generator");
    struct SPlaced
    {
        // Only the template is needed in the table: {m_Gear} leaves the flag below at true.
        Engine::CResourceHandle m_Template;
        bool m_bActive = true;
    };
    struct SCase
    {
        const char* m_szName;
        std::vector<SPlaced> m_Actors;
        uint32_t m_uObstacles;
        uint32_t m_uCogs;
        bool m_bGenerator;
    };
    // In "every family" the one rock and the two gears are counted, while tower, cow and creep add
    // nothing. In "an active generator" the cannon beside it shows that being a tower is not
    // enough.
    const SCase aCases[] = {
        {"nothing", {}, 0, 0, false},
        {"a cog", {{m_Gear}}, 0, 1, false},
        {"an obstacle and a portal", {{Rock}, {m_Portal}}, 2, 0, false},
        {"every family", {{m_Gear}, {m_Gear}, {Rock}, {m_Tower}, {m_Cow}, {m_Creep}}, 1, 2, false},
        {"an active generator", {{m_Tower}, {Generator}}, 0, 0, true},
        {"an inactive generator", {{Generator, false}}, 0, 0, false},
    };
    for (const SCase& Case : aCases)
    {
        std::vector<TD::CTDActor*> Placed;
        // Each actor gets a column of its own on row 0. The longest case has six actors, which
        // fits the eight columns.
        uint8_t uColumn = 0;
        for (const SPlaced& Actor : Case.m_Actors)
        {
            TD::CTDActor* pActor = TestSupport::PlaceOnMap<TD::CTDActor>(m_Manager, *m_pMap, Actor.m_Template,
                                                                          TileCenter(0, uColumn++), false);
            ASSERT_NE(pActor, nullptr) << Case.m_szName;
            // Switched off after it was placed, so the actor is still listed; the question about
            // generators has to look at its state as well.
            if (!Actor.m_bActive)
                pActor->Deactivate();
            Placed.push_back(pActor);
        }
        EXPECT_EQ(m_pMap->GetObstacleCount(), Case.m_uObstacles) << Case.m_szName;
        EXPECT_EQ(m_pMap->GetCogCount(), Case.m_uCogs) << Case.m_szName;
        EXPECT_EQ(m_pMap->IsThereAGenerator(), Case.m_bGenerator) << Case.m_szName;
        // The next case counts from zero, so this one's actors have to go.
        for (TD::CTDActor* pActor : Placed)
            m_pMap->DestroyChildActor(pActor);
    }
}

// Draw order is by key, smallest first, and drawables with equal keys keep the order the previous
// frame left. If the sort did not keep it, overlapping things of the same key could change places
// from frame to frame.
TEST_F(MapTest, EqualKeysKeepTheirOrderFrameAfterFrame)
{
    Engine::CRecordingRenderer Renderer(Engine::CUInt2(64, 64), Engine::CUInt2(64, 64));
    Renderer.Init();
    Engine::CRenderTarget* pTarget = Renderer.GetDefaultTarget();
    std::vector<std::string> Log;
    // The map draws them; the test keeps them.
    CKeyedDrawable A("A", 0x80100000u, &Log);
    CKeyedDrawable B("B", 0x80100000u, &Log);
    CKeyedDrawable C("C", 0x80080000u, &Log);
    CKeyedDrawable D("D", 0x80100000u, &Log);
    CKeyedDrawable High("High", 0xFFEC0000u, &Log);
    CKeyedDrawable Back("Back", 0x61928000u, &Log);
    CKeyedDrawable* pA = &A;
    CKeyedDrawable* pB = &B;
    CKeyedDrawable* pC = &C;
    for (CKeyedDrawable* pDrawable : {pA, pB, &High, pC, &D, &Back})
        m_pMap->AddRenderable(pDrawable);

    using Order = std::vector<std::string>;
    // Keys compare as unsigned numbers.
    m_pMap->Render(pTarget);
    // As unsigned numbers 0x61928000 < 0x80080000 < 0x80100000 < 0xFFEC0000, so Back comes first.
    // Read as signed, the keys from 0x80000000 up would be negative and Back would be drawn last.
    // A, B and D share a key and stay in the order they were added.
    EXPECT_EQ(Log, (Order{"Back", "C", "A", "B", "D", "High"}));
    Log.clear();
    m_pMap->Render(pTarget);
    // The second frame sorts a list that is already in order; nothing may move.
    EXPECT_EQ(Log, (Order{"Back", "C", "A", "B", "D", "High"}));
    // C joins the others' key: it stays before them, where the last frame
    // left it.
    Log.clear();
    pC->m_uKey = 0x80100000u;
    m_pMap->Render(pTarget);
    EXPECT_EQ(Log, (Order{"Back", "C", "A", "B", "D", "High"}));
    Log.clear();
    // Puts A above B and D but still below High. The two frames that follow share one log, so the
    // order is expected twice.
    pA->m_uKey = 0x80180000u;
    m_pMap->Render(pTarget);
    m_pMap->Render(pTarget);
    EXPECT_EQ(Log, (Order{"Back", "C", "B", "D", "A", "High", "Back", "C", "B", "D", "A", "High"}));
    // Removing takes every occurrence.
    m_pMap->AddRenderable(pB);
    // B was added a second time just before, so the list holds it twice. One call takes both out,
    // and no B is drawn in the next frame.
    m_pMap->RemoveRenderable(pB);
    Log.clear();
    m_pMap->Render(pTarget);
    EXPECT_EQ(Log, (Order{"Back", "C", "D", "A", "High"}));
    // The drawables are locals of this test, and the map would otherwise keep pointers to them
    // after they are gone.
    for (CKeyedDrawable* pDrawable : {pA, pC, &High, &D, &Back})
        m_pMap->RemoveRenderable(pDrawable);
    EXPECT_TRUE(m_pMap->GetRenderables().empty());
    Renderer.Release();
}

struct SPastureCase
{
    const char* m_szName;
    // Per pasture tile in order: grab point, occupied.
    std::vector<std::pair<bool, bool>> m_Pastures;
    // Column of the expected pasture on row 1, or -1 when none may be found.
    int m_iExpected;
};

// A free tile that is no grab point wins at once, the first one met. Otherwise the last free grab
// point is taken: "G1 G2" gives 1, not 0. An occupied tile is passed over whatever its kind, so
// "N1 taken, G1" gives 1 too.
TEST_F(MapTest, FreePastureIsTheFirstThatIsNoGrabPointElseTheLastFree)
{
    const SPastureCase aCases[] = {
        {"G1 N1 G2", {{true, false}, {false, false}, {true, false}}, 1},
        {"G1 G2", {{true, false}, {true, false}}, 1},
        {"N1 taken, G1", {{false, true}, {true, false}}, 1},
        {"all taken", {{false, true}, {true, true}}, -1},
        {"N1 first", {{false, false}, {true, false}}, 0},
        {"none", {}, -1},
    };
    int iMap = 0;
    for (const SPastureCase& Case : aCases)
    {
        // Two rows of four tiles under a name of their own for each case. The flags set below are
        // written into this data, so the cases must not share it.
        auto Data = MakeMapData(("Data/Pastures" + std::to_string(iMap++) + ".ahsmap").c_str(), 2, 4);
        for (size_t i = 0; i < Case.m_Pastures.size(); ++i)
        {
            TD::CTile* pTile = Data->GetTile(1, static_cast<uint8_t>(i));
            pTile->AddFlag(TD::CTileFlag::Pasture());
            if (Case.m_Pastures[i].first)
                pTile->AddFlag(TD::CTileFlag::GrabPoint());
        }
        TD::CMap Map(Data, nullptr);
        Map.CreatePastures();
        ASSERT_EQ(Map.GetPastures().size(), Case.m_Pastures.size()) << Case.m_szName;
        for (size_t i = 0; i < Case.m_Pastures.size(); ++i)
        {
            TD::CPasture* pPasture = Map.GetPasture(1, static_cast<uint8_t>(i));
            ASSERT_NE(pPasture, nullptr);
            // The index counts tiles row by row over the whole grid, not pastures: row 1 of a map
            // with four columns starts at 1 * 4 = 4.
            EXPECT_EQ(pPasture->m_uIndex, 4 + i);
            EXPECT_EQ(pPasture->m_Position, TileCenter(1, static_cast<uint8_t>(i)));
            if (Case.m_Pastures[i].second)
                // Only compared with null.
                pPasture->m_pOccupant = reinterpret_cast<TD::IPastureOccupant*>(&Map);
        }
        TD::CPasture* pFound = Map.FindFreePasture();
        if (Case.m_iExpected < 0)
            EXPECT_EQ(pFound, nullptr) << Case.m_szName;
        else
            EXPECT_EQ(pFound, Map.GetPasture(1, static_cast<uint8_t>(Case.m_iExpected))) << Case.m_szName;
        // Row 0 has no pasture tile, so asking there gives null and not the nearest pasture.
        EXPECT_EQ(Map.GetPasture(0, 0), nullptr);
    }
}

// A field may have a pasture on every tile, and each cow set out asks for
// its own: each is found without going through the others.
TEST_F(MapTest, EachPastureIsFoundWithoutLookingAtTheOthers)
{
    // 60 by 60 makes 3,600 pastures, enough for a search through them to stand out clearly from a
    // direct look-up.
    constexpr uint8_t kSide = 60;
    auto Data = MakeMapData("Data/PastureEverywhere.ahsmap", kSide, kSide);
    for (uint8_t uRow = 0; uRow < kSide; ++uRow)
        for (uint8_t uColumn = 0; uColumn < kSide; ++uColumn)
            Data->GetTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Pasture());
    TD::CMap Map(Data, nullptr);
    Map.CreatePastures();
    // Read after the pastures were made, so only the look-ups are measured.
    const uint64_t uBefore = Map.GetPasturesLookedAt();
    for (uint8_t uRow = 0; uRow < kSide; ++uRow)
        for (uint8_t uColumn = 0; uColumn < kSide; ++uColumn)
        {
            const TD::CPasture* pPasture = Map.GetPasture(uRow, uColumn);
            ASSERT_NE(pPasture, nullptr);
            EXPECT_EQ(pPasture->m_uIndex, uint32_t(uRow) * kSide + uColumn);
        }
    // Allows two looks for each tile, 7,200 in all. Searching from the front would need 1 + 2 +
    // ... + 3,600, which is about 6.5 million.
    EXPECT_LE(Map.GetPasturesLookedAt() - uBefore, uint64_t(2) * kSide * kSide);
}

// Many drawn things may go in one frame: each is taken off the drawing list
// without a search through it, and the others keep their order.
TEST_F(MapTest, ManyDrawnThingsGoingInOneFrameAreTakenOffWithoutASearchEach)
{
    constexpr size_t kDrawn = 2000;
    std::vector<std::string> Log;
    std::vector<std::unique_ptr<CKeyedDrawable>> Drawn;
    for (size_t i = 0; i < kDrawn; ++i)
    {
        // The drawables share one key, so sorting cannot tell them apart and the order at the end
        // comes from adding and removing alone.
        Drawn.push_back(std::make_unique<CKeyedDrawable>(std::to_string(i), 0x80100000u, &Log));
        m_pMap->AddRenderable(Drawn.back().get());
    }
    const uint64_t uBefore = m_pMap->GetDrawListLookedAt();
    std::vector<TD::IRenderableByMap*> Kept;
    for (size_t i = 0; i < kDrawn; ++i)
        if (i % 3 == 0)
            Kept.push_back(Drawn[i].get());
        else
            m_pMap->RemoveRenderable(Drawn[i].get());
    // Of the 2,000 drawables 1,333 are removed and 8,000 looks are allowed. A search from the
    // front for each of them would pass the kept ones again and again and need over 440,000.
    EXPECT_LE(m_pMap->GetDrawListLookedAt() - uBefore, uint64_t(4 * kDrawn));
    // The 667 drawables with an index divisible by 3 stay, in the order they were added.
    EXPECT_EQ(m_pMap->GetRenderables(), Kept);
    for (TD::IRenderableByMap* pKept : Kept)
        m_pMap->RemoveRenderable(pKept);
    EXPECT_TRUE(m_pMap->GetRenderables().empty());
}

// Many actors may leave at once (a level's end, a blast): each is taken off
// its family, actor and tile lists without a search through them, and the
// others keep their order on every list.
TEST_F(MapTest, ManyActorsLeavingAreTakenOffTheirListsWithoutASearchEach)
{
    // The creeps all stand on one tile, so the family list, the list of all actors and both lists
    // of that tile each hold 600 entries.
    constexpr size_t kActors = 600;
    std::vector<TD::CCreep*> Creeps;
    for (size_t i = 0; i < kActors; ++i)
        Creeps.push_back(Place<TD::CCreep>(m_Creep, TileCenter(1, 2)));
    const uint64_t uBefore = m_pMap->GetListEntriesLookedAt();
    std::vector<TD::CCreep*> Kept;
    // From the last, which a search from the front finds last, and from the
    // first, which every other entry moves down after.
    size_t uLeft = 0;
    // The test compares i before lowering it, so the body sees 599 down to 300. Written this way
    // the unsigned index is never lowered below the bound and cannot wrap around.
    for (size_t i = kActors; i-- > kActors / 2;)
        if (i % 3 != 0)
            uLeft += m_pMap->Unregister(Creeps[i]) ? 1 : 0;
    for (size_t i = 0; i < kActors / 2; ++i)
        if (i % 3 != 0)
            uLeft += m_pMap->Unregister(Creeps[i]) ? 1 : 0;
    // Indices divisible by 3 stay, which is 200 of 600; each of the other 400 must report that it
    // was listed.
    EXPECT_EQ(uLeft, kActors - kActors / 3);
    for (size_t i = 0; i < kActors; i += 3)
        Kept.push_back(Creeps[i]);
    EXPECT_EQ(m_pMap->GetCreepsOnTile(1, 2).size(), Kept.size());
    EXPECT_EQ(m_pMap->All<TD::CCreep>().ToVector(), Kept);
    EXPECT_EQ(m_pMap->OnTile<TD::CCreep>(1, 2).ToVector(), Kept);
    EXPECT_EQ(m_pMap->All<TD::CTDActor>().ToVector(), (std::vector<TD::CTDActor*>(Kept.begin(), Kept.end())));
    EXPECT_EQ(m_pMap->GetActorsOnTile(1, 2).ToVector(), (std::vector<TD::CTDActor*>(Kept.begin(), Kept.end())));
    // Read after the lists were walked, so removal work that is put off until the next reading
    // falls inside the measure too. The limit is 9,600 looks for 400 removals from several lists
    // each.
    EXPECT_LE(m_pMap->GetListEntriesLookedAt() - uBefore, uint64_t(16 * kActors));
}

// A wide actor covers many tiles: a move is listed at a cost in step with
// the tiles it covers, not with their square.
TEST_F(MapTest, AWideActorMovesAtACostInStepWithTheTilesItCovers)
{
    // The fixture's map is far too small for this, so the test replaces it with one of 200 by 200
    // tiles.
    constexpr uint8_t kSide = 200;
    m_pMap = std::make_unique<TD::CMap>(MakeMapData("Data/Wide.ahsmap", kSide, kSide), nullptr);
    m_pMap->Activate();
    TD::CMap& Map = *m_pMap;
    // 120 tiles wide and 40 high around its pivot: about 4,800 tiles.
    auto Wide = MakeTemplate<TD::CCreepTemplate>("Data/Huge.ahstemplate", "Grunt");
    Wide->SetCollisionData(MakeCollision(
        "Data/Huge.ahscollision", {{CFloat2(-60 * TileSize, -20 * TileSize), CFloat2(60 * TileSize, 20 * TileSize)}}));
    // Standing at row 100 and column 70, the box spans rows 80 to 120 and columns 10 to 130. That
    // lies wholly on the grid, so no part of it is cut off.
    auto* pCreep = Place<TD::CCreep>(Wide, TileCenter(100, 70));
    size_t uCovered = 0;
    for (uint8_t uRow = 0; uRow < kSide; ++uRow)
        for (uint8_t uColumn = 0; uColumn < kSide; ++uColumn)
            uCovered += Map.OnTile<TD::CCreep>(uRow, uColumn).size();
    // Guards the test itself: with a small footprint the limit below would be met by any method.
    ASSERT_GT(uCovered, 4000u);
    const uint64_t uBefore = Map.GetListEntriesLookedAt();
    // A column at a time, then a jump far enough that no tile stays.
    constexpr int kMoves = 4;
    for (int i = 1; i <= kMoves; ++i)
        pCreep->SetPosition(TileCenter(100, static_cast<uint8_t>(70 + i)));
    // From rows 80 to 120 the creep goes to rows 20 to 60. No tile is shared, so each old entry
    // must be taken out and each new one made.
    pCreep->SetPosition(TileCenter(40, 70));
    // Eight looks for each covered tile in each of five moves, some 200,000 in all. Searching the
    // covered tiles once for each covered tile would cost over 16 million for a single move.
    EXPECT_LE(Map.GetListEntriesLookedAt() - uBefore, uint64_t(8) * (kMoves + 1) * uCovered);
    // The three tiles show the final place: the pivot's tile is listed once, (100, 130) was
    // covered only before the jump, and (60, 10) is a corner of the new footprint.
    EXPECT_EQ(Map.OnTile<TD::CCreep>(40, 70).size(), 1u);
    EXPECT_EQ(Map.OnTile<TD::CCreep>(100, 130).size(), 0u);
    EXPECT_EQ(Map.OnTile<TD::CCreep>(60, 10).size(), 1u);
}

// A handler reached from an iteration may take an actor before the one
// visited off the map and then read the list (counting, choosing a target):
// the iteration still visits every actor that stays, once.
TEST_F(MapTest, AnIterationVisitsEveryStayingActorWhenAHandlerReadsTheListAfterOneLeft)
{
    std::vector<TD::CCreep*> Creeps;
    for (size_t i = 0; i < 4; ++i)
        Creeps.push_back(Place<TD::CCreep>(m_Creep, TileCenter(1, 2)));
    // The family pass comes first and takes Creeps[0] off the map, so the tile pass begins with
    // three creeps.
    for (const bool bTile : {false, true})
    {
        SCOPED_TRACE(bTile ? "tile" : "family");
        std::vector<TD::CCreep*> Visited;
        const auto View = bTile ? m_pMap->OnTile<TD::CCreep>(1, 2) : m_pMap->All<TD::CCreep>();
        for (TD::CCreep* pCreep : View)
        {
            Visited.push_back(pCreep);
            // At the second creep the one before it is taken off. If the list closed up at once,
            // the third would slide into the second's place and the loop would step over it.
            if (Visited.size() == 2)
            {
                m_pMap->Unregister(Visited.front());
                const auto Again = bTile ? m_pMap->OnTile<TD::CCreep>(1, 2) : m_pMap->All<TD::CCreep>();
                // Reading anew inside the loop must already show the change: the removed creep is
                // gone from the front, and size() agrees with the number of entries really walked.
                EXPECT_EQ(Again.front(), Visited[1]);
                EXPECT_EQ(Again.ToVector().size(), Again.size());
            }
        }
        // The removed creep had been visited already, so it still appears in Visited. That makes
        // four in the family pass, and the remaining three in the tile pass.
        EXPECT_EQ(Visited, (bTile ? std::vector<TD::CCreep*>{Creeps[1], Creeps[2], Creeps[3]} : Creeps));
    }
}

// Zones may ask for removal while the map is walking them. Deleting them on the spot would pull
// the list, and the running zone itself, from under the map's feet, so the deletion has to wait
// for the end of the pass.
TEST_F(MapTest, ZoneRemovedDuringThePassIsDeletedAfterIt)
{
    int iDeleted = 0;
    auto pFirstOwned = std::make_unique<CTestZone>(m_pMap.get(), &iDeleted);
    auto pSecondOwned = std::make_unique<CTestZone>(m_pMap.get(), &iDeleted);
    auto pThirdOwned = std::make_unique<CTestZone>(m_pMap.get(), &iDeleted);
    // The map takes the ownership below, so plain pointers are kept to steer the zones and to read
    // the third one afterwards.
    CTestZone* pFirst = pFirstOwned.get();
    CTestZone* pSecond = pSecondOwned.get();
    CTestZone* pThird = pThirdOwned.get();
    m_pMap->AddZone(std::move(pFirstOwned));
    m_pMap->AddZone(std::move(pSecondOwned));
    m_pMap->AddZone(std::move(pThirdOwned));
    // The first removes itself and the second; both still run this pass.
    pSecond->m_pRemove = pSecond;
    pFirst->m_pRemove = pFirst;
    m_pMap->Update(0.1f);
    EXPECT_EQ(iDeleted, 2);
    EXPECT_EQ(m_pMap->GetZoneCount(), 1u);
    // The third zone ran once although two before it were removed in the same pass: it was neither
    // skipped nor run twice.
    EXPECT_EQ(pThird->m_iUpdates, 1);
    // Outside the pass a removed zone goes at once.
    m_pMap->RemoveZone(pThird);
    EXPECT_EQ(m_pMap->GetZoneCount(), 0u);
    EXPECT_EQ(iDeleted, 3);
    m_pMap->Update(0.1f);
    // Another pass finds nothing left to delete; a zone kept on a waiting list by mistake would be
    // counted again here.
    EXPECT_EQ(iDeleted, 3);
    // The map deletes the zones it still has.
    m_pMap->AddZone(std::make_unique<CTestZone>(m_pMap.get(), &iDeleted));
    // The map has to go before iDeleted does, since the last zone's destructor still writes to
    // that counter.
    m_pMap.reset();
    EXPECT_EQ(iDeleted, 4);
}

// The map deletes what it owns (its children, what left the field, its
// effects) and only lets go of what others own: nothing is deleted twice.
TEST_F(MapTest, DestroyedMapDeletesWhatItOwnsAndLetsGoOfTheRest)
{
    int iDeleted = 0;
    std::vector<std::string> Log;
    // Stays on the drawing list when the map is destroyed, and its counter shows who deletes it.
    auto pTrail = std::make_unique<CKeyedDrawable>("Trail", 0x80000000u, &Log, &iDeleted);
    m_pMap->AddRenderable(pTrail.get());
    // Handles are kept because plain pointers could not be asked afterwards whether their actor
    // still exists.
    const Base::CHandle<Base::CActor> Creep(Place<TD::CCreep>(m_Creep, TileCenter(1, 1)));
    const Base::CHandle<Base::CActor> Tower(Place<TD::CTower>(m_Tower, TileCenter(2, 2)));
    auto* pLeaving = Place<TD::CGear>(m_Gear, TileCenter(3, 3));
    const Base::CHandle<Base::CActor> Leaving(pLeaving);
    // Takes the gear off the field but does not delete it yet. The map's destruction thus meets an
    // actor that is on no list and only waits for its deletion.
    pLeaving->Despawn();
    ASSERT_EQ(m_pMap->GetActorsWaitingForDeletion(), 1u);
    // An actor on the field that belongs to another parent stays its own.
    Base::CActor Elsewhere;
    std::unique_ptr<TD::CCow> pCowOwned = m_Manager.CreateActor<TD::CCow>(m_Cow);
    TD::CCow* pCow = pCowOwned.get();
    pCow->Activate();
    // The cow is listed on this map, but ownership goes to Elsewhere two lines on. Being on the
    // field and being owned by the map are separate things.
    pCow->SetMap(m_pMap.get());
    const Base::CHandle<Base::CActor> Cow(pCow);
    Elsewhere.AddChildActor(std::move(pCowOwned));
    // An actor that names the map without being listed forgets it.
    auto pLoose = MakePlainActor(MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain"));
    pLoose->SetMap(m_pMap.get());

    m_pMap.reset();
    EXPECT_EQ(iDeleted, 0);
    EXPECT_FALSE(Creep.IsAlive());
    EXPECT_FALSE(Tower.IsAlive());
    EXPECT_FALSE(Leaving.IsAlive());
    // Stops the test if the cow is gone, as the next lines read through the plain pointer.
    ASSERT_TRUE(Cow.IsAlive());
    // The survivors must no longer name the map, or they would call into a deleted object when
    // they next move or leave.
    EXPECT_EQ(pCow->GetMap(), nullptr);
    EXPECT_EQ(pCow->GetParentActor(), &Elsewhere);
    EXPECT_EQ(pLoose->GetMap(), nullptr);
    // Deleted here by its owner, for the first and only time; a count of 2 would mean that the map
    // had deleted it as well.
    pTrail.reset();
    EXPECT_EQ(iDeleted, 1);
    Elsewhere.DestroyAllChildActors();
    EXPECT_FALSE(Cow.IsAlive());
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// An actor may be destroyed from a handler that its own move called. It must leave the lists at
// once, but its memory has to stay until the calls above the handler have returned, so the map
// deletes it in its next update.
TEST_F(MapTest, ActorDestroyedInsideItsOwnEventIsUnlinkedAtOnceAndDeletedAtTheNextUpdate)
{
    // A gear that destroys itself when it moves.
    class CSelfDestroying : public Base::CEventSubscriber<void(TD::CTDActor*, const CFloat2&, const CFloat2&)>
    {
    public:
        void Call(TD::CTDActor* _pActor, const CFloat2& /*_Old*/, const CFloat2& /*_New*/) override
        {
            // The gear's own SetPosition is still running further up the call chain and goes on
            // using the gear when this handler returns.
            _pActor->Destroy();
            // The actor is still whole for the code that raised the event.
            m_bStillThere = _pActor->GetTemplate().IsValidHandle();
        }
        bool m_bStillThere = false;
    } Subscriber;
    std::vector<std::string> Log;
    CLogSubscriber<void(TD::CTDObject*)> Destroyed("TDObjectDestroyed", &Log);
    m_pMap->RegisterToEventTDObjectDestroyed(&Destroyed);

    auto* pGear = Place<TD::CGear>(m_Gear, TileCenter(1, 1));
    const Base::CHandle<Base::CActor> Handle(pGear);
    pGear->RegisterToEventMoved(&Subscriber);
    pGear->SetPosition(TileCenter(1, 2));
    EXPECT_TRUE(Subscriber.m_bStillThere);
    // Handles read it as gone at once; the map keeps it until its update.
    EXPECT_FALSE(Handle.IsAlive());
    // Reading through the plain pointer is still allowed here, because the deletion waits for
    // Update.
    EXPECT_TRUE(pGear->IsPendingDestruction());
    EXPECT_FALSE(pGear->IsActive());
    EXPECT_EQ(Log, (std::vector<std::string>{Entry("TDObjectDestroyed", static_cast<TD::CTDObject*>(pGear))}));
    // The destruction came in the middle of a move, so neither the tile it left nor the one it was
    // going to may list it.
    EXPECT_TRUE(m_pMap->OnTile<TD::CTDObject>(1, 1).empty());
    EXPECT_TRUE(m_pMap->OnTile<TD::CTDObject>(1, 2).empty());
    EXPECT_TRUE(m_pMap->GetRenderables().empty());
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 1u);
    // A second destruction meanwhile changes nothing.
    pGear->Destroy();
    // Has to come before the update below, which deletes the gear.
    pGear->UnregisterFromEventMoved(&Subscriber);

    m_pMap->Update(0.1f);
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 0u);
    EXPECT_EQ(Log.size(), 1u);
    m_pMap->UnregisterFromEventTDObjectDestroyed(&Destroyed);
}

// A frame of the map reached while an actor that left the field is still
// inside its own move (a handler of the move ran it) keeps the actor: it is
// deleted by the first update after the move is over, and until then the
// map counts it among the actors that are busy.
TEST_F(MapTest, ActorDestroyedInsideItsOwnMoveOutlivesAnUpdateRunDuringIt)
{
    class CDestroyAndUpdate : public Base::CEventSubscriber<void(TD::CTDActor*, const CFloat2&, const CFloat2&)>
    {
    public:
        explicit CDestroyAndUpdate(TD::CMap& _Map) : m_Map(_Map) {}
        void Call(TD::CTDActor* _pActor, const CFloat2& /*_Old*/, const CFloat2& /*_New*/) override
        {
            // Taken off first, so the gear no longer knows a subscriber that is local to the test,
            // and the handler runs only once.
            _pActor->UnregisterFromEventMoved(this);
            _pActor->Destroy();
            // An update run from here would normally delete what waits. The gear must be spared,
            // as its move has not returned yet.
            m_Map.Update(0.1f);
            m_uWaiting = m_Map.GetActorsWaitingForDeletion();
            m_bBusy = m_Map.IsAnyActorBusy();
        }
        TD::CMap& m_Map;
        size_t m_uWaiting = 0;
        bool m_bBusy = false;
    } Subscriber(*m_pMap);
    auto* pGear = Place<TD::CGear>(m_Gear, TileCenter(1, 1));
    pGear->RegisterToEventMoved(&Subscriber);
    EXPECT_FALSE(m_pMap->IsAnyActorBusy());
    pGear->SetPosition(TileCenter(1, 2));
    // Read inside the handler after the nested update: the gear still waited, so that update left
    // it alone.
    EXPECT_EQ(Subscriber.m_uWaiting, 1u);
    EXPECT_TRUE(Subscriber.m_bBusy);
    // The move is over, so the gear is no longer busy although it still waits. The next update may
    // now delete it.
    EXPECT_FALSE(m_pMap->IsAnyActorBusy());
    m_pMap->Update(0.1f);
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 0u);
}

// A dead creep asked to end again while it ends (from inside its own
// destroyed event, then by its destruction) leaves once: one event, one
// kill, one deletion.
TEST_F(MapTest, ACreepEndedAgainWhileItEndsIsEndedOnce)
{
    class CEndsAgain : public Base::CEventSubscriber<void(TD::CCreep*)>
    {
    public:
        void Call(TD::CCreep* _pCreep) override
        {
            ++m_iCalls;
            // Asks the creep to leave while it is already leaving; without a guard in the creep or
            // the map this would raise the event again and call this handler without end.
            _pCreep->Despawn();
        }
        int m_iCalls = 0;
    } Subscriber;
    m_pMap->RegisterToEventAlienDestroyed(&Subscriber);
    auto* pCreep = Place<TD::CCreep>(m_Creep, TileCenter(1, 1));
    pCreep->SetLife(0.0f);
    ASSERT_TRUE(pCreep->IsDead());
    // Two more requests to end, after the death has already taken the creep off the map. The plain
    // pointer is good for both because nothing is deleted before the update.
    pCreep->Despawn();
    pCreep->Destroy();
    EXPECT_EQ(Subscriber.m_iCalls, 1);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 1u);
    // Queued for deletion once; a second entry would have the update delete the same creep twice.
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 1u);
    m_pMap->UnregisterFromEventAlienDestroyed(&Subscriber);
    m_pMap->Update(0.1f);
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 0u);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 1u);
}

TEST_F(MapTest, PortalIsFoundOnlyOnItsDummyTile)
{
    auto* pPortal = Place<TD::CPortal>(m_Portal, TileCenter(3, 3));
    // The portal does stand here, but the tile lacks the flag, so the question is answered with
    // null.
    EXPECT_EQ(m_pMap->GetPortalOnTile(3, 3), nullptr);
    m_pMap->GetTile(3, 3)->AddFlag(TD::CTileFlag::PortalDummy());
    EXPECT_EQ(m_pMap->GetPortalOnTile(3, 3), pPortal);
    m_pMap->GetTile(3, 4)->AddFlag(TD::CTileFlag::PortalDummy());
    // The opposite case: the flag is there but no portal is. A portal one column away does not
    // count.
    EXPECT_EQ(m_pMap->GetPortalOnTile(3, 4), nullptr);
    m_pMap->OpenAllPortals();
    EXPECT_TRUE(pPortal->IsOpen());
}

TEST_F(MapTest, ObstacleMadeOnATileStandsOnItsCentre)
{
    // Held as a plain resource handle, so the class of the actor comes from what the template says
    // and not from the handle's type.
    const Engine::CResourceHandle Template = m_Portal;
    TD::CObstacle* pObstacle = m_pMap->CreateActorOnTile(Template, 2, 5);
    ASSERT_NE(pObstacle, nullptr);
    EXPECT_TRUE(pObstacle->IsTypeOf(TD::CPortal::GetStaticType()));
    EXPECT_TRUE(pObstacle->IsActive());
    // The map is the parent and therefore the owner; the caller gets a pointer it must not delete.
    EXPECT_EQ(pObstacle->GetParentActor(), m_pMap.get());
    EXPECT_EQ(pObstacle->GetPosition(), TileCenter(2, 5));
    EXPECT_EQ(m_pMap->OnTile<TD::CTDObject>(2, 5).ToVector(), (std::vector<TD::CTDObject*>{pObstacle}));
    // An empty handle gives null and nothing is made.
    EXPECT_EQ(m_pMap->CreateActorOnTile(Engine::CResourceHandle(), 2, 5), nullptr);

    // A template whose class is no obstacle gives none, its file named.
    TestSupport::CLogRecorder Log;
    EXPECT_EQ(m_pMap->CreateActorOnTile(m_Creep, 1, 1), nullptr);
    // The creep template was turned down before anything reached the tile.
    EXPECT_TRUE(m_pMap->OnTile<TD::CTDObject>(1, 1).ToVector().empty());
    EXPECT_TRUE(Log.Contains("Grunt.ahstemplate makes no actor"));
}

struct SPointCase
{
    CFloat2 m_Position;
    int m_iRow;
    int m_iColumn;
};

TEST_F(MapTest, PointsOffTheGridGiveTheNearestTile)
{
    // On 6 rows and 8 columns, x = 8 * TileSize lies exactly one past the last column and gives 7,
    // and a NaN x gives column 7 too. Values like 1e30 do not fit an integer, and converting them
    // before clamping would be undefined in C++, so they test that the clamp comes first.
    const SPointCase aCases[] = {
        {TileCenter(2, 3), 2, 3},      {CFloat2(-10, -10), 0, 0},   {CFloat2(1e9f, 1e9f), 5, 7},
        {CFloat2(NaN, 40), 0, 7},      {CFloat2(-1e30f, 1e30f), 5, 0}, {CFloat2(8 * TileSize, 0), 0, 7},
    };
    for (const SPointCase& Case : aCases)
        EXPECT_EQ(m_pMap->GetTileAtPosition(Case.m_Position),
                  m_pMap->GetTile(static_cast<uint8_t>(Case.m_iRow), static_cast<uint8_t>(Case.m_iColumn)))
            << Case.m_Position.x << "," << Case.m_Position.y;
    EXPECT_FLOAT_EQ(m_pMap->GetTileWidth(), TileSize);
    EXPECT_FLOAT_EQ(m_pMap->GetTileHeight(), TileSize);
    // Coordinates are written {column, row}: {7, 5} is the last tile, {8, 5} is one column too far
    // and {7, 6} one row too far.
    EXPECT_TRUE(m_pMap->IsValidTile({7, 5}));
    EXPECT_FALSE(m_pMap->IsValidTile({8, 5}));
    EXPECT_FALSE(m_pMap->IsValidTile({7, 6}));
}
} // namespace

namespace
{
// An actor can make another from a template named in its own. The new one goes to the maker's
// parent, not to the maker, so it does not depend on the maker's life; it needs a parent, a
// template and a map to land on.
TEST_F(MapTest, GeneratedActorJoinsItsMakerAsASibling)
{
    auto Maker = MakeTemplate<TD::CTDActorTemplate>("Data/Maker.ahstemplate", "Plain");
    Maker->SetGeneratedActorTemplate(m_Gear);
    // Given to the map first, so that the maker has a parent to hand the new actor to.
    ActorTest::CPlainActor* pMaker = m_pMap->AddChildActor(MakePlainActor(Maker));
    pMaker->SetMap(m_pMap.get());
    pMaker->SetPosition(TileCenter(3, 4));
    std::vector<std::string> Log;
    CLogSubscriber<void()> Cog("CogGenerated", &Log);
    m_pMap->RegisterToEventCogGenerated(&Cog);

    pMaker->SpawnGeneratedActor();
    EXPECT_EQ(Log, (std::vector<std::string>{"CogGenerated()"}));
    // Found on the maker's tile, which shows that the gear was both placed there and registered
    // with the map.
    const auto& Objects = m_pMap->OnTile<TD::CTDObject>(3, 4);
    ASSERT_EQ(Objects.size(), 1u);
    TD::CTDObject* pGear = Objects.front();
    EXPECT_TRUE(pGear->IsTypeOf(TD::CGear::GetStaticType()));
    EXPECT_EQ(pGear->GetParentActor(), m_pMap.get());
    EXPECT_TRUE(pGear->IsActive());
    EXPECT_EQ(pGear->GetPosition(), TileCenter(3, 4));

    // A maker without a parent has nobody to give the new actor to, and one
    // without a template nothing to make: nothing happens.
    auto pOrphan = MakePlainActor(Maker);
    // This one has the map and the template but no parent, so only the missing parent can stop it.
    pOrphan->SetMap(m_pMap.get());
    pOrphan->SpawnGeneratedActor();
    auto pBarren = MakePlainActor(MakeTemplate<TD::CTDActorTemplate>("Data/Barren.ahstemplate", "Plain"));
    pBarren->SpawnGeneratedActor();
    // Still the one gear from the first maker, and still the one event.
    EXPECT_EQ(m_pMap->GetCogCount(), 1u);
    EXPECT_EQ(Log.size(), 1u);
    m_pMap->UnregisterFromEventCogGenerated(&Cog);
}
} // namespace

namespace
{
using Cells = std::vector<std::pair<int, int>>;

// Writes the row first, while the coordinate itself is built column first. The order of the
// neighbours is kept, as the test compares it too.
Cells CellsOf(const TD::CMap::CNeighbours& _Tiles)
{
    Cells Result;
    for (const TD::STileCoord& Tile : _Tiles)
        Result.emplace_back(Tile.m_uRow, Tile.m_uColumn);
    return Result;
}

struct SNeighbourCase
{
    const char* m_szName;
    // No rows: a map without data.
    uint8_t m_uRows;
    uint8_t m_uColumns;
    uint8_t m_uRow;
    uint8_t m_uColumn;
    Cells m_Four;
    Cells m_Eight;
};

// Checks order as well as content: a search that takes the first of several equal neighbours would
// change its result if the order changed.
TEST_F(MapTest, NeighboursAreTheTilesAroundOnTheGridAboveBelowLeftRightOrRowByRow)
{
    // For (1, 1) the four are above (0, 1), below (2, 1), left (1, 0) and right (1, 2); the eight
    // run row by row and leave out the middle. Tiles off the grid are left out and the rest keep
    // their order.
    const SNeighbourCase aCases[] = {
        {"inside", 3, 4, 1, 1, {{0, 1}, {2, 1}, {1, 0}, {1, 2}},
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {"top left corner", 3, 4, 0, 0, {{1, 0}, {0, 1}}, {{0, 1}, {1, 0}, {1, 1}}},
        {"top right corner", 3, 4, 0, 3, {{1, 3}, {0, 2}}, {{0, 2}, {1, 2}, {1, 3}}},
        {"bottom left corner", 3, 4, 2, 0, {{1, 0}, {2, 1}}, {{1, 0}, {1, 1}, {2, 1}}},
        {"bottom right corner", 3, 4, 2, 3, {{1, 3}, {2, 2}}, {{1, 2}, {1, 3}, {2, 2}}},
        {"top edge", 3, 4, 0, 2, {{1, 2}, {0, 1}, {0, 3}}, {{0, 1}, {0, 3}, {1, 1}, {1, 2}, {1, 3}}},
        {"right edge", 3, 4, 1, 3, {{0, 3}, {2, 3}, {1, 2}}, {{0, 2}, {0, 3}, {1, 2}, {2, 2}, {2, 3}}},
        // A clamped point lies one past the edge: its neighbours on the grid.
        {"past the bottom edge", 3, 4, 3, 1, {{2, 1}}, {{2, 0}, {2, 1}, {2, 2}}},
        {"past the right edge", 3, 4, 1, 4, {{1, 3}}, {{0, 3}, {1, 3}, {2, 3}}},
        {"single row", 1, 4, 0, 1, {{0, 0}, {0, 2}}, {{0, 0}, {0, 2}}},
        {"single tile", 1, 1, 0, 0, {}, {}},
        {"no grid", 0, 0, 0, 0, {}, {}},
    };
    int iMap = 0;
    for (const SNeighbourCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        const std::string strName = "Data/Neighbours" + std::to_string(iMap++) + ".ahsmap";
        // Without rows the map gets an empty handle and has no grid; asking it for neighbours must
        // give an empty list.
        TD::CMap Map(Case.m_uRows > 0 ? MakeMapData(strName.c_str(), Case.m_uRows, Case.m_uColumns)
                                      : CTypedResourceHandle<TD::CMapData>(),
                     nullptr);
        EXPECT_EQ(Map.HasGrid(), Case.m_uRows > 0);
        EXPECT_EQ(CellsOf(Map.GetFourNeighbours(Case.m_uRow, Case.m_uColumn)), Case.m_Four);
        EXPECT_EQ(CellsOf(Map.GetEightNeighbours(Case.m_uRow, Case.m_uColumn)), Case.m_Eight);
    }
}

TEST_F(MapTest, FlaggedTilesAreFoundRowByRowCarryingEveryBitOfTheFlag)
{
    auto Data = MakeMapData("Data/Flagged.ahsmap", 3, 4);
    // Column by column the order would be (2, 0), (0, 2), (1, 3).
    for (const auto& [iRow, iColumn] : Cells{{1, 3}, {2, 0}, {0, 2}})
        Data->GetTile(static_cast<uint8_t>(iRow), static_cast<uint8_t>(iColumn))
            ->AddFlag(TD::CTileFlag::PortalDummy());
    // Adds Path to a tile that already has PortalDummy, and to (1, 1), which has nothing else.
    // Only (2, 0) then carries both bits.
    Data->GetTile(2, 0)->AddFlag(TD::CTileFlag::Path());
    Data->GetTile(1, 1)->AddFlag(TD::CTileFlag::Path());
    // A tile the data lacks is skipped, flagged or not.
    Data->DestroyTile(2, 3);
    TD::CMap Map(Data, nullptr);
    // One flag made of two bits, to show that a tile must carry both; sharing one of them is not
    // enough.
    const TD::CTileFlag PathPortal(TD::CTileFlag::Path().GetValue() | TD::CTileFlag::PortalDummy().GetValue(),
                                   Base::CCRCString("PathPortal"));

    const auto Visited = [&Map](const TD::CTileFlag& _Flag) {
        Cells Result;
        Map.ForEachTileWithFlag(_Flag, [&](uint8_t _uRow, uint8_t _uColumn, TD::CTile* _pTile) {
            // The pointer handed over must be the tile at the row and column handed over with it.
            EXPECT_EQ(_pTile, Map.GetTile(_uRow, _uColumn));
            Result.emplace_back(_uRow, _uColumn);
        });
        return Result;
    };
    EXPECT_EQ(Visited(TD::CTileFlag::PortalDummy()), (Cells{{0, 2}, {1, 3}, {2, 0}}));
    // (1, 1) has Path and (0, 2) has PortalDummy, but neither has both, so they are left out.
    EXPECT_EQ(Visited(PathPortal), (Cells{{2, 0}}));
    // None asks for no bit, so each tile that exists matches: 12 places less the one destroyed.
    EXPECT_EQ(Visited(TD::CTileFlag::None()).size(), 11u);
    Cells Missing;
    int iTiles = 0;
    // Unlike the search by flag, this walk does visit the place without a tile and passes null, so
    // its callers have to check the pointer.
    Map.ForEachTile([&](uint8_t _uRow, uint8_t _uColumn, TD::CTile* _pTile) {
        ++iTiles;
        if (_pTile == nullptr)
            Missing.emplace_back(_uRow, _uColumn);
    });
    EXPECT_EQ(iTiles, 12);
    EXPECT_EQ(Missing, (Cells{{2, 3}}));

    // Turns the optional answer into a list of one cell or none, so that it compares like the
    // other results.
    const auto First = [&Map](const TD::CTileFlag& _Flag, std::optional<TD::STileCoord> _Except = std::nullopt) {
        const std::optional<TD::STileCoord> Found = Map.FindFirstTileWithFlag(_Flag, _Except);
        return Found ? Cells{{Found->m_uRow, Found->m_uColumn}} : Cells{};
    };
    EXPECT_EQ(First(TD::CTileFlag::PortalDummy()), (Cells{{0, 2}}));
    // STileCoord is {column, row}.
    EXPECT_EQ(First(TD::CTileFlag::PortalDummy(), TD::STileCoord{2, 0}), (Cells{{1, 3}}));
    // The excepted tile does not carry the flag, so the answer is the same as without an
    // exception.
    EXPECT_EQ(First(TD::CTileFlag::PortalDummy(), TD::STileCoord{1, 1}), (Cells{{0, 2}}));
    // Column 0, row 2 is the only tile with both bits; with it excepted nothing is left to find.
    EXPECT_EQ(First(PathPortal, TD::STileCoord{0, 2}), Cells{});
    EXPECT_EQ(First(TD::CTileFlag::Rock()), Cells{});

    // Without a grid nothing is visited or found.
    TD::CMap Empty(CTypedResourceHandle<TD::CMapData>(), nullptr);
    EXPECT_FALSE(Empty.HasGrid());
    int iCalls = 0;
    Empty.ForEachTile([&](uint8_t, uint8_t, TD::CTile*) { ++iCalls; });
    // None would match any tile at all, so no call here means that there was no tile to visit.
    Empty.ForEachTileWithFlag(TD::CTileFlag::None(), [&](uint8_t, uint8_t, TD::CTile*) { ++iCalls; });
    EXPECT_EQ(iCalls, 0);
    EXPECT_FALSE(Empty.FindFirstTileWithFlag(TD::CTileFlag::None()).has_value());
}

// Walkers share a map's copy of a path instead of holding the data's own, so a later change to the
// data cannot move the way under them. The test covers sharing, a changed source, a second map and
// the end of the first map.
TEST_F(MapTest, PathCopiesAreSharedWithinAMapAndNeverWithAnother)
{
    auto Data = MakeMapData("Data/Paths.ahsmap", 2, 4);
    Maths::CLinearSpline Path;
    Path.AddWaypoint(CFloat2(0.0f, 0.5f * TileSize));
    Path.AddWaypoint(CFloat2(4.0f * TileSize, 0.5f * TileSize));
    Data->SetWaypoints(Path);
    auto pFirst = std::make_unique<TD::CMap>(Data, nullptr);
    // Refers to the path inside the data, not to a copy: the address stays the same when the
    // waypoints are set anew further down.
    const Maths::CLinearSpline& Source = pFirst->GetWaypoints();

    const std::shared_ptr<Maths::CLinearSpline> pTaken = pFirst->TakePath(Source);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_NE(pTaken.get(), &Source);
    // Asking again with nothing changed gives the same object, not an equal one.
    EXPECT_EQ(pFirst->TakePath(Source), pTaken);

    // The data's path changed where it lies: a new copy; the one walked
    // keeps the waypoints it was taken with.
    Path.AddWaypoint(CFloat2(4.0f * TileSize, 1.5f * TileSize));
    Data->SetWaypoints(Path);
    // Same address, new content: a map that recognised a path by its address alone would hand out
    // the old copy here.
    const std::shared_ptr<Maths::CLinearSpline> pChanged = pFirst->TakePath(Source);
    EXPECT_NE(pChanged, pTaken);
    // The earlier copy still has its two waypoints, so whoever is walking it is not disturbed.
    EXPECT_EQ(pTaken->GetWaypointCount(), 2u);
    EXPECT_EQ(pChanged->GetWaypointCount(), 3u);

    // Another map over the same data meets the same address with the same
    // waypoints: it hands out a copy of its own.
    auto pSecond = std::make_unique<TD::CMap>(Data, nullptr);
    // Makes sure that both maps really look at the same path in the data, without which the next
    // comparison would prove nothing.
    ASSERT_EQ(&pSecond->GetWaypoints(), &Source);
    const std::shared_ptr<Maths::CLinearSpline> pOther = pSecond->TakePath(Source);
    EXPECT_NE(pOther, pChanged);
    EXPECT_EQ(pSecond->TakePath(Source), pOther);

    // A copy outlives the map that handed it out.
    pFirst.reset();
    EXPECT_EQ(pChanged->GetWaypointCount(), 3u);
    // Four tiles along the row and one down to the next make 5 * TileSize, so the copy still holds
    // its full content after the map has gone.
    EXPECT_FLOAT_EQ(pChanged->GetLength(), 5.0f * TileSize);
}
} // namespace
