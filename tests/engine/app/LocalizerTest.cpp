/*
 * Checks which language a CLocalizer ends up using and what its lookups give before and after the
 * texts have loaded. Until then it takes the language asked for as it is; the loaded event of the
 * texts then settles the choice among the forced language, the one asked for and English. The
 * LocalizerTest cases fill tables by hand and call SetLoaded themselves, so they can look at both
 * sides of that moment. The last two tests go through a queued load from a data folder and through
 * the start-up step that creates the localizer from the command line.
 */
#include "engine/app/Localizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/CreateStates.h"
#include "engine/app/Win32System.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CLocalizedTexts;
using Engine::CLocalizer;
using Engine::CTypedResourceHandle;
namespace Language = Engine::Language;

namespace
{
class LocalizerTest : public testing::Test
{
protected:
    // Not loaded yet: one text "Play" in each language given, "Play <name>".
    CTypedResourceHandle<CLocalizedTexts> MakeTexts(std::initializer_list<Language::Type> _Languages)
    {
        // The counter gives each call a name of its own, "Data/Texts1" and so on, since asking for
        // the same name again would give back the same table.
        CTypedResourceHandle<CLocalizedTexts> Texts =
            m_App.m_Manager.GetNamedResource<CLocalizedTexts>("Data/Texts" + std::to_string(++m_Count) +
                                                               ".ahslocalizedtexts");
        for (Language::Type Lang : _Languages)
            Texts->AddLocalizedText({Lang, "Play", Base::CString("Play ") + Language::ToString(Lang)});
        return Texts;
    }

    // The resource manager in here holds the tables. The tests keep their handles as local
    // variables, which are gone before the fixture destroys this member.
    LoaderFixtures::CTestApplication m_App;
    int m_Count = 0;
};

// What the start-up and the scripts do, in their order: the forced language
// at creation, then the texts with the system's language, then the load.
struct SFallbackCase
{
    const char* m_szName;
    std::vector<Language::Type> m_TextLanguages;
    // None stands for no forced language: the test then does not call SetForcedLanguage at all.
    Language::Type m_Forced;
    Language::Type m_System;
    Language::Type m_Expected;
    // True in the rows where a forced language is set but the texts lack it; the log then has to
    // tell that it was passed over.
    bool m_bForcedIgnored;
};

TEST_F(LocalizerTest, ForcedThenSystemThenEnglishOnceTheTextsHaveLoaded)
{
    const SFallbackCase kCases[] = {
        {"system language missing", {Language::French, Language::English}, Language::None, Language::German,
         Language::English, false},
        {"system language present", {Language::French, Language::English}, Language::None, Language::French,
         Language::French, false},
        {"forced language present wins", {Language::French, Language::English, Language::Spanish},
         Language::Spanish, Language::French, Language::Spanish, false},
        {"forced missing, system present", {Language::French, Language::English}, Language::Spanish,
         Language::French, Language::French, true},
        {"forced and system missing", {Language::French, Language::English}, Language::Spanish,
         Language::German, Language::English, true},
        // English is the last word even when the texts lack it.
        {"only French, system German", {Language::French}, Language::None, Language::German,
         Language::English, false},
    };
    for (const SFallbackCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        AppTest::CLogRecorder Log;
        TestSupport::CAssertionRecorder Reports;
        // The languages of a row sit in a vector, which MakeTexts cannot take as its initializer
        // list, so the table starts empty and the loop below fills it.
        CTypedResourceHandle<CLocalizedTexts> Texts = MakeTexts({});
        for (Language::Type Lang : Case.m_TextLanguages)
            Texts->AddLocalizedText({Lang, "Play", Base::CString("Play ") + Language::ToString(Lang)});
        CLocalizer Localizer;
        // A new localizer starts in French with no forced language, before any texts are set.
        EXPECT_EQ(Localizer.GetLanguage(), Language::French);
        EXPECT_EQ(Localizer.GetForcedLanguage(), Language::None);
        if (Case.m_Forced != Language::None)
            Localizer.SetForcedLanguage(Case.m_Forced);
        Localizer.SetTexts(Texts);
        Localizer.SetLanguage(Case.m_System);
        // Not yet known whether the texts have the language.
        EXPECT_EQ(Localizer.GetLanguage(), Case.m_System);
        EXPECT_FALSE(Localizer.AreTextsAvailable());

        // The localizer is not called here: it hears of the load through the texts and picks the
        // language by itself.
        Texts->SetLoaded();
        EXPECT_TRUE(Localizer.AreTextsAvailable());
        EXPECT_EQ(Localizer.GetLanguage(), Case.m_Expected);
        EXPECT_EQ(Log.Contains("Forced language is not supported"), Case.m_bForcedIgnored);
        EXPECT_EQ(Reports.GetCount(), 0u);
        // Once loaded, the language only changes to supported ones, and not
        // at all while a supported forced language holds.
        Localizer.SetLanguage(Language::Italian);
        // Italian is in none of the rows. With forced Spanish present the language stays Spanish;
        // with forced Spanish missing it had become French or English, no forced language holds,
        // and asking for Italian gives English.
        const bool bForcedHolds = Case.m_Forced == Case.m_Expected;
        EXPECT_EQ(Localizer.GetLanguage(), bForcedHolds ? Case.m_Expected : Language::English);
    }
}

TEST_F(LocalizerTest, TextsAlreadyLoadedSettleTheLanguageAtOnce)
{
    CTypedResourceHandle<CLocalizedTexts> Texts = MakeTexts({Language::French, Language::Dutch});
    // The texts are loaded before the localizer gets them, so no loaded event is still to come and
    // SetTexts has to settle the language itself.
    Texts->SetLoaded();
    CLocalizer Localizer;
    Localizer.SetForcedLanguage(Language::Dutch);
    Localizer.SetTexts(Texts);
    EXPECT_EQ(Localizer.GetLanguage(), Language::Dutch);
    EXPECT_EQ(Localizer.LocalizeText("Play"), "Play Dutch");
    // A forced language the loaded texts lack is kept as the wish only.
    Localizer.SetForcedLanguage(Language::Swedish);
    EXPECT_EQ(Localizer.GetForcedLanguage(), Language::Swedish);
    EXPECT_EQ(Localizer.GetLanguage(), Language::Dutch);
    // The forced language is now Swedish, which the texts lack, so it no longer holds the language
    // and French is accepted. With Dutch still forced this change would be refused.
    Localizer.SetLanguage(Language::French);
    EXPECT_EQ(Localizer.LocalizeText("Play"), "Play French");
}

TEST_F(LocalizerTest, LookupsBeforeDuringAndAfterTheLoad)
{
    TestSupport::CAssertionRecorder Reports;
    CLocalizer Localizer;
    // No texts: the language's placeholder, without a report.
    for (auto [Lang, szText] : std::vector<std::pair<Language::Type, const char*>>{
             {Language::English, "Untranslated text"},
             {Language::French, "Texte non traduit"},
             {Language::German, "Untranslated text"}})
    {
        Localizer.SetLanguage(Lang);
        // With no texts to check against, each language is accepted as asked for.
        EXPECT_EQ(Localizer.GetLanguage(), Lang);
        EXPECT_EQ(Localizer.LocalizeText("Play"), szText);
    }
    EXPECT_EQ(Reports.GetCount(), 0u);

    // Texts set but still empty: the identifier is not found yet.
    CTypedResourceHandle<CLocalizedTexts> Texts = m_App.m_Manager.GetNamedResource<CLocalizedTexts>("Data/T.ahslocalizedtexts");
    Localizer.SetTexts(Texts);
    // The language is still German from the last turn of the loop, and its placeholder has the
    // English wording. Unlike the lookups without texts, this one is reported, because there is
    // now a table to search.
    EXPECT_EQ(Localizer.LocalizeText("Play"), "Untranslated text");
    EXPECT_TRUE(Reports.Contains("String identifier 'Play' not found"));
    EXPECT_EQ(Localizer.GetLocalizedTexts().Get(), Texts.Get());

    Texts->AddLocalizedText({Language::English, "Play", "Play"});
    Texts->AddLocalizedResource({Language::English, "Intro", Base::CFileName("Data/Intro.ogg")});
    Texts->SetLoaded();
    // The texts hold English alone, so the German left over from the loop gives way to English
    // when they are loaded.
    EXPECT_EQ(Localizer.GetLanguage(), Language::English);
    EXPECT_EQ(Localizer.LocalizeText("Play"), "Play");
    EXPECT_EQ(Localizer.LocalizeResource("Intro"), Base::CFileName("Data/Intro.ogg"));
}

TEST_F(LocalizerTest, ResourceWithoutTextsIsFatal)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    CLocalizer Localizer;
    // A text without a table gives a placeholder, but for a file name there is nothing to put in
    // its place, so the call is fatal and the report names the identifier asked for.
    EXPECT_THROW(Localizer.LocalizeResource("Intro"), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("No Text data in Localizer, unable to localize resource called Intro"));
}

TEST_F(LocalizerTest, LeavesTheLoadedEventWhenGoneOrGivenOtherTexts)
{
    CTypedResourceHandle<CLocalizedTexts> First = MakeTexts({Language::English, Language::German});
    CTypedResourceHandle<CLocalizedTexts> Second = MakeTexts({Language::English});
    {
        // This localizer is destroyed while it waits for the first texts. It has to leave their
        // loaded event on the way out, or SetLoaded below would call into an object that no longer
        // exists.
        CLocalizer Gone;
        Gone.SetTexts(First);
    }
    CLocalizer Localizer;
    Localizer.SetLanguage(Language::German);
    Localizer.SetTexts(First);
    // Giving other texts has to end the wait for the first ones as well as start the wait for the
    // second.
    Localizer.SetTexts(Second);
    // The first texts no longer reach the localizer (or the one destroyed).
    First->SetLoaded();
    EXPECT_EQ(Localizer.GetLanguage(), Language::German);
    // The second texts have no German, so the language falls back to English now, and not when the
    // first ones were loaded.
    Second->SetLoaded();
    EXPECT_EQ(Localizer.GetLanguage(), Language::English);
}

// An application with a started resource manager over a temporary data
// folder, the system and a localizer, as the start-up leaves them.
class CLocalizingApplication : public LoaderFixtures::CTestApplication
{
public:
    CLocalizingApplication()
    {
        m_pLocalizer = std::make_unique<CLocalizer>();
        m_pSystem = std::make_unique<Engine::CWin32System>();
    }
    // The localizer's handle goes before the manager that owns the texts.
    ~CLocalizingApplication() override
    {
        m_pLocalizer.reset();
        m_Manager.Shutdown();
    }
    // Wraps the body as a resource file of the type that the name's extension belongs to and
    // stores it in the folder given.
    void WriteResource(const std::string& _strFolder, const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo = m_Manager.GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        ASSERT_NE(pInfo, nullptr);
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        // Drops the name up to its first slash, since the folder itself stands for "Data/":
        // "Data/Texts.ahslocalizedtexts" is stored as "Texts.ahslocalizedtexts". A name without a
        // slash is kept whole, as npos + 1 wraps to 0. The stream is a temporary, so the file is
        // closed at the end of the statement, before a load can open it.
        std::ofstream(std::filesystem::path(_strFolder) / _strName.substr(_strName.find('/') + 1), std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }
};

TEST(LocalizerLoadTest, TextsRequestedInTheSystemsLanguageFallBackToEnglishWhenLoaded)
{
    // The system's language is read from the environment, so both variables are fixed for this
    // test: German is found whatever the machine is set to.
    TestSupport::CScopedEnvironment Messages("LC_MESSAGES", nullptr);
    TestSupport::CScopedEnvironment All("LC_ALL", "de_DE.UTF-8");
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CTempDir Data;
    CLocalizingApplication App;
    App.m_Manager.SetDataFolder(Base::CDirName(Data.GetPath() + "/"));
    ASSERT_TRUE(App.m_Manager.Init());
    App.WriteResource(Data.GetPath(), "Data/Texts.ahslocalizedtexts",
                      "ROOT\r\n{\r\n"
                      "\tLanguage French\r\n\t{\r\n\t\tLocalizedText\r\n\t\t{\r\n\t\t\tIdentifier Play\r\n"
                      "\t\t\tValue Jouer\r\n\t\t}\r\n\t}\r\n"
                      "\tLanguage English\r\n\t{\r\n\t\tLocalizedText\r\n\t\t{\r\n\t\t\tIdentifier Play\r\n"
                      "\t\t\tValue Play\r\n\t\t}\r\n\t}\r\n}\r\n");

    App.LoadLocalizedTexts(Base::CFileName("Data/Texts.ahslocalizedtexts"));
    CLocalizer* pLocalizer = App.GetLocalizer();
    // Queued: the system's language until the texts tell otherwise.
    EXPECT_EQ(pLocalizer->GetLanguage(), Language::German);
    EXPECT_FALSE(pLocalizer->AreTextsAvailable());
    // A single update carries out the queued load. The file has French and English but no German,
    // so the language changes within this call.
    App.m_Manager.Update(0.0f);
    EXPECT_TRUE(pLocalizer->AreTextsAvailable());
    EXPECT_EQ(pLocalizer->GetLanguage(), Language::English);
    EXPECT_EQ(pLocalizer->LocalizeText("Play"), "Play");
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(LocalizerStartUpTest, TheCommandLinesForcedLanguageReachesTheLocalizer)
{
    // In the first row Spanish is in use at once, as there are no texts yet that could lack it.
    // "Klingon" names no language, so it ends like an empty command line: nothing is forced and
    // the localizer keeps French, the language it starts with.
    const struct
    {
        const char* m_szCommandLine;
        Language::Type m_Forced;
        Language::Type m_Language;
    } kCases[] = {
        {"-forcelanguage Spanish", Language::Spanish, Language::Spanish},
        {"", Language::None, Language::French},
        {"-forcelanguage Klingon", Language::None, Language::French},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szCommandLine);
        TestSupport::CAssertionRecorder Reports;
        AppTest::CLogRecorder Log;
        // The step's release joins the application's chain: the member it
        // fills outlives the application.
        std::unique_ptr<CLocalizer> pLocalizer;
        AppTest::CTestApplication App;
        App.Init("T", "App", 0, 0, 320, 240, AppTest::MakeCommandLine(Case.m_szCommandLine));
        // The localizer's step is queued by the application.
        const std::vector<int32_t> Queued = App.GetQueuedIDs();
        EXPECT_NE(std::find(Queued.begin(), Queued.end(), Engine::InitActionID::Localizer), Queued.end());

        // The step is run by hand instead of waiting for the application to get to it in its
        // queue.
        Engine::CCreateLocalizerState Step;
        // The parameters carry the address of pLocalizer, and the step stores the localizer it
        // creates there.
        Step.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<CLocalizer>>(0, &pLocalizer));
        Step.Update(0.0f);
        // Stops here when the step created nothing, as the lines below use the pointer.
        ASSERT_NE(pLocalizer, nullptr);
        EXPECT_EQ(pLocalizer->GetForcedLanguage(), Case.m_Forced);
        EXPECT_EQ(pLocalizer->GetLanguage(), Case.m_Language);
        // Both messages are in the log after one update, so the step starts and finishes its work
        // in a single call.
        EXPECT_TRUE(Log.Contains("Starting Localizer"));
        EXPECT_TRUE(Log.Contains("Localizer Started"));
    }
}
} // namespace
