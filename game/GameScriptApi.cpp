/*
 * Exposes skills, achievements, profiles, trace events and quitting to AngelScript.
 * RegisterGameScriptAPI is the entry: it installs the clean-up and trace hooks, then registers the
 * types, whose script methods are thin lambdas over the C++ objects. Script handlers on Unlocked
 * events are reference counted, so one shared list records each achievement and handler pair:
 * SubscribeUnlocked adds to it, DropUnlocked takes out one or all entries of an achievement, and
 * ForgetCompiler empties it when the script engine goes. The game, its tracer and its achievement
 * manager are looked up when needed rather than stored.
 */
#include "game/GameScriptApi.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/render/Material.h"
#include "game/AchievementManager.h"
#include "game/AchievementScriptHandle.h"
#include "game/EventTracer.h"
#include "game/Game.h"
#include "game/ProfileManager.h"
#include "game/ProfileScriptHandle.h"
#include "game/skills/Skill.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/EngineScriptApi.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptArguments.h"
#include "scripting/ScriptHandle.h"

namespace Game
{
namespace
{
using Scripting::CAngelScriptClass;
using Scripting::CAngelScriptCompiler;
using Scripting::GuiBinding::SScriptType;
using SkillHandler = Scripting::CAngelScriptSubscriber<void(CSkill*)>;
using AchievementHandler = Scripting::CAngelScriptSubscriber<void(CAchievement*)>;

void ExitGame()
{
    Base::CLogger::GetInstance().Log("Quit requested by the game scripts", Base::LogLevel::Information,
                                     Engine::GetApplication() != nullptr ? Engine::GetApplication()->GetLogSystem() : 0);
    Engine::CApplication::Quit(0);
}

// The scripts' trace calls reach the tracer the game has now (none while no
// game exists).
void TraceForScripts(Scripting::TraceCall::Type _Call, const Base::CString& _strEvent,
                     const IEventTracer::Parameters& _Parameters)
{
    // Looked up on each call, so a tracer put in by SetEventTracer is used from the next event on,
    // with no new registration.
    IEventTracer* pTracer = GetGame() != nullptr ? GetGame()->GetEventTracer() : nullptr;
    if (pTracer == nullptr)
        return;
    switch (_Call)
    {
    case Scripting::TraceCall::Trace:
        pTracer->TraceEvent(_strEvent, _Parameters);
        break;
    case Scripting::TraceCall::Start:
        pTracer->StartTraceEvent(_strEvent, _Parameters);
        break;
    case Scripting::TraceCall::End:
        pTracer->EndTraceEvent(_strEvent, _Parameters);
        break;
    }
}

CAchievementManager* Achievements()
{
    return GetGame() != nullptr ? GetGame()->GetAchievementManager() : nullptr;
}

// The script handlers on achievements' Unlocked events: each subscription
// holds one reference on its handler, let go on unsubscription, when the
// achievement is destroyed by a script, or when the script engine goes. The
// achievement is named by its handle: one destroyed otherwise (with the
// manager) is then known gone, whatever now sits at its address.
struct SUnlockedSubscription
{
    Base::CHandle<CAchievement> m_Achievement;
    AchievementHandler* m_pHandler;
};

std::vector<SUnlockedSubscription>& UnlockedSubscriptions()
{
    static std::vector<SUnlockedSubscription> s_Subscriptions;
    return s_Subscriptions;
}

void SubscribeUnlocked(CAchievement* _pAchievement, AchievementHandler* _pHandler)
{
    if (_pHandler == nullptr)
        return;
    // The event goes on using the handler after the script's call has returned, so the
    // subscription needs a reference of its own. Nothing here checks for duplicates: subscribing
    // the same handler twice makes two entries with two references, and each needs its own
    // unsubscription.
    _pHandler->AddRef();
    _pAchievement->RegisterToEventUnlocked(_pHandler);
    UnlockedSubscriptions().push_back({Base::CHandle<CAchievement>(_pAchievement), _pHandler});
}

// The first matching subscription (every one of the achievement's when
// _pHandler is null) is taken out of the event and let go. _pAchievement is
// live (resolved from the script's handle).
void DropUnlocked(CAchievement* _pAchievement, AchievementHandler* _pHandler)
{
    const Base::CHandle<CAchievement> Achievement(_pAchievement);
    std::vector<SUnlockedSubscription>& Subscriptions = UnlockedSubscriptions();
    // The index moves on only past an entry that stays, since erase shifts the next one into its
    // place. With entries A/h1, B/h2, A/h3 and a null handler for A, index 0 is erased, B/h2
    // slides to 0 and is passed, and A/h3 at index 1 is erased, leaving B/h2. Asked for A/h1
    // alone, the loop returns after the first erase.
    for (size_t i = 0; i < Subscriptions.size();)
    {
        // A copy, because after the erase below a reference would point at another entry or past
        // the end.
        const SUnlockedSubscription Entry = Subscriptions[i];
        if (Entry.m_Achievement != Achievement || (_pHandler != nullptr && Entry.m_pHandler != _pHandler))
        {
            ++i;
            continue;
        }
        Subscriptions.erase(Subscriptions.begin() + std::ptrdiff_t(i));
        _pAchievement->UnregisterFromEventUnlocked(Entry.m_pHandler);
        // Last, as this may be the final reference: the event must have let go of the handler by
        // then.
        Entry.m_pHandler->Release();
        if (_pHandler != nullptr)
            return;
    }
}

} // namespace

bool IsScriptUsableAchievement(const CAchievement* _pAchievement)
{
    // The answer comes from the manager's own holdings; with no game or no manager it is false, so
    // no achievement is usable then.
    const CAchievementManager* pManager = Achievements();
    return pManager != nullptr && pManager->HoldsAchievement(Base::CHandle<CAchievement>(_pAchievement));
}

namespace
{
void ForgetCompiler(const CAngelScriptCompiler* /*_pCompiler*/)
{
    std::vector<SUnlockedSubscription> Subscriptions;
    // The shared list is emptied before any handler is released, so code that a release sets off
    // finds no entry it could drop a second time.
    Subscriptions.swap(UnlockedSubscriptions());
    for (const SUnlockedSubscription& Entry : Subscriptions)
    {
        // An achievement that is already gone has no event left to leave; only the handler's
        // reference remains to be given back.
        if (CAchievement* pAchievement = Entry.m_Achievement.Get())
            pAchievement->UnregisterFromEventUnlocked(Entry.m_pHandler);
        Entry.m_pHandler->Release();
    }
}

// Registers the bare type without methods, so that handler signatures and the type's own methods
// can name it afterwards.
template <class T> void RefType(CAngelScriptCompiler* _pCompiler, const char* _szName)
{
    CAngelScriptClass<T> Class(_pCompiler, _szName);
    Class.RegisterRefType();
}

SScriptType TypeOf(CAngelScriptCompiler* _pCompiler, const char* _szName)
{
    return {_pCompiler, _pCompiler->GetASEngine(), _szName};
}

void RegisterSkillType(CAngelScriptCompiler* _pCompiler)
{
    // The type comes before the event: AngelScript accepts a signature that mentions CEngineSkill@
    // only once that name is known.
    RefType<CSkill>(_pCompiler, "CEngineSkill");
    SkillHandler::RegisterEvent(_pCompiler, "void SkillEvent (CEngineSkill@)", "CSkillEventHandler");
    TypeOf(_pCompiler, "CEngineSkill")
        .Function("void Activate()", [](CSkill* _p) { _p->Activate(); })
        .Function("void Deactivate()", [](CSkill* _p) { _p->Deactivate(); })
        .Function("bool IsActive() const", [](CSkill* _p) { return _p->IsActive(); });
}

// Registers in the order the declarations need: the type, then the handler whose signature takes
// it, then the methods that name both. The lambdas that hand out strings and the material spell
// out a reference return type, since a deduced one would return a copy and no longer match the
// declared const reference.
void RegisterAchievementTypes(CAngelScriptCompiler* _pCompiler)
{
    using MaterialHandle = Engine::CTypedResourceHandle<Engine::CMaterial>;
    RefType<CAchievement>(_pCompiler, "CAchievement");
    AchievementHandler::RegisterEvent(_pCompiler, "void AchievementEvent(CAchievement@)", "CAchievementEventHandler");
    // A stale or destroyed achievement is refused by the checked call
    // ("The achievement was destroyed") before any of these runs.
    TypeOf(_pCompiler, "CAchievement")
        .Function("void Unlock()", [](CAchievement* _p) { _p->Unlock(); })
        .Function("void Lock()", [](CAchievement* _p) { _p->Lock(); })
        .Function("bool IsLocked()const", [](CAchievement* _p) { return _p->IsLocked(); })
        .Function("const CString& GetName()const",
                  [](CAchievement* _p) -> const Base::CString& { return _p->GetName(); })
        .Function("const CString& GetLocalizedName()const",
                  [](CAchievement* _p) -> const Base::CString& { return _p->GetLocalizedName(); })
        .Function("const CString& GetLocalizedDescription()const",
                  [](CAchievement* _p) -> const Base::CString& { return _p->GetLocalizedDescription(); })
        .Function("const CMaterial& GetPreviewMaterial()const",
                  [](CAchievement* _p) -> const MaterialHandle& { return _p->GetPreviewMaterial(); })
        .Function("uint GetID()const", [](CAchievement* _p) { return _p->GetID(); })
        .Function("void AddAchievementNeeded(CAchievement@ _pAchievement)",
                  [](CAchievement* _p, CAchievement* _pNeeded) {
                      if (_pNeeded != nullptr)
                          _p->AddAchievementNeeded(_pNeeded);
                  })
        .Function("void RegisterToEventUnlocked(CAchievementEventHandler@+)",
                  [](CAchievement* _p, AchievementHandler* _pHandler) { SubscribeUnlocked(_p, _pHandler); })
        .Function("void UnregisterFromEventUnlocked(CAchievementEventHandler@+)",
                  [](CAchievement* _p, AchievementHandler* _pHandler) {
                      // Null must stop here: to DropUnlocked it means every subscription of the
                      // achievement, so a script's null would remove the handlers of others too.
                      if (_pHandler != nullptr)
                          DropUnlocked(_p, _pHandler);
                  });

    RefType<CAchievementManager>(_pCompiler, "CAchievementManager");
    TypeOf(_pCompiler, "CAchievementManager")
        .Function("CAchievement@ CreateAchievement(const CString&in, const CString&in, const CString&in, const CFileName&in)",
                  [](CAchievementManager* _p, const Base::CString& _strName, const Base::CString& _strNameIdentifier,
                     const Base::CString& _strDescriptionIdentifier, const Base::CFileName& _Preview) {
                      // A preview that cannot be had is refused; the achievement
                      // is made without one.
                      Base::CFileName Preview(_Preview);
                      if (Preview.IsValid() &&
                          !Scripting::CheckScriptFile(Preview, "CAchievementManager.CreateAchievement",
                                                      Base::CTypeInfo<Engine::CMaterial>::GetID()))
                          Preview = Base::CFileName();
                      return _p->CreateAchievement(Base::CString(_strName), Base::CString(_strNameIdentifier),
                                                   Base::CString(_strDescriptionIdentifier), Preview);
                  })
        .Function("void DestroyAchievement(CAchievement@)",
                  [](CAchievementManager* _p, CAchievement* _pAchievement) {
                      // The manager reports one it does not hold; its handlers
                      // go with a held one.
                      if (_p->HoldsAchievement(Base::CHandle<CAchievement>(_pAchievement)))
                          DropUnlocked(_pAchievement, nullptr);
                      // Comes after DropUnlocked, which still calls into the achievement to
                      // unregister its handlers.
                      _p->DestroyAchievement(_pAchievement);
                  })
        .Function("CAchievement@ GetAchievementByName(const CString&in)",
                  [](CAchievementManager* _p, const Base::CString& _strName) {
                      return _p->GetAchievementByName(Base::CString(_strName));
                  })
        .Function("uint GetAchievementCount()const", [](CAchievementManager* _p) { return _p->GetAchievementCount(); })
        .Function("CAchievement@ GetAchievementByIndex(uint)",
                  [](CAchievementManager* _p, uint32_t _uIndex) -> CAchievement* {
                      // With three achievements, indexes 0 to 2 pass and 3 raises the script
                      // exception; with none, every index does. The null below is what C++ hands
                      // back alongside the exception.
                      if (_uIndex < _p->GetAchievementCount())
                          return _p->GetAchievementByIndex(_uIndex);
                      Scripting::RaiseScriptException("Index out of range");
                      return nullptr;
                  })
        .Function("CAchievement@ GetAchievementByID(uint)",
                  [](CAchievementManager* _p, uint32_t _uID) { return _p->GetAchievementByID(_uID); });
}

void RegisterProfileTypes(CAngelScriptCompiler* _pCompiler)
{
    RefType<IProfile>(_pCompiler, "CProfile");
    TypeOf(_pCompiler, "CProfile")
        .Function("const CString& GetName() const", [](IProfile* _p) -> const Base::CString& { return _p->GetName(); });

    // Scripts speak of profiles where the manager's functions speak of saves: count, existence and
    // current profile map straight onto the save calls.
    RefType<CProfileManager>(_pCompiler, "CProfileManager");
    TypeOf(_pCompiler, "CProfileManager")
        .Function("uint32 GetProfileCount() const", [](CProfileManager* _p) { return uint32_t(_p->GetSaveCount()); })
        .Function("bool DoesProfileExist(const CString&in) const",
                  [](CProfileManager* _p, const Base::CString& _strName) {
                      return _p->DoesSaveExist(Base::CString(_strName));
                  })
        .Function("CProfile@ GetCurrentProfile() const", [](CProfileManager* _p) { return _p->GetCurrentSave(); });
}
} // namespace

// The declarations also name types that are not registered here, such as CString, CFileName and
// CMaterial. AngelScript must know those beforehand, so this step depends on its place in the list
// that CGame::GetScriptApiSteps builds.
void RegisterGameScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    CAngelScriptCompiler* pCompiler = Scripting::CheckScriptCompiler(_pScriptCompiler);
    if (pCompiler == nullptr || pCompiler->GetASEngine() == nullptr)
        return;
    // Done before the types are registered, so the clean-up is in place before a script can
    // subscribe a handler.
    Scripting::Detail::RememberStatics(&ForgetCompiler);
    Scripting::SetTraceEventTarget(&TraceForScripts);
    RegisterSkillType(pCompiler);
    RegisterAchievementTypes(pCompiler);
    RegisterProfileTypes(pCompiler);
    Scripting::RegisterGlobalFunction(pCompiler, "void ExitGame()", &ExitGame);
}
} // namespace Game
