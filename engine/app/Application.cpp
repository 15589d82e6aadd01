/*
 * Runs the program from start to end. Init stores the settings, queues the start-up actions and
 * reads the command line; Run hands the queue to the initializer and then repeats Step, which
 * updates, renders and measures the time, until the quit flag is set. The root actor is the
 * initializer at first and the main actor once the actions are done. Input handlers offer each
 * mouse or key event to the GUI and then to subscribers. Shutdown goes through a chain of release
 * steps, which the constructor fills and which Release or the destructor runs.
 */
#include "engine/app/Application.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/Logger.h"
#include "base/NetworkManager.h"
#include "base/StreamReader.h"
#include "base/Timer.h"
#include "engine/app/AdsManager.h"
#include "engine/app/AutoUpdater.h"
#include "engine/app/CommandLineOptions.h"
#include "engine/app/CreateStates.h"
#include "engine/app/IGuiManager.h"
#include "engine/app/InitAction.h"
#include "engine/app/InputManager.h"
#include "engine/app/Localizer.h"
#include "engine/app/MainActor.h"
#include "engine/app/System.h"
#include "engine/render/Camera2D.h"
#include "engine/render/DebugDisplay.h"
#include "engine/render/DisplayTree.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenPlacement.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "platform/posix/Folders.h"
#include "platform/posix/QuitSignals.h"

namespace Engine
{
namespace
{
// These three are shared by the whole process. The constructor resets the quit flag and the exit
// code, so a quit meant for an earlier application does not stop the next one's loop.
CApplication* s_pApplication = nullptr;
bool s_bQuit = false;
int32_t s_ExitCode = 0;

// A command line is a few hundred bytes; the limit keeps a stray large file
// from being read as one.
constexpr std::streamoff kArgumentsFileLimit = 64 * 1024;

// The arguments file's text; false when it is absent, unreadable or over the
// limit (reported: the file is then ignored).
bool ReadArgumentsFile(const Base::CString& _strFileName, Base::CString& _strText, uint32_t _LogSystem)
{
    // Opening a named pipe for reading would hold the start until a writer
    // came; a folder would read as an empty file.
    std::error_code Error;
    // The overload with an error code does not throw. A query that fails gives a status that does
    // not count as existing, so the file is treated as absent.
    const std::filesystem::file_status Status = std::filesystem::status(_strFileName.c_str(), Error);
    if (!std::filesystem::exists(Status))
        return false;
    if (!std::filesystem::is_regular_file(Status))
    {
        Base::CLogger::GetInstance().Log(
            Base::CString::Format("The arguments file %s is not a regular file: it is ignored", _strFileName.c_str()),
            Base::LogLevel::Warning, _LogSystem);
        return false;
    }
    std::ifstream File(_strFileName.c_str(), std::ios::binary | std::ios::ate);
    if (!File.is_open())
        return false;
    // The file was opened at its end, so the position is its size. A file of exactly 65536 bytes
    // is still accepted, one of 65537 is not.
    const std::streamoff Size = File.tellg();
    if (Size > kArgumentsFileLimit)
    {
        Base::CLogger::GetInstance().Log(
            Base::CString::Format("The arguments file %s holds %lld bytes, more than the %lld a command line "
                                  "may have: it is ignored",
                                  _strFileName.c_str(), static_cast<long long>(Size),
                                  static_cast<long long>(kArgumentsFileLimit)),
            Base::LogLevel::Warning, _LogSystem);
        return false;
    }
    File.seekg(0);
    _strText.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    return !File.bad();
}
} // namespace

// The initializer list saves the current application before the body replaces it, so the
// destructor can put it back when applications are nested.
CApplication::CApplication() : m_pPrevious(s_pApplication)
{
    s_pApplication = this;
    s_bQuit = false;
    s_ExitCode = 0;
    m_LogSystem = Base::CLogger::GetInstance().AddSystem("System");
    AddOwnReleaseSteps();
}

CApplication::~CApplication()
{
    // The release steps use members through this, so they must run here, before the members are
    // destroyed. After a run that ended with a nonzero exit code, this is where they run, as Run
    // then skips Release.
    m_ReleaseChain.Run();
    if (s_pApplication == this)
        s_pApplication = m_pPrevious;
}

CApplication* CApplication::GetInstance()
{
    return s_pApplication;
}

void CApplication::DestroyInstance()
{
    delete s_pApplication;
}

void CApplication::Quit(int32_t _ExitCode)
{
    // Sets the flag and the code but interrupts nothing: Run sees the flag once the current step
    // is finished. A later call replaces the exit code.
    s_bQuit = true;
    s_ExitCode = _ExitCode;
}

bool CApplication::IsQuitting()
{
    return s_bQuit;
}

// Prepares the start without carrying it out: the actions are queued here and begin to work once
// Run has registered them. A quit asked for on the command line still returns true, so callers
// learn of it from IsQuitting or from Run's exit code.
bool CApplication::Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName,
                        int32_t _X, int32_t _Y, int32_t _Width, int32_t _Height,
                        const Base::CBuffer& _CommandLine)
{
    m_strTitle = _strTitle;
    m_strApplicationName = _strApplicationName;
    m_X = _X;
    m_Y = _Y;
    m_Width = _Width;
    m_Height = _Height;
    // The requested size starts as the given one, so -width or -height alone changes one dimension
    // and leaves the other. m_Width and m_Height keep the given values here.
    m_RequestedWidth = _Width;
    m_RequestedHeight = _Height;

    m_pAdsManager = std::make_unique<CDummyAdsManager>();

    m_pAppInitializer = std::make_unique<CAppInitializer>();
    m_pMainActor = std::make_unique<CMainActor>();
    m_pMainActor->Activate();
    // A child of the main actor, which deletes it.
    m_pAutoUpdater = m_pMainActor->AddChildActor(std::make_unique<CAutoUpdater>());
    // While the initializer is the root actor, Update drives the start-up actions instead of the
    // main actor.
    m_pRootActor = m_pAppInitializer.get();

    m_pDisplayTree = std::make_unique<CDisplayTree>();
    m_pCamera2D = std::make_unique<CCamera2D>();

    m_LastTime = Base::GetTimeInMicroseconds();

    CInitAction* pAction = new CCreateSystemState();
    // The parameter block holds the address of the member the action is to fill, so this object
    // must outlive the action. The raw action pointer is owned by m_InitActions until
    // RegisterInitActions passes it on.
    pAction->SetParams(new CTypedInitActionParams<std::unique_ptr<CSystem>>(m_LogSystem, &m_pSystem));
    AddInitAction(pAction);

    pAction = new CCreateMainWindowState();
    pAction->SetParams(new CInitActionParams(m_LogSystem));
    AddInitAction(pAction);

    pAction = new CCreateRendererState();
    pAction->SetParams(new CTypedInitActionParams<std::unique_ptr<CRenderer>>(m_LogSystem, &m_pRenderer));
    AddInitAction(pAction);

    // Made here and not left to its action, because ParseCommandLine, at the end of this method,
    // already sets its data folder and check level.
    m_pResourceManager = std::make_unique<CResourceManager>();
    pAction = new CCreateResourceManagerState();
    pAction->SetParams(new CInitActionParams(m_LogSystem));
    AddInitAction(pAction);

    pAction = new CCreateDefaultShadersState();
    pAction->SetParams(new CInitActionParams(m_LogSystem));
    AddInitAction(pAction);

    pAction = new CCreateInputManagerState();
    pAction->SetParams(new CTypedInitActionParams<std::unique_ptr<CInputManager>>(m_LogSystem, &m_pInputManager));
    AddInitAction(pAction);

    pAction = new CCreateCommandInterpreterState();
    pAction->SetParams(new CTypedInitActionParams<Base::CCommandInterpreter*>(m_LogSystem, &m_pCommandInterpreter));
    AddInitAction(pAction);

    pAction = new CCreateDebugDisplayState();
    pAction->SetParams(new CTypedInitActionParams<std::unique_ptr<CDebugDisplay>>(m_LogSystem, &m_pDebugDisplay));
    AddInitAction(pAction);

    pAction = new CCreateAnimationPlayerState();
    pAction->SetParams(new CTypedInitActionParams<CAnimationPlayer*>(m_LogSystem, &m_pAnimationPlayer));
    AddInitAction(pAction);

    pAction = new CCreateRtcPlayerState();
    pAction->SetParams(new CTypedInitActionParams<CRtcPlayer*>(m_LogSystem, &m_pRtcPlayer));
    AddInitAction(pAction);

    pAction = new CCreateVfxManagerState();
    pAction->SetParams(new CTypedInitActionParams<CVfxManager*>(m_LogSystem, &m_pVfxManager));
    AddInitAction(pAction);

    pAction = new CCreateLocalizerState();
    pAction->SetParams(new CTypedInitActionParams<std::unique_ptr<CLocalizer>>(m_LogSystem, &m_pLocalizer));
    AddInitAction(pAction);

    pAction = new CCreateSoundPlayerState();
    pAction->SetParams(new CTypedInitActionParams<CSoundPlayer*>(m_LogSystem, &m_pSoundPlayer));
    AddInitAction(pAction);

    pAction = new CLastInitAction();
    pAction->SetParams(new CInitActionParams(m_LogSystem));
    AddInitAction(pAction);

    ParseCommandLine(_CommandLine);
    return true;
}

Base::CString CApplication::GetArgumentsFileName() const
{
    return Base::CString(Platform::Posix::GetProgramFolder()) + "arguments";
}

void CApplication::ParseCommandLine(const Base::CBuffer& _CommandLine)
{
    // Works on a copy, since the text of the arguments file is appended to it.
    Base::CBuffer CommandLine(_CommandLine);
    Base::CString strArguments;
    if (ReadArgumentsFile(GetArgumentsFileName(), strArguments, m_LogSystem))
    {
        // The space keeps the last word of the command line apart from the first word of the file.
        // The file's words come last and so win: -vsync on the command line and -novsync in the
        // file leave vertical sync off.
        if (!CommandLine.IsEmpty())
            strArguments = " " + strArguments;
        // The pairs go first. Replacing the single line feeds before them would leave a carriage
        // return stuck to the end of a word, and that word would no longer match its option.
        strArguments.ReplaceAll("\r\n", " ");
        strArguments.ReplaceAll("\n", " ");
        CommandLine.Append(strArguments.data(), strArguments.size());
    }
    m_ExtendedCommandLine = CommandLine;

    Base::CStreamReader Reader(&CommandLine);
    // With no words at all there can be no -unsafe, so the check level is the same as the one set
    // at the end of this method.
    if (Reader.EndOfStream())
    {
        if (m_pResourceManager != nullptr)
            m_pResourceManager->SetCheckLevel(ResourceCheck::UseMasterFile);
        return;
    }

    // Both flags are acted on after the loop, so it does not matter where among the words they
    // stand.
    bool bUnsafe = false;
    bool bHelp = false;
    // Said once, so a mistyped option does not pass unnoticed.
    Base::CString strUnknown;
    const CCommandLineOptions& Options = GetCommandLineOptions();
    while (!Reader.EndOfStream())
    {
        const Base::CString strWord = Reader.ReadArgument();
        if (strWord.empty())
            continue;
        if (strWord == "-unsafe")
            bUnsafe = true;
        else if (strWord == "-width")
            ReadSize(strWord, Reader.ReadArgument(), m_RequestedWidth);
        else if (strWord == "-height")
            ReadSize(strWord, Reader.ReadArgument(), m_RequestedHeight);
        else if (strWord == "-renderer")
        {
            m_strRendererName = Reader.ReadArgument();
            // Only the exact name selects OpenGL; a near miss or a name the
            // program does not know would quietly give the other renderer.
            if (m_strRendererName != "OpenGL" && m_strRendererName.IsEqualNoCase("OpenGL"))
                ReportCommandLineProblem("-renderer \"" + m_strRendererName +
                                      "\" is not \"OpenGL\" (names are case-sensitive): using Direct3D 9",
                                  m_LogSystem);
            else if (m_strRendererName != "OpenGL" && m_strRendererName != "Direct3D9")
                ReportCommandLineProblem("-renderer: \"" + m_strRendererName +
                                      "\" is not a renderer the program knows (\"OpenGL\", \"Direct3D9\"): "
                                      "using Direct3D 9",
                                  m_LogSystem);
        }
        else if (strWord == "-windowed")
            m_bFullScreen = false;
        else if (strWord == "-vsync")
            m_bVSync = true;
        else if (strWord == "-novsync")
            m_bVSync = false;
        else if (strWord == "-datadir")
        {
            const Base::CString strFolder = Reader.ReadArgument();
            const Base::CDirName DataFolder(strFolder);
            if (strFolder.empty())
            {
                // An empty folder would take the first part off every data
                // name: the data stay where they are.
                ReportCommandLineProblem("-datadir needs a folder after it: reading the data from \"Data\"", m_LogSystem);
                continue;
            }
            // Asked for by name, a folder that is not there ends the start:
            // every file of the game would be missing, and the first one
            // missed would name a file rather than the cause. Nothing has
            // started yet, so the run ends at once with a code of its own.
            if (!Base::CFile::IsFolder(DataFolder))
            {
                const Base::CString strProblem =
                    "The data folder \"" + strFolder + "\" given with -datadir does not exist";
                Log(strProblem, Base::LogLevel::Error);
                Base::ShowErrorBox(strProblem.c_str());
                // The return leaves the remaining words unread. Run then finds the quit flag set,
                // takes no step, and returns this code.
                Quit(ExitMissingDataFolder);
                return;
            }
            if (m_pResourceManager != nullptr)
                m_pResourceManager->SetDataFolder(DataFolder);
        }
        else if (strWord == "-forcelanguage")
        {
            const Base::CString strName = Reader.ReadArgument();
            m_ForcedLanguage = Language::FromString(strName);
            if (m_ForcedLanguage == Language::None)
                ReportCommandLineProblem("-forcelanguage: \"" + strName + "\" is not a language the program knows: "
                                                                   "using the system's language",
                                  m_LogSystem);
        }
        else if (CCommandLineOptions::IsHelpRequest(strWord))
            bHelp = true;
        else if (const CCommandLineOptions::SOption* pOption = Options.Find(strWord))
        {
            // A layer above reads it from the same text; its value is not a
            // word of its own.
            if (!pOption->m_strValue.empty())
                Reader.ReadArgument();
        }
        else
            strUnknown += (strUnknown.empty() ? "" : " ") + strWord;
    }
    if (!strUnknown.empty())
        ReportCommandLineProblem("Unknown command-line words ignored: " + strUnknown + " (--help lists the options)",
                          m_LogSystem);
    if (bHelp)
    {
        // Asked for, so it goes to stdout; nothing starts.
        std::fputs(Options.GetUsage(m_strApplicationName.empty() ? Base::CString("the program") : m_strApplicationName)
                       .c_str(),
                   stdout);
        std::fflush(stdout);
        Log("Usage asked for on the command line: quitting");
        // Exit code 0 makes Run go through Release although it takes no step.
        Quit(0);
    }

    // With -unsafe the resource manager keeps the check level it already has; otherwise the master
    // file is used.
    if (bUnsafe)
        Base::CLogger::GetInstance().Log("Unsafe launch", Base::LogLevel::Information, 0);
    else if (m_pResourceManager != nullptr)
        m_pResourceManager->SetCheckLevel(ResourceCheck::UseMasterFile);
}

// Reads a window size into _Size, which is changed only when the value is valid. On a bad value it
// reports the option and the size that is kept, so the start goes on.
void CApplication::ReadSize(const Base::CString& _strOption, const Base::CString& _strValue,
                            int32_t& _Size)
{
    // Nine digits at most keep the number within an int32_t: 999999999 is below 2147483647, while
    // ten digits could exceed it. The digit test also turns down signs and spaces, so "-5" is
    // invalid.
    bool bValid = !_strValue.empty() && _strValue.size() <= 9;
    for (char c : _strValue)
        bValid = bValid && c >= '0' && c <= '9';
    const int32_t Value = bValid ? static_cast<int32_t>(Base::ConvertToUInt(_strValue)) : 0;
    // Invalid text became 0 above, so it is refused by the same test as a typed 0 or a size over
    // the limit.
    if (Value <= 0 || Value > MaxWindowSize)
    {
        ReportCommandLineProblem(_strOption + " ignored: \"" + _strValue + "\" is not a size from 1 to " +
                                     Base::ConvertToString(static_cast<uint32_t>(MaxWindowSize)) + ", keeping " +
                                     Base::ConvertToString(_Size),
                                 m_LogSystem);
        return;
    }
    _Size = Value;
}

// Inserts the action behind the last of its dependencies, then past entries whose priority is at
// least its own. For A(10), B(5), C(1), a new action of priority 5 that depends on A stops after
// A, skips B uncompared, and lands before C: A, B, new, C. One of priority 20 without dependencies
// lands second, behind A.
void CApplication::AddInitAction(CInitAction* _pAction)
{
    const std::vector<int32_t>& Dependencies = _pAction->GetDependencies();
    const int32_t Priority = _pAction->GetPriority();
    // One flag for each dependency, because they may stand in the queue in any order. The scan
    // stops as soon as the flags are all set, which leaves the iterator one past the last
    // dependency found.
    std::vector<bool> Seen(Dependencies.size(), false);
    bool bAllSeen = Dependencies.empty();

    auto oIter = m_InitActions.begin();
    while (!bAllSeen && oIter != m_InitActions.end())
    {
        const int32_t ID = (*oIter)->GetID();
        bAllSeen = true;
        for (size_t i = 0; i < Dependencies.size(); ++i)
        {
            if (Dependencies[i] == ID)
                Seen[i] = true;
            bAllSeen = bAllSeen && Seen[i];
        }
        ++oIter;
    }
    // With a dependency missing the scan has reached the end of the queue, so if execution goes on
    // after the report, the action is put last.
    Base::AssertMsg(bAllSeen, "bDepenciesOk", "Trying to add action Init with a missing dependency",
                    "", 0);

    // The entry right after the last dependency is never compared: an action
    // is not placed directly behind what it depends on, nor first.
    if (oIter != m_InitActions.end())
        ++oIter;
    // The comparison includes equality, so an action goes behind those of the same priority met
    // here, which keeps them in the order they were added.
    while (oIter != m_InitActions.end() && (*oIter)->GetPriority() >= Priority)
        ++oIter;
    m_InitActions.insert(oIter, _pAction);
}

void CApplication::RegisterInitActions()
{
    // Pushed last first, so the first action is on top. The initializer owns
    // them from here.
    for (auto oIter = m_InitActions.rbegin(); oIter != m_InitActions.rend(); ++oIter)
        m_pAppInitializer->PushState(*oIter);
    // The initializer has them now. Left in this list, they would be deleted a second time by the
    // Initializer release step.
    m_InitActions.clear();
    m_pAppInitializer->Activate();
}

void CApplication::OnInitActionsDone()
{
    // The next Update goes to the main actor. The initializer is not deleted here; it stays until
    // its own release step.
    m_pRootActor = m_pMainActor.get();
    OnStarted();
}

int32_t CApplication::Run()
{
    RegisterInitActions();
    while (!s_bQuit)
    {
        // A termination signal is a quit like any other: the loop ends and
        // the release chain runs, even while the start-up actions are still
        // at work.
        if (const int iSignal = Platform::Posix::GetQuitSignal(); iSignal != 0)
        {
            Log(Base::CString::Format("Quit requested by signal %d", iSignal));
            Quit(0);
            break;
        }
        Step();
    }
    // A nonzero exit code leaves without Release, and the release chain then waits for the
    // destructor.
    if (s_ExitCode == 0)
        Release();
    return s_ExitCode;
}

// Passes the length of the previous frame to this one's update: 16667 microseconds become about
// 0.0167 seconds. The limit applies to that delta alone, so after a long stall the actors advance
// by MaxFrameDelta while m_TotalTime grows by the full time.
void CApplication::Step()
{
    const double dSeconds = static_cast<double>(m_FrameTime) / 1000000.0;
    float fDeltaTime = static_cast<float>(dSeconds);
    if (static_cast<double>(fDeltaTime) > static_cast<double>(MaxFrameDelta))
        fDeltaTime = MaxFrameDelta;

    Update(fDeltaTime);
    Render();

    // The clock is read once and the same value starts the next frame, so no time falls between
    // two frames. The first measured frame reaches back to Init, which set m_LastTime.
    const uint64_t Now = Base::GetTimeInMicroseconds();
    m_FrameTime = Now - m_LastTime;
    m_TotalTime += m_FrameTime;
    ++m_FrameCount;
    m_LastTime = Now;
}

void CApplication::Update(float _fDeltaTime)
{
    // Input first, even without the focus: the message that gives the focus
    // back arrives through it.
    if (m_pInputManager != nullptr)
        m_pInputManager->Update(_fDeltaTime);
    if (m_pResourceManager != nullptr)
        m_pResourceManager->Update(_fDeltaTime);
    // Without the focus the root actor stands still. While the initializer is the root, that holds
    // back the start-up actions as well.
    if (!m_bHasFocus)
        return;
    if (m_pRootActor != nullptr)
        m_pRootActor->Update(_fDeltaTime);
    RefreshFrameLines(_fDeltaTime);
}

// Keeps a smoothed frame rate and shows it with the frame number on the debug display. The timer
// also runs while the display is hidden, so the lines can be renewed in the first frame after it
// is shown.
void CApplication::RefreshFrameLines(float _fDeltaTime)
{
    m_fFPSTimer += _fDeltaTime;
    // A zero delta would divide by zero below. It comes through when a frame measures no time.
    if (_fDeltaTime == 0.0f || m_pDebugDisplay == nullptr || !m_pDebugDisplay->IsVisible())
        return;
    const float fInstant = 1.0f / _fDeltaTime;
    // Moves the average towards the current rate by the share _fDeltaTime / 0.75. From 60, a frame
    // of 0.05 seconds has a rate of 20, and the average changes by -40 / 0.75 * 0.05, about -2.7,
    // to 57.3.
    if (fInstant != m_fFPS)
        m_fFPS += (fInstant - m_fFPS) / 0.75f * _fDeltaTime;
    // The average follows each visible frame, but the text changes at most about ten times a
    // second, so that it can be read.
    if (m_fFPSTimer < 0.1f)
        return;
    m_fFPSTimer = 0.0f;
    m_FrameLine = m_pDebugDisplay->SetLine(
        "Frame # " + Base::ConvertToString(static_cast<uint32_t>(m_FrameCount)), m_FrameLine);
    // A frame longer than 0.75 seconds would carry the average past its target: from 60, a delta
    // of 1 gives about -18.7. Converting a negative float to an unsigned integer is undefined, so
    // it is shown as 0.
    const uint32_t FPS = m_fFPS > 0.0f ? static_cast<uint32_t>(m_fFPS) : 0u;
    m_FPSLine = m_pDebugDisplay->SetLine("FPS: " + Base::ConvertToString(FPS), m_FPSLine);
}

void CApplication::Render()
{
    if (m_pRenderer == nullptr)
        return;
    m_pRenderer->BeginFrame();

    // Drawing code is handed a target it may redirect; the application's own
    // members stay as they are.
    CRenderTarget* pSceneTarget = m_pSceneRenderTarget;
    if (pSceneTarget != nullptr)
    {
        if (m_pSceneCamera != nullptr)
            m_pSceneCamera->Apply(pSceneTarget);
        if (m_pDisplayTree != nullptr)
            m_pDisplayTree->Render(pSceneTarget);
    }

    CRenderTarget* pGuiTarget = m_pGuiRenderTarget;
    if (pGuiTarget != nullptr)
    {
        if (m_pCamera2D != nullptr)
            m_pCamera2D->Apply(pGuiTarget);
        if (m_pGuiManager != nullptr)
            m_pGuiManager->Render(pGuiTarget);
        // The GUI may have redirected the local pointer, so it is set again to give the debug
        // display the application's own target.
        pGuiTarget = m_pGuiRenderTarget;
        if (m_pDebugDisplay != nullptr)
            m_pDebugDisplay->Render(pGuiTarget);
    }

    m_pRenderer->RenderTargets();
    m_pRenderer->Present();
    // Counts presented frames alone: without a renderer the method has returned before this, while
    // Step still raises m_FrameCount. The input manager hears the number after Present.
    ++m_uFramesShown;
    if (m_pInputManager != nullptr)
        m_pInputManager->OnFrameShown(m_uFramesShown);
}

// Makes one viewport for the scene and one for the GUI, both covering the logical screen. The
// pointers kept here are not deleted by this class; ForgetRenderTargets clears them when the
// targets go.
void CApplication::CreateRenderTargets()
{
    if (m_pRenderer == nullptr)
        return;
    const CPixelRect Rect{0, 0, uint32_t(m_Width), uint32_t(m_Height)};
    CViewport* pScene = m_pRenderer->CreateViewport(Rect);
    CViewport* pGui = m_pRenderer->CreateViewport(Rect);
    m_pSceneRenderTarget = pScene;
    m_pGuiRenderTarget = pGui;
    const CUInt2 BackBuffer = m_pRenderer->GetBackBufferSize();
    // The viewports were made at the logical size. When the back buffer differs, say 1920 by 1080
    // for a logical 1280 by 720, they are told the real one.
    if (BackBuffer != CUInt2(uint32_t(m_Width), uint32_t(m_Height)))
    {
        pScene->SetWindowSize(BackBuffer);
        pGui->SetWindowSize(BackBuffer);
    }
    // Applies choices made before there was a renderer, such as -windowed and -novsync, which
    // ParseCommandLine could merely store.
    m_pRenderer->SetFullScreen(m_bFullScreen);
    m_pRenderer->SetKeepUnchangedFrames(m_bKeepUnchangedFrames);
    if (m_bVSync)
        m_pRenderer->EnableVSync();
    else
        m_pRenderer->DisableVSync();
}

// Gives the mouse its position on the logical screen and converts the movement in _pDelta, which
// may be null for events without one. The handlers below call it before the GUI or a subscriber
// sees the mouse.
void CApplication::ScaleMouse(const CMouse& _Mouse, Maths::C2DVector<float>* _pDelta) const
{
    // Without a renderer there is no picture to place: window and logical
    // positions are the same. An empty back buffer would only give infinite
    // positions.
    const CUInt2 BackBuffer = m_pRenderer != nullptr ? m_pRenderer->GetBackBufferSize() : CUInt2(0, 0);
    if (BackBuffer.x == 0 || BackBuffer.y == 0)
    {
        if (!_Mouse.IsScaled())
            const_cast<CMouse&>(_Mouse).SetScaledPosition(_Mouse.GetPosition());
        return;
    }
    // The back buffer fills the window; the logical screen sits in it where
    // the viewports draw it, between bars when the shapes differ.
    const CScreenPlacement Placement(m_pRenderer->GetLogicalSize(), BackBuffer);
    if (!_Mouse.IsScaled())
    {
        // The devices hand the mouse out as constant; the scaled position is
        // the one every later listener of this frame must see.
        const_cast<CMouse&>(_Mouse).SetScaledPosition(Placement.ToLogical(_Mouse.GetPosition()));
    }
    // A movement is the difference of two positions, so the offset of the bars cancels out and the
    // scale is enough: at a scale of 0.5, 10 window pixels become 5 logical ones. This is done
    // even if the position was already scaled, as the delta belongs to this event.
    if (_pDelta != nullptr)
    {
        const Maths::C2DVector<float> Scale = Placement.GetScale();
        _pDelta->x *= Scale.x;
        _pDelta->y *= Scale.y;
    }
}

bool CApplication::OnMouseButtonDown(const CMouse& _Mouse, MouseButton::Type _Button)
{
    ScaleMouse(_Mouse, nullptr);
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnMouseButtonDown(_Mouse, _Button);
    // The event is called on the left of the ||, so subscribers hear of the click even when the
    // GUI took it. With the operands swapped, a handled click would not reach them.
    return m_MouseButtonDownEvent.Call(_Mouse, _Button, bHandled) || bHandled;
}

bool CApplication::OnMouseButtonUp(const CMouse& _Mouse, MouseButton::Type _Button)
{
    ScaleMouse(_Mouse, nullptr);
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnMouseButtonUp(_Mouse, _Button);
    return m_MouseButtonUpEvent.Call(_Mouse, _Button, bHandled) || bHandled;
}

bool CApplication::OnMouseMove(const CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    // Works on a copy, as the caller's movement is constant; the GUI and the subscribers both get
    // the logical one.
    Maths::C2DVector<float> Delta = _Delta;
    ScaleMouse(_Mouse, &Delta);
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnMouseMove(_Mouse, Delta);
    return m_MouseMoveEvent.Call(_Mouse, Delta, bHandled) || bHandled;
}

bool CApplication::OnMouseWheel(const CMouse& _Mouse, float _fDelta)
{
    // The position is scaled but the wheel's delta is passed on unchanged, as it is not a distance
    // on the screen.
    ScaleMouse(_Mouse, nullptr);
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnMouseWheel(_Mouse, _fDelta);
    return m_MouseWheelEvent.Call(_Mouse, _fDelta, bHandled) || bHandled;
}

namespace
{
// Each subscriber hears whether the GUI or a subscriber before it took the
// key. A key the application keeps (the game's Alt+Enter) never gets here.
bool RaiseKeyEvent(CApplication::KeyEvent& _Event, const CKeyboard& _Keyboard, KeyScanCode::Value _Key,
                   bool _bHandled)
{
    _Event.CallEach(
        [&](CApplication::KeyEvent::Subscriber& _Subscriber)
        {
            // The lambda holds _bHandled by reference, so one subscriber's answer is what the next
            // one is told. A later false does not clear an earlier true.
            if (_Subscriber.Call(_Keyboard, _Key, _bHandled))
                _bHandled = true;
        });
    return _bHandled;
}
} // namespace

bool CApplication::OnKeyDown(const CKeyboard& _Keyboard, KeyScanCode::Value _Key)
{
    // The application's own keys come first: when TakeOwnKey accepts one, neither the GUI nor the
    // subscribers hear of it.
    if (TakeOwnKey(_Keyboard, _Key, KeyCall::Down))
        return true;
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnKeyDown(_Keyboard, _Key);
    return RaiseKeyEvent(m_KeyDownEvent, _Keyboard, _Key, bHandled);
}

bool CApplication::OnKeyUp(const CKeyboard& _Keyboard, KeyScanCode::Value _Key)
{
    if (TakeOwnKey(_Keyboard, _Key, KeyCall::Up))
        return true;
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnKeyUp(_Keyboard, _Key);
    return RaiseKeyEvent(m_KeyUpEvent, _Keyboard, _Key, bHandled);
}

bool CApplication::OnKeyHeld(const CKeyboard& _Keyboard, KeyScanCode::Value _Key)
{
    if (TakeOwnKey(_Keyboard, _Key, KeyCall::Held))
        return true;
    const bool bHandled = m_pGuiManager != nullptr && m_pGuiManager->OnKeyHeld(_Keyboard, _Key);
    return RaiseKeyEvent(m_KeyHeldEvent, _Keyboard, _Key, bHandled);
}

bool CApplication::OnChar(const CKeyboard& _Keyboard, unsigned char _Char)
{
    // Typed characters go to the GUI alone; no event is raised for them, and without a GUI they
    // count as not handled.
    return m_pGuiManager != nullptr && m_pGuiManager->OnChar(_Keyboard, _Char);
}

CSoundPlayer* CApplication::CreateSoundPlayer()
{
    BASE_ASSERT(!m_pSoundPlayer);
    return nullptr;
}

ResourceCheck::Type CApplication::GetResourceCheck() const
{
    return m_pResourceManager != nullptr ? m_pResourceManager->GetCheckLevel()
                                         : ResourceCheck::None;
}

void CApplication::LoadLocalizedTexts(const Base::CFileName& _FileName)
{
    // Does nothing before the localizer exists. A start-up action is given the task of creating
    // it, so texts asked for earlier are not loaded.
    if (!HasResourceManager() || m_pLocalizer == nullptr)
        return;
    const CTypedResourceHandle<CLocalizedTexts> Texts = GetResourceManager().LoadResource(_FileName);
    m_pLocalizer->SetTexts(Texts);
    if (m_pSystem != nullptr)
        m_pLocalizer->SetLanguage(m_pSystem->GetOSLanguage());
}

void CApplication::SetTotalTimeAtLeast(uint64_t _TotalTime)
{
    // Moves the clock forward but not back: with 5000000 microseconds counted, a request for
    // 3000000 changes nothing.
    if (_TotalTime > m_TotalTime)
        m_TotalTime = _TotalTime;
}

void CApplication::SetFullScreen(bool _bFullScreen)
{
    // Stored even without a renderer, as CreateRenderTargets applies it later.
    m_bFullScreen = _bFullScreen;
    if (m_pRenderer != nullptr)
        m_pRenderer->SetFullScreen(_bFullScreen);
}

void CApplication::SetTextInputActive(bool _bActive)
{
    if (m_pInputManager != nullptr)
        m_pInputManager->SetTextInputActive(_bActive);
}

void CApplication::Log(const Base::CString& _strText, int32_t _iLevel) const
{
    Base::CLogger::GetInstance().Log(_strText, _iLevel, m_LogSystem);
}

void CApplication::Release()
{
    // The chain runs in two parts so that the log line falls between the steps ahead of GuiCamera
    // and the rest.
    m_ReleaseChain.RunBefore(ReleaseStage::GuiCamera);
    Log("Stopping Application (Release)");
    m_ReleaseChain.Run();
    Log("Stopping Application (Release) OK");
}

void CApplication::ForgetRenderTargets()
{
    // With both pointers null, Render skips the scene and GUI passes instead of drawing into
    // targets that are gone.
    m_pSceneRenderTarget = nullptr;
    m_pGuiRenderTarget = nullptr;
}

// Registers the shutdown of the application's own parts, one step per stage. A quit can come
// before a part was made, so the steps test the pointer or reset one that may be null.
void CApplication::AddOwnReleaseSteps()
{
    // A quit during start-up leaves actions unfinished; one at work may hold
    // a resource it is loading, which must go back before the managers stop.
    m_ReleaseChain.Add(ReleaseStage::Layers, [this] {
        if (m_pAppInitializer != nullptr)
            m_pAppInitializer->DropUnfinishedActions();
    });
    m_ReleaseChain.Add(ReleaseStage::GuiCamera, [this] { m_pCamera2D.reset(); });
    m_ReleaseChain.Add(ReleaseStage::MainActor, [this] {
        // Its children go with it: the auto-updater and whatever no release
        // step took out before.
        m_pRootActor = nullptr;
        m_pMainActor.reset();
        m_pAutoUpdater = nullptr;
    });
    // Its step keeps a display already in place: it is released as the
    // application's own, whoever made it.
    m_ReleaseChain.Add(ReleaseStage::DebugDisplay, [this] {
        if (m_pDebugDisplay == nullptr)
            return;
        Log("Stopping DebugDisplay");
        m_pDebugDisplay->Clear();
        m_pDebugDisplay.reset();
    });
    m_ReleaseChain.Add(ReleaseStage::ResourceManager, [this] {
        if (m_pResourceManager == nullptr)
            return;
        Log("Stopping Resource Manager");
        // The member still points to the manager during Shutdown, so code that runs meanwhile can
        // reach it through the application.
        m_pResourceManager->Shutdown();
        m_pResourceManager.reset();
    });
    m_ReleaseChain.Add(ReleaseStage::DisplayTree, [this] { m_pDisplayTree.reset(); });
    m_ReleaseChain.Add(ReleaseStage::Initializer, [this] {
        // Actions that never ran hold typed blocks pointing into this object.
        for (CInitAction* pAction : m_InitActions)
            delete pAction;
        m_InitActions.clear();
        if (m_pAppInitializer == nullptr)
            return;
        m_pAppInitializer->PopAllStates();
        m_pAppInitializer.reset();
    });
    m_ReleaseChain.Add(ReleaseStage::AdsManager, [this] { m_pAdsManager.reset(); });
}

CApplication* GetApplication()
{
    // Null before an application is constructed, so callers that may run that early must test the
    // result.
    return s_pApplication;
}
} // namespace Engine
