#include "game/Game.h"

#include <utility>

#include "base/Assert.h"
#include "base/Logger.h"
#include "engine/app/MainActor.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/AchievementManager.h"
#include "game/AddGuiResourceLoadersState.h"
#include "game/CreateGuiManagerState.h"
#include "game/CreateSteamManagerState.h"
#include "game/EventTracer.h"
#include "game/GameScriptApi.h"
#include "game/ProfileManager.h"
#include "game/steam/SteamManager.h"
#include "game/params/GameParams.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"
#include "scripting/ScriptApi.h"

namespace Game
{
CGame::CGame() = default;

CGame::~CGame()
{
    // A run that ended without Release: what this layer's start-up steps made
    // goes while this layer's members still exist.
    GetReleaseChain().RunBefore(Engine::ReleaseStage::SoundPlayer);
    SetScriptCompiler(nullptr);
}

CGame* CGame::GetInstance()
{
    return Base::DynamicCast<CGame>(Engine::CApplication::GetInstance());
}

bool CGame::Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName, int32_t _X, int32_t _Y,
                 int32_t _Width, int32_t _Height, const Base::CBuffer& _CommandLine)
{
    if (!Engine::CApplication::Init(_strTitle, _strApplicationName, _X, _Y, _Width, _Height, _CommandLine))
        return false;
    Engine::CInitAction* pAction = new CCreateSteamManagerState();
    pAction->SetParams(new Engine::CTypedInitActionParams<Steam::CSteamManager*>(GetLogSystem(), &m_pSteamManager));
    AddInitAction(pAction);
    pAction = new CCreateGuiManagerState();
    pAction->SetParams(new Engine::CTypedInitActionParams<Engine::IGuiManager*>(GetLogSystem(), &m_pGuiManager));
    AddInitAction(pAction);
    pAction = new CAddGuiResourceLoadersState();
    pAction->SetParams(new Engine::CInitActionParams(GetLogSystem()));
    AddInitAction(pAction);

    m_pProfileManager = CreateProfileManager();
    m_pAchievementManager = std::make_unique<CAchievementManager>();
    m_pEventTracer = std::make_unique<CDummyEventTracer>();
    return true;
}

void CGame::Release()
{
    m_pEventTracer.reset();
    // The Steam manager listens to the achievement manager: it goes first,
    // or the manager's event would die with a subscriber.
    if (Steam::CSteamManager* pSteam = std::exchange(m_pSteamManager, nullptr))
    {
        if (Base::CActor* pParent = pSteam->GetParentActor())
            pParent->DestroyChildActor(pSteam);
    }
    m_pAchievementManager.reset();
    m_pProfileManager.reset();
    // The Steam manager, the loaders and the GUI manager go with their
    // start-up steps' release steps, first of the engine's chain.
    Engine::CApplication::Release();
}

void CGame::Update(float _fDeltaTime)
{
    Engine::CApplication::Update(_fDeltaTime);
    if (!HasFocus())
        return;
    if (m_bWasLoading && m_pResourceManager != nullptr && !m_pResourceManager->IsLoading())
    {
        OnLoadEnded();
        m_LoadEnded.Call();
    }
    m_bWasLoading = IsLoading();
}

void CGame::OnStarted()
{
    GUI::CGuiManager* pGui = Base::DynamicCast<GUI::CGuiManager>(m_pGuiManager, true);
    Base::CActor* pParent = pGui != nullptr ? pGui->GetParentActor() : nullptr;
    if (pParent != nullptr && pParent != GetMainActor())
        GetMainActor()->AddChildActor(pParent->RemoveChildActor(pGui));
}

bool CGame::IsLoading() const
{
    return m_pResourceManager == nullptr || m_pResourceManager->IsLoading();
}

void CGame::LoadSoundMix(const Base::CFileName& _FileName)
{
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    // A load that throws leaves the mode as it found it: deferred loading
    // left off would load every later file at once, frame after frame.
    struct SRestoreDeferred
    {
        Engine::CResourceManager& m_Resources;
        const bool m_bDeferred;
        ~SRestoreDeferred() { m_Resources.SetDeferredLoading(m_bDeferred); }
    } Restore{Resources, Resources.IsDeferredLoading()};
    Resources.SetDeferredLoading(false);
    const Engine::CTypedResourceHandle<Engine::CSoundMixData> SoundMix(Resources.LoadResource(_FileName));
    Engine::CSoundMixer* pMixer = GetSoundPlayer() != nullptr ? GetSoundPlayer()->GetSoundMixer() : nullptr;
    if (pMixer != nullptr && SoundMix.IsValidHandle())
        pMixer->AddSoundMix(SoundMix);
}

namespace
{
// Alt as it was at the Enter press: the key states settle once a frame, and
// a player quick on the keys may have let go of Alt by the frame's end.
bool IsFullScreenChord(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return _Key == Engine::KeyScanCode::Return &&
           _Keyboard.WasKeyDownAtPress(Engine::KeyScanCode::Return, Engine::KeyScanCode::LeftAlt);
}
} // namespace

bool CGame::HandleKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key, bool)
{
    // Pressed and released within one frame, Enter comes only as its
    // release: the press was never told as a key down.
    if (!_Keyboard.IsKeyReleasedOrUp(_Key) || !_Keyboard.WasKeyPressedThisFrame(_Key) ||
        !IsFullScreenChord(_Keyboard, _Key))
        return false;
    ToggleFullScreen();
    return true;
}

bool CGame::HandleKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key, bool)
{
    if (!IsFullScreenChord(_Keyboard, _Key))
        return false;
    ToggleFullScreen();
    return true;
}

bool CGame::TakeOwnKey(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key,
                       Engine::KeyCall::Value _Call)
{
    if (!IsFullScreenChord(_Keyboard, _Key))
        return false;
    if (_Call == Engine::KeyCall::Down)
        HandleKeyDown(_Keyboard, _Key, false);
    else if (_Call == Engine::KeyCall::Up)
        HandleKeyUp(_Keyboard, _Key, false);
    return true;
}

void CGame::ToggleFullScreen()
{
    // The application keeps the wish, so a renderer made later still starts
    // in the mode the player chose.
    const bool bFullScreen = m_pRenderer != nullptr ? m_pRenderer->IsFullScreen() : IsFullScreen();
    SetFullScreen(!bFullScreen);
}

std::unique_ptr<CProfileManager> CGame::CreateProfileManager()
{
    return nullptr;
}

std::vector<Scripting::SScriptApiStep> CGame::GetScriptApiSteps() const
{
    std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
    Scripting::InsertScriptApiStep(Steps, "Sound", {"Game", &RegisterGameScriptAPI});
    return Steps;
}

void CGame::SetScriptCompiler(Engine::CScriptCompiler* _pCompiler)
{
    if (m_pScriptCompiler != nullptr)
    {
        m_pScriptCompiler->Shutdown();
        m_pScriptCompiler.reset();
    }
    m_pScriptCompiler.reset(_pCompiler);
    if (m_pScriptCompiler != nullptr)
        Scripting::RegisterScriptApi(m_pScriptCompiler.get(), GetScriptApiSteps());
}

CGame* GetGame()
{
    return CGame::GetInstance();
}

float GetGameParam(const uint32_t& _Id)
{
    CGame* pGame = GetGame();
    CGameParamsManager* pManager = pGame != nullptr ? pGame->GetGameParamsManager() : nullptr;
    if (pManager == nullptr)
        Base::FatalError("Game::GetGame()->GetGameParamsManager()",
                         ("Game parameter " + Base::ConvertToString(_Id) + " asked before the parameters loaded")
                             .c_str());
    return pManager->GetParam(_Id);
}

const Base::CFileName& GetGameResourcePath(const uint32_t& _Id)
{
    CGame* pGame = GetGame();
    CGameResourcePathManager* pManager = pGame != nullptr ? pGame->GetGameResourcePathManager() : nullptr;
    if (pManager == nullptr)
        Base::FatalError("Game::GetGame()->GetGameResourcePathManager()",
                         ("Game resource path " + Base::ConvertToString(_Id) + " asked before the paths loaded")
                             .c_str());
    return pManager->GetPath(_Id);
}
void CGame::SetEventTracer(std::unique_ptr<IEventTracer> _pTracer)
{
    m_pEventTracer = std::move(_pTracer);
}
} // namespace Game
