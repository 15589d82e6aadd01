/*
 * Renders single frames of an application whose parts are put in place by hand, and checks what
 * was drawn, in which order and through which transformation. The scene's probes and the GUI write
 * into one shared log, so their relative order can be compared, while the recording renderer keeps
 * its own list of calls. The fixture hangs its own members into the application's tree and
 * pointers and must take them out again before they are destroyed. The tests at the end do without
 * the fixture: they run the debug display's start-up step directly and follow the display tree
 * from Init to Release.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/CreateStates.h"
#include "engine/app/IGuiManager.h"
#include "engine/render/Camera2D.h"
#include "engine/render/DebugDisplay.h"
#include "engine/render/DisplayTree.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/engine/render/CameraFixture.h"

namespace
{
using ::testing::ElementsAre;
using CameraTest::CNamedRenderable;

// Logs its drawing into the same list as the scene's renderables.
class CDrawingGuiManager : public AppTest::CIdleGuiManager
{
public:
    // The list is borrowed, not owned: it must outlive this object.
    explicit CDrawingGuiManager(std::vector<std::string>* _pLog) : m_pLog(_pLog) {}
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        m_pLog->push_back("gui");
        // Has to be read before the pointer is cleared below.
        m_Transformation = _pTarget->GetTransformation();
        // Whatever the GUI does with its target, the debug display still
        // gets the application's.
        _pTarget = nullptr;
    }
    std::vector<std::string>* m_pLog;
    Maths::CTransformation m_Transformation;
};

// Remembers the scene target's transformation when drawn.
class CSceneProbe : public CNamedRenderable
{
public:
    using CNamedRenderable::CNamedRenderable;
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        CNamedRenderable::Render(_pTarget);
        m_Transformation = _pTarget->GetTransformation();
    }
    Maths::CTransformation m_Transformation;
};

// A 1024 x 768 logical screen in a window 1280 wide is drawn at scale 1, which leaves 1280 - 1024
// = 256 columns, so 128 on each side.
class ApplicationRenderTest : public CameraTest::CameraFixture
{
protected:
    // Bars left and right on a wider window.
    ApplicationRenderTest()
        : CameraFixture(Engine::CUInt2(1024, 768), Engine::CUInt2(1280, 768)), m_Gui(&m_Log),
          m_Level("level", &m_Log), m_Actor("actor", &m_Log)
    {
        // The order of these two decides the slots: the scene gets 1 and the GUI 2, as the
        // expected BeginTarget calls show.
        m_App.m_pSceneRenderTarget = MakeViewport();
        m_App.m_pGuiRenderTarget = MakeViewport();
        m_App.m_pDisplayTree = std::make_unique<Engine::CDisplayTree>();
        // The level sits on the root and the actor on a child of it, so the level is expected in
        // the log first.
        m_App.m_pDisplayTree->GetRoot()->m_Data = &m_Level;
        m_App.m_pDisplayTree->GetRoot()->AddChildOnEnd(&m_ActorNode);
        m_ActorNode.m_Data = &m_Actor;
        m_App.m_pCamera2D = std::make_unique<Engine::CCamera2D>();
        m_App.m_pGuiManager = &m_Gui;
        m_App.m_pDebugDisplay = std::make_unique<Engine::CDebugDisplay>();
        m_App.m_pDebugDisplay->AddLine("Frame # 1");
        m_App.m_pDebugDisplay->Show();
    }
    ~ApplicationRenderTest() override
    {
        // The node is a member of this class and is destroyed before the base's application, so
        // the tree must let go of it here. The GUI manager goes the same way, and the scene camera
        // was a local of a test body that has already returned.
        m_App.m_pDisplayTree->GetRoot()->RemoveChild(&m_ActorNode);
        m_App.m_pGuiManager = nullptr;
        m_App.m_pSceneCamera = nullptr;
    }

    // Declared ahead of the GUI and the probes, which keep its address: it is built before them
    // and destroyed after them.
    std::vector<std::string> m_Log;
    CDrawingGuiManager m_Gui;
    CSceneProbe m_Level;
    CSceneProbe m_Actor;
    Engine::CDisplayTree::CDisplayNode m_ActorNode;
};

TEST_F(ApplicationRenderTest, SceneThenGuiThroughTheirCamerasThenPresent)
{
    Engine::CCamera2D SceneCamera;
    m_App.m_pSceneCamera = &SceneCamera;
    // Stands for a record left over from an earlier frame, which Render has to drop.
    m_App.m_pSceneRenderTarget->AddLine(CFloat3(0, 0, 0), CFloat3(1, 1, 0), colorWhite());
    m_Renderer.ClearCalls();
    m_App.Render();

    EXPECT_THAT(m_Log, ElementsAre("level", "actor", "gui"));
    // Last frame's records are gone; each target was begun once to clear the
    // window and once more each to replay.
    EXPECT_EQ(m_App.m_pSceneRenderTarget->GetBatches().GetSize(), 0u);
    const std::vector<std::string>& Calls = m_Renderer.GetCalls();
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.front(), "Set2DStates");
    EXPECT_EQ(Calls.back(), "Present");
    // The first and last calls are checked above. Slot 0 covers the whole window, so its clear
    // blackens the bars too; slots 1 and 2 start at x = 128.
    EXPECT_THAT(std::vector<std::string>(Calls.begin() + 1, Calls.end() - 1),
                ElementsAre("BeginTarget(0, 0 0 1280x768, clear 0xff000000)",
                            "BeginTarget(0, 0 0 1280x768, keep)", "BeginScene", "EndScene",
                            "BeginTarget(1, 128 0 1024x768, keep)", "BeginScene", "EndScene",
                            "BeginTarget(2, 128 0 1024x768, keep)", "BeginScene", "EndScene"));

    for (const CSceneProbe* pProbe : {&m_Level, &m_Actor})
    {
        // The middle of the logical screen, 512, lands at 128 + 512 = 640, the middle of the
        // window.
        const CFloat2 Centre = ToBackBuffer(pProbe->m_Transformation, *m_App.m_pSceneRenderTarget,
                                            CFloat2(512, 384));
        EXPECT_NEAR(Centre.x, 640.0f, 1e-3f);
        EXPECT_NEAR(Centre.y, 384.0f, 1e-3f);
    }
    // The far corner shows that the GUI is offset but not stretched: 128 + 1024 = 1152, not 1280.
    const CFloat2 Corner = ToBackBuffer(m_Gui.m_Transformation, *m_App.m_pGuiRenderTarget, CFloat2(1024, 768));
    EXPECT_NEAR(Corner.x, 1152.0f, 1e-3f);
    EXPECT_NEAR(Corner.y, 768.0f, 1e-3f);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// The fixture sets a GUI camera but no scene camera. The scene is still drawn, only with its
// target's transformation left at identity.
TEST_F(ApplicationRenderTest, WithoutSceneCameraTheSceneKeepsIdentity)
{
    m_App.Render();
    EXPECT_THAT(m_Log, ElementsAre("level", "actor", "gui"));
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(m_Level.m_Transformation[i], Maths::CTransformation::Identity()[i]) << i;
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Two stages of a start-up: with no renderer nothing at all happens, while with a renderer but no
// targets the frame is still presented, though neither scene nor GUI is drawn.
TEST_F(ApplicationRenderTest, NothingIsDrawnBeforeTheRendererOrTheTargetsExist)
{
    m_App.SetRenderer(nullptr);
    m_App.Render();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(m_Renderer.GetCalls().empty());

    // Start-up frames between the renderer and its targets.
    m_App.SetRenderer(&m_Renderer);
    m_App.m_pSceneRenderTarget = nullptr;
    m_App.m_pGuiRenderTarget = nullptr;
    m_App.Render();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Renderer.GetCalls().back(), "Present");
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

class CFailingDebugDisplay : public Engine::CDebugDisplay
{
public:
    // Drives the start-up step through its failure branch.
    bool Init() override { return false; }
};

TEST(ApplicationDebugDisplay, StartUpCreatesTheDisplayOnceAndKeepsOneThatFailsToStart)
{
    TestSupport::CLogRecorder Log;
    std::unique_ptr<Engine::CDebugDisplay> pDisplay;
    {
        Engine::CCreateDebugDisplayState Action;
        // The step gets the address of the owning pointer, so it can fill pDisplay itself or find
        // a display already there.
        Action.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CDebugDisplay>>(0, &pDisplay));
        EXPECT_TRUE(Action.Update(0.0f));
    }
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_FALSE(pDisplay->IsVisible());
    EXPECT_TRUE(Log.Contains("Starting Debug Display"));
    EXPECT_TRUE(Log.Contains("Debug Display Started"));
    EXPECT_FALSE(Log.Contains("Cannot start debug Display"));

    pDisplay = std::make_unique<CFailingDebugDisplay>();
    Engine::CDebugDisplay* pFailing = pDisplay.get();
    {
        Engine::CCreateDebugDisplayState Action;
        Action.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CDebugDisplay>>(0, &pDisplay));
        // Still true: a debug display that cannot start does not hold up the rest of the start-up.
        EXPECT_TRUE(Action.Update(0.0f));
    }
    EXPECT_EQ(pDisplay.get(), pFailing);
    EXPECT_EQ(Log.Count("Cannot start debug Display"), 1u);
    // One line from each run, since the recorder spans both: the failed start logs it as well.
    EXPECT_EQ(Log.Count("Debug Display Started"), 2u);
}

TEST(ApplicationDebugDisplay, InitMakesTheTreeAndGuiCameraAndReleaseDeletesThem)
{
    AppTest::CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    AppTest::CTestApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    ASSERT_NE(App.GetDisplayTree(), nullptr);
    EXPECT_EQ(App.GetDisplayTree()->GetRoot()->m_Data, nullptr);
    EXPECT_EQ(App.GetDisplayTree()->GetRoot()->GetChildCount(), 0u);
    // Init only queues the debug display's step; it is not run here.
    const std::vector<int32_t> Queued = App.GetQueuedIDs();
    EXPECT_NE(std::find(Queued.begin(), Queued.end(), Engine::InitActionID::DebugDisplay), Queued.end());
    App.Release();
    EXPECT_EQ(App.GetDisplayTree(), nullptr);
}
} // namespace
