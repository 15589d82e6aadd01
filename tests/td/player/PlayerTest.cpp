/*
 * Checks the player's cog count and the rules of its deck of slots, mostly by comparing recorded
 * events and slot names with expected lists. The cog tests run on a bare player, while the deck
 * tests derive from the player fixture because they need templates, a map and the hand. Changes
 * are heard through recorders registered as event subscribers, so both the old and new values and
 * the order of calls can be checked. The last test joins the two halves: one reset must drop the
 * held tool, empty the deck and the cogs, and lock the tools.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "td/actors/towers/Producers.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using Change = std::pair<uint32_t, uint32_t>;
using PlayerTest::TRecorder;

// Cog changes heard, and the count a subscriber reads while it hears one.
struct SCogLog
{
    // The recorder's lambda holds this log's address and a reference to the player, so the log
    // must stay where it was built and the player must outlive any event it hears. Cogs given
    // before the log is built are not in it.
    explicit SCogLog(TD::CTYXPlayer& _Player)
        : m_Recorder([this, &_Player](uint32_t _uOld, uint32_t _uNew) {
              m_Changes.emplace_back(_uOld, _uNew);
              m_Seen.push_back(_Player.GetCogCount());
          })
    {
        _Player.RegisterToEventCogCountChanged(&m_Recorder);
    }
    std::vector<Change> m_Changes;
    std::vector<uint32_t> m_Seen;
    // Declared after the two vectors its lambda fills, so it is built after them and destroyed
    // before them.
    TRecorder<void(uint32_t, uint32_t)> m_Recorder;
};

// One row of the table: a starting count, one add or remove, and what must follow. An empty change
// list means the call was refused without raising an event, which differs from a change of zero.
struct SCogCase
{
    const char* m_szName;
    uint32_t m_uStart;
    bool m_bAdd;
    uint32_t m_uAmount;
    uint32_t m_uExpected;
    std::vector<Change> m_Changes;
};

TEST(PlayerCogs, AddAndRemoveAreWholeOrNothing)
{
    // Unsigned sums wrap: 5 + Huge would give 4, and 5 + (Huge - 2) would give 2. Both would pass
    // a limit check made on the sum, so these rows demand that the amount be refused before it can
    // wrap.
    constexpr uint32_t Huge = std::numeric_limits<uint32_t>::max();
    const SCogCase aCases[] = {
        {"up to 9998", 9990, true, 8, 9998, {{9990, 9998}}},
        {"9999 refused", 9990, true, 9, 9990, {}},
        {"one more at 9998 refused", 9998, true, 1, 9998, {}},
        {"zero still raises", 12, true, 0, 12, {{12, 12}}},
        {"a huge amount cannot wrap", 5, true, Huge, 5, {}},
        {"an amount that would wrap to 2", 5, true, Huge - 2u, 5, {}},
        {"remove more than held", 5, false, 6, 5, {}},
        {"remove all", 5, false, 5, 0, {{5, 0}}},
        {"remove zero", 7, false, 0, 7, {{7, 7}}},
        {"remove a huge amount", 5, false, Huge, 5, {}},
    };
    for (const SCogCase& Case : aCases)
    {
        TD::CTYXPlayer Player;
        // Given before the log registers, so only the tested call is recorded. The start itself
        // must be an accepted amount, at most 9998.
        Player.AddCogs(Case.m_uStart);
        SCogLog Log(Player);
        if (Case.m_bAdd)
            Player.AddCogs(Case.m_uAmount);
        else
            Player.RemoveCogs(Case.m_uAmount);
        EXPECT_EQ(Player.GetCogCount(), Case.m_uExpected) << Case.m_szName;
        EXPECT_EQ(Log.m_Changes, Case.m_Changes) << Case.m_szName;
        // Raised after the count was stored.
        for (uint32_t uSeen : Log.m_Seen)
            EXPECT_EQ(uSeen, Case.m_uExpected) << Case.m_szName;
    }
}

TEST(PlayerCogs, ResetEmptiesBeforeItTellsAndNothingAtZero)
{
    TD::CTYXPlayer Player;
    SCogLog Log(Player);
    // Unlike adding or removing zero, which raises an event with equal values, a reset at zero
    // stays silent.
    Player.ResetCogs();
    EXPECT_TRUE(Log.m_Changes.empty());
    Player.AddCogs(40);
    Player.ResetCogs();
    EXPECT_EQ(Player.GetCogCount(), 0u);
    EXPECT_EQ(Log.m_Changes, (std::vector<Change>{{0, 40}, {40, 0}}));
    // Every subscriber reads the count it is told of.
    EXPECT_EQ(Log.m_Seen, (std::vector<uint32_t>{40, 0}));
}

// Cogs given by a handler of the reset's own event are kept, as they would
// be given just after it, and the count is the last one subscribers heard.
TEST(PlayerCogs, CogsGivenInsideTheResetsEventAreKept)
{
    TD::CTYXPlayer Player;
    Player.AddCogs(20);
    bool bGiven = false;
    // The flag lets the giver act once, so a further event that reports zero could not make it
    // give again.
    TRecorder<void(uint32_t, uint32_t)> Giver([&](uint32_t, uint32_t _uNew) {
        if (_uNew == 0 && !std::exchange(bGiven, true))
            Player.AddCogs(5);
    });
    Player.RegisterToEventCogCountChanged(&Giver);
    // Registered after the giver on purpose: if the nested change were delivered at once, this log
    // would hear 0 to 5 before 20 to 0.
    SCogLog Log(Player);
    Player.ResetCogs();
    EXPECT_EQ(Player.GetCogCount(), 5u);
    // A subscriber after the giver hears the changes in the order made too.
    EXPECT_EQ(Log.m_Changes, (std::vector<Change>{{20, 0}, {0, 5}}));
    Player.UnregisterFromEventCogCountChanged(&Giver);
}

class DeckTest : public PlayerTest::PlayerFixture
{
protected:
    // Slots made with the same path are expected to share one template, which the comparison tests
    // rely on. The class name decides whether the deck counts the slot as a generator.
    TD::CSlot SlotOf(const char* _szTemplate, const char* _szName = "", uint32_t _uCost = 0,
                     const char* _szClassName = "CannonTower")
    {
        TD::CSlot Slot;
        Slot.SetTemplate(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(
            MakeTemplate<TD::CTowerTemplate>(_szTemplate, _szClassName)));
        Slot.SetName(_szName);
        Slot.SetCost(_uCost);
        return Slot;
    }
    static std::vector<std::string> Names(const TD::CDeck& _Deck)
    {
        std::vector<std::string> Names;
        for (uint32_t u = 0; u < _Deck.GetSlotCount(); ++u)
            Names.push_back(_Deck.GetSlot(u).GetName());
        return Names;
    }
};

TEST_F(DeckTest, TheBoundRefusesAndALowerBoundKeepsTheSlots)
{
    TD::CDeck Deck;
    EXPECT_EQ(Deck.GetMaxSlotCount(), 4u);
    // Five slots for four places: "e" is refused and the first four keep their order.
    for (const char* szName : {"a", "b", "c", "d", "e"})
        Deck.AddSlot(SlotOf((std::string("Data/") + szName + ".ahstemplate").c_str(), szName));
    EXPECT_EQ(Names(Deck), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Lowering the limit below the current count drops nothing, but "f" is refused while four
    // slots are held.
    Deck.SetMaxSlotCount(2);
    Deck.AddSlot(SlotOf("Data/f.ahstemplate", "f"));
    EXPECT_EQ(Deck.GetSlotCount(), 4u);
    Deck.RemoveSlotAt(1);
    EXPECT_EQ(Names(Deck), (std::vector<std::string>{"a", "c", "d"}));
    // Out of range: nothing.
    Deck.RemoveSlotAt(3);
    EXPECT_EQ(Deck.GetSlotCount(), 3u);
}

TEST_F(DeckTest, SlotsAreTheSameByTemplateOnly)
{
    TD::CDeck Deck;
    const TD::CSlot First = SlotOf("Data/Twin.ahstemplate", "first", 10);
    const TD::CSlot Second = SlotOf("Data/Twin.ahstemplate", "second", 99);
    const TD::CSlot Other = SlotOf("Data/Other.ahstemplate", "first", 10);
    EXPECT_FALSE(First != Second);
    EXPECT_TRUE(First != Other);
    Deck.AddSlot(First);
    Deck.AddSlot(Other);
    Deck.AddSlot(Second);
    EXPECT_TRUE(Deck.IsSlotInDeck(Second));
    // The index of the first slot of the template, the count when none.
    const TD::CSlot NoSlot;
    const struct
    {
        const TD::CSlot& m_Slot;
        bool m_bFound;
        uint32_t m_uIndex;
    } Cases[] = {{Second, true, 0}, {Other, true, 1}, {NoSlot, false, 3}};
    for (const auto& Case : Cases)
    {
        // A start value that no case expects, so the check proves the index is written even when
        // nothing is found.
        uint32_t uIndex = 99;
        EXPECT_EQ(Deck.FindSlot(Case.m_Slot, &uIndex), Case.m_bFound) << Case.m_uIndex;
        EXPECT_EQ(uIndex, Case.m_uIndex);
    }
    // Only the first slot of the template goes.
    Deck.RemoveSlot(Second);
    // The slot at index 0 went, although the one passed in was named "second". The "first" left
    // here is the name of Other, not of the removed slot.
    EXPECT_EQ(Names(Deck), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(Deck.IsSlotInDeck(First));
    // Two empty slots are the same; an empty one is no filled one.
    const TD::CSlot Empty;
    EXPECT_TRUE(Empty.IsEmtpy());
    EXPECT_FALSE(Empty != TD::CSlot());
    EXPECT_FALSE(Deck.IsSlotInDeck(Empty));
    Deck.RemoveSlot(Empty);
    // A search for the empty slot gives the count as its index, so removal must stop at not found
    // and leave both slots.
    EXPECT_EQ(Deck.GetSlotCount(), 2u);
}

// Read from the slots: two generators' slots and one taken out still leave
// one, and Clear leaves none.
TEST_F(DeckTest, GeneratorsAreTheGeneratorSlotsInTheDeck)
{
    TD::CDeck Deck;
    const TD::CSlot Generator = SlotOf("Data/g.ahstemplate", "g", 0, TD::CGenerator::ClassName);
    const TD::CSlot OtherGenerator = SlotOf("Data/h.ahstemplate", "h", 0, TD::CGenerator::ClassName);
    EXPECT_FALSE(Deck.HasGenerator());
    Deck.AddSlot(SlotOf("Data/c.ahstemplate"));
    EXPECT_FALSE(Deck.HasGenerator());
    Deck.AddSlot(Generator);
    Deck.AddSlot(OtherGenerator);
    // One of two generators goes, so a plain flag cleared on removal would fail the next check.
    Deck.RemoveSlot(Generator);
    EXPECT_TRUE(Deck.HasGenerator());
    Deck.RemoveSlot(OtherGenerator);
    EXPECT_FALSE(Deck.HasGenerator());
    Deck.AddSlot(Generator);
    Deck.Clear();
    EXPECT_FALSE(Deck.HasGenerator());
    EXPECT_TRUE(Deck.IsEmpty());
}

TEST_F(DeckTest, ResetBetweenLevelsEmptiesEverythingAndLocksTheTools)
{
    Player().AddSlot(SlotOf("Data/s.ahstemplate"));
    Player().AddSlot(SlotOf("Data/s.ahstemplate"));
    Player().GetDeck()->AddSlot(SlotOf("Data/gen.ahstemplate", "gen", 0, TD::CGenerator::ClassName));
    ASSERT_TRUE(Player().GetDeck()->HasGenerator());
    Player().AddCogs(70);
    // Unlocked and held, so the reset has a real tool to drop and a lock to restore.
    Player().GetScrapperTool()->Unlock();
    Hand().ToggleScrapper();
    ASSERT_TRUE(Player().GetScrapperTool()->IsGrabbed());
    std::vector<std::string> Order;
    TRecorder<void(TD::CPlayerSkill*)> Dropped([&](TD::CPlayerSkill*) { Order.push_back("dropped"); });
    // Notes the deck's size at the moment of the event, which shows whether the deck was emptied
    // before the cogs.
    TRecorder<void(uint32_t, uint32_t)> Cogs([&](uint32_t, uint32_t) {
        Order.push_back("cogs, deck " + std::to_string(Player().GetDeck()->GetSlotCount()));
    });
    Player().GetScrapperTool()->RegisterToEventDropped(&Dropped);
    Player().RegisterToEventCogCountChanged(&Cogs);

    Player().Reset();
    // The order is part of the contract: the tool is let go first, and a cog subscriber already
    // sees an empty deck.
    EXPECT_EQ(Order, (std::vector<std::string>{"dropped", "cogs, deck 0"}));
    EXPECT_EQ(Player().GetSlotCount(), 0u);
    EXPECT_TRUE(Player().GetDeck()->IsEmpty());
    EXPECT_FALSE(Player().GetDeck()->HasGenerator());
    EXPECT_EQ(Player().GetCogCount(), 0u);
    EXPECT_FALSE(Hand().IsUsingTool());
    for (TD::CPlayerSkill* pTool : std::initializer_list<TD::CPlayerSkill*>{
             Player().GetBuildTowerTool(), Player().GetScrapperTool(), Player().GetZapperTool(), Player().GetCowBellTool()})
        EXPECT_TRUE(pTool->IsLocked());
    Player().UnregisterFromEventCogCountChanged(&Cogs);
}
} // namespace
