// Progression files through the real resource manager: the "Steps" node
// found wherever it is nested, step files read key by key (embedded texts
// joining the game's table only while it has texts), a second load adding
// nothing, damaged lists refused whole with the file named, and a
// progression that builds its steps once its data has loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Exception.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "game/progression/Progression.h"
#include "game/progression/ProgressionData.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/HostApplication.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using Game::CProgressionData;
using Game::CProgressionStepData;

namespace
{
// Puts a body inside the root block. The closing brace follows directly, so a body that is not
// empty must end with its own line break.
std::string Rooted(const std::string& _strBody)
{
    return "ROOT\r\n{\r\n" + _strBody + "}\r\n";
}

// A whole step file in which the name shows up in each value: "A" gives Name_A, Desc_A and
// Data/Levels/A.ahslevel. It has no preview.
std::string Step(const std::string& _strName)
{
    return Rooted("NameIdentifier Name_" + _strName + "\r\nDescriptionIdentifier Desc_" + _strName +
                  "\r\nStepFileName Data/Levels/" + _strName + ".ahslevel\r\n");
}

class ProgressionLoader : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the manager used below belongs to it; TearDown goes
        // the other way round and unregisters while the manager is still there.
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetProgressionLoaderTypes()));
        // The step files have to exist before a list naming them is loaded, since loading the list
        // loads its steps too.
        for (const char* szName : {"A", "B", "C"})
            WriteResource(std::string("Data/Steps/") + szName + ".ahsprogressionstep", Step(szName));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetProgressionLoaderTypes()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }
    // Writes the list and loads it at once, unless loading is deferred. A refused list comes out
    // as an exception from here.
    CTypedResourceHandle<CProgressionData> LoadList(const std::string& _strBody,
                                                    const std::string& _strName = "Data/List.ahsprogression")
    {
        WriteResource(_strName, _strBody);
        return Manager().LoadResource(Base::CFileName(_strName));
    }
    // Joins the level names of the steps into one string, so that a single comparison checks
    // number and order: C followed by A gives "CA".
    static std::string StepNames(const CProgressionData& _Data)
    {
        std::string strNames;
        for (const CProgressionData::CStepHandle& Step : _Data.GetSteps())
            strNames += Step->m_StepFileName.GetFileNameNoExt();
        return strNames;
    }
};

TEST_F(ProgressionLoader, TypesAreAhsTextWithHeaderAndHaveNoSaver)
{
    for (const char* szExtension : {"ahsprogression", "ahsprogressionstep"})
    {
        SCOPED_TRACE(szExtension);
        const Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString(szExtension));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_TRUE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Ascii);
        EXPECT_EQ(pInfo->m_strType, std::string(szExtension).substr(3));
        EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString(szExtension)), nullptr);
    }
}

TEST_F(ProgressionLoader, StepsAreReadInOrderWhereverTheNodeIs)
{
    // C is listed before A so that sorting the steps would be noticed, and the keys differ between
    // the two bodies because only their values count.
    const char* const kBodies[] = {
        "Steps\r\n{\r\nS0 Data/Steps/C.ahsprogressionstep\r\nS1 Data/Steps/A.ahsprogressionstep\r\n}\r\n",
        "Outer\r\n{\r\nInner\r\n{\r\nSteps\r\n{\r\nX Data/Steps/C.ahsprogressionstep\r\n"
        "Y Data/Steps/A.ahsprogressionstep\r\n}\r\n}\r\n}\r\n",
    };
    int i = 0;
    for (const char* szBody : kBodies)
    {
        SCOPED_TRACE(szBody);
        // Each body gets a file name of its own; under a shared name the second could be answered
        // with the data already loaded for the first.
        CTypedResourceHandle<CProgressionData> List =
            LoadList(Rooted(szBody), "Data/List" + std::to_string(i++) + ".ahsprogression");
        ASSERT_NE(List.Get(), nullptr);
        EXPECT_TRUE(List->IsLoaded());
        EXPECT_EQ(StepNames(*List), "CA");
        EXPECT_EQ(List->GetSteps()[1]->m_strNameIdentifier, "Name_A");
        EXPECT_EQ(List->GetSteps()[1]->m_strDescriptionIdentifier, "Desc_A");
        // The step files name no preview, and the handle stays invalid instead of raising an
        // error.
        EXPECT_FALSE(List->GetSteps()[1]->m_Preview.IsValidHandle());
    }
}

TEST_F(ProgressionLoader, ASecondLoadOfTheSameDataAddsNothing)
{
    const std::string strBody = Rooted("Steps\r\n{\r\nS Data/Steps/B.ahsprogressionstep\r\n}\r\n");
    CTypedResourceHandle<CProgressionData> List = LoadList(strBody);
    ASSERT_EQ(List->GetStepCount(), 1u);
    // The loader run once more on the same data, as a reload would.
    Game::CAhsProgressionDataLoader Loader;
    // The loader gets the bare body here, without the header that stands before it in a resource
    // file. The buffer has to outlive the reader that points to it.
    Base::CBuffer Body(strBody.data(), strBody.size());
    Base::CStreamReader Reader(&Body);
    Loader.Load(List, Reader, uint32_t(strBody.size()));
    // One step and not two: the list already holds B when the loader runs over it again.
    EXPECT_EQ(List->GetStepCount(), 1u);
}

struct SRefusedCase
{
    // Names the case in GoogleTest's output through PrintTo, which must stay in the namespace of
    // this struct to be found.
    const char* m_szName;
    const char* m_szStep;
    // What the report names.
    const char* m_szReport;
};

void PrintTo(const SRefusedCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// The fixture is already a GoogleTest test class, so the parameter comes in through the bare
// interface; TestWithParam would bring a second test base.
class ProgressionLoaderRefuses : public ProgressionLoader, public testing::WithParamInterface<SRefusedCase>
{
};

// A list naming a file that cannot be a step is refused whole: no step of
// it is kept, and nothing ends the program.
TEST_P(ProgressionLoaderRefuses, AListWithABadStep)
{
    const SRefusedCase& Case = GetParam();
    // This file is valid and present, so the case that names it can fail over its type and not
    // over a missing file.
    WriteResource("Data/Other.ahsprogression", Rooted(""));
    // Held here, so that the refused data stays to be looked at.
    CTypedResourceHandle<CProgressionData> List = Manager().GetNamedResource<CProgressionData>("Data/List.ahsprogression");
    TestSupport::CFatalThrows Fatal;
    std::string strMessage;
    try
    {
        // The good step stands first, so it has been met before the bad one is reached; the count
        // of 0 below shows that it is not kept either.
        LoadList(Rooted(std::string("Steps\r\n{\r\nGood Data/Steps/A.ahsprogressionstep\r\nBad ") + Case.m_szStep +
                        "\r\n}\r\n"));
    }
    catch (const Base::CException& Exception)
    {
        strMessage = Exception.GetMessage();
    }
    // If the load throws nothing, the message stays empty and the search fails, so a list that is
    // wrongly accepted is caught here too.
    EXPECT_NE(strMessage.find(Case.m_szReport), std::string::npos) << strMessage;
    ASSERT_NE(List.Get(), nullptr);
    EXPECT_FALSE(List->IsLoaded());
    EXPECT_EQ(List->GetStepCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressionLoaderRefuses,
    testing::Values(SRefusedCase{"NoKnownType", "Data/Steps/X.unknown", "X.unknown, a file of no known type"},
                    SRefusedCase{"AnotherType", "Data/Other.ahsprogression", "a file of another type"},
                    SRefusedCase{"Missing", "Data/Steps/Missing.ahsprogressionstep", "Missing"}));

TEST_F(ProgressionLoader, APreviewOfNoKnownTypeRefusesTheStep)
{
    // The preview is the one key of this step, which leaves nothing else to blame for the refusal.
    WriteResource("Data/Steps/P.ahsprogressionstep", Rooted("Preview Data/Pictures/P.nosuchtype\r\n"));
    TestSupport::CFatalThrows Fatal;
    EXPECT_THROW(Manager().LoadResource(Base::CFileName("Data/Steps/P.ahsprogressionstep")), Base::CException);
}

TEST_F(ProgressionLoader, EmbeddedTextsJoinTheGameTableOnlyWhenItHasTexts)
{
    struct CLocalizedApplication : TestSupport::CHostApplication
    {
        // The localizer starts without a table, which is the state the first load needs.
        CLocalizedApplication() { m_pLocalizer = std::make_unique<Engine::CLocalizer>(); }
    } Application;
    const std::string strTexts = "AdditionnalTexts\r\n{\r\nLanguage English\r\n{\r\nLocalizedText\r\n{\r\n"
                                 "Identifier Name_T\r\nValue Farmyard\r\n}\r\n}\r\n}\r\n";
    // Two files with the same text: a step that is already loaded would not be read again, so the
    // second load needs a name of its own.
    WriteResource("Data/Steps/T1.ahsprogressionstep", Rooted("NameIdentifier Name_T\r\n" + strTexts));
    WriteResource("Data/Steps/T2.ahsprogressionstep", Rooted("NameIdentifier Name_T\r\n" + strTexts));

    // No texts yet: the step loads and its texts are left out.
    CTypedResourceHandle<CProgressionStepData> First =
        Manager().LoadResource(Base::CFileName("Data/Steps/T1.ahsprogressionstep"));
    ASSERT_NE(First.Get(), nullptr);
    EXPECT_TRUE(First->IsLoaded());

    CTypedResourceHandle<Engine::CLocalizedTexts> Table =
        Manager().GetNamedResource<Engine::CLocalizedTexts>("Data/Texts.ahslocalizedtexts");
    // One unrelated text is enough to make the table count as having texts. It comes from no file,
    // so it is also marked as loaded by hand.
    Table->AddLocalizedText({Engine::Language::English, "Other", "Text"});
    Table->SetLoaded();
    Application.GetLocalizer()->SetTexts(Table);
    // Still the one text added above: the first step's text was dropped, not kept back until a
    // table arrived.
    EXPECT_EQ(Table->GetTextCount(Engine::Language::English), 1u);
    CTypedResourceHandle<CProgressionStepData> Second =
        Manager().LoadResource(Base::CFileName("Data/Steps/T2.ahsprogressionstep"));
    ASSERT_NE(Second.Get(), nullptr);
    EXPECT_EQ(Table->LocalizeText(Engine::Language::English, "Name_T"), "Farmyard");

    Game::CProgressionStep Shown(Second);
    // The language is set after the step was made, so the name has to be looked up when it is
    // asked for.
    Application.GetLocalizer()->SetLanguage(Engine::Language::English);
    EXPECT_EQ(Shown.GetLocalizedName(), "Farmyard");
    // The file gives no description identifier, and the answer is an empty text.
    EXPECT_TRUE(Shown.GetLocalizedDescription().empty());
    // Lets go of the table here, so that the localizer does not hold on to it after the test's own
    // handles are gone.
    Application.GetLocalizer()->SetTexts(CTypedResourceHandle<Engine::CLocalizedTexts>());
}

// Loads wait in the queue: the progression builds its steps when its data's
// loaded event comes, and a later file replaces the earlier one.
TEST_F(ProgressionLoader, AProgressionBuildsItsStepsWhenItsDataLoads)
{
    WriteResource("Data/List.ahsprogression", Rooted("Steps\r\n{\r\nS0 Data/Steps/A.ahsprogressionstep\r\n"
                                                     "S1 Data/Steps/B.ahsprogressionstep\r\n}\r\n"));
    WriteResource("Data/Short.ahsprogression", Rooted("Steps\r\n{\r\nS0 Data/Steps/C.ahsprogressionstep\r\n}\r\n"));
    // From here LoadResource puts files in a queue that Update works off, which leaves a gap
    // between setting the data and its loading.
    Manager().SetDeferredLoading(true);
    {
        Game::CProgression Progression;
        Progression.SetProgressionData(Game::CProgression::LoadProgressionData(Base::CFileName("Data/List.ahsprogression")));
        // The data is set but not yet loaded, so there are no steps to build.
        EXPECT_EQ(Progression.GetProgressionStepCount(), 0u);
        // At most ten rounds: a queue that never empties then fails the count below instead of
        // hanging the test.
        for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
            Manager().Update(0.0f);
        ASSERT_EQ(Progression.GetProgressionStepCount(), 2u);
        // A step is found by its level file, not by its step file; B is second in the list, hence
        // index 1.
        EXPECT_EQ(Progression.GetProgressionStepIndex(Base::CFileName("Data/Levels/B.ahslevel")), 1);
        EXPECT_TRUE(Progression.GetStep(1)->IsLocked());

        Progression.SetProgressionData(Game::CProgression::LoadProgressionData(Base::CFileName("Data/Short.ahsprogression")));
        for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
            Manager().Update(0.0f);
        // One step and not three: the new data replaces the steps of the old instead of adding to
        // them.
        ASSERT_EQ(Progression.GetProgressionStepCount(), 1u);
        EXPECT_EQ(Progression.GetStep(0)->GetStepFileName(), Base::CFileName("Data/Levels/C.ahslevel"));
    }
    // A progression gone before its data loads leaves no subscription.
    {
        WriteResource("Data/Late.ahsprogression", Rooted(""));
        Game::CProgression Progression;
        // The progression is destroyed at the end of this block while its file is still queued.
        Progression.SetProgressionData(Game::CProgression::LoadProgressionData(Base::CFileName("Data/Late.ahsprogression")));
    }
    // The load finishes only now. Had the destroyed progression stayed subscribed, the loaded
    // event would reach an object that no longer exists.
    for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
        Manager().Update(0.0f);
    // Puts the manager back to loading at once before the fixture takes it down.
    Manager().SetDeferredLoading(false);
}

TEST_F(ProgressionLoader, NamesThatCannotBeLoadedGiveNoData)
{
    // Among the names are an extension no loader is registered for, a path that leads out of the
    // data folder, and a good name with no file behind it.
    for (const char* szName : {"", "Data/List.unknowntype", "../Outside.ahsprogression", "Data/Nowhere.ahsprogression"})
    {
        SCOPED_TRACE(szName);
        TestSupport::CAssertionRecorder Reports;
        // A failed load shows as an invalid handle and not as an exception, so callers have to
        // check the handle.
        EXPECT_FALSE(Game::CProgression::LoadProgressionData(Base::CFileName(szName)).IsValidHandle());
        // Only the empty name, which names nothing, goes unreported.
        EXPECT_EQ(Reports.GetCount() > 0, *szName != '\0');
    }
}
} // namespace
