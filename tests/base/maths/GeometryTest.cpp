// Rectangles, circles, colour transformations, ranges and the interval table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/maths/Color.h"
#include "base/maths/ColorTransformation.h"
#include "base/maths/IntervalTable.h"
#include "base/maths/Range.h"
#include "base/maths/Rectangle.h"
#include "tests/support/TestSupport.h"

using Maths::CCircle;
using Maths::CRectangle;

namespace
{
TEST(RectangleTest, Intersect)
{
    struct Case
    {
        CRectangle m_B;
        bool m_bIntersects;
        CRectangle m_Overlap;
        const char* m_szWhat;
    };
    const CRectangle A(CFloat2(0, 0), CFloat2(10, 10));
    // A mark that no overlap in the table equals. Rows without an intersection expect it back,
    // which proves that Intersect leaves the output alone when it returns false.
    const CRectangle Untouched(CFloat2(-99, -99), CFloat2(-99, -99));
    // The overlap runs from the larger of the two minimums to the smaller of the two maximums:
    // (0,0)-(10,10) with (5,5)-(15,20) gives (5,5)-(10,10). Borders belong to the rectangles, so a
    // shared edge counts and gives an overlap of no width, and a shared corner gives a single
    // point.
    const Case Cases[] = {
        {CRectangle(CFloat2(5, 5), CFloat2(15, 20)), true,
         CRectangle(CFloat2(5, 5), CFloat2(10, 10)), "overlap"},
        {CRectangle(CFloat2(2, 3), CFloat2(4, 5)), true, CRectangle(CFloat2(2, 3), CFloat2(4, 5)),
         "inside"},
        {CRectangle(CFloat2(10, 2), CFloat2(12, 8)), true,
         CRectangle(CFloat2(10, 2), CFloat2(10, 8)), "shared edge"},
        {CRectangle(CFloat2(10, 10), CFloat2(11, 11)), true,
         CRectangle(CFloat2(10, 10), CFloat2(10, 10)), "shared corner"},
        {CRectangle(CFloat2(10.5f, 0), CFloat2(12, 8)), false, Untouched, "right"},
        {CRectangle(CFloat2(-5, 0), CFloat2(-0.5f, 8)), false, Untouched, "left"},
        {CRectangle(CFloat2(0, 11), CFloat2(5, 12)), false, Untouched, "below"},
        {CRectangle(CFloat2(0, -3), CFloat2(5, -1)), false, Untouched, "above"},
    };
    for (const Case& c : Cases)
    {
        CRectangle Out = Untouched;
        EXPECT_EQ(Maths::Intersect(A, c.m_B, &Out), c.m_bIntersects) << c.m_szWhat;
        EXPECT_EQ(Out.m_Min, c.m_Overlap.m_Min) << c.m_szWhat;
        EXPECT_EQ(Out.m_Max, c.m_Overlap.m_Max) << c.m_szWhat;
    }
    EXPECT_EQ(CRectangle(CFloat2(1, 2), CFloat2(4, 8)).GetSize(), CFloat2(3, 6));

    // Without an output the answer is still true, but the null pointer is reported once.
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_TRUE(Maths::Intersect(A, A, nullptr));
    EXPECT_EQ(Recorder.GetCount(), 1u);
}

TEST(RectangleTest, CircleIntersectsRectangle)
{
    struct Case
    {
        CCircle m_Circle;
        bool m_bIntersects;
        const char* m_szWhat;
    };
    const CRectangle Rectangle(CFloat2(0, 0), CFloat2(10, 10));
    // What counts is the distance from the centre to the nearest point of the rectangle, and
    // reaching it exactly is enough. From (13,14) the nearest point is the corner (10,10), 3
    // across and 4 down, so the distance is 5: radius 5 touches and 4.9 does not. A test against
    // the rectangle widened by the radius would wrongly accept the second.
    const Case Cases[] = {
        {CCircle(CFloat2(5, 5), 1), true, "centre inside"},
        {CCircle(CFloat2(12, 5), 2), true, "touches the right edge"},
        {CCircle(CFloat2(12, 5), 1.9f), false, "short of the right edge"},
        {CCircle(CFloat2(13, 14), 5), true, "touches the corner"},
        {CCircle(CFloat2(13, 14), 4.9f), false, "short of the corner"},
        {CCircle(CFloat2(-3, 5), 3), true, "touches the left edge"},
        {CCircle(CFloat2(5, -2), 1), false, "above"},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(Maths::CircleIntersectsRectangle(c.m_Circle, Rectangle), c.m_bIntersects)
            << c.m_szWhat;

    CCircle Moved(CFloat2(1, 1), 1);
    Moved.Translate(CFloat2(2, 3));
    EXPECT_EQ(Moved.m_Center, CFloat2(3, 4));
    // Translate changes the object itself, so the shared rectangle is copied first. Both corners
    // move by the same amount and the size stays.
    CRectangle MovedRectangle = Rectangle;
    MovedRectangle.Translate(CFloat2(-1, 1));
    EXPECT_EQ(MovedRectangle.m_Min, CFloat2(-1, 1));
    EXPECT_EQ(MovedRectangle.m_Max, CFloat2(9, 11));
}

TEST(ColorTest, ConstantsAndTransformation)
{
    EXPECT_EQ(colorWhite(), CColor(1, 1, 1, 1));
    EXPECT_EQ(colorBlack(), CColor(0, 0, 0, 1));
    EXPECT_EQ(colorRed(), CColor(1, 0, 0, 1));
    EXPECT_EQ(colorGreen(), CColor(0, 1, 0, 1));
    EXPECT_EQ(colorBlue(), CColor(0, 0, 1, 1));

    // A new transformation changes nothing: it multiplies by one and adds zero.
    Base::CColorTransformation Identity;
    EXPECT_EQ(Identity.GetOffset(), CColor(0, 0, 0, 0));
    EXPECT_EQ(Identity.GetMultiplier(), CColor(1, 1, 1, 1));
    EXPECT_EQ(Identity.Transform(CColor(0.25f, 0.5f, 0.75f, 1)), CColor(0.25f, 0.5f, 0.75f, 1));

    Base::CColorTransformation Transformation;
    // The multiplier is applied before the offset, and the result is held between 0 and 1. Blue is
    // 0.5 x 0.5 + 0.25 = 0.5 and alpha is 0.75 - 0.5 = 0.25, neither of them clamped.
    Transformation.SetMultiplier(CColor(2, 2, 0.5f, 1));
    Transformation.SetOffset(CColor(0.5f, 0.5f, 0.25f, -0.5f));
    // 2 x 0.4 + 0.5 clamps to 1, 2 x -1 + 0.5 to 0.
    EXPECT_EQ(Transformation.Transform(CColor(0.4f, -1, 0.5f, 0.75f)), CColor(1, 0, 0.5f, 0.25f));
    EXPECT_TRUE(Transformation.IsTypeOf(Base::CColorTransformation::GetStaticType()));
}

TEST(RangeTest, BoundsAndReport)
{
    TestSupport::CAssertionRecorder Recorder;
    const Maths::CRange<float> Range(1.0f, 3.0f);
    EXPECT_EQ(Range.GetLowBound(), 1.0f);
    EXPECT_EQ(Range.GetHighBound(), 3.0f);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    const Maths::CRange<int> Reversed(5, 2);
    // Has to stop the test on failure, since the next line reads the first report. A range with
    // its bounds in the wrong order is reported as it is built; the earlier one, in order, gave no
    // report.
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "_lowBound <= _highBound failed\n  \nin  at line 0");
}

TEST(IntervalTableTest, LookupAndInsertion)
{
    // Both ends of an interval belong to it, and a later insertion wins over what it covers. After
    // the five insertions the table holds 0-4 c, 10-14 a, 15-19 d, 20 e, 21-32 d and 33-39 b;
    // other indexes give the default.
    Base::CIntervalTable<char> Table;
    Table.SetDefaultValue('-');
    Table.Insert(10, 19, 'a');
    Table.Insert(30, 39, 'b');
    Table.Insert(0, 4, 'c');
    // Covers the end of 'a', the gap and the start of 'b'.
    Table.Insert(15, 32, 'd');
    // Splits 'd' in two.
    Table.Insert(20, 20, 'e');
    struct Case
    {
        uint32_t m_uIndex;
        char m_Expected;
    };
    // The indexes sit on both sides of the borders, where an error of one would show, and at the
    // largest possible index.
    const Case Cases[] = {
        {0, 'c'},  {4, 'c'},  {5, '-'},  {9, '-'},  {10, 'a'},
        {14, 'a'}, {15, 'd'}, {19, 'd'}, {20, 'e'}, {21, 'd'},
        {32, 'd'}, {33, 'b'}, {39, 'b'}, {40, '-'}, {0xFFFFFFFFu, '-'},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(Table.GetValue(c.m_uIndex), c.m_Expected) << c.m_uIndex;

    // Sorted and disjoint, so the lookup may stop early.
    const auto& Entries = Table.GetEntries();
    // Strictly less, because the upper end is inclusive: two entries sharing an index would both
    // claim it.
    for (size_t i = 1; i < Entries.GetSize(); ++i)
        EXPECT_LT(Entries[i - 1].m_High, Entries[i].m_Low) << i;

    // An interval that swallows everything replaces everything.
    Table.Insert(0, 0xFFFFFFFFu, 'z');
    EXPECT_EQ(Table.GetEntries().GetSize(), 1u);
    EXPECT_EQ(Table.GetValue(12345), 'z');

    // An interval whose low end lies above its high end is reported and dropped, so index 4 keeps
    // its value.
    TestSupport::CAssertionRecorder Recorder;
    Table.Insert(5, 4, 'x');
    EXPECT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Table.GetValue(4), 'z');
}
// Many sorted runs entered at once leave the table Insert one after the
// other leaves, over older intervals they split, cover or reach across.
TEST(IntervalTableTest, SortedRunsAtOnceMatchOneAfterTheOther)
{
    using CTable = Base::CIntervalTable<char>;
    // A fixed seed makes the rounds the same on every run, so a round number in a failure message
    // can be found again.
    uint32_t uSeed = 7;
    auto Next = [&uSeed](uint32_t _uBelow)
    {
        // The product is meant to wrap at 32 bits. The result comes from the upper half, as the
        // low bits of such a generator repeat after short periods, and lies between 0 and _uBelow
        // - 1.
        uSeed = uSeed * 1103515245u + 12345u;
        return (uSeed >> 16) % _uBelow;
    };
    for (int iRound = 0; iRound < 200; ++iRound)
    {
        CTable Sorted;
        CTable OneByOne;
        // Both tables get the same older intervals, which may overlap one another and reach index
        // 48 at most.
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t uLow = Next(40);
            const uint32_t uHigh = uLow + Next(10);
            const char Value = char('a' + i);
            Sorted.Insert(uLow, uHigh, Value);
            OneByOne.Insert(uLow, uHigh, Value);
        }
        Base::CArray<CTable::SEntry> Runs;
        uint32_t uAt = Next(5);
        while (uAt < 60)
        {
            const uint32_t uHigh = uAt + Next(6);
            // Capitals keep the new runs apart from the lower-case older values. The letter is
            // chosen from the size before Add, so the first run is A; after 26 runs the letters
            // start again, but neighbours still differ.
            Runs.Add(CTable::SEntry{uAt, uHigh, char('A' + Runs.GetSize() % 26)});
            OneByOne.Insert(uAt, uHigh, Runs[Runs.GetSize() - 1].m_Value);
            // Keeps the runs in rising order and free of overlap, as the sorted insertion is meant
            // to receive them. The gap is 0 to 3 indexes, so some runs follow directly on the one
            // before.
            uAt = uHigh + 1 + Next(4);
        }
        Sorted.InsertSorted(Runs);
        const auto& Got = Sorted.GetEntries();
        const auto& Want = OneByOne.GetEntries();
        // Must hold before the loop below, which uses one size to index both tables. Comparing the
        // entries also catches intervals that are cut differently yet give the same values.
        ASSERT_EQ(Got.GetSize(), Want.GetSize()) << iRound;
        for (size_t i = 0; i < Got.GetSize(); ++i)
        {
            EXPECT_EQ(Got[i].m_Low, Want[i].m_Low) << iRound << " " << i;
            EXPECT_EQ(Got[i].m_High, Want[i].m_High) << iRound << " " << i;
            EXPECT_EQ(Got[i].m_Value, Want[i].m_Value) << iRound << " " << i;
        }
        // No run ends above 64, so the lookups also cover the empty stretch after the last entry.
        for (uint32_t u = 0; u < 80; ++u)
            EXPECT_EQ(Sorted.GetValue(u), OneByOne.GetValue(u)) << iRound << " " << u;
    }
}

TEST(IntervalTableTest, RangeInsertions)
{
    using CTable = Base::CIntervalTable<char>;
    using CRange = Maths::CRange<uint32_t>;
    struct SCase
    {
        const char* m_szName;
        std::vector<std::pair<CRange, char>> m_Inserts;
        // Keys 0 to 16, then 0xFFFFFFFF.
        const char* m_szExpected;
        char m_Last;
        size_t m_uEntries;
    };
    // In "split" the run 3-4 leaves 0-2 and 5-10 on its sides, hence three entries, while
    // "swallow" leaves one. "top key" ends at the largest key, where high + 1 would wrap to 0.
    // "before first" inserts the lower range last, so the order of the calls must not matter for
    // the order of the entries.
    const SCase Cases[] = {
        {"empty", {}, "-----------------", '-', 0},
        {"two apart", {{CRange(2, 5), 'a'}, {CRange(10, 15), 'b'}}, "--aaaa----bbbbbb-", '-', 2},
        {"split", {{CRange(0, 10), 'a'}, {CRange(3, 4), 'b'}}, "aaabbaaaaaa------", '-', 3},
        {"swallow", {{CRange(2, 3), 'a'}, {CRange(5, 6), 'b'}, {CRange(0, 10), 'c'}}, "ccccccccccc------", '-', 1},
        {"one key", {{CRange(0, 16), 'a'}, {CRange(4, 4), 'b'}}, "aaaabaaaaaaaaaaaa", '-', 3},
        {"top key", {{CRange(12, 0xFFFFFFFFu), 'a'}}, "------------aaaaa", 'a', 1},
        {"before first", {{CRange(10, 12), 'a'}, {CRange(1, 2), 'b'}}, "-bb-------aaa----", '-', 2},
    };
    for (const SCase& Case : Cases)
    {
        CTable Table;
        Table.SetDefaultValue('-');
        for (const auto& Insert : Case.m_Inserts)
            Table.Insert(Insert.first, Insert.second);
        std::string strValues;
        for (uint32_t uKey = 0; uKey <= 16; ++uKey)
            strValues += Table.GetValue(uKey);
        EXPECT_EQ(strValues, Case.m_szExpected) << Case.m_szName;
        EXPECT_EQ(Table.GetValue(0xFFFFFFFFu), Case.m_Last) << Case.m_szName;
        // The lookups alone would not show leftover entries hidden behind others, so the count is
        // checked as well.
        EXPECT_EQ(Table.GetEntries().GetSize(), Case.m_uEntries) << Case.m_szName;
        EXPECT_EQ(Table.GetDefaultValue(), '-');
    }
}
} // namespace
