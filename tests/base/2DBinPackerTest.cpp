#include "base/2DBinPacker.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/support/TestSupport.h"

using Base::C2DBin;
using Base::C2DBinPacker;
using Base::C2DBinRect;
using Base::C2DBinSize;

namespace
{
const char* const NEVER_FITS = "Bin's maximum size is smaller than element, we will never be able to fit this in";

C2DBinRect RectOf(const C2DBinPacker& _Packer, int32_t _id)
{
    C2DBinRect Rect;
    for (uint32_t i = 0; i < _Packer.GetBinCount(); ++i)
    {
        if (_Packer.GetBin(i)->GetElementRect(_id, &Rect))
            return Rect;
    }
    ADD_FAILURE() << "element " << _id << " is in no bin";
    return Rect;
}

TEST(C2DBinPackerTest, PlacesByGuillotineCuts)
{
    TestSupport::CAssertionRecorder Recorder;
    C2DBinPacker Packer(4, 4);
    Packer.SetMaxBinSize(4, 4);
    Packer.SetMaxBinCount(1);
    bool bCreated = false;
    EXPECT_TRUE(Packer.Insert(0, 2, 4, &bCreated));
    EXPECT_TRUE(bCreated);
    EXPECT_TRUE(Packer.Insert(1, 2, 4, &bCreated));
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(RectOf(Packer, 0), C2DBinRect(0, 0, 2, 4));
    EXPECT_EQ(RectOf(Packer, 1), C2DBinRect(2, 0, 4, 4));
    // The bin is full, may not grow and no second bin is allowed.
    EXPECT_FALSE(Packer.Insert(2, 1, 1));
    EXPECT_EQ(Packer.GetBinCount(), 1u);
    EXPECT_FALSE(Packer.GetBin(0)->GetElementRect(2));
    EXPECT_EQ(Recorder.GetCount(), 0u);

    C2DBinPacker Padded(4, 4);
    Padded.SetPadding(Base::PADDING_EVERYWHERE, 1, 1);
    EXPECT_TRUE(Padded.Insert(7, 2, 2));
    EXPECT_EQ(RectOf(Padded, 7), C2DBinRect(1, 1, 3, 3));
    EXPECT_EQ(Padded.GetBin(0)->GetSize(), C2DBinSize(4, 4));
}

// Elements placed in the last free room at a bin's edge, for each padding mode.
TEST(C2DBinPackerTest, PaddingAtTheBinEdges)
{
    struct SCase
    {
        uint32_t m_uMode;
        C2DBinSize m_Element;
        C2DBinRect m_Expected;
    };
    const SCase Cases[] = {
        {Base::PADDING_OUTER_EDGES, {2, 2}, {1, 1, 3, 3}},
        {Base::PADDING_OUTER_EDGES, {8, 8}, {1, 1, 9, 9}},
        {Base::PADDING_BETWEEN, {2, 2}, {0, 0, 2, 2}},
        // Room of 1 left at the right and bottom edges, narrower than the
        // padding: the element keeps its size and nothing reaches past the bin.
        {Base::PADDING_BETWEEN, {9, 9}, {0, 0, 9, 9}},
        {Base::PADDING_EVERYWHERE, {7, 7}, {1, 1, 8, 8}},
    };
    for (const SCase& Case : Cases)
    {
        TestSupport::CAssertionRecorder Recorder;
        C2DBinPacker Packer(10, 10);
        Packer.SetMaxBinSize(10, 10);
        Packer.SetMaxBinCount(1);
        Packer.SetPadding(Case.m_uMode, 1, 1);
        ASSERT_TRUE(Packer.Insert(0, Case.m_Element.m_uWidth, Case.m_Element.m_uHeight));
        EXPECT_EQ(RectOf(Packer, 0), Case.m_Expected) << "mode " << Case.m_uMode;
        // Fill what is left with single pixels: none may leave the bin.
        for (int32_t id = 1; Packer.Insert(id, 1, 1); ++id)
        {
            const C2DBinRect Rect = RectOf(Packer, id);
            EXPECT_LE(Rect.m_uX1, 10u);
            EXPECT_LE(Rect.m_uY1, 10u);
        }
    }
}

// Thousands of random elements over several bins: every element is placed
// once at its size, inside its bin, and keeps the padding from the edges and
// from its neighbours.
TEST(C2DBinPackerTest, RandomElementsNeverOverlapAndKeepPadding)
{
    for (uint32_t uMode = 0; uMode <= 3; ++uMode)
    {
        TestSupport::CAssertionRecorder Recorder;
        std::mt19937 Random(20240 + uMode);
        C2DBinPacker Packer(32, 32);
        Packer.SetMaxBinSize(256, 256);
        const uint32_t px = 2, py = 1;
        Packer.SetPadding(uMode, px, py);
        std::map<int32_t, C2DBinSize> Sizes;
        for (int32_t id = 0; id < 3000; ++id)
        {
            const C2DBinSize Size(1 + Random() % 40, 1 + Random() % 40);
            ASSERT_TRUE(Packer.Insert(id, Size.m_uWidth, Size.m_uHeight)) << id;
            Sizes[id] = Size;
        }
        ASSERT_GT(Packer.GetBinCount(), 1u);
        EXPECT_EQ(Recorder.GetCount(), 0u);

        const bool bEdges = uMode == Base::PADDING_OUTER_EDGES || uMode == Base::PADDING_EVERYWHERE;
        const bool bBetween = uMode == Base::PADDING_BETWEEN || uMode == Base::PADDING_EVERYWHERE;
        const uint32_t ex = bEdges ? px : 0, ey = bEdges ? py : 0;
        const uint32_t gx = bBetween ? px : 0, gy = bBetween ? py : 0;
        size_t Total = 0;
        for (uint32_t b = 0; b < Packer.GetBinCount(); ++b)
        {
            const C2DBin& Bin = *Packer.GetBin(b);
            const C2DBinSize BinSize = Bin.GetSize();
            EXPECT_LE(BinSize.m_uWidth, 256u);
            EXPECT_LE(BinSize.m_uHeight, 256u);
            std::vector<C2DBinRect> Rects;
            for (const auto& [id, Rect] : Bin.GetElements())
            {
                ++Total;
                ASSERT_EQ(Rect.GetWidth(), Sizes[id].m_uWidth);
                ASSERT_EQ(Rect.GetHeight(), Sizes[id].m_uHeight);
                ASSERT_GE(Rect.m_uX0, ex);
                ASSERT_GE(Rect.m_uY0, ey);
                ASSERT_LE(Rect.m_uX1 + ex, BinSize.m_uWidth);
                ASSERT_LE(Rect.m_uY1 + ey, BinSize.m_uHeight);
                Rects.push_back(Rect);
            }
            for (size_t i = 0; i < Rects.size(); ++i)
            {
                for (size_t j = i + 1; j < Rects.size(); ++j)
                {
                    const C2DBinRect& A = Rects[i];
                    const C2DBinRect& B = Rects[j];
                    const bool bApart = A.m_uX1 + gx <= B.m_uX0 || B.m_uX1 + gx <= A.m_uX0 ||
                                        A.m_uY1 + gy <= B.m_uY0 || B.m_uY1 + gy <= A.m_uY0;
                    ASSERT_TRUE(bApart) << "mode " << uMode << " bin " << b;
                }
            }
        }
        EXPECT_EQ(Total, Sizes.size()) << "every element in exactly one bin";
    }
}

TEST(C2DBinPackerTest, GrowthDoublesWidthThenHeightAndKeepsElements)
{
    TestSupport::CAssertionRecorder Recorder;
    C2DBinPacker Packer(4, 4);
    Packer.SetMaxBinSize(16, 16);
    const C2DBinSize Expected[] = {{4, 4}, {8, 4}, {8, 8}, {8, 8}, {16, 8}, {16, 8}, {16, 8}, {16, 8}};
    int32_t id = 0;
    for (const C2DBinSize& Size : Expected)
    {
        bool bCreated = true;
        ASSERT_TRUE(Packer.Insert(id, 4, 4, &bCreated));
        EXPECT_EQ(bCreated, id == 0);
        EXPECT_EQ(Packer.GetBinCount(), 1u);
        EXPECT_EQ(Packer.GetBin(0)->GetSize(), Size) << "after element " << id;
        for (int32_t Earlier = 0; Earlier <= id; ++Earlier)
        {
            const C2DBinRect Rect = RectOf(Packer, Earlier);
            EXPECT_EQ(Rect.GetWidth(), 4u);
            EXPECT_EQ(Rect.GetHeight(), 4u);
        }
        ++id;
    }
    // The bin is at its largest once square: the next full bin opens a new one.
    for (; id < 16; ++id)
        ASSERT_TRUE(Packer.Insert(id, 4, 4));
    EXPECT_EQ(Packer.GetBin(0)->GetSize(), C2DBinSize(16, 16));
    bool bCreated = false;
    ASSERT_TRUE(Packer.Insert(id, 4, 4, &bCreated));
    EXPECT_TRUE(bCreated);
    EXPECT_EQ(Packer.GetBinCount(), 2u);
    EXPECT_EQ(RectOf(Packer, id), C2DBinRect(0, 0, 4, 4));
    EXPECT_EQ(Recorder.GetCount(), 0u);

    // An element larger than the first bin grows it while it is empty; the
    // width's step goes back to the initial height.
    C2DBinPacker Large(4, 4);
    ASSERT_TRUE(Large.Insert(0, 6, 6));
    EXPECT_EQ(Large.GetBin(0)->GetSize(), C2DBinSize(8, 8));
    EXPECT_EQ(RectOf(Large, 0), C2DBinRect(0, 0, 6, 6));
}

TEST(C2DBinPackerTest, SearchSkipsPartsThatCannotHoldTheElement)
{
    // Thousands of small images (a movie's bitmaps, a font's glyphs): each
    // placement must not walk every earlier one.
    C2DBinPacker Packer(1024, 1024);
    Packer.SetMaxBinCount(1);
    Packer.SetPadding(Base::PADDING_EVERYWHERE, 1, 1);
    const uint32_t Count = 4000;
    for (uint32_t i = 0; i < Count; ++i)
        ASSERT_TRUE(Packer.Insert(static_cast<int32_t>(i), 2, 2));
    EXPECT_LT(Packer.GetBin(0)->GetNodesVisited(), uint64_t(Count) * 1000);
}

TEST(C2DBinPackerTest, ImagesOfMixedSizesCostEachPlacementAlikeAtAnyCount)
{
    // Images of many sizes leave strips of every shape behind them: a part
    // of the tree may hold a wide strip and a tall one and still nothing the
    // next image fits in.
    const auto VisitsPerImage = [](uint32_t _Count) {
        std::mt19937 Random(5);
        C2DBinPacker Packer(1024, 1024);
        Packer.SetMaxBinCount(1);
        Packer.SetPadding(Base::PADDING_EVERYWHERE, 1, 1);
        for (uint32_t i = 0; i < _Count; ++i)
        {
            const uint32_t uWidth = 1 + Random() % 12;
            EXPECT_TRUE(Packer.Insert(static_cast<int32_t>(i), uWidth, 1 + Random() % 12)) << i;
        }
        return double(Packer.GetBin(0)->GetNodesVisited()) / _Count;
    };
    const double Few = VisitsPerImage(2000);
    const double Many = VisitsPerImage(16000);
    EXPECT_LT(Many, Few * 2) << Few << " nodes per image, then " << Many;
}

TEST(C2DBinPackerTest, RefusesWhatCanNeverBePlaced)
{
    {
        TestSupport::CAssertionRecorder Recorder;
        C2DBinPacker Packer(64, 64);
        EXPECT_FALSE(Packer.Insert(0, 1025, 10));
        EXPECT_TRUE(Recorder.Contains(NEVER_FITS));
        EXPECT_FALSE(Packer.Insert(0, 0xFFFFFFFFu, 0xFFFFFFFFu));
        EXPECT_TRUE(Packer.Insert(1, 64, 64));
    }
    {
        // Fits with the padding counted once, but needs it on both sides at
        // the bin's corner: refused instead of opening bins without end.
        TestSupport::CAssertionRecorder Recorder;
        C2DBinPacker Packer(1024, 1024);
        Packer.SetPadding(Base::PADDING_EVERYWHERE, 1, 1);
        EXPECT_FALSE(Packer.Insert(0, 1023, 1023));
        EXPECT_TRUE(Recorder.Contains(NEVER_FITS));
        EXPECT_EQ(Packer.GetBinCount(), 1u);
    }
    {
        TestSupport::CAssertionRecorder Recorder;
        C2DBinPacker Packer(8, 8);
        Packer.SetGrowthAllowed(false);
        EXPECT_FALSE(Packer.Insert(0, 9, 1));
        EXPECT_TRUE(Recorder.Contains(NEVER_FITS));
    }
    {
        TestSupport::CAssertionRecorder Recorder;
        C2DBinPacker Packer(8, 8);
        EXPECT_FALSE(Packer.Insert(0, 0, 4));
        EXPECT_FALSE(Packer.Insert(1, 4, 0));
        EXPECT_FALSE(Packer.Insert(-1, 4, 4));
        EXPECT_FALSE(Packer.Insert(-5, 4, 4));
        EXPECT_EQ(Recorder.GetCount(), 4u);
        EXPECT_EQ(Packer.GetBinCount(), 0u);
        Packer.SetMaxBinCount(0);
        EXPECT_TRUE(Recorder.Contains("_count > 0"));
    }
}

TEST(C2DBinPackerTest, ClearDeletesEveryBin)
{
    C2DBinPacker Packer(8, 8);
    Packer.SetMaxBinSize(8, 8);
    for (int32_t id = 0; id < 5; ++id)
        ASSERT_TRUE(Packer.Insert(id, 8, 8));
    EXPECT_EQ(Packer.GetBinCount(), 5u);
    Packer.Clear();
    EXPECT_EQ(Packer.GetBinCount(), 0u);
    bool bCreated = false;
    EXPECT_TRUE(Packer.Insert(0, 8, 8, &bCreated));
    EXPECT_TRUE(bCreated);
    EXPECT_TRUE(Packer.IsTypeOf(C2DBinPacker::GetStaticType()));
    EXPECT_TRUE(Packer.GetBin(0)->IsTypeOf(Base::IUncopyable::GetStaticType()));
}
} // namespace
