#include "gui/style/StyleClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/style/StyleTexts.h"
#include "tests/support/TestSupport.h"

using GUI::CStyleClass;
using GUI::CStyleStateClass;

namespace
{
// A class with state classes added in the order a file declares them; the
// answer is the chosen state class's state text, or "class" for the class
// itself.
std::string Choose(const std::vector<const char*>& _Declared, const char* _szStates)
{
    CStyleClass Class("Button");
    for (const char* szStates : _Declared)
        Class.AddStateClass(new CStyleStateClass("Button", GUI::StatesFromString(szStates)));
    const CStyleClass* pChosen = Class.GetStateClass(GUI::StatesFromString(_szStates));
    if (pChosen == &Class)
        return "class";
    return GUI::StatesToString(static_cast<const CStyleStateClass*>(pChosen)->GetStates());
}
} // namespace

TEST(StyleClassTest, StateClassChoice)
{
    const struct
    {
        std::vector<const char*> m_Declared;
        const char* m_szStates;
        const char* m_szExpected;
    } kCases[] = {
        // An exact state class wins wherever it stands.
        {{"Over", "Down", "Over|Down"}, "Over|Down", "Over|Down"},
        {{"Over", "Down", "Over|Down"}, "Down", "Down"},
        // No state class shares the flag.
        {{"Over", "Down", "Over|Down"}, "Disabled", "class"},
        // The first in list order (the reverse of the file) sharing a flag.
        {{"Over", "Down", "Over|Down"}, "Over|Disabled", "Over|Down"},
        // A covering state class after a partial candidate replaces it...
        {{"Over|Down|Disabled", "Over"}, "Over|Down", "Over|Disabled|Down"},
        // ...and the last covering one after it counts.
        {{"Over|Down|Locked", "Over|Down|Disabled", "Over"}, "Over|Down", "Over|Down|Locked"},
        // Without a partial candidate the first covering one stays.
        {{"Over|Down|Locked", "Over|Disabled|Down"}, "Over|Down", "Over|Disabled|Down"},
        // No flags, or no state classes: the class itself.
        {{"Over", "Down"}, "", "class"},
        {{}, "Over", "class"},
        // A state class read from an empty text is never chosen.
        {{""}, "Over", "class"},
    };
    for (const auto& Case : kCases)
    {
        std::string strDeclared;
        for (const char* szStates : Case.m_Declared)
            strDeclared += std::string("[") + szStates + "]";
        EXPECT_EQ(Choose(Case.m_Declared, Case.m_szStates), Case.m_szExpected)
            << strDeclared << " asked " << Case.m_szStates;
    }
}

TEST(StyleClassTest, NewClassHasTheDocumentedLook)
{
    CStyleClass Class("Text");
    EXPECT_EQ(Class.GetName(), Base::CCRCString("Text"));
    EXPECT_EQ(Class.GetOrientation(), GUI::Orientation::LeftToRight);
    EXPECT_EQ(Class.GetTextAlign(), GUI::TextAlign::LeftAligned);
    EXPECT_EQ(Class.GetFontSize(), -1.0f);
    EXPECT_EQ(Class.GetForeColor(), CColor(1, 1, 1, 1));
    EXPECT_EQ(Class.GetBackColor(), CColor(0, 0, 0, 1));
    EXPECT_FALSE(Class.GetImage().IsValidHandle());
    EXPECT_FALSE(Class.GetFont().IsValidHandle());
    EXPECT_EQ(Class.GetFirstStateClass(), nullptr);
}

TEST(StyleClassTest, StateClassesLinkAtTheFrontAndUnlink)
{
    TestSupport::CAssertionRecorder Reports;
    CStyleClass Class("Button");
    auto* pOver = new CStyleStateClass("Button", 0x04);
    auto* pDown = new CStyleStateClass("Button", 0x10);
    Class.AddStateClass(pOver);
    Class.AddStateClass(pDown);
    EXPECT_EQ(Class.GetFirstStateClass(), pDown);
    EXPECT_EQ(pDown->GetNextStateClass(), pOver);
    EXPECT_EQ(pOver->GetParentStyleClass(), &Class);
    EXPECT_EQ(pOver->GetName(), Base::CCRCString("Button"));
    EXPECT_TRUE(pOver->IsTypeOf(CStyleClass::GetStaticType()));

    // A state class of another class is refused, not linked twice.
    CStyleClass Other("Other");
    Other.AddStateClass(pOver);
    EXPECT_TRUE(Reports.Contains("_pStyleStateClass->m_pParentStyleClass == NULL"));
    EXPECT_EQ(Other.GetFirstStateClass(), nullptr);
    Class.AddStateClass(nullptr);
    EXPECT_TRUE(Reports.Contains("_pStyleStateClass"));

    Class.RemoveStateClass(pDown);
    EXPECT_EQ(Class.GetFirstStateClass(), pOver);
    EXPECT_EQ(pDown->GetParentStyleClass(), nullptr);
    Reports.Clear();
    Class.RemoveStateClass(pDown);
    EXPECT_TRUE(Reports.Contains("pClass"));
    delete pDown;
}
