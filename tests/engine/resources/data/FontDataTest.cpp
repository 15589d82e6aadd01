/*
 * Tests that a font body read through the ahsfont loader gives the expected styles and glyphs, and
 * that a saved font reads back equal. The fixture class turns body text into a typed font handle,
 * and CharsOf copies the glyphs out by index, so that a whole font is compared with one vector,
 * order included. Assertion recorders tell input that is repaired with a report from input that is
 * refused with an exception. One test fills a CZRFont directly, without a loader, to pin how the
 * line height grows.
 */
#include "engine/render/ZRFont.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Exception.h"
#include "engine/resources/data/AhsFontLoader.h"
#include "engine/resources/data/AhsFontSaver.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CFontChar;
using Engine::CTypedResourceHandle;
using Engine::CZRFont;

namespace
{
class FontDataTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    CTypedResourceHandle<CZRFont> Load(const std::string& _strBody, const char* _szName = "Data/Fonts/Small.ahsfont")
    {
        return LoadBody("ahsfont", _szName, _strBody);
    }
};

std::vector<CFontChar> CharsOf(const CZRFont& _Font)
{
    std::vector<CFontChar> Chars;
    for (size_t i = 0; i < _Font.GetCharCount(); ++i)
        Chars.push_back(_Font.GetChar(i));
    return Chars;
}

// Each row is the min corner, the max corner and the code. The rows stand in the font's own order:
// 200 is -56 as a signed byte and so comes before 65.
const std::vector<CFontChar> kFixtureChars = {
    {16, 0, 24, 10, 200},
    {32, 0, 40, 11, 65},
    {0, 0, 6, 9, 66},
};
} // namespace

TEST_F(FontDataTest, FixtureLoadsStylesAndGlyphsInSignedCodeOrder)
{
    // Set up before the load, so that reports made while loading are counted.
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CZRFont> Font = Load(ResourceDataFixtures::ReadFixture("Small.font.ahs"));
    ASSERT_NE(Font.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
    // "True" is true whatever its case; "1" is not.
    EXPECT_TRUE(Font->IsBold());
    EXPECT_FALSE(Font->IsItalic());
    // 300 modulo 256.
    EXPECT_EQ(Font->GetSize(), 44);
    // 200 sorts as a negative byte, before 65 and 66; the later 65 replaced
    // the earlier one, whose height of 12 still counts.
    EXPECT_EQ(CharsOf(*Font), kFixtureChars);
    EXPECT_TRUE(Font->HasChar(200));
    EXPECT_FALSE(Font->HasChar(67));
    EXPECT_EQ(Font->GetLineHeight(), 12.0f);
    // An invalid material is saved as a Material key without a value, as the next test shows.
    EXPECT_FALSE(Font->GetMaterial().IsValidHandle());
}

TEST_F(FontDataTest, SavedFixtureWritesCodesUnsignedAndReadsBackEqual)
{
    CTypedResourceHandle<CZRFont> First = Load(ResourceDataFixtures::ReadFixture("Small.font.ahs"));
    const std::string strBody = SaveBody("ahsfont", First);
    // The text is pinned to the byte: CRLF line ends, one tab for each depth, and a blank after a
    // key that has no value. The size is written as 44, since the 300 of the fixture is already
    // lost at loading.
    EXPECT_EQ(strBody, "ROOT \r\n{\r\n\tMaterial \r\n\tBold true\r\n\tItalic false\r\n\tSize 44\r\n\tChars \r\n\t{\r\n"
                       "\t\tChar 200\r\n\t\t{\r\n\t\t\tRectMin 16 0\r\n\t\t\tRectMax 24 10\r\n\t\t}\r\n"
                       "\t\tChar 65\r\n\t\t{\r\n\t\t\tRectMin 32 0\r\n\t\t\tRectMax 40 11\r\n\t\t}\r\n"
                       "\t\tChar 66\r\n\t\t{\r\n\t\t\tRectMin 0 0\r\n\t\t\tRectMax 6 9\r\n\t\t}\r\n"
                       "\t}\r\n}\r\n");

    CTypedResourceHandle<CZRFont> Second = LoadFile("ahsfont", "Data/Fonts/Copy.ahsfont", SaveFile("ahsfont", First));
    ASSERT_NE(Second.Get(), nullptr);
    EXPECT_EQ(CharsOf(*Second), kFixtureChars);
    EXPECT_TRUE(Second->IsBold());
    EXPECT_FALSE(Second->IsItalic());
    EXPECT_EQ(Second->GetSize(), 44);
    // A second save gives the same text, so nothing drifts over repeated loads and saves: 44 is
    // below 256 and stays 44.
    EXPECT_EQ(SaveBody("ahsfont", Second), strBody);
}

TEST_F(FontDataTest, RootAloneGivesTheDefaults)
{
    CTypedResourceHandle<CZRFont> Font = Load("ROOT\n{\n}\n");
    ASSERT_NE(Font.Get(), nullptr);
    EXPECT_FALSE(Font->IsBold());
    EXPECT_FALSE(Font->IsItalic());
    EXPECT_EQ(Font->GetSize(), 10);
    EXPECT_EQ(Font->GetCharCount(), 0u);
    EXPECT_FALSE(Font->GetMaterial().IsValidHandle());
}

TEST_F(FontDataTest, BadCornersAreReported)
{
    const struct
    {
        const char* m_szLabel;
        const char* m_szBody;
        // The glyphs left after the load. A corner that is not given stays 0 0, so "RectMax 6 9"
        // alone gives 0 0 6 9, and Char 67, which has no block, is kept with four zeros.
        std::vector<CFontChar> m_Chars;
    } kCases[] = {
        // Extra numbers are reported and the first two used.
        {"three numbers", "ROOT\n{\nChars\n{\nChar 66\n{\nRectMax 6 9 12\n}\n}\n}\n", {{0, 0, 6, 9, 66}}},
        // A missing number is reported and its glyph left out.
        {"one number", "ROOT\n{\nChars\n{\nChar 66\n{\nRectMin 6\n}\nChar 67\n}\n}\n", {{0, 0, 0, 0, 67}}},
        // A body cut inside a block is refused (DamagedBodyTest).
    };
    for (const auto& Case : kCases)
    {
        TestSupport::CAssertionRecorder Reports;
        // The label doubles as the resource's name, so each case loads under a name of its own.
        CTypedResourceHandle<CZRFont> Font = Load(Case.m_szBody, Case.m_szLabel);
        ASSERT_NE(Font.Get(), nullptr) << Case.m_szLabel;
        EXPECT_EQ(CharsOf(*Font), Case.m_Chars) << Case.m_szLabel;
        EXPECT_GT(Reports.GetCount(), 0u) << Case.m_szLabel;
    }
}

// A corner past its opposite would make the font's line height some four
// thousand million pixels, and every text of the font invisible.
TEST_F(FontDataTest, AGlyphWhoseRectangleIsTurnedInsideOutRefusesTheFile)
{
    // Each pair turns one axis only: rows 10 to 0 in the first, columns 8 to 0 in the second, so
    // both axes must be checked.
    for (const char* szCorners : {"RectMin 0 10\nRectMax 8 0", "RectMin 8 0\nRectMax 0 10"})
    {
        SCOPED_TRACE(szCorners);
        TestSupport::CAssertionRecorder Reports;
        try
        {
            // Glyph 65 is whole and comes first, yet the bad glyph 66 costs the whole file.
            Load(std::string("ROOT\n{\nChars\n{\nChar 65\n{\nRectMin 0 0\nRectMax 6 9\n}\nChar 66\n{\n") +
                     szCorners + "\n}\n}\n}\n",
                 "Data/Fonts/Bad.ahsfont");
            ADD_FAILURE() << "accepted";
        }
        catch (const Base::CException& Error)
        {
            EXPECT_NE(Error.GetMessage().find("\"RectMax\""), std::string::npos) << Error.GetMessage();
            EXPECT_NE(Error.GetMessage().find("Bad.ahsfont"), std::string::npos) << Error.GetMessage();
        }
    }
}

// The height starts below 0, so the first glyph sets it: 12 - 0 gives 12. The second glyph has 6 -
// 2 = 4, which is less and changes nothing.
TEST(ZRFontTest, LineHeightRisesOnlyAndUsesTheUnsignedDifference)
{
    CZRFont Font;
    EXPECT_LT(Font.GetLineHeight(), 0.0f);
    Font.AddChar({0, 0, 8, 12, 'a'});
    EXPECT_EQ(Font.GetLineHeight(), 12.0f);
    Font.AddChar({0, 2, 8, 6, 'b'});
    EXPECT_EQ(Font.GetLineHeight(), 12.0f);
    // Max below min wraps around as the texture rows are counted.
    Font.AddChar({0, 1, 8, 0, 'c'});
    // 0 - 1 is 4294967295 in 32 unsigned bits. AddChar takes such a glyph as it is; it is the load
    // that refuses one.
    EXPECT_EQ(Font.GetLineHeight(), 4294967295.0f);
}

TEST_F(FontDataTest, SavingAnInvalidHandleIsReportedAndRefused)
{
    TestSupport::CAssertionRecorder Reports;
    EXPECT_THROW(SaveBody("ahsfont", Engine::CResourceHandle()), Base::CFileException);
    // The expected report is the text of the checked condition, so renaming that parameter breaks
    // this line.
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));
}
