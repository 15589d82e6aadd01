/*
 * Checks names made of parts joined by slashes: how a text is brought into that form, split back
 * into parts, extended at either end and compared. Invalid text is not thrown away: the name keeps
 * it and an assertion reports it, so a recorder has to exist before the name is built.
 */
#include "base/HierarchicalName.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace
{
using Base::CHierarchicalName;
using Base::CString;

TEST(HierarchicalNameTest, ConstructionNormalisesAndReportsInvalidParts)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szName;
        bool m_bReported;
    };
    // Each backslash turns into a slash, so "\\A" becomes "/A" and is reported for its empty first
    // part. A lone slash is accepted, though an empty text is not.
    const SCase kCases[] = {
        {"A\\B", "A/B", false},  {"Arm/Hand", "Arm/Hand", false}, {"A//B", "A//B", true},
        {"/A", "/A", true},      {"A/", "A/", true},              {"\\A", "/A", true},
        {"A\\\\B", "A//B", true}, {"", "", true},                  {"/", "/", false},
        {"\\", "/", false},
    };
    for (const SCase& Case : kCases)
    {
        TestSupport::CAssertionRecorder Recorder;
        const CHierarchicalName Name(Case.m_szText);
        EXPECT_EQ(Name.GetName(), Case.m_szName) << Case.m_szText;
        EXPECT_EQ(Recorder.Contains("IsValidHierarchicalName(_strName)"), Case.m_bReported) << Case.m_szText;
    }
}

TEST(HierarchicalNameTest, ComponentsCountAndIndex)
{
    EXPECT_EQ(CHierarchicalName().GetComponentCount(), 0u);
    EXPECT_EQ(CHierarchicalName("A").GetComponentCount(), 1u);
    const CHierarchicalName Name("A/Bc/C");
    EXPECT_EQ(Name.GetComponentCount(), 3u);
    EXPECT_EQ(Name.GetComponent(0), "A");
    EXPECT_EQ(Name.GetComponent(1), "Bc");
    EXPECT_EQ(Name.GetComponent(2), "C");
    // An index at or past the count gives an empty text.
    EXPECT_EQ(Name.GetComponent(3), "");
    EXPECT_EQ(Name.GetComponent(40), "");
    EXPECT_EQ(CHierarchicalName().GetComponent(0), "");
}

TEST(HierarchicalNameTest, AppendAndPrepend)
{
    CHierarchicalName Name;
    Name.Append("C");
    EXPECT_EQ(Name.GetName(), "C");
    Name.Append("D\\E");
    EXPECT_EQ(Name.GetName(), "C/D/E");

    CHierarchicalName Path("A/B");
    Path.Prepend(CHierarchicalName("X"));
    EXPECT_EQ(Path.GetName(), "X/A/B");
    Path.Prepend(CString("W\\V"));
    EXPECT_EQ(Path.GetName(), "W/V/X/A/B");

    // With nothing to join to, no separator is added.
    CHierarchicalName Empty;
    Empty.Prepend(CHierarchicalName("Q/R"));
    EXPECT_EQ(Empty.GetName(), "Q/R");

    TestSupport::CAssertionRecorder Recorder;
    // An empty prefix is reported but still joined: nothing, a slash, then "Q/R" gives "/Q/R".
    Empty.Prepend(CHierarchicalName());
    EXPECT_TRUE(Recorder.Contains("!_name.m_strName.IsEmpty() failed"));
    EXPECT_EQ(Empty.GetName(), "/Q/R");
}

TEST(HierarchicalNameTest, EqualityIsExact)
{
    EXPECT_EQ(CHierarchicalName("A\\B"), CHierarchicalName("A/B"));
    EXPECT_NE(CHierarchicalName("a/b"), CHierarchicalName("A/B"));
    EXPECT_EQ(CHierarchicalName::FromString("A/B"), CHierarchicalName("A/B"));
}
} // namespace
