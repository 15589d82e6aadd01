/*
 * Feeds whole style bodies through the resource manager and checks what comes out: the classes and
 * state classes that are read, the reports raised on the way, and the files that are refused. A
 * body goes through LoadStyle, which puts a header with true length and CRC in front of it, so a
 * failure comes from the text itself. A CAssertionRecorder has to stand before the load to catch
 * its reports. The names TestCCI, ButtonMaterial and ButtonDownMaterial resolve to resources the
 * fixture holds for the whole test, which lets the tests compare handles by pointer.
 */
#include "gui/style/StyleLoader.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "gui/style/Style.h"
#include "gui/style/StyleClass.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using GUI::CStyle;
using GUI::CStyleClass;
using GUI::CStyleStateClass;

namespace
{
// Empty on purpose: googletest names the suite after the class, and the set-up comes from the
// base.
class StyleLoaderTest : public StyleFixtures::CStyleTest
{
};

// Button sets its own properties and has two state classes; Label has nothing but a state class,
// so a value that leaked from a state up to its class would show there.
const char* const kStyleBody = R"(ROOT
{
	StyleName Test
	CreationInstructionSet TestCCI
	Classes
	{
		Button
		{
			Image ButtonMaterial
			ForeColor 1 0 0 1
			BackColor 0 0 1 0.5
			Orientation TopToBottom
			FontSize 12.5
			TextAlign Centered
			States
			{
				State Over
				{
					ForeColor 0 1 0 1
					TextAlign Justified
				}
				State Over|Down
				{
					Image ButtonDownMaterial
				}
			}
		}
		Label
		{
			States
			{
				State Down
				{
					Image ButtonDownMaterial
					FontSize 30
				}
			}
		}
	}
}
)";
} // namespace

TEST_F(StyleLoaderTest, ClassesStateClassesAndTheirPropertiesAreRead)
{
    // Declared before the load, since the reports of interest are raised while the file is read.
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CStyle> Style = LoadStyle(kStyleBody);
    ASSERT_NE(Style.Get(), nullptr);
    EXPECT_TRUE(Style->IsLoaded());
    // The streamed message is evaluated only when the check fails, that is with at least one
    // report, so index 0 exists whenever it is read.
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    // Same pointer as the fixture's handle: the name led to the set already in memory, not to a
    // second one.
    EXPECT_EQ(Style->GetCreationInstructionSet().Get(), m_Set.Get());
    EXPECT_EQ(Style->GetStyleClassCount(), 2u);
    EXPECT_EQ(Style->FindStyleClass("Missing"), nullptr);

    const CStyleClass* pButton = Style->FindStyleClass("Button");
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetImage().Get(), m_Button.Get());
    EXPECT_EQ(pButton->GetForeColor(), CColor(1, 0, 0, 1));
    EXPECT_EQ(pButton->GetBackColor(), CColor(0, 0, 1, 0.5f));
    EXPECT_EQ(pButton->GetOrientation(), GUI::Orientation::TopToBottom);
    // 12.5 and the 0.5 above have exact binary forms, so plain equality holds without a tolerance.
    EXPECT_EQ(pButton->GetFontSize(), 12.5f);
    EXPECT_EQ(pButton->GetTextAlign(), GUI::TextAlign::Centered);

    // The list runs in the reverse of the file order; state classes start
    // from the defaults, not from their class.
    const CStyleStateClass* pOverDown = pButton->GetFirstStateClass();
    ASSERT_NE(pOverDown, nullptr);
    // Over is 0x04 and Down is 0x10, so "Over|Down" gives 0x14. This is the second State of the
    // file, met first in the list.
    EXPECT_EQ(pOverDown->GetStates(), 0x14u);
    EXPECT_EQ(pOverDown->GetName(), Base::CCRCString("Button"));
    EXPECT_EQ(pOverDown->GetImage().Get(), m_ButtonDown.Get());
    // White is the default. The class's red would be here if state classes copied from their
    // class.
    EXPECT_EQ(pOverDown->GetForeColor(), CColor(1, 1, 1, 1));
    const CStyleStateClass* pOver = pOverDown->GetNextStateClass();
    ASSERT_NE(pOver, nullptr);
    EXPECT_EQ(pOver->GetStates(), 0x04u);
    EXPECT_EQ(pOver->GetForeColor(), CColor(0, 1, 0, 1));
    EXPECT_EQ(pOver->GetTextAlign(), GUI::TextAlign::Justified);
    // The Over state names no image, and neither the class's ButtonMaterial nor its neighbour's
    // ButtonDownMaterial fills the gap.
    EXPECT_FALSE(pOver->GetImage().IsValidHandle());
    EXPECT_EQ(pOver->GetNextStateClass(), nullptr);

    // Only direct children are the class's own properties.
    CStyleClass* pLabel = Style->FindStyleClass("Label");
    ASSERT_NE(pLabel, nullptr);
    EXPECT_FALSE(pLabel->GetImage().IsValidHandle());
    // -1 is the font size of a class that sets none; the 30 inside the Down state must not reach
    // it.
    EXPECT_EQ(pLabel->GetFontSize(), -1.0f);
    EXPECT_EQ(pLabel->GetTextAlign(), GUI::TextAlign::LeftAligned);
    // 0x10 is Down alone, the one state Label describes.
    EXPECT_EQ(pLabel->GetStateClass(0x10)->GetFontSize(), 30.0f);
}

TEST_F(StyleLoaderTest, MissingRequiredSectionsAreReportedAndLeftEmpty)
{
    {
        TestSupport::CAssertionRecorder Reports;
        // Only the set is missing here. The empty Text class shows that reading goes on to Classes
        // after the report.
        CTypedResourceHandle<CStyle> Style = LoadStyle("ROOT\n{\n\tClasses\n\t{\n\t\tText\n\t\t{\n\t\t}\n\t}\n}\n");
        ASSERT_NE(Style.Get(), nullptr);
        EXPECT_TRUE(Reports.Contains("Style file without CreationInstructionSet"));
        EXPECT_FALSE(Style->GetCreationInstructionSet().IsValidHandle());
        EXPECT_NE(Style->FindStyleClass("Text"), nullptr);
    }
    {
        TestSupport::CAssertionRecorder Reports;
        // The reverse case: the set is named and Classes is absent, so the one report allowed is
        // about Classes and the set must still be resolved.
        CTypedResourceHandle<CStyle> Style =
            LoadStyle("ROOT\n{\n\tCreationInstructionSet TestCCI\n}\n", "Data/GUI/NoClasses.ahszriss");
        ASSERT_NE(Style.Get(), nullptr);
        EXPECT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains("Style file without Classes"));
        EXPECT_EQ(Style->GetStyleClassCount(), 0u);
        EXPECT_EQ(Style->GetCreationInstructionSet().Get(), m_Set.Get());
    }
}

TEST_F(StyleLoaderTest, BadValuesAreReportedOrReadAsDefaults)
{
    TestSupport::CAssertionRecorder Reports;
    // A material name that is no resource is taken as a file without a
    // loader; a set name of another class fails the type check.
    CTypedResourceHandle<CStyle> Style = LoadStyle(R"(ROOT
{
	CreationInstructionSet ButtonMaterial
	Classes
	{
		Gauge
		{
			Orientation Sideways
			TextAlign Middle
			Image NoSuchImage
			ForeColor 0.5
		}
		Gauge
		{
			Orientation BottomToTop
		}
	}
}
)");
    ASSERT_NE(Style.Get(), nullptr);
    // The report quotes the text as it stands in the file. It belongs to the first Gauge, whose
    // values are gone once the second has replaced it.
    EXPECT_TRUE(Reports.Contains("Sideways : Unknown Orientation"));
    EXPECT_TRUE(Reports.Contains("\"Image\" names NoSuchImage, which is left out: it is a file of no known type"));
    // ButtonMaterial does exist, but as a CMaterial, so the handle stays empty instead of pointing
    // at an object of the wrong class.
    EXPECT_FALSE(Style->GetCreationInstructionSet().IsValidHandle());
    // The later class of the same name replaces the earlier one.
    ASSERT_EQ(Style->GetStyleClassCount(), 1u);
    const CStyleClass* pGauge = Style->FindStyleClass("Gauge");
    ASSERT_NE(pGauge, nullptr);
    EXPECT_EQ(pGauge->GetOrientation(), GUI::Orientation::BottomToTop);
    EXPECT_FALSE(pGauge->GetImage().IsValidHandle());
}

// A file the style names that cannot be served is told with the style and
// the key that name it, and left out: the style loads without it.
TEST_F(StyleLoaderTest, ANamedFileThatCannotBeServedIsToldWithTheStyleAndLeftOut)
{
    // Bad names at each place a style can hold one here: a class, a state class and the Fonts
    // section.
    const struct
    {
        // Goes inside ROOT after the CreationInstructionSet line, hence the single leading tab.
        const char* m_szLines;
        // The report without its "The style ...: " prefix, which the loop adds.
        const char* m_szReport;
    } kCases[] = {
        {"\tClasses\n\t{\n\t\tLabel\n\t\t{\n\t\t\tImage Data/Materials/Missing.ahsmaterial\n\t\t}\n\t}\n",
         "\"Image\" names Data/Materials/Missing.ahsmaterial, which is left out: the file does not exist"},
        {"\tClasses\n\t{\n\t\tLabel\n\t\t{\n\t\t\tImage Data/Mat?rial.ahsmaterial\n\t\t}\n\t}\n",
         "\"Image\" names Data/Mat?rial.ahsmaterial, which is left out: it is not a valid file name"},
        {"\tClasses\n\t{\n\t\tLabel\n\t\t{\n\t\t\tImage ../Outside.ahsmaterial\n\t\t}\n\t}\n",
         "\"Image\" names ../Outside.ahsmaterial, which is left out: names must stay below the data folder"},
        {"\tClasses\n\t{\n\t\tLabel\n\t\t{\n\t\t\tStates\n\t\t\t{\n\t\t\t\tState Over\n\t\t\t\t{\n"
         "\t\t\t\t\tFont Data/Fonts/Missing.ahsfont\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n",
         "\"Font\" names Data/Fonts/Missing.ahsfont, which is left out: the file does not exist"},
        {"\tFonts\n\t{\n\t\tLoadFont Big Data/Fonts/Missing.ahsfont\n\t}\n\tClasses\n\t{\n\t}\n",
         "\"Fonts\" names Data/Fonts/Missing.ahsfont, which is left out: the file does not exist"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szLines);
        // New for each case, so a report from an earlier case cannot satisfy the check of a later
        // one.
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<CStyle> Style =
            LoadStyle(std::string("ROOT\n{\n\tCreationInstructionSet TestCCI\n") + Case.m_szLines + "}\n",
                      "Data/GUI/Named.ahszriss");
        ASSERT_NE(Style.Get(), nullptr);
        EXPECT_TRUE(Reports.Contains(std::string("The style Data/GUI/Named.ahszriss: ") + Case.m_szReport))
            << testing::PrintToString(Reports.GetReports());
        EXPECT_EQ(Style->GetCreationInstructionSet().Get(), m_Set.Get());
        // The Fonts case has an empty Classes section, so there is no Label and the two checks are
        // skipped.
        if (const CStyleClass* pLabel = Style->FindStyleClass("Label"))
        {
            EXPECT_FALSE(pLabel->GetImage().IsValidHandle());
            EXPECT_FALSE(pLabel->GetFont().IsValidHandle());
        }
        // "Big" is the name the LoadFont line would have given its font.
        EXPECT_FALSE(Manager().GetLoadedResource("Big").IsValidHandle());
        // Let go before counting, so that what remains is the fixture's own set and two materials:
        // 3.
        Style.Release();
        // Nothing was requested for the file that was left out.
        EXPECT_EQ(Manager().GetResourceCount(), 3u);
    }
}

TEST_F(StyleLoaderTest, DamagedTextRefusesTheFile)
{
    TestSupport::CAssertionRecorder Reports;
    // The first body leaves two braces open, the second closes two that were never opened.
    for (const char* szBody : {"ROOT\n{\n\tClasses\n\t{\n", "ROOT\n}\n}\n"})
    {
        EXPECT_THROW(LoadStyle(szBody, "Data/GUI/Damaged.ahszriss"), Base::CException) << szBody;
        // A refused file leaves nothing under its name, which both passes share.
        EXPECT_FALSE(Manager().GetLoadedResource("Data/GUI/Damaged.ahszriss").IsValidHandle());
    }
}

TEST_F(StyleLoaderTest, RegistrationGivesTheStyleTypeItsEntry)
{
    // The key is the format and the type run together: "ahs" and "zriss". SetUp made the
    // registration; the values below match the header MakeStyleFile writes.
    const Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString("ahszriss"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_strFormat, "ahs");
    EXPECT_EQ(pInfo->m_strType, "zriss");
    EXPECT_EQ(pInfo->m_Version, 1);
    EXPECT_TRUE(pInfo->m_bHasHeader);
    EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Ascii);
    EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(GUI::CStyleLoader::GetStaticType()));
}
