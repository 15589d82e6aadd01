/*
 * Tests how cut-scene files are read: the composite controller, the area on screen and the list of
 * scenes. A load queues the files it names without reading them, so the tests look at handles,
 * names and the queue count rather than at loaded content. Required entries are checked before
 * anything is requested, and an area without a size takes that of the application's window. The
 * last test does without the shared fixture and drives the loader by hand, to show the same read
 * with no application running.
 */
#include "engine/resources/data/RtcData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "engine/app/Application.h"
#include "engine/resources/data/SkinData.h"
#include "tests/engine/resources/ManagedDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CRtcData;
using Engine::CTypedResourceHandle;

namespace
{
class RtcDataTest : public ManagedDataFixtures::CManagedDataTest
{
protected:
    CTypedResourceHandle<CRtcData> Load(const std::string& _strBody)
    {
        return LoadBody("ahsrtc", "Data/Intro.ahsrtc", _strBody);
    }
};

// Gives the min and max corners, not the size: position 10 20 with size 100 50 reads "10 20 - 110
// 70".
std::string AreaText(const CRtcData& _Rtc)
{
    return std::string(Base::ConvertToString(_Rtc.GetArea().m_Min)) + " - " +
           Base::ConvertToString(_Rtc.GetArea().m_Max);
}

// A scene list with no more than is required: one scene, with its animation. It closes its own two
// blocks but not ROOT, which the bodies built around it must close.
const char* const kOneScene = "Scenes\n{\nOnly\n{\nAnimation Data/Walk.ahsanimation\n}\n}\n";

TEST_F(RtcDataTest, FixtureRequestsItsFilesAndKeepsTheScenesInFileOrder)
{
    CTypedResourceHandle<CRtcData> Rtc = Load(ResourceDataFixtures::ReadFixture("Intro.rtc.ahs"));
    ASSERT_NE(Rtc.Get(), nullptr);
    EXPECT_EQ(AreaText(*Rtc), "10 20 - 110 70");
    // A skin is a composite controller too.
    ASSERT_NE(Rtc->GetCompositeController().Get(), nullptr);
    // The type is known from the request alone, before the skin's own file is read.
    EXPECT_TRUE(Rtc->GetCompositeController()->IsTypeOf(Engine::CSkinData::GetStaticType()));

    ASSERT_EQ(Rtc->GetSceneCount(), 2u);
    const Engine::CRtcScene& First = Rtc->GetScene(0);
    EXPECT_EQ(First.m_Animation->GetName(), "Data\\Walk.ahsanimation");
    ASSERT_NE(First.m_Background.Get(), nullptr);
    EXPECT_EQ(First.m_Background->GetName(), "Data\\Sky.ahsmaterial");
    EXPECT_TRUE(First.m_bLoop);
    EXPECT_FALSE(First.m_bCleanAtEnd);
    const Engine::CRtcScene& Second = Rtc->GetScene(1);
    EXPECT_EQ(Second.m_Animation->GetName(), "Data\\Moo.ahsanimation");
    // A scene without a background is kept, with an invalid handle, rather than refused.
    EXPECT_FALSE(Second.m_Background.IsValidHandle());
    EXPECT_FALSE(Second.m_bLoop);
    EXPECT_TRUE(Second.m_bCleanAtEnd);
    // Queued, not read: the cut-scene is complete before what it names.
    EXPECT_EQ(Manager().GetQueuedCount(), 4u);
}

TEST_F(RtcDataTest, AreaDefaultsToTheWindowFromThePosition)
{
    const struct
    {
        const char* m_szLines;
        int32_t m_Width;
        int32_t m_Height;
        // The max corner is the position plus the size, and the window stands in only for a
        // missing size: "Position 5 -5" in a window of 1024 by 768 ends at 1029 763.
        const char* m_szArea;
    } kCases[] = {
        {"", 1024, 768, "0 0 - 1024 768"},
        {"", 800, 600, "0 0 - 800 600"},
        {"Position 5 -5\n", 1024, 768, "5 -5 - 1029 763"},
        {"Size 100 50\n", 1024, 768, "0 0 - 100 50"},
        {"Position 10 20\nSize 100 50\n", 1024, 768, "10 20 - 110 70"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szLines);
        m_App.SetSize(Case.m_Width, Case.m_Height);
        CTypedResourceHandle<CRtcData> Rtc =
            Load(std::string("ROOT\n{\nCompositeController Data/Cow.ahscompositecontroller\n") + Case.m_szLines +
                 kOneScene + "}\n");
        ASSERT_NE(Rtc.Get(), nullptr);
        EXPECT_EQ(AreaText(*Rtc), Case.m_szArea);
        ASSERT_EQ(Rtc->GetSceneCount(), 1u);
        // The scene text names neither switch, so both fall back to false.
        EXPECT_FALSE(Rtc->GetScene(0).m_bLoop);
        EXPECT_FALSE(Rtc->GetScene(0).m_bCleanAtEnd);
    }
}

TEST_F(RtcDataTest, MissingEntriesAndEmptySceneListsAreRefusedBeforeAnyRequest)
{
    // A Scenes key without a block and one with an empty block are refused alike. In the last case
    // only the second scene lacks its animation.
    const struct
    {
        const char* m_szBody;
        const char* m_szMessage;
    } kCases[] = {
        {"ROOT\n{\nScenes\n{\nOnly\n{\nAnimation Data/Walk.ahsanimation\n}\n}\n}\n",
         "Ahs RTC needs an CompositeController Node"},
        {"ROOT\n{\nCompositeController Data/Cow.ahsskin\n}\n", "Ahs RTC needs a scene node"},
        {"ROOT\n{\nCompositeController Data/Cow.ahsskin\nScenes\n}\n", "Ahs RTC needs at least one scene"},
        {"ROOT\n{\nCompositeController Data/Cow.ahsskin\nScenes\n{\n}\n}\n", "Ahs RTC needs at least one scene"},
        {"ROOT\n{\nCompositeController Data/Cow.ahsskin\nScenes\n{\nFirst\n{\nAnimation Data/Walk.ahsanimation\n}\n"
         "Second\n{\nLoop true\n}\n}\n}\n",
         "Ahs RTC scene needs an Animation Node"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szMessage);
        CTypedResourceHandle<CRtcData> Rtc = Create("ahsrtc", "Data/Bad.ahsrtc");
        try
        {
            LoadInto(Rtc, "ahsrtc", Case.m_szBody);
            ADD_FAILURE() << "accepted";
        }
        catch (const Base::CException& Error)
        {
            // Found at 0, so the message must begin with the reason; whatever follows it is left
            // open.
            EXPECT_EQ(Error.GetMessage().find(Case.m_szMessage), 0u) << Error.GetMessage();
        }
        // A refusal leaves nothing half filled: in the last case the first scene is whole, yet it
        // is not kept and its animation is not queued.
        EXPECT_EQ(Rtc->GetSceneCount(), 0u);
        EXPECT_FALSE(Rtc->GetCompositeController().IsValidHandle());
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}
// Tools read cut-scene files through a manager of their own, with no
// application and so no window to take a missing size from.
TEST(RtcDataWithoutApplicationTest, AreaWithoutSizeIsEmptyWhenNoApplicationRuns)
{
    // A precondition: an application left running by another test would lend its window's size and
    // change the area.
    ASSERT_EQ(Engine::GetApplication(), nullptr);
    Engine::CResourceManager Manager;
    // The manager takes over the loader table, so pInfo below is used only while the manager is
    // alive.
    Manager.SetLoaderManager(
        std::make_unique<Engine::CResourceLoaderManager>(ManagedDataFixtures::GetLoaderRows()));
    ASSERT_TRUE(Manager.Init());
    {
        // The inner block ends before Shutdown, so that the cut-scene and the handles it holds are
        // released while the manager still runs.
        Engine::CResourceInfo* pInfo = Manager.GetLoaderManager()->FindInfo(Base::CCRCString("ahsrtc"));
        ASSERT_NE(pInfo, nullptr);
        CTypedResourceHandle<CRtcData> Rtc = pInfo->m_pLoader->CreateResource("Data/Intro.ahsrtc");
        // Built as a whole file for this loader's row, since the load below is told to check the
        // header.
        Base::CBuffer File = LoaderFixtures::MakeFile(
            *pInfo, std::string("ROOT\n{\nCompositeController Data/Cow.ahscompositecontroller\nPosition 10 20\n") +
                        kOneScene + "}\n");
        Base::CStreamReader Reader(&File);
        pInfo->m_pLoader->LoadResource(Rtc, Rtc->GetName(), Reader, pInfo, Engine::ResourceCheck::CheckHeader,
                                       Base::CCRC32::Null(), static_cast<uint32_t>(File.GetSize()));
        // With neither a size nor a window the size counts as 0: the max corner equals the min
        // corner, and the position is still kept.
        EXPECT_EQ(AreaText(*Rtc), "10 20 - 10 20");
        EXPECT_EQ(Rtc->GetSceneCount(), 1u);
    }
    Manager.Shutdown();
}
} // namespace
