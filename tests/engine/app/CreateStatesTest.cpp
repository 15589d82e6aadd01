/*
 * Runs the application's start-up steps one by one and checks what each leaves behind in the
 * application, in the log and on disk. The system tests register the steps and advance them with
 * Step: the first makes the system, the user folder, its lock and its log, the next the main
 * window. The animation tests build their steps directly and give each a typed parameter block
 * with the address of the application pointer it has to fill. A block of the wrong type must end
 * in a fatal error, with nothing created.
 */
#include "engine/app/CreateStates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/Logger.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/CompositeController.h"
#include "engine/animation/Rtc.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/animation/Vfx.h"
#include "engine/animation/VfxManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/app/MainActor.h"
#include "engine/app/Win32System.h"
#include "platform/posix/FolderLock.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
// The cast is unchecked: it relies on the initializer's states being init actions. Callers use the
// result without a null test, so a step must be pending.
Engine::CInitAction* GetCurrentAction(const CTestApplication& _App)
{
    return static_cast<Engine::CInitAction*>(_App.GetAppInitializer()->GetCurrentState());
}

TEST(SystemCreateStates, SystemThenMainWindowWithThePrivateUserFolderAndItsLog)
{
    CFakeClock Clock;
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CLogRecorder Log;
    CTestApplication App;
    // The renderer choice has to reach the system in its first step, before a window exists, since
    // it is checked ahead of the window's step.
    App.Init("The Title", "TestGame", 0, 0, 320, 240, MakeCommandLine("-renderer OpenGL"));
    App.RegisterInitActions();
    ASSERT_EQ(GetCurrentAction(App)->GetID(), Engine::InitActionID::System);

    App.Step();
    Engine::CSystem* pSystem = App.GetSystem();
    ASSERT_NE(pSystem, nullptr);
    auto* pWin32 = Base::DynamicCast<Engine::CWin32System>(pSystem);
    ASSERT_NE(pWin32, nullptr);
    EXPECT_NE(pSystem->GetConsole(), nullptr);
    EXPECT_TRUE(pWin32->IsOpenGLSelected());
    const std::string strFolder = DataHome.Join("Brackwell Studio/TestGame");
    EXPECT_EQ(App.GetUserDataFolder(),
              Base::CDirName(Base::CString(strFolder)).GetPath());
    struct stat Info;
    ASSERT_EQ(stat(strFolder.c_str(), &Info), 0);
    EXPECT_TRUE(S_ISDIR(Info.st_mode));
    // The mask drops the file type bits and leaves the permissions: 0700 lets only the owner in.
    // The parent folder, made on the way, must be just as private.
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(DataHome.Join("Brackwell Studio").c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    EXPECT_TRUE(Log.Contains("[System][Information] Starting System"));
    EXPECT_TRUE(Log.Contains("[System][Information] System Started"));
    // The lines so far, those before the folder was known among them, are in
    // the log file.
    std::ifstream File(strFolder + "/event.log");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string strText((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    EXPECT_NE(strText.find("Starting System"), std::string::npos);
    EXPECT_NE(strText.find("System Started"), std::string::npos);
    // Zero means that no window has been made: SDL numbers its windows from 1.
    EXPECT_EQ(pWin32->GetMainWindowID(), 0u);

    ASSERT_EQ(GetCurrentAction(App)->GetID(), Engine::InitActionID::MainWindow);
    App.Step();
    EXPECT_NE(pWin32->GetMainWindowID(), 0u);
    EXPECT_NE(pWin32->GetMainSDLWindow(), nullptr);
    EXPECT_TRUE(Log.Contains("[System][Information] Creating Main Window"));
    EXPECT_TRUE(Log.Contains("[System][Information] Main Window Created"));
    // Only the steps that wait for the missing renderer step are reported.
    for (const std::string& strReport : Recorder.GetReports())
        EXPECT_NE(strReport.find("Trying to add action Init with a missing dependency"), std::string::npos);
}

// Both folders get modes other than the 0700 that start-up gives its own, so a change of
// permissions would show.
TEST(SystemCreateStates, ExistingUserFolderIsKeptAsItIs)
{
    TestSupport::CUserDataScope DataHome;
    const std::string strFolder = DataHome.Join("Brackwell Studio/Kept");
    // The parent comes first, because mkdir makes one level at a time.
    ASSERT_EQ(mkdir(DataHome.Join("Brackwell Studio").c_str(), 0755), 0);
    // Under the usual umask of 022 the mode stays whole: 0750 has no write bit for group or others
    // to lose.
    ASSERT_EQ(mkdir(strFolder.c_str(), 0750), 0);
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    App.Init("T", "Kept", 0, 0, 320, 240, Base::CBuffer());
    App.RegisterInitActions();
    App.Step();
    struct stat Info;
    ASSERT_EQ(stat(strFolder.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0750u);
    EXPECT_EQ(Base::CLogger::GetLogFileName(),
              Base::CFileName(Base::CString(strFolder + "/event.log")));
}

// Another copy of the game holds the user folder: start-up ends at once
// with one message (log and stderr), and the other copy's log is left whole.
TEST(SystemCreateStates, AUserFolderInUseEndsStartUpAndLeavesItsLogAlone)
{
    TestSupport::CUserDataScope DataHome;
    const std::string strFolder = DataHome.Join("Brackwell Studio/Taken");
    std::filesystem::create_directories(strFolder);
    std::ofstream(strFolder + "/event.log") << "the other copy's log\n";
    std::string strProblem;
    // The lock is taken by this very process, which is why the message below is expected to carry
    // getpid(). It also means that the lock must refuse a second holder within one process.
    std::unique_ptr<Platform::Posix::CFolderLock> pOther = Platform::Posix::CFolderLock::Take(strFolder, strProblem);
    ASSERT_NE(pOther, nullptr) << strProblem;

    TestSupport::CLogRecorder Log;
    {
        CTestApplication App;
        App.Init("T", "Taken", 0, 0, 320, 240, Base::CBuffer());
        App.RegisterInitActions();
        testing::internal::CaptureStderr();
        App.Step();
        // The capture ends before the first check, so a failed assertion cannot leave stderr
        // redirected for later tests.
        const std::string strStderr = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(Engine::CApplication::IsQuitting());
        // Run on an application that is already quitting hands back the quit code of the failed
        // start.
        EXPECT_EQ(App.Run(), -1);
        const std::string strMessage = "another copy of the game (process " + std::to_string(getpid()) +
                                       ") is running on the user folder " + strFolder;
        EXPECT_TRUE(Log.Contains(strMessage));
        EXPECT_NE(strStderr.find(strMessage), std::string::npos) << strStderr;
        EXPECT_FALSE(Log.Contains("System Started"));
    }
    // Read once the application is gone, so lines written during its release would show as well.
    // The exact comparison catches both a truncated file and an appended line.
    std::ifstream File(strFolder + "/event.log");
    const std::string strText((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strText, "the other copy's log\n");

    // Given up by the other copy, the folder is taken by the next start.
    pOther.reset();
    // Needs the lock released just above. The quit flag is read through the class, so this also
    // checks that the earlier application's quit does not carry over to a new one.
    CTestApplication App;
    App.Init("T", "Taken", 0, 0, 320, 240, Base::CBuffer());
    App.RegisterInitActions();
    App.Step();
    EXPECT_FALSE(Engine::CApplication::IsQuitting());
    // The recorder is the same as before, but the line was shown to be absent after the first
    // start, so it comes from this one.
    EXPECT_TRUE(Log.Contains("System Started"));
}

// A user folder the game cannot write is said as what it is, and the game
// plays on without it (each save it tries then says it was not kept); the
// folder is still locked against a second copy wherever anything could be
// written there.
TEST(SystemCreateStates, AUserFolderThatCannotBeWrittenIsSaidAndTheStartGoesOn)
{
    namespace fs = std::filesystem;
    // One kind of trouble with the user folder and what start-up should make of it. The lambdas in
    // the table capture nothing, which lets them be stored as plain function pointers.
    struct SCase
    {
        const char* m_szWhat;
        // Makes the data home's trouble; returns false when this system
        // cannot show it (a user every permission lets through).
        bool (*m_pMake)(const std::string& _strHome, const std::string& _strFolder);
        // The data home is the file of that name in the temporary folder.
        bool m_bHomeIsAFile;
        // Said on stderr and in the log; empty: nothing is.
        const char* m_szSaid;
        // The folder is there to hold a log and a lock.
        bool m_bFolder;
    };
    const SCase kCases[] = {
        {"a file for the data home", [](const std::string&, const std::string&) { return true; }, true,
         "cannot be made (Not a directory): the game plays on, but keeps neither its log nor any save", false},
        {"a link to nothing for the lock file",
         [](const std::string&, const std::string& _strFolder)
         {
             fs::create_directories(_strFolder);
             // The link's name exists but its target does not. Start-up is still expected to say
             // nothing and to hold the folder.
             fs::create_symlink(_strFolder + "/nowhere", _strFolder + "/instance.lock");
             return true;
         },
         false, "", true},
        {"a folder for the lock file",
         [](const std::string&, const std::string& _strFolder)
         { return fs::create_directories(_strFolder + "/instance.lock"); },
         false, "", true},
        {"a folder without write permission",
         [](const std::string&, const std::string& _strFolder)
         {
             fs::create_directories(_strFolder);
             // 0500 leaves the owner reading and searching but not writing. Root passes the access
             // test regardless, so the function then returns false and the case is skipped.
             chmod(_strFolder.c_str(), 0500);
             return access(_strFolder.c_str(), W_OK) != 0;
         },
         false, "cannot be written (Permission denied): the game plays on", true},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        // Fresh for each case, so no folder, link or lock is carried over from the one before.
        TestSupport::CUserDataScope DataHome;
        // With a regular file as the data home, no folder can be made below it, hence the "Not a
        // directory" in the expected message.
        const std::string strHome = Case.m_bHomeIsAFile ? DataHome.Join("home") : DataHome.GetPath();
        if (Case.m_bHomeIsAFile)
            std::ofstream(strHome) << "a file";
        // Declared after DataHome, so it is undone before DataHome is.
        TestSupport::CScopedEnvironment Home("XDG_DATA_HOME", strHome.c_str());
        const std::string strFolder = strHome + "/Brackwell Studio/Unwritable";
        if (!Case.m_pMake(strHome, strFolder))
        {
            // Gives write permission back before the temporary folder is cleaned up, as the end of
            // the loop does for the cases that run.
            chmod(strFolder.c_str(), 0700);
            continue;
        }
        // A new recorder for each case, so the counts below start from zero.
        TestSupport::CLogRecorder Log;
        {
            CTestApplication App;
            App.Init("T", "Unwritable", 0, 0, 320, 240, Base::CBuffer());
            App.RegisterInitActions();
            testing::internal::CaptureStderr();
            App.Step();
            const std::string strStderr = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(Engine::CApplication::IsQuitting()) << strStderr;
            EXPECT_TRUE(Log.Contains("System Started"));
            // The cause, not another copy.
            EXPECT_FALSE(Log.Contains("copy")) << strStderr;
            EXPECT_EQ(strStderr.find("copy"), std::string::npos) << strStderr;
            // The whole sentence is rebuilt from the folder and the case's ending; an empty ending
            // means that no sentence is expected.
            const std::string strSaid = *Case.m_szSaid == '\0' ? std::string()
                                                                 : "The user folder " + strFolder + " " + Case.m_szSaid;
            // Counted by the common beginning, so a repeated warning fails, and so does a
            // differently worded second one.
            EXPECT_EQ(Log.Count("The user folder "), strSaid.empty() ? 0u : 1u);
            if (!strSaid.empty())
            {
                EXPECT_TRUE(Log.Contains(strSaid));
                EXPECT_NE(strStderr.find("Warning: " + strSaid), std::string::npos) << strStderr;
            }
            // Without a folder the logger must have no file name at all. The folder without write
            // permission still counts as a folder here and keeps its name.
            EXPECT_EQ(Base::CLogger::GetLogFileName(),
                      Case.m_bFolder ? Base::CFileName(Base::CString(strFolder + "/event.log")) : Base::CFileName());
            // Where something could be written, a second copy meets the lock.
            std::string strProblem;
            // Tells the two refusals apart. Take gives null in every case, but only where the
            // folder exists is that because the application, still alive in this block, holds the
            // lock; under the file used as data home there is nothing to lock.
            bool bHeldElsewhere = false;
            const std::unique_ptr<Platform::Posix::CFolderLock> pOther =
                Platform::Posix::CFolderLock::Take(strFolder, strProblem, &bHeldElsewhere);
            EXPECT_EQ(pOther, nullptr);
            EXPECT_EQ(bHeldElsewhere, Case.m_bFolder) << strProblem;
        }
        // Runs after the application has been destroyed. Where the folder was never made the call
        // fails, and its result is ignored.
        chmod(strFolder.c_str(), 0700);
    }
}

TEST(SystemCreateStates, WrongBlockIsFatal)
{
    TestSupport::CAssertionRecorder Recorder;
    // Turns the fatal end into an exception, so the test can look at what is left afterwards.
    TestSupport::CFatalThrows Fatal;
    CTestApplication App;
    App.Init("T", "App", 0, 0, 320, 240, Base::CBuffer());
    Engine::CInitAction* pAction = new Engine::CCreateSystemState();
    // A block meant for a renderer. The type is refused first, so the null address inside it does
    // not come into play.
    pAction->SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CRenderer>>(0, nullptr));
    // No initializer takes this step over, so the test has to delete it, also when Update throws.
    std::unique_ptr<Engine::CInitAction> Owned(pAction);
    EXPECT_THROW(pAction->Update(0.0f), TestSupport::CFatalThrown);
    EXPECT_TRUE(Recorder.Contains("Bad cast, object type is not this one"));
    EXPECT_EQ(App.GetSystem(), nullptr);
}

// The animation player is made first because the cut-scene and the effect started below put their
// tracks into it.
TEST(AnimationCreateStates, PlayersJoinTheMainActorAndGoBeforeItWithWhatTheyHold)
{
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CLogRecorder Log;
    CTestApplication App;
    App.Init("T", "App", 0, 0, 320, 240, Base::CBuffer());
    Engine::CCreateAnimationPlayerState AnimationStep;
    // The block holds the address of the application's own pointer, so the step's result is
    // visible through App's getters.
    AnimationStep.SetParams(
        new Engine::CTypedInitActionParams<Engine::CAnimationPlayer*>(0, &App.m_pAnimationPlayer));
    AnimationStep.Update(0.0f);
    Engine::CCreateRtcPlayerState RtcStep;
    RtcStep.SetParams(new Engine::CTypedInitActionParams<Engine::CRtcPlayer*>(0, &App.m_pRtcPlayer));
    RtcStep.Update(0.0f);
    Engine::CCreateVfxManagerState VfxStep;
    VfxStep.SetParams(new Engine::CTypedInitActionParams<Engine::CVfxManager*>(0, &App.m_pVfxManager));
    VfxStep.Update(0.0f);

    const Base::CActor* const apActors[] = {App.GetAnimationPlayer(), App.GetRtcPlayer(), App.GetVfxManager()};
    for (const Base::CActor* pActor : apActors)
    {
        ASSERT_NE(pActor, nullptr);
        EXPECT_EQ(pActor->GetParentActor(), App.GetMainActor());
        EXPECT_TRUE(pActor->IsActive());
    }
    // The whole list is compared, so a handler that is added, renamed or moved fails the test.
    const std::vector<std::string> Expected = {"PlaySound", "Import", "SetAnimation", "DoEvent", "Destroy"};
    std::vector<std::string> Names;
    for (uint32_t i = 0; i < App.GetAnimationPlayer()->GetMessageHandlerCount(); ++i)
        Names.push_back(App.GetAnimationPlayer()->GetMessageHandler(i)->GetName());
    EXPECT_EQ(Names, Expected);
    for (const char* szLine : {"Starting Animation Player", "Animation Player Started", "Starting Rtc Player"})
        EXPECT_TRUE(Log.Contains(szLine)) << szLine;

    // A playing cut-scene and effect: their tracks go back to the animation
    // player before it goes.
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // The resources are filled in memory and marked as loaded by hand, so the test needs no such
    // files. The cut-scene and the effect share this controller and the animation.
    auto Controller = Manager.GetNamedResource<Engine::CCompositeControllerData>("Data/Stage.ahscompositecontroller");
    Controller->SetLoaded();
    auto Animation = Manager.GetNamedResource<Engine::CAnimation>("Data/Long.ahsanimation");
    Animation->SetLength(10.0f);
    Animation->SetLoaded();
    auto Rtc = Manager.GetNamedResource<Engine::CRtcData>("Data/Intro.ahsrtc");
    Rtc->SetCompositeController(Controller);
    // A cut-scene takes its animation through a scene, while the effect further down is given the
    // same one directly.
    Engine::CRtcScene Scene;
    Scene.m_Animation = Animation;
    Rtc->AddScene(Scene);
    Rtc->SetLoaded();
    auto Vfx = Manager.GetNamedResource<Engine::CVfxData>("Data/Spark.ahsvfx");
    Vfx->SetCompositeController(Controller);
    Vfx->SetAnimation(Animation);
    Vfx->SetLoaded();
    App.GetRtcPlayer()->CreateRtc(Rtc)->Play();
    (new Engine::CVfx(Vfx))->Play();
    // One track from the cut-scene and one from the effect.
    EXPECT_EQ(App.GetAnimationPlayer()->GetNode()->GetChildCount(), 2u);
    // Drops the test's own handles, so that what still plays has to keep these resources by itself
    // until the application goes.
    Controller.Release();
    Animation.Release();
    Rtc.Release();
    Vfx.Release();
    // The streamed part is evaluated only when the check fails, so there is a first report to
    // index.
    EXPECT_EQ(Recorder.GetCount(), 0u) << Recorder.GetReports()[0];
}

TEST(AnimationCreateStates, WrongBlockIsFatal)
{
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CFatalThrows Fatal;
    CTestApplication App;
    App.Init("T", "App", 0, 0, 320, 240, Base::CBuffer());
    Engine::CCreateAnimationPlayerState Step;
    // Both types are pointers to actors, yet the block must match the step's exact type: a block
    // for the cut-scene player is refused, and the animation player stays null.
    Step.SetParams(new Engine::CTypedInitActionParams<Engine::CRtcPlayer*>(0, &App.m_pRtcPlayer));
    EXPECT_THROW(Step.Update(0.0f), TestSupport::CFatalThrown);
    EXPECT_TRUE(Recorder.Contains("Bad cast, object type is not this one"));
    EXPECT_EQ(App.GetAnimationPlayer(), nullptr);
}
} // namespace
} // namespace AppTest
