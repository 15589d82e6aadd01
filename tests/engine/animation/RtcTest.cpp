#include "engine/animation/Rtc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/CompositeController.h"
#include "engine/animation/RtcPlayer.h"
#include "tests/engine/animation/PlayersFixture.h"
#include "tests/engine/animation/SoftwareFrame.h"

using AnimationTest::CSoftwareFrame;
using Engine::CRtc;

namespace
{
std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/animation/fixtures/" + _szName;
}

std::string Key(float _fTime, float _x, float _y, const char* _szColor = "1 1 1 1")
{
    return "K\n{\nTime " + std::to_string(_fTime) + "\nJointName Body\nTransformation 1 0 0 0 0 1 0 0 0 0 1 0 " +
           std::to_string(_x) + " " + std::to_string(_y) + " 0 1\nColor " + _szColor + "\n}\n";
}

// Every scene message the cut-scene raises, in order, and what the test
// does on its end.
struct CRtcListener
{
    CRtcListener()
    {
        m_SceneEnded.Set(this, &CRtcListener::OnSceneEnded);
        m_Ended.Set(this, &CRtcListener::OnEnded);
    }
    void Listen(CRtc* _pRtc)
    {
        _pRtc->RegisterToEventRtcSceneEnded(&m_SceneEnded);
        _pRtc->RegisterToEventRtcEnded(&m_Ended);
    }
    void OnSceneEnded(CRtc* _pRtc) { m_Events.push_back("scene " + std::to_string(_pRtc->GetCurrentScene())); }
    void OnEnded(CRtc* _pRtc)
    {
        m_Events.push_back("ended");
        if (m_pPlayer != nullptr)
        {
            // Both ways a script or the game lets a cut-scene go, from its
            // own end event.
            m_pPlayer->DestroyRtc(_pRtc);
            m_pPlayer->DestroyAllRtc();
        }
    }

    Base::CEventMemberSubscriber<CRtcListener, void(CRtc*)> m_SceneEnded;
    Base::CEventMemberSubscriber<CRtcListener, void(CRtc*)> m_Ended;
    std::vector<std::string> m_Events;
    Engine::CRtcPlayer* m_pPlayer = nullptr;
};

// A two-scene cut-scene read from its files: a white square moves right over
// a blue sky, then, tinted red, stands lower on black.
class RtcTest : public AnimationTest::PlayersFixture
{
protected:
    RtcTest() { m_App.SetRenderer(&m_Frame.GetRenderer()); }

    void SetUp() override
    {
        PlayersFixture::SetUp();
        WritePng("Data/Cut/White.png", 255, 255, 255);
        WritePng("Data/Cut/Sky.png", 40, 80, 200);
        WriteResource("Data/Cut/Actor.ahsmaterial", "ROOT\n{\nDiffuse Data/Cut/White.png\nUV 0 0 1 1\n}\n");
        WriteResource("Data/Cut/Sky.ahsmaterial", "ROOT\n{\nDiffuse Data/Cut/Sky.png\nUV 0 0 1 1\n}\n");
        WriteResource("Data/Cut/Actor.ahsskin",
                      "ROOT\n{\nFaceCount 2\nVertexCount 4\nJoints Body,Body,Body,Body\n"
                      "Skeleton\n{\nROOT 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n{\nBody 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}\nIndices 0,1,2,1,3,2\n"
                      "Vertices 0 0 0;0 0 1;0 0;4294967295;1,12 0 0;0 0 1;1 0;4294967295;1,"
                      "0 12 0;0 0 1;0 1;4294967295;1,12 12 0;0 0 1;1 1;4294967295;1\n"
                      "UsesVertexColor true\nUsesUVs true\nUsesNormals false\nDiffuse Data/Cut/Actor.ahsmaterial\n}\n");
        WriteResource("Data/Cut/One.ahsanimation",
                      "ROOT\n{\nLength 0.5\nKeys\n{\n" + Key(0.0f, 8, 12) + Key(0.25f, 40, 12) + "}\n}\n");
        WriteResource("Data/Cut/Two.ahsanimation",
                      "ROOT\n{\nLength 0.5\nKeys\n{\n" + Key(0.0f, 24, 28, "1 0.25 0.25 1") + "}\n}\n");
        WriteResource("Data/Cut/Intro.ahsrtc",
                      "ROOT\n{\nCompositeController Data/Cut/Actor.ahsskin\nPosition 4 4\nSize 56 32\nScenes\n{\n"
                      "One\n{\nAnimation Data/Cut/One.ahsanimation\nBackground Data/Cut/Sky.ahsmaterial\n}\n"
                      "Two\n{\nAnimation Data/Cut/Two.ahsanimation\nCleanAtEnd true\n}\n}\n}\n");
    }

    // The application's display tree, where a playing cut-scene hangs.
    std::vector<uint8_t> DrawFrame()
    {
        m_Frame.Begin();
        Engine::CRenderTarget* pTarget = m_Frame.Target();
        m_App.GetDisplayTree()->Render(pTarget);
        return m_Frame.End();
    }

    void Step(float _fDeltaTime)
    {
        AnimationPlayer().Update(_fDeltaTime);
        RtcPlayer().Update(_fDeltaTime);
    }

    // The frame's draw records hold materials.
    void ReleaseResources() override { m_Frame.GetRenderer().Release(); }

    CSoftwareFrame m_Frame;
};

TEST_F(RtcTest, TwoScenesFromFilesPlayToTheirEndAndTheCutSceneGoesAtTheNextUpdate)
{
    CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/Intro.ahsrtc"));
    ASSERT_NE(pRtc, nullptr);
    CRtcListener Listener;
    Listener.m_pPlayer = &RtcPlayer();
    Listener.Listen(pRtc);
    ASSERT_NE(pRtc->GetCompositeController(), nullptr);
    // Stopped: in the tree, not drawn.
    ASSERT_NE(pRtc->GetDisplayNode(), nullptr);
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, nullptr);

    pRtc->Play();
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, pRtc);
    Step(0.3f);
    RenderTest::ExpectMatchesGolden(DrawFrame(), CSoftwareFrame::Width, CSoftwareFrame::Height,
                                    GoldenPath("RtcFirstScene.png"));

    // The scene's animation ends at the update after its length.
    Step(0.3f);
    EXPECT_EQ(pRtc->GetCurrentScene(), 0u);
    Step(0.1f);
    EXPECT_EQ(pRtc->GetCurrentScene(), 1u);
    EXPECT_TRUE(pRtc->IsLastScene());
    EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1"}));
    RenderTest::ExpectMatchesGolden(DrawFrame(), CSoftwareFrame::Width, CSoftwareFrame::Height,
                                    GoldenPath("RtcSecondScene.png"));
    EXPECT_FALSE(pRtc->NextScene());
    EXPECT_EQ(pRtc->GetCurrentScene(), 1u);

    Step(0.6f);
    AnimationPlayer().Update(0.1f);
    // Ended, released, and told once; deleted only at the player's update.
    EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1", "scene 0", "ended"}));
    EXPECT_TRUE(RtcPlayer().GetRtcList().IsEmpty());
    ASSERT_EQ(RtcPlayer().GetRtcToDestroy().GetSize(), 1u);
    EXPECT_FALSE(pRtc->IsPlaying());
    RtcPlayer().Update(0.1f);
    EXPECT_TRUE(RtcPlayer().GetRtcToDestroy().IsEmpty());
    EXPECT_EQ(m_App.GetDisplayTree()->GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(RtcTest, StopRewindsToTheFirstSceneWithoutMovingOn)
{
    CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/Intro.ahsrtc"));
    ASSERT_NE(pRtc, nullptr);
    CRtcListener Listener;
    Listener.Listen(pRtc);
    pRtc->Play();
    EXPECT_TRUE(pRtc->NextScene());
    EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1"}));

    // Stopping ends the running animation; that end must not count as the
    // end of the scene.
    pRtc->Stop();
    EXPECT_EQ(pRtc->GetCurrentScene(), 0u);
    EXPECT_FALSE(pRtc->IsPlaying());
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, nullptr);
    Step(1.0f);
    Step(1.0f);
    EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1"}));
    EXPECT_EQ(RtcPlayer().GetRtcList().GetSize(), 1u);

    pRtc->Play();
    EXPECT_EQ(pRtc->GetCompositeController()->GetAnimation()->GetName(), "Data\\Cut\\One.ahsanimation");
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, pRtc);

    // Released twice: the second time it is no longer listed and is ignored.
    RtcPlayer().DestroyRtc(pRtc);
    RtcPlayer().DestroyRtc(pRtc);
    RtcPlayer().DestroyRtc(nullptr);
    EXPECT_EQ(RtcPlayer().GetRtcToDestroy().GetSize(), 1u);
    Step(0.1f);
    EXPECT_TRUE(RtcPlayer().GetRtcToDestroy().IsEmpty());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// Moved on by a script while stopped, the cut-scene plays its next scene
// all the same: when that last scene ends it reports its end and goes, as
// a played one does, instead of staying in the player's list for ever.
TEST_F(RtcTest, ALastSceneReachedWithNextSceneWhileStoppedStillEnds)
{
    CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/Intro.ahsrtc"));
    ASSERT_NE(pRtc, nullptr);
    CRtcListener Listener;
    Listener.Listen(pRtc);
    ASSERT_FALSE(pRtc->IsPlaying());
    EXPECT_TRUE(pRtc->NextScene());
    EXPECT_EQ(pRtc->GetCurrentScene(), 1u);
    Step(0.6f);
    Step(0.1f);
    EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1", "scene 0", "ended"}));
    EXPECT_TRUE(RtcPlayer().GetRtcList().IsEmpty());
    RtcPlayer().Update(0.1f);
    EXPECT_TRUE(RtcPlayer().GetRtcToDestroy().IsEmpty());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A scene-end handler that stops the cut-scene leaves it as a Stop made
// just after the event would: at its first scene, not playing, its
// animation stopped. Nothing plays on unseen to end it later and let it go.
TEST_F(RtcTest, AStopFromTheSceneEndHandlerHolds)
{
    struct CStopper
    {
        CStopper() { m_SceneEnded.Set(this, &CStopper::OnSceneEnded); }
        void OnSceneEnded(CRtc* _pRtc)
        {
            if (m_iStops++ == 0)
                _pRtc->Stop();
        }
        Base::CEventMemberSubscriber<CStopper, void(CRtc*)> m_SceneEnded;
        int m_iStops = 0;
    };
    for (const bool bByScript : {true, false})
    {
        SCOPED_TRACE(bByScript ? "moved on by NextScene" : "moved on by the scene's end");
        CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/Intro.ahsrtc"));
        ASSERT_NE(pRtc, nullptr);
        CRtcListener Listener;
        Listener.m_pPlayer = &RtcPlayer();
        Listener.Listen(pRtc);
        CStopper Stopper;
        pRtc->RegisterToEventRtcSceneEnded(&Stopper.m_SceneEnded);
        pRtc->Play();
        if (bByScript)
            EXPECT_TRUE(pRtc->NextScene());
        else
            for (int i = 0; i < 3; ++i)
                Step(0.3f);

        EXPECT_FALSE(pRtc->IsPlaying());
        EXPECT_EQ(pRtc->GetCurrentScene(), 0u);
        EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, nullptr);
        EXPECT_TRUE(pRtc->GetCompositeController()->GetAnimationTrack()->IsStopped());
        for (int i = 0; i < 6; ++i)
            Step(0.3f);
        EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 1"}));
        EXPECT_EQ(RtcPlayer().GetRtcList().GetSize(), 1u);
        pRtc->UnregisterFromEventRtcSceneEnded(&Stopper.m_SceneEnded);
        RtcPlayer().DestroyRtc(pRtc);
        Step(0.1f);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(RtcTest, PlayBeforeTheDataStartsTheFirstSceneWhenItArrives)
{
    Manager().SetDeferredLoading(true);
    CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/Intro.ahsrtc"));
    ASSERT_NE(pRtc, nullptr);
    EXPECT_EQ(pRtc->GetCompositeController(), nullptr);
    pRtc->Play();
    EXPECT_FALSE(pRtc->NextScene());
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, nullptr);

    while (Manager().IsLoading())
        Manager().Update(0.0f);
    ASSERT_NE(pRtc->GetCompositeController(), nullptr);
    EXPECT_TRUE(pRtc->IsPlaying());
    EXPECT_EQ(pRtc->GetCurrentScene(), 0u);
    EXPECT_EQ(pRtc->GetDisplayNode()->m_Data, pRtc);
    Step(0.3f);
    RenderTest::ExpectMatchesGolden(DrawFrame(), CSoftwareFrame::Width, CSoftwareFrame::Height,
                                    GoldenPath("RtcFirstScene.png"));
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A cut-scene whose file, or a file it names, fails to load never starts a
// scene whose end would come: played, before or after the failure is
// known, it ends at the player's next update, tells its end once as a
// played one does, and goes, also when its end's handler lets every
// cut-scene go. Not played, it waits as any stopped one.
TEST_F(RtcTest, ACutSceneWhoseFilesFailEndsWhenPlayed)
{
    Manager().SetDeferredLoading(true);
    WriteResource("Data/Cut/Broken.ahsrtc", "ROOT\n{\nPosition 4 4\n");
    WriteResource("Data/Cut/NoActor.ahsrtc",
                  "ROOT\n{\nCompositeController Data/Cut/Gone.ahsskin\nPosition 4 4\nSize 56 32\nScenes\n{\n"
                  "One\n{\nAnimation Data/Cut/One.ahsanimation\n}\n}\n}\n");
    for (const char* szFile : {"Data/Cut/Broken.ahsrtc", "Data/Cut/NoActor.ahsrtc"})
    {
        for (const bool bPlayedFirst : {true, false})
        {
            SCOPED_TRACE(std::string(szFile) + (bPlayedFirst ? ", played before it failed" : ", played after"));
            CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName(szFile));
            ASSERT_NE(pRtc, nullptr);
            CRtcListener Listener;
            Listener.m_pPlayer = &RtcPlayer();
            Listener.Listen(pRtc);
            if (bPlayedFirst)
                pRtc->Play();
            while (Manager().IsLoading())
                Manager().Update(0.0f);
            ASSERT_TRUE(pRtc->GetData()->IsLoadFailed());
            if (!bPlayedFirst)
            {
                Step(0.1f);
                EXPECT_TRUE(Listener.m_Events.empty());
                EXPECT_EQ(RtcPlayer().GetRtcList().GetSize(), 1u);
                pRtc->Play();
            }
            Step(0.1f);
            EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 0", "ended"}));
            EXPECT_TRUE(RtcPlayer().GetRtcList().IsEmpty());
            Step(0.1f);
            EXPECT_TRUE(RtcPlayer().GetRtcToDestroy().IsEmpty());
            EXPECT_EQ(Listener.m_Events.size(), 2u);
        }
    }
}

// A controller name that gives no composite controller at all (a file of
// another kind, of no known kind, or outside the data folder) is no
// controller to play on: the cut-scene is refused like a damaged one, so a
// played one ends instead of keeping whoever waits for its end for ever.
TEST_F(RtcTest, ACutSceneWhoseControllerNameGivesNoControllerEndsWhenPlayed)
{
    Manager().SetDeferredLoading(true);
    int iFile = 0;
    for (const char* szController : {"Data/Cut/Sky.ahsmaterial", "Data/Cut/Actor.unknown", "../Cut/Actor.ahsskin"})
    {
        SCOPED_TRACE(szController);
        const std::string strFile = "Data/Cut/Odd" + std::to_string(++iFile) + ".ahsrtc";
        WriteResource(strFile, "ROOT\n{\nCompositeController " + std::string(szController) +
                                           "\nScenes\n{\nOne\n{\nAnimation Data/Cut/One.ahsanimation\n}\n}\n}\n");
        CRtc* pRtc = RtcPlayer().CreateRtcFromFile(Base::CFileName(strFile.c_str()));
        ASSERT_NE(pRtc, nullptr);
        CRtcListener Listener;
        Listener.m_pPlayer = &RtcPlayer();
        Listener.Listen(pRtc);
        pRtc->Play();
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        for (int i = 0; i < 3; ++i)
            Step(0.4f);
        EXPECT_EQ(Listener.m_Events, (std::vector<std::string>{"scene 0", "ended"}));
        EXPECT_TRUE(RtcPlayer().GetRtcList().IsEmpty());
        Step(0.1f);
        EXPECT_TRUE(RtcPlayer().GetRtcToDestroy().IsEmpty());
    }
    EXPECT_GT(m_Reports.GetCount(), 0u);
}

TEST_F(RtcTest, FilesThatAreNoCutSceneGiveNone)
{
    EXPECT_EQ(RtcPlayer().CreateRtcFromFile(Base::CFileName()), nullptr);
    EXPECT_EQ(RtcPlayer().CreateRtcFromFile(Base::CFileName("../Outside/Intro.ahsrtc")), nullptr);
    EXPECT_EQ(RtcPlayer().CreateRtcFromFile(Base::CFileName("Data/Cut/One.ahsanimation")), nullptr);
    EXPECT_TRUE(RtcPlayer().GetRtcList().IsEmpty());
    EXPECT_GT(m_Reports.GetCount(), 0u);
}
} // namespace
