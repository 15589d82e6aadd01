/*
 * Answers what the field and its actors ask of the running game by walking from the engine's
 * application to the object that knows: the application itself for mouse, sound and texts, its
 * game layer for parameters, paths and scripts. The walk checks for null on its way, so a question
 * that takes it while no application runs gets a null or invalid answer, a parameter excepted. One
 * pointer says which set of answers is in place; it starts at the engine's own and can be
 * exchanged for another and put back.
 */
#include "td/actors/GameServices.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "game/Game.h"
#include "game/modifiers/ModifierFactory.h"
#include "game/params/GameParams.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"

namespace TD
{
namespace
{
CEngineGameServices s_EngineServices;
// Not null at any time: SetGameServices puts the engine's answers here in place of a null, so
// GetGameServices can dereference it unchecked.
IGameServices* s_pServices = &s_EngineServices;
} // namespace

// The id is held against the table only when there is a table. With 40 entries, id 39 is read as
// usual, while id 40 is reported and reads 0.
float CEngineGameServices::GetGameParam(uint32_t _Id) const
{
    // The parameters file may hold fewer entries than the game reads: an id
    // past its end is the file's fault, told once, and reads 0 rather than
    // ending the game.
    const Game::CGame* pGame = GetGameLayer();
    const Game::CGameParamsManager* pParams = pGame != nullptr ? pGame->GetGameParamsManager() : nullptr;
    const Game::CGameParamsData* pTable = pParams != nullptr ? pParams->GetData().Get() : nullptr;
    if (pTable != nullptr && _Id >= pTable->GetCount())
    {
        // The insert succeeds only for an id not yet in the set, so a parameter read every frame
        // is reported the first time and stays quiet after that. The set is mutable because this
        // method is const.
        if (m_ReportedParams.insert(_Id).second)
        {
            const Base::CString strMessage = "Game parameter id " + Base::ConvertToString(_Id) +
                                             " is past the end of " + pTable->GetName() + " (" +
                                             Base::ConvertToString(static_cast<uint64_t>(pTable->GetCount())) +
                                             " entries): it reads 0";
            Base::AssertMsg(false, "_Id < GetCount()", strMessage.c_str(), "", 0);
        }
        return 0.0f;
    }
    // Reached also without a game or a table: the check above is then skipped and
    // Game::GetGameParam has to deal with the missing parameters.
    return Game::GetGameParam(_Id);
}

Engine::CApplication* CEngineGameServices::GetApplication() const
{
    return Engine::GetApplication();
}

// Null when there is no application or when it is not a game, so the methods that start here test
// the result before going on.
Game::CGame* CEngineGameServices::GetGameLayer() const
{
    return Base::DynamicCast<Game::CGame>(GetApplication());
}

// No table, no resource manager or an invalid path in the table gives an invalid handle without a
// word. An id past the table's end gives one with a report, and unlike a parameter id it is
// reported at every call.
Engine::CResourceHandle CEngineGameServices::LoadGameResource(uint32_t _Id) const
{
    const Game::CGame* pGame = GetGameLayer();
    const Game::CGameResourcePathManager* pPaths = pGame != nullptr ? pGame->GetGameResourcePathManager() : nullptr;
    const Game::CGameResourcePathsData* pTable = pPaths != nullptr ? pPaths->GetData().Get() : nullptr;
    if (pTable == nullptr || !Engine::HasResourceManager())
        return Engine::CResourceHandle();
    // An id the table lacks is a fault of the data or the code asking, not
    // a reason to end the game: the caller goes on without the file.
    if (_Id >= pTable->GetCount())
    {
        const Base::CString strMessage = "Resource path id " + Base::ConvertToString(_Id) +
                                         " is past the end of the table " + pTable->GetName() + " (" +
                                         Base::ConvertToString(static_cast<uint64_t>(pTable->GetCount())) +
                                         " entries)";
        Base::AssertMsg(false, "_Id < GetCount()", strMessage.c_str(), "", 0);
        return Engine::CResourceHandle();
    }
    const Base::CFileName& Path = pTable->GetPaths()[_Id];
    if (!Path.IsValid())
        return Engine::CResourceHandle();
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // Asked for by its full file name first, so that a file already in memory is shared and only
    // one not yet there is loaded.
    Engine::CResourceHandle Found = Manager.GetLoadedResource(Path.GetFullFileName());
    return Found.IsValidHandle() ? Found : Manager.LoadResource(Path);
}

std::unique_ptr<Game::CModifier> CEngineGameServices::CreateModifier(
    const Engine::CTypedResourceHandle<Game::CModifierData>& _Data) const
{
    // The factory's bare pointer is wrapped at once, which makes the caller its only owner.
    return std::unique_ptr<Game::CModifier>(Game::CModifierFactoryManager::GetInstance().CreateModifier(_Data));
}

ICrateHand* CEngineGameServices::GetCrateHand() const
{
    // These answers have no hand to offer, so whoever asks must be ready for null.
    return nullptr;
}

GUI::CGuiManager* CEngineGameServices::GetGuiManager() const
{
    const Engine::CApplication* pApp = GetApplication();
    return pApp != nullptr ? Base::DynamicCast<GUI::CGuiManager>(pApp->GetGuiManager(), true) : nullptr;
}

GUI::CCursor* CEngineGameServices::GetCursor() const
{
    GUI::CGuiManager* pGui = GetGuiManager();
    return pGui != nullptr ? pGui->GetCursor() : nullptr;
}

void CEngineGameServices::ListenToMouse(const SMouseListeners& _Listeners)
{
    SetMouseListeners(_Listeners, true);
}

void CEngineGameServices::StopListeningToMouse(const SMouseListeners& _Listeners)
{
    SetMouseListeners(_Listeners, false);
}

// Adding and removing share this one path, so both skip the same null subscribers and a set taken
// off matches the set put on.
void CEngineGameServices::SetMouseListeners(const SMouseListeners& _Listeners, bool _bListen) const
{
    Engine::CApplication* pApp = GetApplication();
    if (pApp == nullptr)
        return;
    if (_Listeners.m_pMove != nullptr)
        _bListen ? pApp->RegisterToEventMouseMove(_Listeners.m_pMove)
                 : pApp->UnregisterFromEventMouseMove(_Listeners.m_pMove);
    if (_Listeners.m_pButtonUp != nullptr)
        _bListen ? pApp->RegisterToEventMouseButtonUp(_Listeners.m_pButtonUp)
                 : pApp->UnregisterFromEventMouseButtonUp(_Listeners.m_pButtonUp);
    if (_Listeners.m_pButtonDown != nullptr)
        _bListen ? pApp->RegisterToEventMouseButtonDown(_Listeners.m_pButtonDown)
                 : pApp->UnregisterFromEventMouseButtonDown(_Listeners.m_pButtonDown);
}

Engine::CSoundPlayer* CEngineGameServices::GetSoundPlayer() const
{
    const Engine::CApplication* pApp = GetApplication();
    return pApp != nullptr ? pApp->GetSoundPlayer() : nullptr;
}

Engine::CRtcPlayer* CEngineGameServices::GetRtcPlayer() const
{
    const Engine::CApplication* pApp = GetApplication();
    return pApp != nullptr ? pApp->GetRtcPlayer() : nullptr;
}

const Engine::CLocalizer* CEngineGameServices::GetLocalizer() const
{
    const Engine::CApplication* pApp = GetApplication();
    return pApp != nullptr ? pApp->GetLocalizer() : nullptr;
}

Game::IEventTracer* CEngineGameServices::GetEventTracer() const
{
    const Game::CGame* pGame = GetGameLayer();
    return pGame != nullptr ? pGame->GetEventTracer() : nullptr;
}

Engine::CScriptCompiler* CEngineGameServices::GetScriptCompiler() const
{
    const Game::CGame* pGame = GetGameLayer();
    return pGame != nullptr ? pGame->GetScriptCompiler() : nullptr;
}

// The reference names the answers in place at this moment. One kept across a call to
// SetGameServices would go on naming the earlier ones, which their owner may have destroyed since.
IGameServices& GetGameServices()
{
    return *s_pServices;
}

// The engine's own answers are given back as null, which is also what puts them back, so a caller
// can hand over the result as it is. From the start, setting A gives null and then setting B gives
// A; setting A again restores A, and setting null restores the engine's. Nested replacements must
// therefore be undone in reverse order.
IGameServices* SetGameServices(IGameServices* _pServices)
{
    IGameServices* pPrevious = s_pServices == &s_EngineServices ? nullptr : s_pServices;
    s_pServices = _pServices != nullptr ? _pServices : &s_EngineServices;
    return pPrevious;
}
} // namespace TD
