/*
 * Checks how file, directory and extension names are parsed from text, which texts are refused,
 * and how names are joined and ordered. Each test sets up a CAssertionRecorder before the names it
 * checks, because a refusal shows as a report as well as in the resulting value. Tests that expect
 * refusals clear the recorder between steps, so that an earlier report cannot satisfy a later
 * check. Paths are expected with backslashes whichever separator went in, and a directory that is
 * not empty ends with one.
 */
#include "base/FileName.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using Base::CDirName;
using Base::CExtension;
using Base::CFileName;
using Base::CString;

namespace
{
TEST(FileNameTest, SplitsAndNormalises)
{
    struct Case
    {
        const char* m_szText;
        const char* m_szDir;
        const char* m_szName;
        const char* m_szExtension;
        const char* m_szFull;
    };
    // The split falls at the last separator of either kind, then at the dot behind it. Doubled
    // separators are kept, not merged: "Data//f.x" gives "Data\\f.x" with two backslashes. A colon
    // is taken as the second character of the directory, even with text right after it, as in
    // "x:y/f.txt".
    const Case Cases[] = {
        {"Dir/Sub/file.ext", "Dir\\Sub\\", "file", "ext", "Dir\\Sub\\file.ext"},
        {"a\\b/c.txt", "a\\b\\", "c", "txt", "a\\b\\c.txt"},
        {"a/b\\c.txt", "a\\b\\", "c", "txt", "a\\b\\c.txt"},
        {"file", "", "file", "", "file"},
        {".png", "", "", "png", ".png"},
        // The last dot lies in a directory: the file part has no extension.
        {"../readme", "..\\", "readme", "", "..\\readme"},
        {"dir.v2/file", "dir.v2\\", "file", "", "dir.v2\\file"},
        {"..\\Data\\x.ahs", "..\\Data\\", "x", "ahs", "..\\Data\\x.ahs"},
        {"C:\\Data\\f.png", "C:\\Data\\", "f", "png", "C:\\Data\\f.png"},
        {"\\\\server\\share\\f.x", "\\\\server\\share\\", "f", "x", "\\\\server\\share\\f.x"},
        {"/f.x", "\\", "f", "x", "\\f.x"},
        {"x:y/f.txt", "x:y\\", "f", "txt", "x:y\\f.txt"},
        {"Data//f.x", "Data\\\\", "f", "x", "Data\\\\f.x"},
    };
    TestSupport::CAssertionRecorder Recorder;
    for (const Case& c : Cases)
    {
        const CFileName Name(c.m_szText);
        EXPECT_TRUE(Name.IsValid()) << c.m_szText;
        EXPECT_EQ(Name.GetSubDirectory().GetPath(), c.m_szDir) << c.m_szText;
        EXPECT_EQ(Name.GetFileNameNoExt(), c.m_szName) << c.m_szText;
        EXPECT_EQ(Name.GetExtension().GetText(), c.m_szExtension) << c.m_szText;
        EXPECT_EQ(Name.GetFullFileName(), c.m_szFull) << c.m_szText;
        // Parsing the normalised spelling again must change nothing, so a full name can be written
        // out and read back.
        EXPECT_EQ(CFileName::FromString(Name.GetFullFileName()), Name) << c.m_szText;
        // Messages show it as the system spells it.
        std::string strShown = c.m_szFull;
        std::replace(strShown.begin(), strShown.end(), '\\', '/');
        EXPECT_EQ(Name.GetShownName(), strShown) << c.m_szText;
    }
    // The recorder has watched the whole table, so a single report from one row fails here.
    EXPECT_EQ(Recorder.GetCount(), 0u);
    EXPECT_EQ(CFileName("a\\b/c.txt"), CFileName("a/b\\c.txt"));
    // Names compare with case, although file lookup may find an entry whose case differs.
    EXPECT_NE(CFileName("a/b.txt"), CFileName("a/B.txt"));
    EXPECT_EQ(CFileName("x/f.ahs").GetFileName(), "f.ahs");
}

TEST(FileNameTest, InvalidTextsAreRefusedWithOneReport)
{
    struct Case
    {
        const char* m_szText;
        const char* m_szMessage;
    };
    // The message quotes just the part that was refused, after normalising: "./Data/f.txt" is
    // reported as ".\Data", without file name or final backslash. A second dot in the file part is
    // refused, and so is a colon there or beyond the second character of a directory.
    const Case Cases[] = {
        {"file.", "\"file.\" is an invalid file name"},
        {"archive.tar.gz", "\"archive.tar.gz\" is an invalid file name"},
        {"a:b.txt", "\"a:b.txt\" is an invalid file name"},
        {"dir/we\"ird.txt", "\"dir/we\"ird.txt\" is an invalid file name"},
        {"a?b/c.txt", "\"a?b\" is an invalid dir name"},
        {"./Data/f.txt", "\".\\Data\" is an invalid dir name"},
        {"ab:c/f.txt", "\"ab:c\" is an invalid dir name"},
        {"f.t*t", "\"t*t\" is an invalid extension"},
        {"f.t:t", "\"t:t\" is an invalid extension"},
    };
    TestSupport::CAssertionRecorder Recorder;
    for (const Case& c : Cases)
    {
        Recorder.Clear();
        const CFileName Refused(c.m_szText);
        EXPECT_FALSE(Refused.IsValid()) << c.m_szText;
        EXPECT_EQ(Refused, CFileName::GetEmpty()) << c.m_szText;
        // Comparing the whole list proves that there was exactly one report. It has to stand
        // before Kept.Set, which parses the same text again and could add to the list.
        EXPECT_EQ(Recorder.GetReports(),
                  (std::vector<std::string>{std::string("IsValid() failed\n ") + c.m_szMessage + " \nin  at line 0"}))
            << c.m_szText;

        CFileName Kept("Data/kept.ahs");
        // A refused Set leaves the old name in place, while the constructor above, with nothing to
        // keep, ends up equal to the empty name.
        EXPECT_FALSE(Kept.Set(c.m_szText)) << c.m_szText;
        EXPECT_EQ(Kept.GetFullFileName(), "Data\\kept.ahs") << c.m_szText;
    }
    // The empty name is no error, but it is not a valid file name.
    Recorder.Clear();
    const CFileName Empty("");
    EXPECT_FALSE(Empty.IsValid());
    EXPECT_EQ(Empty.GetFullFileName(), "");
    EXPECT_EQ(Empty, CFileName::GetEmpty());
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(FileNameTest, CombineExtensionsAndOrder)
{
    TestSupport::CAssertionRecorder Recorder;
    // The directory inside the second name is kept and goes below the first: "Data\" and
    // "Levels\one.ahs" become one path.
    EXPECT_EQ(CFileName::Combine("Data/", "Levels/one.ahs").GetFullFileName(), "Data\\Levels\\one.ahs");
    EXPECT_EQ(CFileName::Combine("", "one.ahs").GetFullFileName(), "one.ahs");
    EXPECT_EQ(Recorder.GetCount(), 0u);

    // An absolute name cannot go below another directory; the result is the empty name, not one of
    // the two inputs.
    EXPECT_EQ(CFileName::Combine("Data", "C:/x.txt"), CFileName::GetEmpty());
    EXPECT_TRUE(Recorder.Contains("_fileName.GetSubDirectory().IsRelative() failed"));
    Recorder.Clear();
    CFileName::Combine("Data", CFileName());
    EXPECT_TRUE(Recorder.Contains("_fileName.IsValid() failed"));

    CFileName Name("Data/level");
    Name.SetExtension("ahs");
    EXPECT_EQ(Name.GetFullFileName(), "Data\\level.ahs");
    Recorder.Clear();
    // The old "ahs" is lost as well, so the name falls back to "Data\level". Assigning a refused
    // text to a CExtension itself, as below, keeps the old value.
    Name.SetExtension("a.b"); // the extension refuses the text: no extension is set
    EXPECT_EQ(Recorder.GetReports(),
              (std::vector<std::string>{"IsValid() failed\n \"a.b\" is an invalid extension \nin  at line 0"}));
    EXPECT_EQ(Name.GetFullFileName(), "Data\\level");

    CExtension Extension("png");
    Extension = "p/g";
    EXPECT_EQ(Extension.GetText(), "png");
    EXPECT_TRUE(CExtension("").IsValid());

    // Byte order of the full names: upper case first, directories included.
    std::map<CFileName, int> Ordered{{"Data/a.x", 1}, {"Data/B.x", 2}, {"Data/Sub/a.x", 3}, {"A.x", 4}};
    std::vector<int> Order;
    for (const auto& [Key, Value] : Ordered)
        Order.push_back(Value);
    // At the first byte that differs, 'A' (65) sorts before 'D' (68); behind "Data\" the order is
    // 'B' (66), 'S' (83), 'a' (97). This gives 4, 2, 3, 1.
    EXPECT_EQ(Order, (std::vector<int>{4, 2, 3, 1}));
}

TEST(DirNameTest, ValidityAndKinds)
{
    struct Case
    {
        const char* m_szText;
        const char* m_szPath; // null when refused
        bool m_bRelative;
        bool m_bNetwork;
    };
    // A missing final separator is added. ".." is accepted at the front and in the middle, a
    // leading "." is not, and a drive may stand only at the front. The two flags of refused rows
    // are not compared.
    const Case Cases[] = {
        {"", "", true, false},
        {"Data", "Data\\", true, false},
        {"Data/Sub/", "Data\\Sub\\", true, false},
        {"..\\Data\\", "..\\Data\\", true, false},
        {"a.b\\..\\c", "a.b\\..\\c\\", true, false},
        {"C:\\Data\\", "C:\\Data\\", false, false},
        {"\\\\server\\share\\", "\\\\server\\share\\", false, true},
        {"/usr/share", "\\usr\\share\\", false, false},
        {".\\Data\\", nullptr, false, false},
        {".", nullptr, false, false},
        {"a|b", nullptr, false, false},
        {"Data\\C:\\", nullptr, false, false},
    };
    TestSupport::CAssertionRecorder Recorder;
    for (const Case& c : Cases)
    {
        Recorder.Clear();
        const CDirName Dir(c.m_szText);
        // True for refused texts too: they leave the empty directory, which is valid. A refusal
        // can be told only from the report and the empty path.
        EXPECT_TRUE(Dir.IsValid()) << c.m_szText;
        if (c.m_szPath == nullptr)
        {
            EXPECT_EQ(Dir.GetPath(), "") << c.m_szText;
            EXPECT_TRUE(Recorder.Contains(std::string("\"") + c.m_szText + "\" is an invalid dir name")) << c.m_szText;
            continue;
        }
        EXPECT_EQ(Recorder.GetCount(), 0u) << c.m_szText;
        EXPECT_EQ(Dir.GetPath(), c.m_szPath) << c.m_szText;
        EXPECT_EQ(Dir.IsRelative(), c.m_bRelative) << c.m_szText;
        EXPECT_EQ(Dir.IsNetwork(), c.m_bNetwork) << c.m_szText;
    }
}

TEST(DirNameTest, JoinPartsAndAppend)
{
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_EQ((CDirName("Data\\") + CDirName("Levels")).GetPath(), "Data\\Levels\\");
    // Joining to the empty directory must not add a leading separator, which would turn "x" into
    // an absolute path.
    EXPECT_EQ((CDirName() + CDirName("x")).GetPath(), "x\\");
    EXPECT_EQ(Recorder.GetCount(), 0u);
    for (const char* szRefused : {"C:\\x\\", "\\\\srv\\s\\", "/abs"})
    {
        Recorder.Clear();
        // The left side comes back unchanged when the right side is refused.
        EXPECT_EQ((CDirName("Data\\") + CDirName(szRefused)).GetPath(), "Data\\") << szRefused;
        EXPECT_TRUE(Recorder.Contains("_dirName.IsRelative() && !_dirName.IsNetwork() failed\n cannot add a "
                                      "network or absolute path"))
            << szRefused;
    }
    Recorder.Clear();
    // The joined text is checked again as a whole: ":x" gets as far as the join, but "Data\:x\"
    // has its colon too far back.
    EXPECT_EQ((CDirName("Data\\") + CDirName(":x")).GetPath(), "Data\\");
    EXPECT_TRUE(Recorder.Contains("\"Data\\:x\\\" is an invalid dir name"));

    Base::CArray<CString> Parts;
    CDirName("a/b/c").GetParts(Parts);
    // The final backslash of "a\b\c\" yields no empty last part.
    EXPECT_EQ(Parts, (Base::CArray<CString>{"a", "b", "c"}));
    CDirName Dir("a");
    Dir.Append({"x", "y"});
    EXPECT_EQ(Dir.GetPath(), "a\\x\\y\\");
    EXPECT_LT(CDirName("B"), CDirName("a"));
}
} // namespace
