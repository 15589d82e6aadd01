/*
 * Checks the table of localized texts and file names at three levels: the names of the languages,
 * the records read from and written to an ahs body, and the lookups by language with an identifier
 * or an index. Bodies go through ReadBody and WriteBody where the records alone matter, and
 * through Load where the finished table does; the LocalizedTextsTableTest cases fill a table by
 * hand. An identifier takes its index when it first arrives, whatever the language, and the other
 * languages are lined up with that index. A CAssertionRecorder is made ahead of the calls whose
 * reports are compared, and where its count is compared an extra report fails the test too.
 */
#include "engine/app/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/app/AhsLocalizedTextLoader.h"
#include "engine/resources/formats/AhsDocument.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CLocalizedFileNameArray;
using Engine::CLocalizedFileNameInfo;
using Engine::CLocalizedTextArray;
using Engine::CLocalizedTextInfo;
using Engine::CLocalizedTexts;
using Engine::CTypedResourceHandle;
namespace Language = Engine::Language;

namespace
{
// Opens the file in binary mode so that its line ends reach the parser unchanged. A file that
// cannot be opened fails the test but does not stop it: the result is then an empty string.
std::string ReadAppFixture(const std::string& _strName)
{
    std::ifstream File(std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/" + _strName, std::ios::binary);
    EXPECT_TRUE(File.good()) << _strName;
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// Both kinds of records of an ahs body.
void ReadBody(const std::string& _strBody, CLocalizedTextArray* _pTexts, CLocalizedFileNameArray* _pFileNames)
{
    // The buffer is built from the string's own size, and the same size tells the parser how many
    // bytes belong to the document.
    Base::CBuffer Buffer(_strBody.data(), _strBody.size());
    Base::CStreamReader Reader(&Buffer);
    Engine::CAhsDocument Document;
    // ASSERT_TRUE leaves this helper and not the test that called it: after a failed parse the
    // caller goes on with its arrays as they were.
    ASSERT_TRUE(Document.Parse(Reader, static_cast<uint32_t>(_strBody.size())));
    // Either output may be null, and records of that kind are then left out.
    Engine::ReadLocalizedTexts(*Document.GetRoot(), _pTexts, _pFileNames);
}

std::string WriteBody(const CLocalizedTextArray& _Texts, const CLocalizedFileNameArray& _FileNames)
{
    Engine::CAhsDocument Document;
    Engine::WriteLocalizedTexts(*Document.GetRoot(), _Texts, _FileNames);
    Base::CBuffer Body;
    {
        // The inner scope ends the writer's life before the bytes of Body are copied into the
        // result.
        Base::CStreamWriter Writer(&Body);
        EXPECT_TRUE(Document.Write(Writer));
    }
    return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
}

// Gives braced rows an array type. EXPECT_EQ cannot deduce a type from a bare braced list, and the
// round brackets of the call keep the commas between the rows from splitting the macro's
// arguments.
template <class Info>
Base::CArray<Info> Records(std::initializer_list<Info> _List)
{
    return Base::CArray<Info>(_List);
}

class LocalizedTextsTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    // The name decides which table is filled: two calls with the default name reach the same table
    // and add to it, while another name gives a table of its own.
    CTypedResourceHandle<CLocalizedTexts> Load(const std::string& _strBody,
                                               const char* _szName = "Data/Texts.ahslocalizedtexts")
    {
        return LoadBody("ahslocalizedtexts", _szName, _strBody);
    }
};
} // namespace

TEST(LanguageNamesTest, EightExactNamesBothWaysOthersReported)
{
    // The position in this array is the value of the language: French is 0, English 1, up to
    // Swedish at 7. The loop below runs to Language::Count, so a new language needs a new row at
    // the matching place.
    const char* const kNames[] = {"French", "English", "Spanish", "German",
                                  "Italian", "Dutch", "BrazilianPortuguese", "Swedish"};
    TestSupport::CAssertionRecorder Reports;
    for (int32_t i = 0; i < Language::Count; ++i)
    {
        EXPECT_STREQ(Language::ToString(static_cast<Language::Type>(i)), kNames[i]);
        EXPECT_EQ(Language::FromString(kNames[i]), i);
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
    // The match is exact: a small first letter, as in "german", or a space after "English " is
    // refused just like a word that names no language.
    for (const char* szName : {"german", "Klingon", "", "English "})
    {
        Reports.Clear();
        EXPECT_EQ(Language::FromString(szName), Language::None) << szName;
        // The wording is compared letter for letter, so the spelling here has to stay equal to the
        // one the code reports.
        EXPECT_TRUE(Reports.Contains(std::string(szName) + " language is unkown")) << szName;
    }
    // While Fatal lives, a fatal end reaches the test as a CFatalThrown exception, so that the
    // loop can go on to the next value. The value 8 is the first one past Swedish, -1 lies before
    // French.
    TestSupport::CFatalThrows Fatal;
    for (int32_t Value : {8, -1, 42})
    {
        Reports.Clear();
        EXPECT_THROW(Language::ToString(static_cast<Language::Type>(Value)), TestSupport::CFatalThrown);
        EXPECT_TRUE(Reports.Contains("One Enum of language type is not handle in string conversion"));
    }
}

TEST(LocalizedTextsFormatTest, ReadingTakesEveryBlockInOrderAndSkipsUnknownLanguages)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTextArray Texts;
    CLocalizedFileNameArray FileNames;
    ReadBody(ReadAppFixture("Texts.localizedtexts.ahs"), &Texts, &FileNames);
    // The records keep the order of the file. French comes up again after English, and its two
    // later texts stay behind the English ones instead of joining the first French ones. The text
    // of "Empty" is a record of its own even though it has no characters.
    EXPECT_EQ(Texts, Records<CLocalizedTextInfo>({
                         {Language::French, "Play", "Jouer"},
                         {Language::French, "Quit", "Quitter le jeu"},
                         {Language::English, "Quit", "Quit the game"},
                         {Language::English, "Play", "Play"},
                         {Language::French, "Options", "Options du jeu"},
                         {Language::French, "Empty", ""},
                     }));
    EXPECT_EQ(FileNames, Records<CLocalizedFileNameInfo>({
                             {Language::French, "Intro", Base::CFileName("Data/Sounds/Intro_fr.ogg")},
                             {Language::English, "Intro", Base::CFileName("Data/Sounds/Intro_en.ogg")},
                         }));
    // One block of an unknown language gives one report, and nothing from that block shows up in
    // either array.
    EXPECT_EQ(Reports.GetCount(), 1u);
    EXPECT_TRUE(Reports.Contains("Klingon language is unkown"));

    // Without an output that kind is not collected.
    CLocalizedTextArray OnlyTexts;
    ReadBody(ReadAppFixture("Texts.localizedtexts.ahs"), &OnlyTexts, nullptr);
    EXPECT_EQ(OnlyTexts, Texts);
    CLocalizedFileNameArray OnlyFiles;
    ReadBody(ReadAppFixture("Texts.localizedtexts.ahs"), nullptr, &OnlyFiles);
    EXPECT_EQ(OnlyFiles, FileNames);
}

// Every report is a line written to the log at once, and a block of an
// unknown language takes a few bytes: the first are told one by one, the
// rest in one count, and the blocks after them are still read.
TEST(LocalizedTextsFormatTest, ManyBlocksOfUnknownLanguagesAreToldInABoundedReport)
{
    // Each unknown block is a single line without braces, 17 bytes long, so 4096 of them make a
    // body of about 68 KB. The English block comes last to show that reading gets past them all.
    std::string strBody = "ROOT\n{\n";
    for (int i = 0; i < 4096; ++i)
        strBody += "Language Klingon\n";
    strBody += "Language English\n{\nLocalizedText\n{\nIdentifier Play\nValue Play\n}\n}\n}\n";
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTextArray Texts;
    ReadBody(strBody, &Texts, nullptr);
    EXPECT_EQ(Texts, Records<CLocalizedTextInfo>({{Language::English, "Play", "Play"}}));
    EXPECT_TRUE(Reports.Contains("Klingon language is unkown"));
    // The limit leaves room for the first single reports and the closing count, and is far below
    // the 4096 reports that one for each block would give.
    EXPECT_LE(Reports.GetCount(), 32u);
    EXPECT_TRUE(Reports.Contains("more blocks of unknown languages"));
}

TEST(LocalizedTextsFormatTest, WrittenRecordsReadBackGroupedByLanguageOfFirstAppearance)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTextArray Texts;
    CLocalizedFileNameArray FileNames;
    ReadBody(ReadAppFixture("Texts.localizedtexts.ahs"), &Texts, &FileNames);
    // A language that only has a file name still gets its block, after the
    // languages of the texts.
    FileNames.Add({Language::Swedish, "Intro", Base::CFileName("Data/Sounds/Intro_sv.ogg")});

    const std::string strBody = WriteBody(Texts, FileNames);
    // A find result of 0 means that the body starts with exactly this text. That pins the tabs,
    // the CR LF line ends and the space after a block name such as "ROOT ".
    EXPECT_EQ(strBody.find("ROOT \r\n{\r\n\tLanguage French\r\n\t{\r\n\t\tLocalizedText \r\n\t\t{\r\n"
                           "\t\t\tIdentifier Play\r\n\t\t\tValue Jouer\r\n"),
              0u);
    CLocalizedTextArray TextsBack;
    CLocalizedFileNameArray FileNamesBack;
    ReadBody(strBody, &TextsBack, &FileNamesBack);
    // The order differs from that of Texts: all four French records now stand together, as French
    // appeared first, and English follows. Within a language the order is kept, so Quit still
    // comes before Play in English.
    EXPECT_EQ(TextsBack, Records<CLocalizedTextInfo>({
                             {Language::French, "Play", "Jouer"},
                             {Language::French, "Quit", "Quitter le jeu"},
                             {Language::French, "Options", "Options du jeu"},
                             {Language::French, "Empty", ""},
                             {Language::English, "Quit", "Quit the game"},
                             {Language::English, "Play", "Play"},
                         }));
    // The file names come back in the same order because the blocks run French, English, Swedish,
    // which is also the order in which they were added.
    EXPECT_EQ(FileNamesBack, FileNames);
    // Only the fixture's unknown block was reported.
    EXPECT_EQ(Reports.GetCount(), 1u);
}

TEST_F(LocalizedTextsTest, LoadedIdentifiersShareOneIndexAndRepeatedBlocksAppend)
{
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CLocalizedTexts> Texts = Load(ReadAppFixture("Texts.localizedtexts.ahs"));
    ASSERT_NE(Texts.Get(), nullptr);
    // English lists Quit before Play: reported, yet each lands at the index
    // French gave it.
    EXPECT_TRUE(Reports.Contains("Identifier Play seems to be missing in English"));
    // Two reports in all: one for the index that English skipped when Quit came first, one for the
    // unknown language. Play arriving later fills the skipped index without another report.
    EXPECT_TRUE(Reports.Contains("Klingon language is unkown"));
    EXPECT_EQ(Reports.GetCount(), 2u);

    // The French records set the indexes: Play 0, Quit 1, Options 2 and Empty 3. French at 3 gives
    // back the stored empty text, while French at 4 lies past the last text and gives the
    // placeholder, so a stored empty text and a missing one are told apart.
    const struct
    {
        Language::Type m_Language;
        uint32_t m_Index;
        const char* m_szText;
    } kCases[] = {
        {Language::French, 0, "Jouer"},
        {Language::French, 1, "Quitter le jeu"},
        {Language::French, 2, "Options du jeu"},
        {Language::French, 3, ""},
        {Language::English, 0, "Play"},
        {Language::English, 1, "Quit the game"},
        // Beyond a language's texts: its placeholder.
        {Language::English, 2, "Untranslated text"},
        {Language::French, 4, "Texte non traduit"},
        {Language::Spanish, 0, "Texto no traducido"},
        {Language::German, 0, "Untranslated text"},
        {Language::None, 0, "Untranslated text"},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(Texts->GetText(Case.m_Language, Case.m_Index), Case.m_szText)
            << Case.m_Language << " " << Case.m_Index;
    EXPECT_EQ(Texts->LocalizeText(Language::English, "Quit"), "Quit the game");
    EXPECT_EQ(Texts->LocalizeText(Language::French, "Options"), "Options du jeu");
    EXPECT_EQ(Texts->LocalizeText(Language::English, "Options"), "Untranslated text");
    EXPECT_EQ(Texts->LocalizeResource(Language::English, "Intro"), Base::CFileName("Data/Sounds/Intro_en.ogg"));
    EXPECT_EQ(Texts->LocalizeResource(Language::French, "Intro"), Base::CFileName("Data/Sounds/Intro_fr.ogg"));

    EXPECT_TRUE(Texts->IsLanguageSupported(Language::French));
    EXPECT_TRUE(Texts->IsLanguageSupported(Language::English));
    EXPECT_FALSE(Texts->IsLanguageSupported(Language::German));
    EXPECT_FALSE(Texts->IsLanguageSupported(Language::None));
    // The count has not moved: asking for an index past a language's texts, or for a known
    // identifier that the language lacks, gives the placeholder without a report.
    EXPECT_EQ(Reports.GetCount(), 2u);

    // A second file of the same name adds to the same table.
    CTypedResourceHandle<CLocalizedTexts> Again = Load(
        "ROOT\r\n{\r\n\tLanguage English\r\n\t{\r\n\t\tLocalizedText\r\n\t\t{\r\n\t\t\tIdentifier Options\r\n"
        "\t\t\tValue Game options\r\n\t\t}\r\n\t}\r\n}\r\n");
    // Both handles lead to one table. English had two texts, so Options lands at index 2 right
    // behind them without a gap, and the lookup that gave the placeholder above now gives the new
    // text.
    EXPECT_EQ(Again.Get(), Texts.Get());
    EXPECT_EQ(Texts->LocalizeText(Language::English, "Options"), "Game options");
}

namespace
{
// One "Language" block of texts and files, each given as identifier and value.
std::string Block(const char* _szLanguage, std::initializer_list<std::pair<const char*, const char*>> _Texts,
                  std::initializer_list<std::pair<const char*, const char*>> _Files)
{
    // The block is indented by one tab to sit inside a ROOT block; the caller adds the ROOT line
    // and its braces around one or more blocks. Texts are written before files, each in the order
    // given.
    std::string strBlock = std::string("\tLanguage ") + _szLanguage + "\r\n\t{\r\n";
    for (const auto& [szIdentifier, szValue] : _Texts)
        strBlock += std::string("\t\tLocalizedText\r\n\t\t{\r\n\t\t\tIdentifier ") + szIdentifier +
                    "\r\n\t\t\tValue " + szValue + "\r\n\t\t}\r\n";
    for (const auto& [szIdentifier, szValue] : _Files)
        strBlock += std::string("\t\tLocalizedResource\r\n\t\t{\r\n\t\t\tIdentifier ") + szIdentifier +
                    "\r\n\t\t\tValue " + szValue + "\r\n\t\t}\r\n";
    return strBlock + "\t}\r\n";
}
} // namespace

// Main texts where English has one identifier more than French, then a later
// block that brings a new identifier in French first: the new one takes an
// index of its own, so no identifier shows another's text or file, in either
// language. French's gap is reported and stays without a text of its own.
TEST_F(LocalizedTextsTest, ANewIdentifierFromALaterBlockNeverTakesAnotherOnesIndex)
{
    TestSupport::CAssertionRecorder Reports;
    // Texts and files are numbered apart. For the texts A is 0, B is 1 and Level is 2; for the
    // files A is 0 and Level is 1.
    CTypedResourceHandle<CLocalizedTexts> Texts =
        Load("ROOT\r\n{\r\n" +
             Block("English", {{"A", "en A"}, {"B", "en B"}, {"Level", "en Level"}},
                   {{"A", "Data/a_en.ogg"}, {"Level", "Data/level_en.ogg"}}) +
             Block("French", {{"A", "fr A"}, {"B", "fr B"}}, {{"A", "Data/a_fr.ogg"}}) + "}\r\n");
    ASSERT_NE(Texts.Get(), nullptr);
    // French stops one text and one file short of English. Ending early is not reported; a report
    // comes when a later record leaves a gap before it.
    EXPECT_EQ(Reports.GetCount(), 0u);
    // A second file of the same name adds to the same table, as the game's
    // data files do.
    Load("ROOT\r\n{\r\n" + Block("French", {{"C", "fr C"}}, {{"C", "Data/c_fr.ogg"}}) + "}\r\n");
    // C takes text index 3, as 2 belongs to Level. French had two texts, so its index 2 becomes a
    // gap, and the report names Level, the identifier that was skipped.
    EXPECT_TRUE(Reports.Contains("Identifier Level seems to be missing in French"));
    // C takes file index 2 and leaves a French gap at 1. Here the report names the file being
    // added and not the one skipped, and shows its path with a backslash although it was given
    // with a slash.
    EXPECT_TRUE(Reports.Contains("Data\\c_fr.ogg found for another resource in another language"));

    const struct
    {
        Language::Type m_Language;
        const char* m_szIdentifier;
        const char* m_szText;
    } kTexts[] = {
        {Language::English, "A", "en A"},       {Language::English, "B", "en B"},
        {Language::English, "Level", "en Level"},
        // English has no C of its own: its placeholder, not Level's text.
        {Language::English, "C", "Untranslated text"},
        {Language::French, "A", "fr A"},        {Language::French, "C", "fr C"},
        // The gap French left: nothing of another identifier's, and no
        // empty text either.
        {Language::French, "Level", "Texte non traduit"},
    };
    for (const auto& Case : kTexts)
        EXPECT_EQ(Texts->LocalizeText(Case.m_Language, Case.m_szIdentifier), Case.m_szText)
            << Case.m_Language << " " << Case.m_szIdentifier;

    EXPECT_EQ(Texts->LocalizeResource(Language::English, "Level"), Base::CFileName("Data/level_en.ogg"));
    EXPECT_EQ(Texts->LocalizeResource(Language::French, "C"), Base::CFileName("Data/c_fr.ogg"));
    EXPECT_EQ(Texts->LocalizeResource(Language::French, "A"), Base::CFileName("Data/a_fr.ogg"));
    // English has no file for C, French none for Level: neither is lent one.
    EXPECT_FALSE(Texts->HasResource(Language::English, "C"));
    // HasResource answers without ending the program, which LocalizeResource would do for a file
    // that the language lacks.
    EXPECT_FALSE(Texts->HasResource(Language::French, "Level"));
}

// Every report is a line written to the log at once, and a record takes a
// few bytes: a language that skips an identifier at each record tells the
// first ones one by one and the rest in one count, and each record still
// lands at the index of its identifier.
TEST_F(LocalizedTextsTest, ManyRecordsSkippingIdentifiersAreToldInABoundedReport)
{
    constexpr int kCount = 2048;
    // Each kind of record has its own first report: texts name the skipped identifier, here I0,
    // and files name the added file, here v1.ogg. The two resource names differ so that the second
    // round does not add to the table of the first.
    const struct
    {
        const char* m_szRecord;
        const char* m_szFirstReport;
        const char* m_szName;
    } kCases[] = {
        {"LocalizedText", "Identifier I0 seems to be missing in German", "Data/Texts.ahslocalizedtexts"},
        {"LocalizedResource", "v1.ogg found for another resource in another language", "Data/Files.ahslocalizedtexts"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szRecord);
        // Writes the records that one language holds. Inside this loop the lambda hides the Block
        // function defined above.
        auto Block = [&](const char* _szLanguage, int _iStep) {
            std::string strBlock = std::string("Language ") + _szLanguage + "\n{\n";
            // A step of 1 writes I0, I1 and so on up to I2047. A step of 2 starts at 1 and writes
            // I1, I3 up to I2047, so German leaves a gap before each of its 1024 records. As
            // kCount is even, the last identifier is written with both steps.
            for (int i = _iStep - 1; i < kCount; i += _iStep)
                strBlock += std::string(Case.m_szRecord) + "\n{\nIdentifier I" + std::to_string(i) + "\nValue v" +
                            std::to_string(i) + ".ogg\n}\n";
            return strBlock + "}\n";
        };
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<CLocalizedTexts> Texts =
            Load("ROOT\n{\n" + Block("French", 1) + Block("German", 2) + "}\n", Case.m_szName);
        ASSERT_NE(Texts.Get(), nullptr);
        EXPECT_TRUE(Reports.Contains(Case.m_szFirstReport));
        EXPECT_TRUE(Reports.Contains("more records"));
        // German leaves 1024 gaps, so this limit holds only if the later ones are gathered into
        // the count.
        EXPECT_LE(Reports.GetCount(), 32u);
        if (std::string(Case.m_szRecord) == "LocalizedText")
        {
            // The last German record, I2047, still finds its own value "v2047.ogg" after all the
            // gaps before it.
            EXPECT_EQ(Texts->LocalizeText(Language::German, "I" + Base::CString(std::to_string(kCount - 1))),
                      "v" + std::to_string(kCount - 1) + ".ogg");
            // The count takes in the gaps: German brought 1024 records, but its last one sits at
            // index 2047, which makes 2048.
            EXPECT_EQ(Texts->GetTextCount(Language::German), uint32_t(kCount));
        }
        else
            EXPECT_EQ(Texts->GetFileNameCount(Language::German), uint32_t(kCount));
    }
}

TEST(LocalizedTextsTableTest, SkippedIdentifiersPadTheLanguageInsteadOfWritingPastIt)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTexts Texts;
    // French fixes the indexes for every language that follows: A 0, B 1, C 2 and D 3.
    for (const char* szIdentifier : {"A", "B", "C", "D"})
        Texts.AddLocalizedText({Language::French, szIdentifier, Base::CString("fr ") + szIdentifier});
    // German knows only C: it sits at C's index, the texts before it gaps.
    EXPECT_EQ(Texts.AddLocalizedText({Language::German, "C", "de C"}), 2u);
    EXPECT_TRUE(Reports.Contains("Identifier A seems to be missing in German"));
    // The size is the highest index used plus one, so C at 2 gives 3. D is not padded, because
    // nothing German comes after it.
    EXPECT_EQ(Texts.GetTextCount(Language::German), 3u);
    // Index 0 is a gap inside the German texts and index 3 lies past their end; both give the same
    // placeholder.
    EXPECT_EQ(Texts.GetText(Language::German, 0), "Untranslated text");
    EXPECT_EQ(Texts.GetText(Language::German, 2), "de C");
    EXPECT_EQ(Texts.GetText(Language::German, 3), "Untranslated text");
    // The gaps fill later without a report; a known identifier is replaced.
    Reports.Clear();
    EXPECT_EQ(Texts.AddLocalizedText({Language::German, "A", "de A"}), 0u);
    // Adding a known identifier again returns the same index, so an index taken earlier now leads
    // to the newer text.
    EXPECT_EQ(Texts.AddLocalizedText({Language::German, "C", "de C2"}), 2u);
    EXPECT_EQ(Texts.GetText(Language::German, 0), "de A");
    EXPECT_EQ(Texts.GetText(Language::German, 2), "de C2");
    EXPECT_EQ(Reports.GetCount(), 0u);

    // File names: same indexes, their own report.
    Texts.AddLocalizedResource({Language::French, "Intro", Base::CFileName("Data/a_fr.ogg")});
    Texts.AddLocalizedResource({Language::French, "Outro", Base::CFileName("Data/b_fr.ogg")});
    // The four text identifiers do not count here: Intro is file 0 and Outro file 1. Dutch brings
    // only Outro, so it ends with two entries, the first of them a gap.
    Texts.AddLocalizedResource({Language::Dutch, "Outro", Base::CFileName("Data/b_nl.ogg")});
    EXPECT_TRUE(Reports.Contains("Data\\b_nl.ogg found for another resource in another language"));
    EXPECT_EQ(Texts.GetFileNameCount(Language::Dutch), 2u);
    EXPECT_EQ(Texts.LocalizeResource(Language::Dutch, "Outro"), Base::CFileName("Data/b_nl.ogg"));

    // A record without a language goes nowhere.
    Reports.Clear();
    Texts.AddLocalizedText({Language::None, "A", "?"});
    Texts.AddLocalizedResource({Language::None, "Intro", Base::CFileName("Data/x.ogg")});
    // One report for the text and one for the file: each refused record is told on its own.
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_FALSE(Texts.IsLanguageSupported(Language::None));
}

// A language that skipped an identifier has no text of its own there: the
// player sees the placeholder, and the table saved again (as a template's
// texts are) gains no empty text its files never had.
TEST(LocalizedTextsTableTest, AGapALanguageLeftIsNoTextOfItsOwn)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTexts Texts;
    // Name takes index 0 and Hint index 1. German brings only Hint, which leaves its gap at index
    // 0.
    Texts.AddLocalizedText({Language::French, "Name", "fr Name"});
    Texts.AddLocalizedText({Language::French, "Hint", "fr Hint"});
    Texts.AddLocalizedText({Language::German, "Hint", "de Hint"});
    EXPECT_TRUE(Reports.Contains("Identifier Name seems to be missing in German"));
    EXPECT_EQ(Texts.LocalizeText(Language::German, "Name"), "Untranslated text");
    EXPECT_EQ(Texts.LocalizeText(Language::German, "Hint"), "de Hint");

    CLocalizedTextArray Saved;
    // Index 0 belongs to Name. Language::Count is the answer for an index that exists, however few
    // languages have a text there, and the German gap adds no record.
    EXPECT_EQ(Texts.GetTextRecords(0, &Saved), Language::Count);
    EXPECT_EQ(Saved, Records<CLocalizedTextInfo>({{Language::French, "Name", "fr Name"}}));

    // Filled later, the gap is a text like any other.
    Texts.AddLocalizedText({Language::German, "Name", "de Name"});
    EXPECT_EQ(Texts.LocalizeText(Language::German, "Name"), "de Name");
}

TEST(LocalizedTextsTableTest, MissingEntriesGivePlaceholdersForTextsAndEndTheProgramForFiles)
{
    CLocalizedTexts Texts;
    Texts.AddLocalizedText({Language::English, "Play", "Play"});
    Texts.AddLocalizedResource({Language::English, "Intro", Base::CFileName("Data/a.ogg")});

    // French and Spanish have a wording of their own; the other rows, Language::None among them,
    // get the English one.
    const struct
    {
        Language::Type m_Language;
        const char* m_szPlaceholder;
    } kCases[] = {{Language::French, "Texte non traduit"},   {Language::English, "Untranslated text"},
                  {Language::Spanish, "Texto no traducido"}, {Language::German, "Untranslated text"},
                  {Language::Swedish, "Untranslated text"},  {Language::None, "Untranslated text"}};
    for (const auto& Case : kCases)
    {
        // A new recorder for each row makes every lookup raise both reports itself; one kept
        // across the loop would let the first row's reports satisfy the later ones.
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Texts.LocalizeText(Case.m_Language, "Nothing"), Case.m_szPlaceholder);
        // An identifier that no language has is reported, unlike a known identifier that merely
        // lacks a text in the language asked for.
        EXPECT_TRUE(Reports.Contains("oIter != m_StringIdentifiers.End()"));
        EXPECT_TRUE(Reports.Contains("String identifier 'Nothing' not found"));
        EXPECT_EQ(CLocalizedTexts::GetPlaceholder(Case.m_Language), Case.m_szPlaceholder);
    }

    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    // Outro was never added in any language, so the identifier itself is not found.
    EXPECT_THROW(Texts.LocalizeResource(Language::English, "Outro"), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("String identifier 'Outro' not found"));
    // Intro is known through English but German has no file for it. This takes another path with
    // its own report, and it is just as fatal, as no other language's file is used instead.
    EXPECT_THROW(Texts.LocalizeResource(Language::German, "Intro"), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Localized Resource not found in German"));
}

TEST(LocalizedTextsTableTest, TextRecordsOfATableWithoutFrenchSurviveASaveAndReload)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizedTexts Texts;
    Texts.AddLocalizedText({Language::English, "Play", "Play"});
    Texts.AddLocalizedText({Language::English, "Quit", "Quit"});
    Texts.AddLocalizedText({Language::German, "Play", "Spielen"});

    CLocalizedTextArray Saved;
    // Walks the indexes upwards until the answer is no longer Language::Count. Each call appends
    // to Saved, so the array gathers the records of all indexes: two for Play at 0 and one for
    // Quit at 1.
    uint32_t Index = 0;
    while (Texts.GetTextRecords(Index, &Saved) == Language::Count)
        ++Index;
    EXPECT_EQ(Index, 2u);
    // German stops short: nothing of its own at index 1, so nothing saved.
    EXPECT_EQ(Saved, Records<CLocalizedTextInfo>({
                         {Language::English, "Play", "Play"},
                         {Language::German, "Play", "Spielen"},
                         {Language::English, "Quit", "Quit"},
                     }));
    // An index past the end gives an answer other than Language::Count, here 2, and leaves the
    // three gathered records as they are.
    EXPECT_EQ(Texts.GetTextRecords(7, &Saved), 2u);
    EXPECT_EQ(Saved.GetSize(), 3u);

    CLocalizedTextArray Back;
    // Writing groups the records by language, so English comes back first with Play and Quit and
    // sets the indexes again. German then adds Play at 0 without a gap, which is why the reload
    // raises no report.
    ReadBody(WriteBody(Saved, CLocalizedFileNameArray()), &Back, nullptr);
    CLocalizedTexts Reloaded;
    for (const CLocalizedTextInfo& Info : Back)
        Reloaded.AddLocalizedText(Info);
    for (Language::Type Lang : {Language::English, Language::German})
        EXPECT_EQ(Reloaded.GetTextCount(Lang), Texts.GetTextCount(Lang));
    EXPECT_EQ(Reloaded.LocalizeText(Language::English, "Quit"), "Quit");
    EXPECT_EQ(Reloaded.LocalizeText(Language::German, "Play"), "Spielen");
    EXPECT_EQ(Reports.GetCount(), 0u);

    // A null array is reported by the name of the parameter, and the answer is 0. It comes after
    // the count check above because it adds a report.
    EXPECT_EQ(Texts.GetTextRecords(0, nullptr), 0u);
    EXPECT_TRUE(Reports.Contains("_pTextArray"));
}

TEST_F(LocalizedTextsTest, DamagedTextIsALoadErrorAndAddsNothing)
{
    TestSupport::CAssertionRecorder Reports;
    // The handle is taken by name before the load, so the test can still look at the table once
    // the load has thrown.
    CTypedResourceHandle<CLocalizedTexts> Texts =
        m_App.m_Manager.GetNamedResource<CLocalizedTexts>("Data/Damaged.ahslocalizedtexts");
    // The body ends after the brace that closes LocalizedText; those of Language and ROOT are
    // absent. The one record in it is complete, which makes it a real test that nothing is added.
    const std::string strDamaged =
        "ROOT\r\n{\r\n\tLanguage English\r\n\t{\r\n\t\tLocalizedText\r\n\t\t{\r\n\t\t\tIdentifier Play\r\n"
        "\t\t\tValue Play\r\n\t\t}\r\n";
    try
    {
        Load(strDamaged, "Data/Damaged.ahslocalizedtexts");
        // Reached when Load returns normally; without this line a load that accepts the body would
        // pass unnoticed.
        ADD_FAILURE() << "no load error";
    }
    catch (const Base::CException& Exception)
    {
        EXPECT_NE(Exception.GetMessage().find("Damaged localized texts in Data/Damaged.ahslocalizedtexts"),
                  std::string::npos);
    }
    ASSERT_NE(Texts.Get(), nullptr);
    // English would count as supported had the complete record been taken over before the damage
    // was found.
    EXPECT_FALSE(Texts->IsLanguageSupported(Language::English));
}
