/*
 * Checks the conversions between style-file words and values for orientations, text alignments and
 * window states, in both directions. They differ in how they treat unknown text: an orientation is
 * reported and falls back, an alignment falls back silently, and a state piece is skipped
 * silently. The recorders are there to prove both the reports and the silence.
 */
#include "gui/style/StyleTexts.h"

#include <gtest/gtest.h>

#include "gui/core/WindowState.h"
#include "tests/support/TestSupport.h"

using namespace GUI;

TEST(StyleTextsTest, OrientationsReadAndWriteTheirNames)
{
    const struct
    {
        const char* m_szName;
        Orientation::Type m_Value;
    } kCases[] = {
        {"TopToBottom", Orientation::TopToBottom},
        {"BottomToTop", Orientation::BottomToTop},
        {"LeftToRight", Orientation::LeftToRight},
        {"RightToLeft", Orientation::RightToLeft},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kCases)
    {
        EXPECT_EQ(OrientationFromString(Case.m_szName), Case.m_Value) << Case.m_szName;
        EXPECT_EQ(OrientationToString(Case.m_Value), Case.m_szName);
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(StyleTextsTest, UnknownOrientationIsReportedAndReadAsLeftToRight)
{
    // "lefttoright" shows that case matters: its value equals the fallback, so only the report
    // tells it from a match. Empty text is reported too, as " : Unknown Orientation".
    for (const char* szText : {"Diagonal", "lefttoright", ""})
    {
        // One recorder per text, so the count of 1 applies to that text alone.
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(OrientationFromString(szText), Orientation::LeftToRight) << szText;
        ASSERT_EQ(Reports.GetCount(), 1u) << szText;
        EXPECT_TRUE(Reports.Contains(std::string(szText) + " : Unknown Orientation")) << Reports.GetReports()[0];
    }
}

TEST(StyleTextsTest, TextAlignmentsReadAndWriteTheirNamesOthersAreLeftAlignedSilently)
{
    const struct
    {
        const char* m_szName;
        TextAlign::Type m_Value;
    } kCases[] = {
        {"LeftAligned", TextAlign::LeftAligned},
        {"RightAligned", TextAlign::RightAligned},
        {"Centered", TextAlign::Centered},
        {"Justified", TextAlign::Justified},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kCases)
    {
        EXPECT_EQ(TextAlignFromString(Case.m_szName), Case.m_Value) << Case.m_szName;
        EXPECT_EQ(TextAlignToString(Case.m_Value), Case.m_szName);
    }
    EXPECT_EQ(TextAlignFromString("Middle"), TextAlign::LeftAligned);
    // Wrong case counts as unknown: a match would have given Centered.
    EXPECT_EQ(TextAlignFromString("centered"), TextAlign::LeftAligned);
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(StyleTextsTest, StatesReadKnownPiecesAndWriteSetBitsInOrder)
{
    // Unknown, wrongly cased and empty pieces add no bits: "Over|Bogus|Down" is 0x04 + 0x10 =
    // 0x14. All six names together give 0xFC.
    const struct
    {
        const char* m_szText;
        uint32_t m_uStates;
    } kReads[] = {
        {"", 0},
        {"Over|Bogus|Down", 0x14},
        {"Selected|Over", WindowState::Selected | WindowState::Over},
        {"Over|Disabled|Down|Checked|Locked|Selected", 0xFC},
        {"over", 0},
        {"|Locked|", WindowState::Locked},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kReads)
        EXPECT_EQ(StatesFromString(Case.m_szText), Case.m_uStates) << Case.m_szText;
    EXPECT_EQ(Reports.GetCount(), 0u);

    EXPECT_EQ(StatesToString(0), "");
    // The order written is fixed and does not follow the order read: "Selected|Over" comes back as
    // "Over|Selected".
    EXPECT_EQ(StatesToString(WindowState::Selected | WindowState::Over), "Over|Selected");
    // The two lowest bits of 0xFF have no name and are dropped, leaving the six names of 0xFC.
    EXPECT_EQ(StatesToString(0xFF), "Over|Disabled|Down|Checked|Locked|Selected");
    // Steps of 4 keep the two nameless bits clear, so the 64 values from 0 to 0xFC are every
    // combination of the six named states, and each must survive the round trip.
    for (uint32_t uStates = 0; uStates <= 0xFC; uStates += 4)
        EXPECT_EQ(StatesFromString(StatesToString(uStates)), uStates);
}
