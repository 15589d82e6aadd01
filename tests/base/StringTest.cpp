/*
 * Checks CString and the conversions between text and numbers, mostly by tables of input and
 * expected result. ReplaceAll gets the most care: it acts as if the search began again after each
 * replacement, so it has to refuse replacements that would not end or would grow too far. Further
 * tests hold searching, splitting and replacing to a cost in step with the text. The last two
 * tests fix the number formats and what happens to malformed or too large input.
 */
#include "base/String.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using Base::CArray;
using Base::CString;

namespace
{
TEST(StringTest, GetLastIndexOf)
{
    const CString str("abcabc");
    // The second argument is the lowest start allowed, not the place to search back from: with 4
    // the match at 4 still counts, with 5 it does not.
    EXPECT_EQ(str.GetLastIndexOf("bc", 0), 4u);
    EXPECT_EQ(str.GetLastIndexOf("bc", 4), 4u);
    EXPECT_EQ(str.GetLastIndexOf("bc", 5), CString::npos);
    EXPECT_EQ(str.GetLastIndexOf("zz", 0), CString::npos);
    EXPECT_EQ(CString().GetLastIndexOf("a", 0), CString::npos);
    // The empty text is found at the very end, one past the last character.
    EXPECT_EQ(str.GetLastIndexOf("", 0), str.size());
}

TEST(StringTest, ReplaceAll)
{
    struct Case
    {
        const char* m_szText;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bResult;
        const char* m_szExpected;
    };
    // A replacement can form a new match with the text before it. "abb" becomes "ab" and then "a";
    // "xaab" becomes "xab" and then "xb". The result is false when nothing was found.
    const Case Cases[] = {
        {"", "a", "b", false, ""},
        {"xyz", "q", "r", false, "xyz"},
        {"abcb", "b", "", true, "ac"},
        {"abb", "ab", "a", true, "a"}, // the search restarts at the beginning
        {"a.b.c", ".", "/", true, "a/b/c"},
        {"aaaa", "aa", "b", true, "bb"},
        {"xaab", "ab", "b", true, "xb"},
    };
    for (const Case& c : Cases)
    {
        CString str(c.m_szText);
        EXPECT_EQ(str.ReplaceAll(c.m_szFrom, c.m_szTo), c.m_bResult) << c.m_szText;
        EXPECT_EQ(str, c.m_szExpected) << c.m_szText;
    }
}

TEST(StringTest, ReplaceAllRefusesWhatWouldNeverEnd)
{
    TestSupport::CAssertionRecorder Recorder;
    struct Case
    {
        const char* m_szFrom;
        const char* m_szTo;
        const char* m_szExpression;
    };
    // Each pair would always find another match: "a" yields itself, "bab" contains the "a" it
    // replaced, and the empty text is found everywhere.
    const Case Cases[] = {
        {"a", "a", "_strToReplace != _strRemplacent"},
        {"a", "bab", "_strRemplacent.find(_strToReplace) == npos"},
        {"", "x", "_strRemplacent.find(_strToReplace) == npos"},
    };
    for (const Case& c : Cases)
    {
        Recorder.Clear();
        CString str("banana");
        EXPECT_FALSE(str.ReplaceAll(c.m_szFrom, c.m_szTo));
        EXPECT_EQ(str, "banana");
        EXPECT_TRUE(Recorder.Contains(c.m_szExpression)) << c.m_szFrom << " -> " << c.m_szTo;
    }
}

TEST(StringTest, ReplaceAllThatGrowsWithoutEndIsRefused)
{
    // "ab" -> "bba" terminates but doubles per 'a': 40 leading 'a's would
    // need 2^40 bytes.
    TestSupport::CAssertionRecorder Recorder;
    // Each 'a' that is passed doubles the number of 'b's: "aab" becomes "abba", "bbaba" and then
    // "bbbbaa", four for two.
    CString str = CString(40, 'a') + "b";
    const CString strBefore = str;
    EXPECT_FALSE(str.ReplaceAll("ab", "bba"));
    // A refusal leaves the text as it was, with no replacements half done, and gives a single
    // report.
    EXPECT_EQ(str, strBefore);
    EXPECT_EQ(Recorder.GetCount(), 1u);
}

TEST(StringTest, ReplaceAllOnFileSizedText)
{
    // Twelve megabytes of short lines, as a large "arguments" file holds:
    // each replacement must not move the rest of the text.
    const CString strLine("-w 1\r\n");
    CString str;
    for (size_t i = 0; i < (12u << 20) / strLine.size(); ++i)
        str += strLine;
    EXPECT_TRUE(str.ReplaceAll("\r\n", " "));
    // Each line shrinks from 6 bytes to 5, the two-byte line end becoming one blank.
    EXPECT_EQ(str.size(), (12u << 20) / strLine.size() * 5);
    EXPECT_EQ(str.substr(0, 10), "-w 1 -w 1 ");
    // Occurrences the replacements make with what precedes them.
    CString strChain = CString(1u << 20, 'a') + CString(1u << 20, 'b');
    // The first 'b' takes up the 'a' before it, stays, and meets the next one, so a single 'b'
    // uses up the whole run of 'a's, one at a time.
    EXPECT_TRUE(strChain.ReplaceAll("ab", "b"));
    EXPECT_EQ(strChain, CString(1u << 20, 'b'));
}

// A long searched text, or one whose start repeats, costs work and memory in
// step with the texts: a table per searched byte, or a comparison started
// again at every position, made a megabyte take seconds and a gigabyte.
TEST(StringTest, LongSearchedTextsCostInStepWithTheirSize)
{
    const size_t Size = 1u << 20;
    const CString strText(Size, 'a');
    // Differs from a run of 'a's only in its last character, so a plain comparison would go
    // through half a megabyte at each position before it failed.
    const CString strNear = CString(Size / 2, 'a') + "b";
    // The only match starts at Size: the 'b' is the last character and Size / 2 'a's belong to it.
    const CString strLast = strText + strNear;
    const CString strRemoved = CString(Size / 8, 'a') + "b";
    // Runs in a child so that the growth of memory is measured for this work alone. The answers
    // are joined into one bool.
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            CArray<CString> Pieces;
            strLast.Split(strNear, Pieces);
            CString strReplaced = strText + strRemoved;
            CString strUntouched = strText;
            // The separator stands at the end of strLast, so Split gives one piece and no empty
            // one after it.
            return strText.Find(strNear) == CString::npos && strLast.Find(strNear) == Size &&
                   strLast.GetLastIndexOf(strNear, 0) == Size && strText.GetLastIndexOf(strNear, 0) == CString::npos &&
                   !strText.ContainsAny(CString(Size, 'b') + "\n") && Pieces.GetSize() == 1 && Pieces[0] == strText &&
                   strReplaced.ReplaceAll(strRemoved, "") && strReplaced == strText &&
                   !strUntouched.ReplaceAll(strNear, "c") && strUntouched == strText;
        },
        120);
    EXPECT_TRUE(Cost.m_bSucceeded);
    // The limit is 64 MiB, for texts of one to one and a half megabytes each.
    EXPECT_LT(Cost.m_PeakGrowthKilobytes, 64 * 1024);
}

TEST(StringTest, Find)
{
    const CString str("abcabcab");
    EXPECT_EQ(str.Find("bc"), 1u);
    EXPECT_EQ(str.Find("bc", 2), 4u);
    EXPECT_EQ(str.Find("bc", 5), CString::npos);
    EXPECT_EQ(str.Find("ab", 6), 6u);
    EXPECT_EQ(str.Find(""), 0u);
    // An empty text is found at any start up to the length, 8 here, and no longer at 9.
    EXPECT_EQ(str.Find("", 8), 8u);
    EXPECT_EQ(str.Find("", 9), CString::npos);
    EXPECT_EQ(str.Find("abcd"), CString::npos);
    // Past the short patterns' way: a long one that overlaps itself.
    const CString strLong = CString(100, 'x') + "y";
    const CString strIn = CString(150, 'x') + "y" + CString(100, 'x') + "y";
    // The first 'y' is at 150 and needs 100 'x' before it, so the match starts at 50 and not at 0.
    // The second 'y' is at 251, which gives 151.
    EXPECT_EQ(strIn.Find(strLong), 50u);
    EXPECT_EQ(strIn.Find(strLong, 51), 151u);
    EXPECT_EQ(strIn.GetLastIndexOf(strLong, 0), 151u);
}

TEST(StringTest, Split)
{
    struct Case
    {
        const char* m_szText;
        std::vector<std::string> m_Expected;
    };
    // Empty pieces at the front and in the middle are kept, but a separator at the end opens no
    // further piece: "a,b," gives two, "," gives one empty piece and "" gives none.
    const Case Cases[] = {
        {"a,b", {"a", "b"}},       {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},      {",", {""}},              {"", {}},
        {"abc", {"abc"}},
    };
    for (const Case& c : Cases)
    {
        CArray<CString> Pieces;
        CString(c.m_szText).Split(",", Pieces);
        std::vector<std::string> Got(Pieces.begin(), Pieces.end());
        EXPECT_EQ(Got, c.m_Expected) << c.m_szText;
    }
    // Appends to what the array holds.
    CArray<CString> Pieces{"x"};
    CString("y z").Split(" ", Pieces);
    ASSERT_EQ(Pieces.GetSize(), 3u);
    EXPECT_EQ(Pieces[0], "x");
    EXPECT_EQ(Pieces[2], "z");
}

TEST(StringTest, SubStringCaseAndSearch)
{
    const CString str("Hello");
    EXPECT_EQ(str.GetSubString(1, 3), "ell");
    EXPECT_EQ(str.GetSubString(3, 100), "lo");
    EXPECT_EQ(str.GetSubString(5, 1), "");
    // A start beyond the end gives an empty text, where std::string::substr would throw.
    EXPECT_EQ(str.GetSubString(99, 1), "");
    EXPECT_EQ(str.ToUpper(), "HELLO");
    EXPECT_EQ(str.ToLower(), "hello");
    EXPECT_EQ(str, "Hello");
    EXPECT_EQ(CString("a\xe9z").ToUpper(), "A\xe9Z"); // only a to z change
    EXPECT_TRUE(str.ContainsAny("xyzl", 0));
    // From position 4 only the 'o' is left, which is not in the list.
    EXPECT_FALSE(str.ContainsAny("xyzl", 4));
    EXPECT_TRUE(str.IsEqualNoCase("hELLO"));
    EXPECT_EQ(str + " world", "Hello world");
    EXPECT_EQ("Say " + str, "Say Hello");
    EXPECT_EQ(CString::Format("%s=%d", "x", 5), "x=5");
    EXPECT_EQ(CString::Format("%s", std::string(300, 'q').c_str()).size(), 300u);
    EXPECT_TRUE(CString::GetEmpty().empty());
}

TEST(StringTest, NumberToText)
{
    struct Case
    {
        CString m_strGot;
        const char* m_szExpected;
    };
    // Floats show up to six significant digits and switch to an exponent of at least three digits:
    // 100000 stays plain, 1000000 becomes 1e+006. Hexadecimal is filled up to eight digits, and -2
    // wraps to 0xfffffffe.
    const Case Cases[] = {
        {Base::ConvertToString(int16_t(-1)), "-1"},
        {Base::ConvertToString(uint16_t(65535)), "65535"},
        {Base::ConvertToString(int8_t(-128)), "-128"},
        {Base::ConvertToString(uint8_t(255)), "255"},
        {Base::ConvertToString(int32_t(-2147483647 - 1)), "-2147483648"},
        {Base::ConvertToString(uint32_t(4294967295u)), "4294967295"},
        {Base::ConvertToString(-5L), "-5"},
        {Base::ConvertToString(uint64_t(4294967296ull)), "4294967296"},
        {Base::ConvertToString(int64_t(-9000000000ll)), "-9000000000"},
        {Base::ConvertToString(0.1f), "0.1"},
        {Base::ConvertToString(100000.0f), "100000"},
        {Base::ConvertToString(1000000.0f), "1e+006"},
        {Base::ConvertToString(0.00001f), "1e-005"},
        {Base::ConvertToString(-2.5e-20f), "-2.5e-020"},
        {Base::ConvertToString(3.0e38f), "3e+038"},
        {Base::ConvertToString(0.0f), "0"},
        {Base::ConvertToString(1.5f), "1.5"},
        {Base::ConvertToString(true), "true"},
        {Base::ConvertToString(false), "false"},
        {Base::ConvertToHexString(255), "0x000000ff"},
        {Base::ConvertToHexString(static_cast<uint32_t>(-2)), "0xfffffffe"},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(c.m_strGot, c.m_szExpected);
}

TEST(StringTest, TextToNumber)
{
    struct IntCase
    {
        const char* m_szText;
        int32_t m_iInt;
        uint32_t m_uUInt;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit. As unsigned, -7 wraps to 4294967296 - 7. Values out of range stop at the limit of the
    // type, so 4294967295 is cut for int32 but fits uint32.
    const IntCase IntCases[] = {
        {"12", 12, 12},
        {"  -7", -7, 4294967289u},
        {"+3", 3, 3},
        {"12ab", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"99999999999", 2147483647, 4294967295u},
        {"-99999999999", -2147483647 - 1, 4294967295u},
        {"4294967295", 2147483647, 4294967295u},
        {"4294967296", 2147483647, 4294967295u},
    };
    for (const IntCase& c : IntCases)
    {
        EXPECT_EQ(Base::ConvertToInt(c.m_szText), c.m_iInt) << c.m_szText;
        EXPECT_EQ(Base::ConvertToUInt(c.m_szText), c.m_uUInt) << c.m_szText;
        EXPECT_EQ(CString(c.m_szText).ToUnsigned(), c.m_uUInt) << c.m_szText;
    }
    // The 16-bit conversion wraps instead of stopping at a limit: 70000 - 65536 gives 4464.
    EXPECT_EQ(Base::ConvertToInt16("70000"), static_cast<int16_t>(70000));
    EXPECT_EQ(Base::ConvertToInt8("-1"), -1);

    EXPECT_FLOAT_EQ(Base::ConvertToFloat("1.5x"), 1.5f);
    EXPECT_FLOAT_EQ(Base::ConvertToFloat("1e+006"), 1.0e6f);
    EXPECT_FLOAT_EQ(Base::ConvertToFloat("junk"), 0.0f);
    // Six digits are enough to bring this value back from its own text.
    EXPECT_FLOAT_EQ(Base::ConvertToFloat(Base::ConvertToString(0.333333f)), 0.333333f);

    struct BoolCase
    {
        const char* m_szText;
        bool m_bValue;
    };
    // Only the word "true" counts, in any mix of case. A leading blank spoils it, unlike with
    // numbers, and "1" is false.
    const BoolCase BoolCases[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"tRuE", true},
                                  {"1", false},   {" true", false}, {"", false}, {"yes", false}};
    for (const BoolCase& c : BoolCases)
        EXPECT_EQ(Base::ConvertToBool(c.m_szText), c.m_bValue) << c.m_szText;
}
} // namespace
