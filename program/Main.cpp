// The program's entry: the command line handed over as one text, the
// application started and run, its result the exit code. Until the game's own
// application class exists the engine's application runs with the GUI and
// the network start-up only: it opens the window, starts the GUI manager,
// draws its frames, starts the sound player and the (unconfigured) web service.
#include <cstdlib>
#include <exception>
#include <memory>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "base/String.h"
#include "base/Actor.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "engine/app/InitAction.h"
#include "engine/app/MainActor.h"
#include "engine/app/ReleaseChain.h"
#include "engine/app/ServiceManager.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "game/CreateGuiManagerState.h"
#include "gui/core/GuiManager.h"
#include "platform/posix/QuitSignals.h"

namespace
{
constexpr const char* Version = "1.3.1";
constexpr const char* Title = "Ostravel - Brackwell Studio 2026 - v1.3.1 Build #3375";

// The web service's host: there is none built in. Empty (the default) turns
// the service off, and nothing is sent anywhere.
Base::CString GetServiceHostSetting()
{
    const char* szHost = std::getenv("OSTRAVEL_SERVICE_HOST");
    return szHost != nullptr ? Base::CString(szHost) : Base::CString();
}

// The engine's application with sound (the sound device's player, or the
// silent one where no device opens), the GUI, which it starts and moves under
// the main actor once started, and the network start-up the game layer adds:
// the network step, then the web service once started. What it adds brings
// its release step: the web service goes first, then the GUI, both before
// the engine's parts.
class CProgramApplication : public Engine::CApplication
{
public:
    bool Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName, int32_t _X, int32_t _Y,
              int32_t _Width, int32_t _Height, const Base::CBuffer& _CommandLine) override
    {
        const bool bResult =
            Engine::CApplication::Init(_strTitle, _strApplicationName, _X, _Y, _Width, _Height, _CommandLine);
        auto* pGuiAction = new Game::CCreateGuiManagerState();
        pGuiAction->SetParams(
            new Engine::CTypedInitActionParams<Engine::IGuiManager*>(GetLogSystem(), &m_pGuiManager));
        AddInitAction(pGuiAction);
        return bResult;
    }
    void RegisterInitActions() override
    {
        auto* pAction = new Engine::CCreateNetworkManagerState();
        pAction->SetParams(
            new Engine::CTypedInitActionParams<std::unique_ptr<Base::CNetworkManager>>(
                m_LogSystem, &m_pNetworkManager));
        AddInitAction(pAction);
        Engine::CApplication::RegisterInitActions();
    }
    void OnStarted() override
    {
        auto pServiceManager = std::make_shared<Engine::CServiceManager>(
            GetNetworkManager(), GetServiceHostSetting(), Engine::CServiceManager::DefaultPath);
        pServiceManager->SetTimeout(800);
        pServiceManager->SetProductInfo(GetApplicationName(), GetVersion());
        // The service talks through the network manager the engine releases:
        // its step holds it until then.
        GetReleaseChain().Add(Engine::ReleaseStage::Layers,
                              [pServiceManager]() mutable { pServiceManager.reset(); });

        GUI::CGuiManager* pGui = Base::DynamicCast<GUI::CGuiManager>(m_pGuiManager);
        Base::CActor* pParent = pGui != nullptr ? pGui->GetParentActor() : nullptr;
        if (pParent != nullptr)
            GetMainActor()->AddChildActor(pParent->RemoveChildActor(pGui));
    }
    Engine::CSoundPlayer* CreateSoundPlayer() override
    {
        BASE_ASSERT(!m_pSoundPlayer);
        return Engine::CreateSoundPlayerOrSilent();
    }
};

// The first code of the program's own to run: the dynamic loader calls the
// executable's pre-initialisers after mapping the libraries and before any
// library's constructors, so a termination signal is a quit request from
// there on, through everything before main. Earlier than that only the
// loader itself runs.
void InstallQuitSignalsAtLoad(int /*_iCount*/, char** /*_ppArguments*/, char** /*_ppEnvironment*/)
{
    Platform::Posix::InstallQuitSignals();
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const s_pInstallQuitSignals)(int, char**, char**) =
    &InstallQuitSignalsAtLoad;

// The rest of the command line as the one text the application parses,
// words separated by blanks.
Base::CBuffer JoinArguments(int _iCount, char** _ppArguments)
{
    Base::CString strLine;
    for (int i = 1; i < _iCount; ++i)
    {
        if (i > 1)
            strLine += " ";
        strLine += _ppArguments[i];
    }
    return Base::CBuffer(strLine.data(), strLine.size());
}
} // namespace

int main(int argc, char** argv)
{
    // Installed at load already; again here (it is idempotent) for a loader
    // that skipped the pre-initialisers.
    Platform::Posix::InstallQuitSignals();
    try
    {
        const Base::CBuffer CommandLine = JoinArguments(argc, argv);
        Base::CLogger::GetInstance().Log(Base::CString("Starting Application v") + Version +
                                             " Build #3375",
                                         Base::LogLevel::Information, 0);

        auto* pApplication = new CProgramApplication();
        pApplication->SetVersion(Version);
        // The window holds its picture between frames: an idle screen costs
        // no drawing.
        pApplication->SetKeepUnchangedFrames(true);
        if (!pApplication->Init(Title, "Ostravel", 0, 0, 1024, 768, CommandLine))
            Engine::CApplication::Quit(-1);
        const int32_t Result = pApplication->Run();
        // A run that ended badly leaves its objects to the process's end, as
        // the release chain only runs after a clean exit.
        if (Result == 0)
            Engine::CApplication::DestroyInstance();
        return Result;
    }
    catch (const Base::CException& Exception)
    {
        Base::ShowErrorBox(Exception.GetMessage().c_str());
        return -1;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}
