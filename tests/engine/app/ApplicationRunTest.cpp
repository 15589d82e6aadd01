#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/Win32System.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/OpenGLRenderer.h"
#include "platform/d3d9/Device.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace
{
// Runs the real start-up and frame loop, and quits with 0 a few frames after
// the last start-up step, so the release chain runs too.
class CRunApplication : public Engine::CApplication
{
public:
    void OnStarted() override { m_bStarted = true; }
    void Update(float _fDeltaTime) override
    {
        Engine::CApplication::Update(_fDeltaTime);
        auto* pRenderer = Base::DynamicCast<Engine::CD3D9Renderer>(GetRenderer());
        if (pRenderer != nullptr)
        {
            m_uPresented = pRenderer->GetDevice()->GetPresentCount();
            m_bWindowed = pRenderer->GetPresentParameters().m_bWindowed;
        }
        // OpenGL counts no presents: every frame ends with one.
        if (auto* pOpenGL = Base::DynamicCast<Engine::COpenGLRenderer>(GetRenderer()))
        {
            m_bOpenGL = true;
            ++m_uPresented;
            m_bWindowed = !pOpenGL->IsFullScreen();
        }
        auto* pSystem = Base::DynamicCast<Engine::CWin32System>(GetSystem());
        m_bWindowOpen = pSystem != nullptr && pSystem->GetMainSDLWindow() != nullptr;
        if (m_bStarted && ++m_uFramesAfterStart == 4)
        {
            if (!m_bCloseInstead)
                Quit(0);
            else
            {
                // What the desktop sends when the close box is clicked.
                SDL_Event Event = {};
                Event.type = SDL_QUIT;
                SDL_PushEvent(&Event);
            }
        }
        if (m_uFramesAfterStart > 200)
            Quit(1);
    }

    // A size past what the command line lets through, which the system
    // refuses to open.
    void SetRequestedWidth(int32_t _Width) { m_RequestedWidth = _Width; }

    bool m_bStarted = false;
    bool m_bWindowOpen = false;
    bool m_bWindowed = false;
    bool m_bOpenGL = false;
    bool m_bCloseInstead = false;
    unsigned m_uFramesAfterStart = 0;
    uint32_t m_uPresented = 0;

protected:
    Base::CString GetArgumentsFileName() const override { return "/nonexistent/arguments"; }
};

struct CRunCase
{
    const char* m_szName;
    const char* m_szCommandLine;
    bool m_bOpenGL;
};

// Listings show the command line rather than the case's bytes.
void PrintTo(const CRunCase& _Case, std::ostream* _pOut)
{
    *_pOut << '"' << _Case.m_szCommandLine << '"';
}

class ApplicationRun : public testing::TestWithParam<CRunCase>
{
};

// The window opens, the renderer presents frames into it under the offscreen
// driver, and Run returns the quit code after releasing everything. Asking
// for OpenGL draws through it, or, where the driver cannot, warns and draws
// through Direct3D 9.
TEST_P(ApplicationRun, OpensTheWindowPresentsFramesAndQuits)
{
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CLogRecorder Log;
    bool bOpenGL = false;
    {
        CRunApplication App;
        const std::string strCommandLine = GetParam().m_szCommandLine;
        ASSERT_TRUE(App.Init("Run", "RunTest", 0, 0, 160, 120, AppTest::MakeCommandLine(strCommandLine)));
        EXPECT_EQ(App.Run(), 0);
        EXPECT_TRUE(App.m_bStarted);
        EXPECT_TRUE(App.m_bWindowOpen);
        EXPECT_TRUE(App.m_bWindowed);
        EXPECT_GE(App.m_uPresented, 3u);
        bOpenGL = App.m_bOpenGL;
        EXPECT_EQ(App.GetRenderer(), nullptr); // released and destroyed
    }
    EXPECT_TRUE(Log.Contains("Renderer Started"));
    EXPECT_TRUE(Log.Contains("Application Started OK"));
    EXPECT_TRUE(Log.Contains("Stopping Application (Release) OK"));
    const bool bFellBack = Log.Contains("OpenGL renderer unavailable");
    if (GetParam().m_bOpenGL)
        EXPECT_NE(bOpenGL, bFellBack);
    else
        EXPECT_FALSE(bOpenGL || bFellBack);
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// Closing the window ends the run as a normal quit (0), and the
// frame that saw the close still draws and presents: the window must outlive
// what draws into it, an OpenGL context included, until the objects go in
// order. A window destroyed under its context crashed or hung here.
TEST_P(ApplicationRun, ClosingTheWindowEndsTheRunAndReleasesInOrder)
{
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CLogRecorder Log;
    {
        CRunApplication App;
        App.m_bCloseInstead = true;
        ASSERT_TRUE(App.Init("Run", "RunTest", 0, 0, 160, 120, AppTest::MakeCommandLine(GetParam().m_szCommandLine)));
        EXPECT_EQ(App.Run(), 0);
        EXPECT_TRUE(App.m_bStarted);
        EXPECT_FALSE(App.m_bWindowOpen);
        EXPECT_LT(App.m_uFramesAfterStart, 10u);
    }
    EXPECT_TRUE(Log.Contains("Application Started OK"));
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// A quit asked from inside a frame (here an actor's update under the main
// actor) ends the loop after that frame: the release chain, which takes the
// players out of the actor tree and deletes them at once, runs when nothing
// of the tree is running.
TEST(ApplicationRelease, AQuitAskedInsideAFrameReleasesOnceNothingOfTheTreeRuns)
{
    class CQuitting : public Base::CActor
    {
    public:
        bool Update(float _fDeltaTime) override
        {
            Engine::CApplication::Quit(0);
            return Base::CActor::Update(_fDeltaTime);
        }
    };
    class CApp : public CRunApplication
    {
    public:
        void OnStarted() override
        {
            CRunApplication::OnStarted();
            auto pQuitting = std::make_unique<CQuitting>();
            pQuitting->Activate();
            GetMainActor()->AddChildActor(std::move(pQuitting));
            // Steps of one stage run last added first: before the players'.
            for (const Engine::ReleaseStage::Type eStage :
                 {Engine::ReleaseStage::SoundPlayer, Engine::ReleaseStage::AnimationPlayers})
                GetReleaseChain().Add(eStage, [this] {
                    ++m_iChecked;
                    m_bRunning = m_bRunning || GetMainActor()->IsRunning();
                });
        }
        int m_iChecked = 0;
        bool m_bRunning = false;
    };
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Reports;
    CApp App;
    ASSERT_TRUE(App.Init("Run", "RunTest", 0, 0, 160, 120, AppTest::MakeCommandLine("-windowed")));
    EXPECT_EQ(App.Run(), 0);
    EXPECT_EQ(App.m_iChecked, 2);
    EXPECT_FALSE(App.m_bRunning);
    EXPECT_LT(App.m_uFramesAfterStart, 3u);
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// A main window the system cannot make ends the start-up: the reason goes to
// stderr and the log and the process ends with 255, instead of running on
// with no window at one busy core.
TEST(ApplicationRunDeathTest, MainWindowThatCannotBeMadeIsFatal)
{
    // The re-run child must write its log where this process reads it.
    const char* szTestHome = std::getenv("OSTRAVEL_TEST_DATA_HOME");
    ASSERT_NE(szTestHome, nullptr);
    const std::string strDataHome = std::string(szTestHome) + "/window-failure";
    TestSupport::CScopedEnvironment Environment("XDG_DATA_HOME", strDataHome.c_str());
    // No error box, whatever the display.
    TestSupport::CScopedEnvironment NoBox("CI", "1");
    EXPECT_EXIT(
        {
            TestSupport::CLogFileScope LogFile;
            CRunApplication App;
            App.Init("Run", "RunTest", 0, 0, 160, 120, AppTest::MakeCommandLine("-windowed"));
            App.SetRequestedWidth(100000);
            App.Run();
        },
        testing::ExitedWithCode(255), "The window could not be opened at 100000x120: ");

    std::ifstream LogFile(strDataHome + "/Brackwell Studio/RunTest/event.log");
    const std::string strLog{std::istreambuf_iterator<char>(LogFile), std::istreambuf_iterator<char>()};
    EXPECT_NE(strLog.find("The window could not be opened at 100000x120: "), std::string::npos) << strLog;
    // The whole report, under the assertions' unnamed system.
    EXPECT_NE(strLog.find("[Assert][Error] pWindow->IsOpen() failed: The window could not be opened at 100000x120: "),
              std::string::npos)
        << strLog;
    // No place was given: none is printed.
    EXPECT_EQ(strLog.find("at line 0"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("Starting Renderer"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("Application Started OK"), std::string::npos) << strLog;
}

INSTANTIATE_TEST_SUITE_P(Renderers, ApplicationRun,
                         testing::Values(CRunCase{"Direct3D9", "-windowed", false},
                                         CRunCase{"OpenGL", "-windowed -renderer OpenGL", true}),
                         [](const testing::TestParamInfo<CRunCase>& _Info) { return _Info.param.m_szName; });
} // namespace
