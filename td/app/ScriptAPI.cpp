/*
 * Exposes the tower-defence game to AngelScript: its types, their methods, its events and the
 * global GetGame. RegisterScriptAPI calls the Register functions in a fixed order, because a
 * script declaration can only name types the engine already knows. A script call arrives in a
 * small lambda, which copies misaligned arguments with Aligned, checks indexes and file names
 * where needed, and then calls the game object. Events take another path: DeclareEvent makes the
 * handler type known, then BindEvent adds the register and unregister methods to the type that
 * raises the event. CGameSubscriptions is shared by the whole program and is cleared when a
 * compiler is forgotten or on ReleaseScriptSubscriptions.
 */
#include "td/app/ScriptAPI.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "engine/app/Application.h"
#include "engine/app/Localizer.h"
#include "engine/animation/Animation.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/sound/Sound.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "game/AchievementManager.h"
#include "game/ProfileScriptHandle.h"
#include "game/progression/ProgressionData.h"
#include "game/progression/ProgressionStepScriptHandle.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptArguments.h"
#include "scripting/ScriptHandle.h"
#include "td/actors/ActorScriptApi.h"
#include "td/app/DebugModule.h"
#include "game/GameForm.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/Bomb.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/Tower.h"
#include "td/app/LevelProgression.h"
#include "td/app/FieldScriptFailure.h"
#include "td/app/SaveManager.h"
#include "td/app/TD.h"
#include "td/app/TDSave.h"
#include "td/data/templates/ActorTemplate.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/ScenePreview.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/PlayerSkill.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "td/script/GameHandlers.h"
#include "td/script/GameSubscriptions.h"
#include "td/script/SlotWidgetsAPI.h"

namespace TD
{
namespace
{
using Scripting::CAngelScriptClass;
using Scripting::CAngelScriptCompiler;
using Scripting::GuiBinding::SScriptType;
using DeckTemplate = Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>;
using MaterialHandle = Engine::CTypedResourceHandle<Engine::CMaterial>;
namespace Handler = ScriptHandler;

// ---- What the bound functions share ----

// An identifier's text in the current language; an empty identifier is the
// empty text, never looked up.
const Base::CString& Localized(const Base::CString& _strIdentifier)
{
    // The result is a reference, so each way out must return a string that outlives this call: the
    // shared empty text here, the caller's own string without a localizer, or what the localizer
    // holds.
    if (_strIdentifier.empty())
        return Base::CString::GetEmpty();
    const CTD* pGame = GetGame();
    // Without a game or a localizer the identifier itself is shown. The reference then points at
    // the argument, so a caller that passes the result on must not hand in a temporary; the
    // callers below pass fields of templates.
    if (pGame == nullptr || pGame->GetLocalizer() == nullptr)
        return _strIdentifier;
    return pGame->GetLocalizer()->LocalizeText(_strIdentifier);
}

// Gives the file a handle's resource came from, or the shared empty name when there is none. The
// reference points into the resource and not into the handle, so a handle passed as a temporary
// does no harm as long as something else keeps the resource alive.
template <class T> const Base::CFileName& FileNameOf(const Engine::CTypedResourceHandle<T>& _Handle)
{
    // Validity is tested first, so GetResource is asked only on a valid handle; a valid handle
    // without a resource also ends in the empty name.
    if (!_Handle.IsValidHandle() || _Handle.GetResource() == nullptr)
        return Base::CFileName::GetEmpty();
    return _Handle.GetResource()->GetFileName();
}

// An index a script passed beyond its list: the script stops with an
// exception and the call answers T's default.
template <class T> T& OutOfRange()
{
    // Static because the callers return it by reference to the script, past the end of this
    // function. There is one such object for each T: OutOfRange<CSlot> and OutOfRange<CCow*> do
    // not share theirs.
    static T s_Default{};
    // The reference is not const, so an earlier caller could have written to the object. It is
    // reset each time; for a pointer type T{} is null, which the script receives as a null handle.
    s_Default = T{};
    // Raising the exception does not leave this C++ function: the lines after it still run, and
    // the native call must still return a usable value.
    Scripting::RaiseScriptException("Index out of range");
    return s_Default;
}

// A value the script passed sits on the script stack at a 4-byte boundary;
// code outside the script layer (checked for alignment in sanitized builds)
// is handed a copy made here.
template <class T> T Aligned(const T& _ScriptValue)
{
    // Returned by value, so the copy has T's natural alignment. When passed straight on, as in
    // AddSlot(Aligned(_Slot)), it lives until that call ends, and the callee must not keep a
    // pointer to it.
    return _ScriptValue;
}

// A template handle in script memory sits at a 4-byte boundary too. The
// handle does not depend on its address, so its bytes are moved between the
// script's slot and an aligned buffer around every operation on it.
struct SAlignedTemplate
{
    // Raw bytes and not a DeckTemplate member, so that no constructor or destructor runs by
    // itself. Each function below decides whether a handle is created in the buffer, only mirrored
    // there, or destroyed.
    alignas(DeckTemplate) unsigned char m_Bytes[sizeof(DeckTemplate)];
    DeckTemplate* Get() { return reinterpret_cast<DeckTemplate*>(m_Bytes); }
};

// Preferred to the template above for a deck template handle, because a plain function wins over a
// template when both match exactly. The general version would call the copy constructor on the
// misaligned source address.
DeckTemplate Aligned(const DeckTemplate& _ScriptValue)
{
    SAlignedTemplate Bytes;
    std::memcpy(Bytes.m_Bytes, static_cast<const void*>(&_ScriptValue), sizeof(DeckTemplate));
    // A real copy is made from the mirrored bytes. The buffer is left without a destructor call on
    // purpose: it shows a handle that still lives in the script's slot, and destroying it here
    // would end that handle while the script goes on using it.
    return DeckTemplate(*Bytes.Get());
}

// Creates an empty handle in the aligned buffer, then moves its bytes into the script's memory.
// From then on the script's slot owns the handle, so the buffer is not destroyed. DestructTemplate
// ends what this and CopyConstructTemplate begin.
void ConstructTemplate(void* _pMemory)
{
    SAlignedTemplate Aligned;
    new (Aligned.Get()) DeckTemplate();
    std::memcpy(_pMemory, Aligned.m_Bytes, sizeof(DeckTemplate));
}
// Uses two buffers: one mirrors the source, which stays the property of its own slot, the other
// receives the new handle. Only the copy constructor in the middle creates something; the memcpy
// calls on both sides merely move bytes.
void CopyConstructTemplate(void* _pMemory, const void* _pOther)
{
    SAlignedTemplate Other;
    std::memcpy(Other.m_Bytes, _pOther, sizeof(DeckTemplate));
    SAlignedTemplate Aligned;
    // The new handle must come from the copy constructor. Copying the source's bytes straight to
    // the target would give two slots for one constructed handle, and DestructTemplate would later
    // run twice for it.
    new (Aligned.Get()) DeckTemplate(*Other.Get());
    std::memcpy(_pMemory, Aligned.m_Bytes, sizeof(DeckTemplate));
}
// The reverse move: the bytes come out of the script's slot and the destructor runs on them in the
// buffer. Nothing is written back, since the slot is dead memory afterwards.
void DestructTemplate(void* _pMemory)
{
    SAlignedTemplate Aligned;
    std::memcpy(Aligned.m_Bytes, _pMemory, sizeof(DeckTemplate));
    // Called by hand because the buffer is a plain byte array, whose own end would not run the
    // handle's destructor.
    Aligned.Get()->~DeckTemplate();
}

// The value type's three behaviours as a plain value type has them, through
// the aligned buffer.
void RegisterTemplateType(CAngelScriptCompiler* _pCompiler)
{
    using namespace AngelScript;
    asIScriptEngine* pEngine = _pCompiler->GetASEngine();
    // The size tells the engine how much memory to set aside for each value. The flags say that
    // the C++ class has its own constructor, destructor, assignment and copy constructor, which
    // AngelScript needs to know in order to pass and return such a class natively.
    int r = pEngine->RegisterObjectType("CDeckElementTemplate", sizeof(DeckTemplate), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    // AngelScript reports an error as a negative number. Each step runs only if the one before
    // succeeded, so r keeps the first error and the single check at the end covers the chain.
    // OBJFIRST hands the address of the script's memory over as the first parameter.
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour("CDeckElementTemplate", asBEHAVE_CONSTRUCT, "void f()",
                                             asFUNCTION(&ConstructTemplate), asCALL_CDECL_OBJFIRST);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour("CDeckElementTemplate", asBEHAVE_CONSTRUCT,
                                             "void f(const CDeckElementTemplate&in)",
                                             asFUNCTION(&CopyConstructTemplate), asCALL_CDECL_OBJFIRST);
    // Both constructors need this counterpart: without it, a handle created in script memory would
    // never be destroyed.
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour("CDeckElementTemplate", asBEHAVE_DESTRUCT, "void f()",
                                             asFUNCTION(&DestructTemplate), asCALL_CDECL_OBJFIRST);
    const bool b = Scripting::Detail::Check(r);
    BASE_ASSERT(b);
}

// Only bundles compiler, engine and name; it registers no type. The type must already exist under
// that name, and the same name can be taken up again later to add methods, as happens with
// CEngineTower once CAlien is known.
SScriptType TypeOf(CAngelScriptCompiler* _pCompiler, const char* _szName)
{
    return {_pCompiler, _pCompiler->GetASEngine(), _szName};
}

// The register and unregister pair of one event of T.
template <class T, class H, auto Register, auto Unregister>
void BindEvent(const SScriptType& _Type, const char* _szRegister, const char* _szUnregister)
{
    using Event = SGameEvent<T, H, Register, Unregister>;
    // The lambdas capture nothing; the event is known from the template arguments alone. Subscribe
    // and Unsubscribe must use the same Event type, which the alias ensures. In the declarations,
    // "@+" lets AngelScript handle the reference count of the passed handler, so nothing is
    // released here.
    _Type.Function(_szRegister, [](T* _pThis, H* _pHandler) { Event::Subscribe(_pThis, _pHandler); });
    _Type.Function(_szUnregister, [](T* _pThis, H* _pHandler) { Event::Unsubscribe(_pThis, _pHandler); });
}

// Makes the function signature and the handler class H known to scripts under the two given names.
// It must run after the types in the signature are registered and before the first BindEvent whose
// declarations name the handler class.
template <class H> void DeclareEvent(CAngelScriptCompiler* _pCompiler, const char* _szFuncdef, const char* _szHandler)
{
    // The registration stands outside the assertion, so that it takes place whatever BASE_ASSERT
    // expands to in a given build.
    const bool b = H::RegisterEvent(_pCompiler, _szFuncdef, _szHandler);
    BASE_ASSERT(b);
}

// T's handle converts implicitly to B's; B's narrows explicitly to T's, null
// for an object of another class. Every class involved starts its base
// part at its own address.
template <class T, class B> void RegisterCasts(const SScriptType& _Type, const char* _szBaseName)
{
    // The choice is made at compile time. Types with script handles of their own have their pair
    // registered by the GUI binding kit, the others get the conversions written out below.
    if constexpr (Scripting::ScriptHandled<T>)
        Scripting::GuiBinding::RegisterCastPair<T, B>(_Type, _szBaseName);
    else
    {
        // Two forms of the implicit cast, so that a const handle converts as well and stays const.
        // For CBomb under CDeckObject the texts would be "CDeckObject@ opImplCast()" and "const
        // CDeckObject@ opImplCast() const".
        const Base::CString strImplicit = Base::CString(_szBaseName) + "@ opImplCast()";
        const Base::CString strConstImplicit = Base::CString("const ") + _szBaseName + "@ opImplCast() const";
        _Type.Raw(strImplicit.c_str(), &Scripting::CAngelScriptClass<T>::ImplicitCastToBase);
        _Type.Raw(strConstImplicit.c_str(), &Scripting::CAngelScriptClass<T>::ImplicitCastToBase);
        const SScriptType Base{_Type.m_pCompiler, _Type.m_pEngine, _szBaseName};
        const Base::CString strExplicit = Base::CString(_Type.m_szName) + "@ opCast()";
        // The narrowing cast is a method of the base type, not of T: in the same example
        // CDeckObject gains "CBomb@ opCast()". The base must therefore be registered before any
        // type derived from it.
        Base.Function(strExplicit.c_str(), [](B* _pBase) -> T* { return Scripting::RefCast<T>(_pBase); });
    }
}

// ---- Method sets shared by several types ----

template <class T> void RegisterDeckElementMethods(const SScriptType& _Type, bool _bCasts)
{
    // These methods read the element's template and not the single actor, so two towers of the
    // same template give the same texts, names and cost. The texts are looked up on each call and
    // so follow a change of language. T is the class behind the script type, so each type gets
    // lambdas that take its own pointer.
    _Type.Function("const CString& GetName() const",
                   [](T* _p) -> const Base::CString& { return Localized(_p->GetDeckTemplate()->m_strNameIdentifier); })
        .Function("const CString& GetDescription() const",
                  [](T* _p) -> const Base::CString& {
                      return Localized(_p->GetDeckTemplate()->m_strDescriptionIdentifier);
                  })
        .Function("const CString& GetDamageText() const",
                  [](T* _p) -> const Base::CString& { return Localized(_p->GetDeckTemplate()->m_strDamageIdentifier); })
        .Function("const CString& GetRangeText() const",
                  [](T* _p) -> const Base::CString& { return Localized(_p->GetDeckTemplate()->m_strRangeIdentifier); })
        .Function("const CString& GetRateText() const",
                  [](T* _p) -> const Base::CString& { return Localized(_p->GetDeckTemplate()->m_strRateIdentifier); })
        .Function("const CString& GetCooldownText() const",
                  [](T* _p) -> const Base::CString& {
                      return Localized(_p->GetDeckTemplate()->m_strCooldownIdentifier);
                  })
        .Function("const CString& GetCostText() const",
                  [](T* _p) -> const Base::CString& { return Localized(_p->GetDeckTemplate()->m_strCostIdentifier); })
        .Function("const CFileName& GetSkinName() const",
                  [](T* _p) -> const Base::CFileName& { return FileNameOf(_p->GetDeckTemplate()->GetSkin()); })
        .Function("const CFileName& GetPreviewAnimationName() const",
                  [](T* _p) -> const Base::CFileName& {
                      // The animation is found by its name in the template. If the handle that
                      // comes back is invalid or has no resource, FileNameOf turns it into an
                      // empty file name and the script gets no exception.
                      return FileNameOf(_p->GetDeckTemplate()->GetAnimation(Base::CString("IdlePreview")));
                  })
        .Function("uint GetCost() const", [](T* _p) { return _p->GetDeckTemplate()->GetCost(); });
    // False for CDeckElement itself: it is the base of the pair and must not be cast to itself.
    // CEngineTower passes true.
    if (_bCasts)
        RegisterCasts<T, CTDActorFromDeck>(_Type, "CDeckElement");
}

// Deck objects have no script methods in common, so all this adds is the cast pair. For
// CDeckObject itself, called with false, it adds nothing.
template <class T> void RegisterDeckObjectMethods(const SScriptType& _Type, bool _bCasts)
{
    if (_bCasts)
        RegisterCasts<T, CDeckObject>(_Type, "CDeckObject");
}

template <class T> void RegisterTDActorMethods(const SScriptType& _Type)
{
    // Position and animation are bound straight to CTDActor's own functions, while the state
    // changes go through lambdas: their class name comes from the script stack and is handed on as
    // an aligned copy.
    _Type.template Bind<T, &CTDActor::GetPosition>("const CFloat2& GetPosition()const")
        .template Bind<T, &CTDActor::SetAnimation>("float SetAnimation(const CString&in)")
        .template Bind<T, &CTDActor::GetAnimationLength>("float GetAnimationLength()const")
        .Function("void ChangeState(const CString&in)",
                  [](T* _p, const Base::CString& _strClass) { _p->ChangeState(Aligned(_strClass)); })
        .Function("void PushState(const CString&in)",
                  [](T* _p, const Base::CString& _strClass) { _p->PushState(Aligned(_strClass)); })
        .Function("void PopState()", [](T* _p) { _p->PopState(); });
}

// The switch that CLevel and the player tools share. It is a template because these classes are
// reached through their own pointer type T, with no common script base type needed.
template <class T> void RegisterActorMethods(const SScriptType& _Type)
{
    _Type.Function("void Activate()", [](T* _p) { _p->Activate(); })
        .Function("void Deactivate()", [](T* _p) { _p->Deactivate(); })
        .Function("bool IsActive() const", [](T* _p) { return _p->IsActive(); });
}

// The method set of each tool a player can hold. CPlayerToolEventHandler must have been declared
// before the first call, since the event methods name it; RegisterPlayerTypes does that right
// after registering CPlayerTool.
template <class T> void RegisterPlayerToolMethods(const SScriptType& _Type, bool _bCasts)
{
    RegisterActorMethods<T>(_Type);
    _Type.Function("void Lock()", [](T* _p) { _p->Lock(); })
        .Function("void Unlock()", [](T* _p) { _p->Unlock(); })
        .Function("bool IsLocked() const", [](T* _p) { return _p->IsLocked(); });
    // The functions are CPlayerSkill's even when T is a derived tool. The handler's signature
    // takes a CPlayerTool@, so a script that listens to a CZapper receives the base type and has
    // to cast it back to use the zapper's own methods.
    BindEvent<T, Handler::PlayerTool, &CPlayerSkill::RegisterToEventGrabbed, &CPlayerSkill::UnregisterFromEventGrabbed>(
        _Type, "void RegisterToEventGrabbed(CPlayerToolEventHandler@+)",
        "void UnregisterFromEventGrabbed(CPlayerToolEventHandler@+)");
    BindEvent<T, Handler::PlayerTool, &CPlayerSkill::RegisterToEventDropped, &CPlayerSkill::UnregisterFromEventDropped>(
        _Type, "void RegisterToEventDropped(CPlayerToolEventHandler@+)",
        "void UnregisterFromEventDropped(CPlayerToolEventHandler@+)");
    // As with the deck elements, false is for the base type itself and true for the tools derived
    // from it.
    if (_bCasts)
        RegisterCasts<T, CPlayerSkill>(_Type, "CPlayerTool");
}

// Registers T as a type that scripts hold by handle. The script name is independent of the C++
// one: CCreep appears as CAlien, CTower as CEngineTower, CPointer as CPlayerHand. Scripts are
// compiled against the names in these strings, so changing one breaks each script that uses it,
// while renaming the C++ class does not.
template <class T> CAngelScriptClass<T> RefType(CAngelScriptCompiler* _pCompiler, const char* _szName)
{
    CAngelScriptClass<T> Class(_pCompiler, _szName);
    Class.RegisterRefType();
    return Class;
}

// A handle returned into script memory goes through the engine's copy of
// the value type, which copes with the script stack's alignment.
void SlotPreview(AngelScript::asIScriptGeneric* _pGeneric)
{
    // In the generic calling convention there are no C++ parameters: the slot the method was
    // called on comes from GetObject, and the result goes back through the same interface.
    const CSlot* pSlot = static_cast<const CSlot*>(_pGeneric->GetObject());
    MaterialHandle Preview = pSlot->GetPreview();
    // The engine copies the object while this call runs, so the local handle may end with the
    // function.
    _pGeneric->SetReturnObject(&Preview);
}

void SlotTemplate(AngelScript::asIScriptGeneric* _pGeneric)
{
    const CSlot* pSlot = static_cast<const CSlot*>(_pGeneric->GetObject());
    // Held in an aligned local first; the copy into the script's memory is then made by the engine
    // under the rules registered for CDeckElementTemplate.
    DeckTemplate Template = pSlot->GetTemplate();
    _pGeneric->SetReturnObject(&Template);
}

// ---- The types, in registration order ----

void RegisterDeckTypes(CAngelScriptCompiler* _pCompiler)
{
    // Comes first because CSlot's GetTemplate returns this type by value, and the barn and the
    // player hand take it as a parameter in functions that run later.
    RegisterTemplateType(_pCompiler);

    CAngelScriptClass<CSlot>(_pCompiler, "CSlot").RegisterValueType(false);
    TypeOf(_pCompiler, "CSlot")
        .Function("void SetTemplate(const CFileName&in)", [](CSlot* _p, const Base::CFileName& _FileName) {
            // The empty name empties the slot; a name that cannot give a deck
            // element's template leaves the slot as it was.
            const Base::CFileName FileName = Aligned(_FileName);
            if (!FileName.IsValid())
                _p->SetTemplate(FileName);
            else if (const DeckTemplate Template =
                         Scripting::LoadScriptFile<CTDActorFromDeckTemplate>(FileName, "CSlot.SetTemplate");
                     Template.IsValidHandle())
                _p->SetTemplate(Template);
        });
    // Registered directly with the engine, since SlotTemplate uses the generic convention and does
    // not fit the lambda form of Function. The type name has to be repeated here, and must be the
    // one registered above.
    Scripting::Detail::Check(_pCompiler->GetASEngine()->RegisterObjectMethod(
        "CSlot", "CDeckElementTemplate GetTemplate() const", AngelScript::asFUNCTION(SlotTemplate),
        AngelScript::asCALL_GENERIC));
    // CMaterial is named but not registered by this code, so it must be known to the engine before
    // RegisterScriptAPI is called.
    Scripting::Detail::Check(_pCompiler->GetASEngine()->RegisterObjectMethod(
        "CSlot", "CMaterial GetPreview() const", AngelScript::asFUNCTION(SlotPreview), AngelScript::asCALL_GENERIC));
    // Takes the same type up again after the two generic methods; the order of methods within a
    // type does not matter to the scripts that call them.
    TypeOf(_pCompiler, "CSlot")
        .Function("uint GetCost() const", [](CSlot* _p) { return _p->GetCost(); })
        .Function("float GetReuseTime() const", [](CSlot* _p) { return _p->GetReuseTime(); })
        .Function("bool IsEmtpy() const", [](CSlot* _p) { return _p->IsEmtpy(); })
        .Function("CSlot& opAssign(const CSlot&in)", [](CSlot* _p, const CSlot& _Other) -> CSlot& {
            *_p = Aligned(_Other);
            // Returning the slot itself lets a script chain assignments, as in a = b = c. The
            // right side was copied first, so assigning a slot to itself reads from a separate
            // copy.
            return *_p;
        })
        .Function("const CString& GetName() const", [](CSlot* _p) -> const Base::CString& { return _p->GetName(); })
        .Function("void SetName(const CString&in)", [](CSlot* _p, const Base::CString& _strName) { _p->SetName(Aligned(_strName)); });

    // A deck is held by handle, whereas the slots it takes and gives are values. That is why the
    // slot type had to be registered before it.
    RefType<CDeck>(_pCompiler, "CDeck");
    TypeOf(_pCompiler, "CDeck")
        .Function("void AddSlot(const CSlot&in)", [](CDeck* _p, const CSlot& _Slot) { _p->AddSlot(Aligned(_Slot)); })
        .Function("void RemoveSlot(const CSlot&in)", [](CDeck* _p, const CSlot& _Slot) { _p->RemoveSlot(Aligned(_Slot)); })
        .Function("bool IsSlotInDeck(const CSlot&in) const",
                  [](CDeck* _p, const CSlot& _Slot) { return _p->IsSlotInDeck(Aligned(_Slot)); })
        .Function("uint32 GetSlotCount() const", [](CDeck* _p) { return _p->GetSlotCount(); })
        .Function("uint GetMaxSlotCount() const", [](CDeck* _p) { return _p->GetMaxSlotCount(); })
        .Function("const CSlot& GetSlot(uint) const", [](CDeck* _p, uint32_t _uIndex) -> const CSlot& {
            // With three slots the indexes 0 to 2 pass and 3 raises the exception. The index is
            // unsigned, so a script's -1 arrives as 4294967295 and is refused by the same
            // comparison. The reference to the default slot stays readable after the return
            // because it is static.
            return _uIndex < _p->GetSlotCount() ? _p->GetSlot(_uIndex) : OutOfRange<CSlot>();
        })
        .Function("void Clear()", [](CDeck* _p) { _p->Clear(); })
        .Function("bool HasGenerator() const", [](CDeck* _p) { return _p->HasGenerator(); })
        .Function("bool IsEmpty() const", [](CDeck* _p) { return _p->IsEmpty(); });

    // The base types come before the bomb, the barrel and the tower: RegisterCasts adds a method
    // to the base, and the implicit casts name it as their result.
    RefType<CTDActorFromDeck>(_pCompiler, "CDeckElement");
    RegisterDeckElementMethods<CTDActorFromDeck>(TypeOf(_pCompiler, "CDeckElement"), false);

    RefType<CDeckObject>(_pCompiler, "CDeckObject");
    RegisterDeckObjectMethods<CDeckObject>(TypeOf(_pCompiler, "CDeckObject"), false);

    // The order within a type matters here and for the types after it: first the type, then the
    // handler whose signature names it, then the methods that name the handler. Swapping two of
    // these steps makes the engine meet a name it does not know.
    RefType<CBomb>(_pCompiler, "CBomb");
    const SScriptType Bomb = TypeOf(_pCompiler, "CBomb");
    RegisterDeckObjectMethods<CBomb>(Bomb, true);
    // The event passes the bomb and an unsigned number. The text must agree with the signature
    // that Handler::BombExploded calls with, because the engine cannot compare the declaration
    // with the C++ side.
    DeclareEvent<Handler::BombExploded>(_pCompiler, "void BombExplodedEvent(CBomb@, uint)", "CBombExplodedEventHandler");
    BindEvent<CBomb, Handler::BombExploded, &CBomb::RegisterToEventExploded, &CBomb::UnregisterFromEventExploded>(
        Bomb, "void RegisterToEventExploded(CBombExplodedEventHandler@+)",
        "void UnregisterFromEventExploded(CBombExplodedEventHandler@+)");

    // Built like the bomb, but with a handler class of its own: the first parameter is a
    // CExplosiveBarrel@, so one script handler cannot serve both kinds of explosion.
    RefType<CExplosiveBarrel>(_pCompiler, "CExplosiveBarrel");
    const SScriptType Barrel = TypeOf(_pCompiler, "CExplosiveBarrel");
    RegisterDeckObjectMethods<CExplosiveBarrel>(Barrel, true);
    DeclareEvent<Handler::ExplosiveBarrelExploded>(_pCompiler, "void ExplosiveBarrelExplodedEvent(CExplosiveBarrel@, uint)",
                                                   "CExplosiveBarrelExplodedEventHandler");
    BindEvent<CExplosiveBarrel, Handler::ExplosiveBarrelExploded, &CExplosiveBarrel::RegisterToEventExploded,
              &CExplosiveBarrel::UnregisterFromEventExploded>(
        Barrel, "void RegisterToEventExploded(CExplosiveBarrelExplodedEventHandler@+)",
        "void UnregisterFromEventExploded(CExplosiveBarrelExplodedEventHandler@+)");

    // The tower derives from the deck element and not from the deck object, so it takes the first
    // shared method set and converts to CDeckElement@.
    RefType<CTower>(_pCompiler, "CEngineTower");
    const SScriptType Tower = TypeOf(_pCompiler, "CEngineTower");
    // CTowerEventHandler is used twice: for overclocking here and, in RegisterFieldTypes, for the
    // start of a disassembly reported by the map. It must be declared only once.
    DeclareEvent<Handler::Tower>(_pCompiler, "void TowerEvent(CEngineTower@)", "CTowerEventHandler");
    RegisterDeckElementMethods<CTower>(Tower, true);
    Tower.Function("bool IsBeingDisassembled() const", [](CTower* _p) { return _p->IsBeingDisassembled(); });
    BindEvent<CTower, Handler::Tower, &CTower::RegisterToEventOverclocked, &CTower::UnregisterFromEventOverclocked>(
        Tower, "void RegisterToEventOverclocked(CTowerEventHandler@+)",
        "void UnregisterFromEventOverclocked(CTowerEventHandler@+)");
}

// Registers the alien and Barney. It follows RegisterDeckTypes, because it adds a method to
// CEngineTower, and comes before the field types, whose ship and map name CAlien and its handler.
void RegisterAlienAndBarney(CAngelScriptCompiler* _pCompiler)
{
    RefType<CCreep>(_pCompiler, "CAlien");
    const SScriptType Alien = TypeOf(_pCompiler, "CAlien");
    // Also serves the map's events for aliens created and destroyed, which are bound later and
    // rely on this declaration.
    DeclareEvent<Handler::Alien>(_pCompiler, "void AlienEvent(CAlien@)", "CAlienEventHandler");
    // As with the deck elements, the texts come from the alien's template through Localized, so
    // they are the same for each alien of a kind. IsZapped alone tells something about the single
    // alien. The skin name is empty when the template has no skin resource.
    Alien
        .Function("const CString& GetName() const",
                  [](CCreep* _p) -> const Base::CString& { return Localized(_p->GetCreepTemplate()->m_strNameIdentifier); })
        .Function("const CString& GetDescription() const",
                  [](CCreep* _p) -> const Base::CString& {
                      return Localized(_p->GetCreepTemplate()->m_strDescriptionIdentifier);
                  })
        .Function("const CString& GetResistanceText() const",
                  [](CCreep* _p) -> const Base::CString& {
                      return Localized(_p->GetCreepTemplate()->m_strResistanceIdentifier);
                  })
        .Function("const CString& GetSpeedText() const",
                  [](CCreep* _p) -> const Base::CString& {
                      return Localized(_p->GetCreepTemplate()->m_strSpeedIdentifier);
                  })
        .Function("const CFileName& GetSkinName() const",
                  [](CCreep* _p) -> const Base::CFileName& { return FileNameOf(_p->GetTemplate()->GetSkin()); })
        .Function("const CFileName& GetPreviewAnimationName() const",
                  [](CCreep* _p) -> const Base::CFileName& { return FileNameOf(_p->GetPreviewAnimation()); })
        .Function("bool IsZapped()const", [](CCreep* _p) { return _p->IsZapped(); });
    // This event belongs to one alien, so a script has to subscribe to each alien it follows. To
    // hear of aliens in general it can use the map's destroyed event, which takes the same handler
    // type.
    BindEvent<CCreep, Handler::Alien, &CCreep::RegisterToEventDied, &CCreep::UnregisterFromEventDied>(
        Alien, "void RegisterToEventDied(CAlienEventHandler@+)", "void UnregisterFromEventDied(CAlienEventHandler@+)");
    // Known to scripts once the alien type is.
    TypeOf(_pCompiler, "CEngineTower")
        .Function("const CAlien@ GetDisassembler() const",
                  [](CTower* _p) { return Base::DynamicCast<CCreep>(_p->GetDisassembler()); });

    // No cast pair is registered for CBarney, so a script cannot convert this handle to another
    // actor type or back.
    RefType<CBarney>(_pCompiler, "CBarney");
    const SScriptType Barney = TypeOf(_pCompiler, "CBarney");
    // Adds position, animation and the state changes from the shared set, before Barney's own
    // methods.
    RegisterTDActorMethods<CBarney>(Barney);
    // The gear methods pass straight to the actor: the script decides when GenerateCog is called,
    // and can ask for the delay and the limit first. The state name is copied out of script memory
    // like the names given to ChangeState and PushState.
    Barney.Function("float GetGenerationDelay()", [](CBarney* _p) { return _p->GetGenerationDelay(); })
        .Function("void GenerateCog()", [](CBarney* _p) { _p->GenerateCog(); })
        .Function("bool DoesGenerateCogs() const", [](CBarney* _p) { return _p->DoesGenerateCogs(); })
        .Function("uint GetMinGearLimit() const", [](CBarney* _p) { return _p->GetMinGearLimit(); })
        .Function("void SetDefaultStateName(const CString&in)",
                  [](CBarney* _p, const Base::CString& _strName) { _p->SetDefaultStateName(Aligned(_strName)); });
}

// Registers the hand, the tools and the player, in this order because the player's getters name
// all of them. The deck types must exist already: the hand takes a CDeckElementTemplate, the build
// event a CDeckElement and the player a CDeck and CSlot.
void RegisterPlayerTypes(CAngelScriptCompiler* _pCompiler)
{
    RefType<CPointer>(_pCompiler, "CPlayerHand");
    // The hand is where scripts take up tools. The toggles for the zapper, the cow bell and the
    // scrapper need no argument and go straight through; the tower toggle and the two cursor
    // setters check what they are given first.
    TypeOf(_pCompiler, "CPlayerHand")
        .Function("void ToggleZapper ()", [](CPointer* _p) { _p->ToggleZapper(); })
        .Function("void ToggleCowBell ()", [](CPointer* _p) { _p->ToggleCowBell(); })
        .Function("void ToggleScrapper ()", [](CPointer* _p) { _p->ToggleScrapper(); })
        .Function("bool IsUsingTool() const", [](CPointer* _p) { return _p->IsUsingTool(); })
        .Function("void ToggleBuildTower (const CDeckElementTemplate&in)",
                  [](CPointer* _p, const DeckTemplate& _Template) {
                      // Without a template the tool could not be taken at all,
                      // and one still loading names no actor to preview yet.
                      const DeckTemplate Template = Aligned(_Template);
                      // The order of the tests matters: Get is only followed once the handle is
                      // known to be valid. A refusal names the operation and the argument, and
                      // leaves the hand as it was, since ToggleBuildTower is reached only in the
                      // last branch.
                      if (!Template.IsValidHandle())
                          Scripting::RefuseScriptArgument("CPlayerHand.ToggleBuildTower", "the template",
                                                          "it is empty (a slot without template)");
                      else if (!Template.Get()->IsLoaded())
                          Scripting::RefuseScriptArgument("CPlayerHand.ToggleBuildTower",
                                                          Template.Get()->GetFileName().GetFullFileName(),
                                                          "the template is still loading");
                      else
                          _p->ToggleBuildTower(Template);
                  })
        .Function("void DropCurrentTool ()", [](CPointer* _p) { _p->DropCurrentTool(); })
        .Function("void SetDefaultCursor(const CFileName&in)",
                  [](CPointer* _p, const Base::CFileName& _FileName) {
                      const Base::CFileName FileName = Aligned(_FileName);
                      // An empty name skips the check and is passed on. Any other name must stand
                      // for skin data, and a file that fails the check leaves the cursor as it
                      // was.
                      if (!FileName.IsValid() || Scripting::CheckScriptFile(FileName, "CPlayerHand.SetDefaultCursor",
                                                                            Base::CTypeInfo<Engine::CSkinData>::GetID()))
                          _p->SetDefaultCursor(FileName);
                  })
        .Function("void SetDefaultCursorAnim(const CFileName&in)",
                  [](CPointer* _p, const Base::CFileName& _FileName) {
                      const Base::CFileName FileName = Aligned(_FileName);
                      // The same rule with another resource type: here the file has to be an
                      // animation, so a skin's name is refused.
                      if (!FileName.IsValid() ||
                          Scripting::CheckScriptFile(FileName, "CPlayerHand.SetDefaultCursorAnim",
                                                     Base::CTypeInfo<Engine::CAnimation>::GetID()))
                          _p->SetDefaultCursorAnim(FileName);
                  });

    // The common base of the tools. It has to exist before the zapper, the scrapper, the cow bell
    // and the build tool, whose casts add methods to it.
    RefType<CPlayerSkill>(_pCompiler, "CPlayerTool");
    // One handler type for being grabbed and dropped on each tool, and for the level's event that
    // a tool was unlocked. The signature names CPlayerTool, hence its place after the type.
    DeclareEvent<Handler::PlayerTool>(_pCompiler, "void PlayerToolEvent(CPlayerTool@)", "CPlayerToolEventHandler");
    RegisterPlayerToolMethods<CPlayerSkill>(TypeOf(_pCompiler, "CPlayerTool"), false);

    RefType<CZapper>(_pCompiler, "CZapper");
    const SScriptType Zapper = TypeOf(_pCompiler, "CZapper");
    DeclareEvent<Handler::Zapper>(_pCompiler, "void ZapperEvent(CZapper@)", "CZapperEventHandler");
    // Gives the zapper the shared tool methods and events plus the casts to CPlayerTool. What only
    // a zapper has, its heat, its zapping state and its three events, follows below.
    RegisterPlayerToolMethods<CZapper>(Zapper, true);
    Zapper.Function("uint GetOverheatLevel() const", [](CZapper* _p) { return _p->GetOverheatLevel(); })
        .Function("bool IsZapping() const", [](CZapper* _p) { return _p->IsZapping(); });
    // Broken, repaired and heat changed share one handler type that receives nothing but the
    // zapper. A handler registered for more than one of them cannot tell them apart by its
    // argument, so a script should use one handler for each or ask the zapper for its state.
    BindEvent<CZapper, Handler::Zapper, &CZapper::RegisterToEventBroken, &CZapper::UnregisterFromEventBroken>(
        Zapper, "void RegisterToEventBroken(CZapperEventHandler@+)", "void UnregisterFromEventBroken(CZapperEventHandler@+)");
    BindEvent<CZapper, Handler::Zapper, &CZapper::RegisterToEventRepaired, &CZapper::UnregisterFromEventRepaired>(
        Zapper, "void RegisterToEventRepaired(CZapperEventHandler@+)",
        "void UnregisterFromEventRepaired(CZapperEventHandler@+)");
    BindEvent<CZapper, Handler::Zapper, &CZapper::RegisterToEventOverHeatLevelChanged,
              &CZapper::UnregisterFromEventOverHeatLevelChanged>(
        Zapper, "void RegisterToEventOverHeatLevelChanged(CZapperEventHandler@+)",
        "void UnregisterFromEventOverHeatLevelChanged(CZapperEventHandler@+)");

    // Known to scripts as CScrapper, the name GetScrapperTool uses in its declaration. It adds
    // nothing to the shared set, and neither does the cow bell after it.
    RefType<CWrench>(_pCompiler, "CScrapper");
    RegisterPlayerToolMethods<CWrench>(TypeOf(_pCompiler, "CScrapper"), true);
    RefType<CCowBell>(_pCompiler, "CCowBell");
    RegisterPlayerToolMethods<CCowBell>(TypeOf(_pCompiler, "CCowBell"), true);

    RefType<CBuildTower>(_pCompiler, "CBuildTower");
    const SScriptType BuildTower = TypeOf(_pCompiler, "CBuildTower");
    // The second parameter is the element that was built, as a CDeckElement@. A script that needs
    // the tower itself has to narrow it with a cast, which gives null if something other than a
    // tower was built.
    DeclareEvent<Handler::TowerBuilt>(_pCompiler, "void TowerBuiltEvent(CBuildTower@, CDeckElement@)",
                                      "CTowerBuiltEventHandler");
    RegisterPlayerToolMethods<CBuildTower>(BuildTower, true);
    // A script can thus learn of each build from the tool, without watching the map for changes.
    BindEvent<CBuildTower, Handler::TowerBuilt, &CBuildTower::RegisterToEventElementBuilt,
              &CBuildTower::UnregisterFromEventElementBuilt>(
        BuildTower, "void RegisterToEventElementBuilt(CTowerBuiltEventHandler@+)",
        "void UnregisterFromEventElementBuilt(CTowerBuiltEventHandler@+)");

    // The player comes last in this function, because a getter can only be declared when the type
    // it returns is known.
    RefType<CTYXPlayer>(_pCompiler, "CPlayer");
    const SScriptType Player = TypeOf(_pCompiler, "CPlayer");
    // The handler receives two unsigned numbers and not the player, so a script that needs the
    // player must get it from the game.
    DeclareEvent<Handler::GearCountChanged>(_pCompiler, "void GearCountChanged(uint, uint)", "CGearCountChangedHandler");
    // These tools are the same kind of objects the hand toggles: the hand takes them up, while
    // these getters let a script lock them or listen to them. Tool getters return handles, the
    // slots are passed by value or by const reference.
    Player.Function("CDeck@ GetDeck() const", [](CTYXPlayer* _p) { return _p->GetDeck(); })
        .Function("CPlayerHand@ GetPlayerHand() const", [](CTYXPlayer* _p) { return _p->GetPlayerHand(); })
        .Function("CZapper@ GetZapperTool() const", [](CTYXPlayer* _p) { return _p->GetZapperTool(); })
        .Function("CScrapper@ GetScrapperTool() const", [](CTYXPlayer* _p) { return _p->GetScrapperTool(); })
        .Function("CCowBell@ GetCowBellTool() const", [](CTYXPlayer* _p) { return _p->GetCowBellTool(); })
        .Function("CBuildTower@ GetBuildTowerTool() const", [](CTYXPlayer* _p) { return _p->GetBuildTowerTool(); })
        .Function("void AddSlot(const CSlot&in)", [](CTYXPlayer* _p, const CSlot& _Slot) { _p->AddSlot(Aligned(_Slot)); })
        .Function("uint GetSlotCount() const", [](CTYXPlayer* _p) { return _p->GetSlotCount(); })
        .Function("const CSlot& GetSlot(uint32) const", [](CTYXPlayer* _p, uint32_t _uIndex) -> const CSlot& {
            // The same bounds rule as for the deck's slots, applied to the player's own list: with
            // no slots at all, index 0 is already refused.
            return _uIndex < _p->GetSlotCount() ? _p->GetSlot(_uIndex) : OutOfRange<CSlot>();
        })
        .Function("uint32 GetCogCount()const", [](CTYXPlayer* _p) { return _p->GetCogCount(); })
        .Function("void AddCogs(uint32)", [](CTYXPlayer* _p, uint32_t _uCogs) { _p->AddCogs(_uCogs); })
        .Function("void RemoveCogs(uint32)", [](CTYXPlayer* _p, uint32_t _uCogs) { _p->RemoveCogs(_uCogs); });
    BindEvent<CTYXPlayer, Handler::GearCountChanged, &CTYXPlayer::RegisterToEventCogCountChanged,
              &CTYXPlayer::UnregisterFromEventCogCountChanged>(
        Player, "void RegisterToEventCogCountChanged(CGearCountChangedHandler@+)",
        "void UnregisterFromEventCogCountChanged(CGearCountChangedHandler@+)");
}

// Registers what stands on or around the field: cow, portal, barn, ship and map. The map goes
// last, as its events name the handlers of the others. Those of the alien, the tower and the deck
// object's type come from the functions called earlier.
void RegisterFieldTypes(CAngelScriptCompiler* _pCompiler)
{
    // A bare interface name without methods: script classes can implement it, and nothing has to
    // be provided for that.
    const bool b = Scripting::Detail::Check(_pCompiler->GetASEngine()->RegisterInterface("ITargetable"));
    (void)b;

    RefType<CCow>(_pCompiler, "CCow");
    const SScriptType Cow = TypeOf(_pCompiler, "CCow");
    // Serves three events: a cow teleported, bound here on the cow itself, and cows created or
    // destroyed, bound on the map.
    DeclareEvent<Handler::Cow>(_pCompiler, "void CowEvent(CCow@)", "CCowEventHandler");
    Cow.Function("bool IsCarried() const", [](CCow* _p) { return _p->IsCarried(); });
    BindEvent<CCow, Handler::Cow, &CCow::RegisterToEventTeleported, &CCow::UnregisterFromEventTeleported>(
        Cow, "void RegisterToEventTeleported(CCowEventHandler@+)",
        "void UnregisterFromEventTeleported(CCowEventHandler@+)");

    // Declared ahead of the barn, the ship and the map, which all report their moves through this
    // one handler type. It carries only the new position and not the object that moved, so a
    // script that follows several of them needs a handler for each. CFloat2 must be known to the
    // engine by now.
    Handler::PositionChanged::RegisterEvent(_pCompiler, "void PositionChangedEvent(const CFloat2&in)",
                                            "CPositionChangedEventHandler");

    // A handle without methods. Scripts receive it from the map's two portal events and can
    // compare or keep it, but not ask it anything.
    RefType<CPortal>(_pCompiler, "CPortal");

    RefType<CBarn>(_pCompiler, "CBarn");
    const SScriptType Barn = TypeOf(_pCompiler, "CBarn");
    // The barn offers its elements by position, by index and by template. The actors come back as
    // const handles, so a script can read an element's texts and cost but cannot change it through
    // them. Points come from script memory and are copied before use.
    Barn.Function("const CFloat2& GetPosition() const", [](CBarn* _p) -> const CFloat2& { return _p->GetPosition(); })
        .Function("const CDeckElement@ GetDeckElementForPosition(const CFloat2&in) const",
                  [](CBarn* _p, const CFloat2& _Point) { return _p->GetDeckElementForPosition(Aligned(_Point)); })
        .Function("int GetDeckElementIndexForPosition(const CFloat2&in) const",
                  [](CBarn* _p, const CFloat2& _Point) { return _p->GetDeckElementIndexForPosition(Aligned(_Point)); })
        .Function("int GetDeckElementIndexForTemplate(const CDeckElementTemplate&in) const",
                  [](CBarn* _p, const DeckTemplate& _Template) {
                      const DeckTemplate Template = Aligned(_Template);
                      // The barn takes a reference to the template, so a handle without a resource
                      // must not be followed. It answers -1, which a script can tell from any real
                      // index since the result is signed.
                      return Template.Get() != nullptr ? _p->GetDeckElementIndexForTemplate(*Template.Get()) : -1;
                  })
        .Function("const CDeckElement@ GetDeckElementForIndex(uint) const",
                  [](CBarn* _p, uint32_t _uIndex) { return _p->GetDeckElementForIndex(_uIndex); })
        .Function("uint GetElementCount() const", [](CBarn* _p) { return _p->GetElementCount(); })
        .Function("void SelectDeckElement(int)",
                  [](CBarn* _p, int32_t _iIndex) {
                      // The index is signed here, so the negative case is tested before the cast:
                      // as an unsigned number -1 would become 4294967295. With an element count of
                      // 4, the values 0 to 3 are passed on. In the other branch OutOfRange<int> is
                      // called just for its exception and its result is dropped.
                      if (_iIndex >= 0 && uint32_t(_iIndex) < _p->GetElementCount())
                          _p->SelectDeckElement(_iIndex);
                      else
                          OutOfRange<int>();
                  })
        .Function("void UnselectDeckElement(int)", [](CBarn* _p, int32_t _iIndex) {
            // Must follow the same bounds as SelectDeckElement, so that an index accepted for
            // selecting is also accepted for undoing it while the number of elements stays the
            // same.
            if (_iIndex >= 0 && uint32_t(_iIndex) < _p->GetElementCount())
                _p->UnselectDeckElement(_iIndex);
            else
                OutOfRange<int>();
        });
    BindEvent<CBarn, Handler::PositionChanged, &CBarn::RegisterToEventPositionChanged,
              &CBarn::UnregisterFromEventPositionChanged>(
        Barn, "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
        "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)");

    // Follows the pattern of the barn, with aliens in place of deck elements. Its method returns a
    // const CAlien@, so RegisterAlienAndBarney must have run.
    RefType<CShip>(_pCompiler, "CShip");
    const SScriptType Ship = TypeOf(_pCompiler, "CShip");
    Ship.Function("const CFloat2& GetPosition() const", [](CShip* _p) -> const CFloat2& { return _p->GetPosition(); })
        .Function("const CAlien@ GetAlienForPosition(const CFloat2&in)const",
                  [](CShip* _p, const CFloat2& _Point) { return _p->GetAlienForPosition(Aligned(_Point)); });
    BindEvent<CShip, Handler::PositionChanged, &CShip::RegisterToEventPositionChanged,
              &CShip::UnregisterFromEventPositionChanged>(
        Ship, "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
        "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)");

    RefType<CMap>(_pCompiler, "CMap");
    const SScriptType Map = TypeOf(_pCompiler, "CMap");
    // Four handler types that the map is the first to need. The events below also use those
    // declared earlier for aliens, cows, towers and positions; declaring one of them again here
    // would clash with the existing type.
    DeclareEvent<Handler::CogGenerated>(_pCompiler, "void CogGeneratedEvent()", "CCogGeneratedEventHandler");
    DeclareEvent<Handler::DeckObject>(_pCompiler, "void DeckObjectEvent(CDeckObject@)", "CDeckObjectEventHandler");
    DeclareEvent<Handler::Portal>(_pCompiler, "void PortalEvent(CPortal@)", "CPortalEventHandler");
    DeclareEvent<Handler::NinjaLogHit>(_pCompiler, "void NinjaLogHitEvent()", "CNinjaLogHitEventHandler");
    // The counts are read from the map at each call. A script that walks over the cows by index
    // should therefore ask for the count again if cows can come or go in between.
    Map.Function("uint GetCowCount()", [](CMap* _p) { return _p->GetCowCount(); })
        .Function("CCow@ GetCow(uint) const",
                  [](CMap* _p, uint32_t _uIndex) -> CCow* {
                      // A bad index gives a null handle along with the exception, because the
                      // default for a pointer type is null.
                      return _uIndex < _p->GetCowCount() ? _p->GetCow(_uIndex) : OutOfRange<CCow*>();
                  })
        .Function("bool IsThereAGenerator() const", [](CMap* _p) { return _p->IsThereAGenerator(); })
        .Function("uint GetTowerCount() const", [](CMap* _p) { return _p->GetTowerCount(); })
        .Function("uint GetObstacleCount() const", [](CMap* _p) { return _p->GetObstacleCount(); })
        .Function("uint GetCogCount() const", [](CMap* _p) { return _p->GetCogCount(); })
        .Function("uint GetKilledAlienCount() const", [](CMap* _p) { return _p->GetKilledCreepCount(); })
        .Function("const CFloat2& GetPosition() const", [](CMap* _p) -> const CFloat2& { return _p->GetPosition(); });
    // The map's register functions are templates over the object's class. Naming the class here
    // picks one instance, whose address can then be a template argument of BindEvent. It must be
    // the class that the handler's signature stands for.
    BindEvent<CMap, Handler::Portal, &CMap::RegisterToEventPortalClosed<CPortal>,
              &CMap::UnregisterFromEventPortalClosed<CPortal>>(
        Map, "void RegisterToEventPortalClosed(CPortalEventHandler@+)",
        "void UnregisterFromEventPortalClosed(CPortalEventHandler@+)");
    // Reported by the map for its aliens in general, so a script subscribes once and not for each
    // alien. The created event below uses the same handler type, which means that separate
    // handlers are needed to tell the two apart.
    BindEvent<CMap, Handler::Alien, &CMap::RegisterToEventAlienDestroyed<CCreep>,
              &CMap::UnregisterFromEventAlienDestroyed<CCreep>>(
        Map, "void RegisterToEventAlienDestroyed(CAlienEventHandler@+)",
        "void UnregisterFromEventAlienDestroyed(CAlienEventHandler@+)");
    BindEvent<CMap, Handler::Alien, &CMap::RegisterToEventAlienCreated<CCreep>,
              &CMap::UnregisterFromEventAlienCreated<CCreep>>(
        Map, "void RegisterToEventAlienCreated(CAlienEventHandler@+)",
        "void UnregisterFromEventAlienCreated(CAlienEventHandler@+)");
    // Destroyed and created form a pair for cows as they do for aliens. The teleport event is not
    // among the map's events: it has to be taken from each cow, for instance from the one this
    // created event delivers.
    BindEvent<CMap, Handler::Cow, &CMap::RegisterToEventCowDestroyed<CCow>,
              &CMap::UnregisterFromEventCowDestroyed<CCow>>(
        Map, "void RegisterToEventCowDestroyed(CCowEventHandler@+)",
        "void UnregisterFromEventCowDestroyed(CCowEventHandler@+)");
    BindEvent<CMap, Handler::Cow, &CMap::RegisterToEventCowCreated<CCow>, &CMap::UnregisterFromEventCowCreated<CCow>>(
        Map, "void RegisterToEventCowCreated(CCowEventHandler@+)", "void UnregisterFromEventCowCreated(CCowEventHandler@+)");
    // Handlers receive the base type CDeckObject@. The casts registered for the bomb and the
    // barrel let a script find out which it is: the cast that does not fit gives null.
    BindEvent<CMap, Handler::DeckObject, &CMap::RegisterToEventDeckObjectCreated<CDeckObject>,
              &CMap::UnregisterFromEventDeckObjectCreated<CDeckObject>>(
        Map, "void RegisterToEventDeckObjectCreated(CDeckObjectEventHandler@+)",
        "void UnregisterFromEventDeckObjectCreated(CDeckObjectEventHandler@+)");
    BindEvent<CMap, Handler::DeckObject, &CMap::RegisterToEventDeckObjectDestroyed<CDeckObject>,
              &CMap::UnregisterFromEventDeckObjectDestroyed<CDeckObject>>(
        Map, "void RegisterToEventDeckObjectDestroyed(CDeckObjectEventHandler@+)",
        "void UnregisterFromEventDeckObjectDestroyed(CDeckObjectEventHandler@+)");
    // The handler gets the tower, and the script can then ask it for GetDisassembler to learn
    // which alien is at work.
    BindEvent<CMap, Handler::Tower, &CMap::RegisterToEventTowerDisassemblyStarted<CTower>,
              &CMap::UnregisterFromEventTowerDisassemblyStarted<CTower>>(
        Map, "void RegisterToEventTowerDisassemblyStarted(CTowerEventHandler@+)",
        "void UnregisterFromEventTowerDisassemblyStarted(CTowerEventHandler@+)");
    // Carries no argument: the handler learns only that a cog came into being, and can read
    // GetCogCount from the map.
    BindEvent<CMap, Handler::CogGenerated, &CMap::RegisterToEventCogGenerated, &CMap::UnregisterFromEventCogGenerated>(
        Map, "void RegisterToEventCogGenerated(CCogGeneratedEventHandler@+)",
        "void UnregisterFromEventCogGenerated(CCogGeneratedEventHandler@+)");
    BindEvent<CMap, Handler::PositionChanged, &CMap::RegisterToEventPositionChanged,
              &CMap::UnregisterFromEventPositionChanged>(
        Map, "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
        "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)");
    BindEvent<CMap, Handler::NinjaLogHit, &CMap::RegisterToEventNinjaLogHit, &CMap::UnregisterFromEventNinjaLogHit>(
        Map, "void RegisterToEventNinjaLogHit(CNinjaLogHitEventHandler@+)",
        "void UnregisterFromEventNinjaLogHit(CNinjaLogHitEventHandler@+)");
    // Shares its handler type with the closed event bound above. The order of the two bindings has
    // no meaning, as each registers methods under names of its own.
    BindEvent<CMap, Handler::Portal, &CMap::RegisterToEventPortalOpened<CPortal>,
              &CMap::UnregisterFromEventPortalOpened<CPortal>>(
        Map, "void RegisterToEventPortalOpened(CPortalEventHandler@+)",
        "void UnregisterFromEventPortalOpened(CPortalEventHandler@+)");
}

// Registers the level and its description. It needs the map, the barn and the ship from
// RegisterFieldTypes and Barney from before that, all of which CLevel returns, and the tool
// handler from RegisterPlayerTypes.
void RegisterLevelTypes(CAngelScriptCompiler* _pCompiler)
{
    // Registered in the order Lose, Win, End, Restart.
    Scripting::CAngelScriptEnum(_pCompiler, "LevelEnding")
        .AddValue("Lose", LevelEnding::Lose)
        .AddValue("Win", LevelEnding::Win)
        .AddValue("End", LevelEnding::End)
        .AddValue("Restart", LevelEnding::Restart);

    // Comes before CLevel, whose GetLevelInfo returns it. The story line, the level categories and
    // the game name it as well, in functions that run later.
    RefType<CTDLevelInfo>(_pCompiler, "CLevelInfo");
    // Describes a level without loading it into play: names, texts, the player's results and
    // whether it is locked. IsPerfected and IsWon take a flag, so results in veteran mode are
    // asked for separately from the normal ones. Strings and file names go out as references to
    // what the level info holds.
    TypeOf(_pCompiler, "CLevelInfo")
        .Function("uint GetCowCount()const", [](CTDLevelInfo* _p) { return _p->GetCowCount(); })
        .Function("const CFileName& GetLevelName() const",
                  [](CTDLevelInfo* _p) -> const Base::CFileName& { return _p->GetStepFileName(); })
        .Function("const CFileName& GetPreviewName() const",
                  [](CTDLevelInfo* _p) -> const Base::CFileName& { return _p->GetPreviewName(); })
        .Function("const CFileName& GetMenuRtcName() const",
                  [](CTDLevelInfo* _p) -> const Base::CFileName& { return _p->GetMenuRtcName(); })
        .Function("const CString& GetWinRtcIdentifier() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetWinRtcIdentifier(); })
        .Function("const CString& GetLoseRtcIdentifier() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetLoseRtcIdentifier(); })
        .Function("const CString& GetLocalizedName() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetLocalizedName(); })
        .Function("const CString& GetLocalizedDescription() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetLocalizedDescription(); })
        .Function("const CString& GetCategory() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetCategory(); })
        .Function("bool IsLocked() const", [](CTDLevelInfo* _p) { return _p->IsLocked(); })
        .Function("uint8 GetBestScore() const", [](CTDLevelInfo* _p) { return _p->GetBestScore(); })
        .Function("uint8 GetPreviousBestScore() const", [](CTDLevelInfo* _p) { return _p->GetPreviousBestScore(); })
        .Function("bool IsPerfected(bool) const",
                  [](CTDLevelInfo* _p, bool _bVeteran) { return _p->IsPerfected(_bVeteran); })
        .Function("bool IsWon(bool) const", [](CTDLevelInfo* _p, bool _bVeteran) { return _p->IsWon(_bVeteran); })
        .Function("uint GetCogDecayed() const", [](CTDLevelInfo* _p) { return _p->GetCogDecayed(); })
        .Function("uint GetCogCollected() const", [](CTDLevelInfo* _p) { return _p->GetCogCollected(); })
        .Function("uint GetWonCount() const", [](CTDLevelInfo* _p) { return _p->GetWonCount(); })
        .Function("const CString& GetBrokenScript() const",
                  [](CTDLevelInfo* _p) -> const Base::CString& { return _p->GetBrokenScript(); });

    RefType<CLevel>(_pCompiler, "CLevel");
    const SScriptType Level = TypeOf(_pCompiler, "CLevel");
    // The handler's parameter is the LevelEnding enumeration, which therefore has to be registered
    // first, at the top of this function.
    DeclareEvent<Handler::EndLevel>(_pCompiler, "void EndLevelEvent(LevelEnding)", "CEndLevelEventHandler");
    DeclareEvent<Handler::StartLevel>(_pCompiler, "void StartLevelEvent()", "CStartLevelEventHandler");
    DeclareEvent<Handler::Preview>(_pCompiler, "void PreviewEvent()", "CPreviewEventHandler");
    RegisterActorMethods<CLevel>(Level);
    // The script's controls over a running level. Objects such as the map and the ship are handed
    // out as handles, while the level info is const, so a script cannot change it through the
    // level. Requests such as GoToBarn pass straight through; IsBarnAvailable and IsShipAvailable
    // let a script ask beforehand.
    Level.Function("void PopState()", [](CLevel* _p) { _p->PopState(); })
        .Function("CMap@ GetMap()", [](CLevel* _p) { return _p->GetMap(); })
        .Function("CBarney@ GetBarney()const", [](CLevel* _p) { return _p->GetBarney(); })
        .Function("CBarn@ GetBarn()", [](CLevel* _p) { return _p->GetBarn(); })
        .Function("CShip@ GetShip()", [](CLevel* _p) { return _p->GetShip(); })
        .Function("const CLevelInfo@ GetLevelInfo() const",
                  [](CLevel* _p) { return _p->GetLevelInfo(); })
        .Function("void Start()", [](CLevel* _p) { _p->Start(); })
        .Function("void StartPreviews()", [](CLevel* _p) { _p->StartPreviews(); })
        .Function("void StopPreviews()", [](CLevel* _p) { _p->StopPreviews(); })
        .Function("void ResumeAssault()", [](CLevel* _p) { _p->ResumeAssault(); })
        .Function("void PauseAssault()", [](CLevel* _p) { _p->PauseAssault(); })
        .Function("bool IsAssaultPaused() const", [](CLevel* _p) { return _p->IsAssaultPaused(); })
        .Function("bool IsThereLivingAlien() const", [](CLevel* _p) { return _p->IsThereLivingAlien(); })
        .Function("bool IsLastWave() const", [](CLevel* _p) { return _p->IsLastWave(); })
        .Function("bool IsNextToLastWave() const", [](CLevel* _p) { return _p->IsNextToLastWave(); })
        .Function("void GoToBarn()", [](CLevel* _p) { _p->GoToBarn(); })
        .Function("void GoToField()", [](CLevel* _p) { _p->GoToField(); })
        .Function("void GoToShip()", [](CLevel* _p) { _p->GoToShip(); })
        .Function("void UnlockZapper()", [](CLevel* _p) { _p->UnlockZapper(); })
        .Function("void UnlockBoomer()", [](CLevel* _p) { _p->UnlockBoomer(); })
        .Function("void UnlockCowBell()", [](CLevel* _p) { _p->UnlockCowBell(); })
        .Function("void LaunchScript()", [](CLevel* _p) { _p->LaunchScript(); })
        .Function("bool IsBarnAvailable() const", [](CLevel* _p) { return _p->IsBarnAvailable(); })
        .Function("bool IsShipAvailable() const", [](CLevel* _p) { return _p->IsShipAvailable(); })
        .Function("void ChangeMusic(const CFileName&in)",
                  [](CLevel* _p, const Base::CFileName& _FileName) {
                      // Refused, the music playing goes on; the empty name stops it.
                      const Base::CFileName FileName = Aligned(_FileName);
                      // An empty name goes through unchecked. Any other must be a sound, and it is
                      // checked for use as a stream, which the cursor, text and progression files
                      // are not.
                      if (!FileName.IsValid() ||
                          Scripting::CheckScriptFile(FileName, "CLevel.ChangeMusic",
                                                     Base::CTypeInfo<Engine::CSound>::GetID(),
                                                     Scripting::ScriptFileUse::Stream))
                          _p->ChangeMusic(FileName);
                  })
        .Function("const CFileName& GetLevelMusicFileName() const",
                  [](CLevel* _p) -> const Base::CFileName& { return _p->GetLevelMusicFileName(); })
        .Function("float GetLevelLength() const", [](CLevel* _p) { return _p->GetLevelLength(); });
    using Ended = SRelayedGameEvent<CLevel, Handler::EndLevel, Handler::CEndLevelRelay, &CLevel::RegisterToEventEnded,
                                    &CLevel::UnregisterFromEventEnded>;
    // The end of a level is passed on through a relay class, so BindEvent, which builds a plain
    // SGameEvent, cannot be used here. Both methods must go through the same Ended alias; a plain
    // event on one side would not match a relayed one on the other.
    Level.Function("void RegisterToEventLevelEnded(CEndLevelEventHandler@+)",
                   [](CLevel* _p, Handler::EndLevel* _pHandler) { Ended::Subscribe(_p, _pHandler); });
    BindEvent<CLevel, Handler::StartLevel, &CLevel::RegisterToEventLevelStarted,
              &CLevel::UnregisterFromEventLevelStarted>(Level,
                                                        "void RegisterToEventLevelStarted(CStartLevelEventHandler@+)",
                                                        "void UnregisterFromEventLevelStarted(CStartLevelEventHandler@+)");
    // Started and stopped previews share one handler type without arguments, so a script that
    // reacts differently to them must register two handlers.
    BindEvent<CLevel, Handler::Preview, &CLevel::RegisterToEventPreviewsStarted,
              &CLevel::UnregisterFromEventPreviewsStarted>(Level,
                                                           "void RegisterToEventPreviewsStarted(CPreviewEventHandler@+)",
                                                           "void UnregisterFromEventPreviewsStarted(CPreviewEventHandler@+)");
    BindEvent<CLevel, Handler::Preview, &CLevel::RegisterToEventPreviewsStopped,
              &CLevel::UnregisterFromEventPreviewsStopped>(Level,
                                                           "void RegisterToEventPreviewsStopped(CPreviewEventHandler@+)",
                                                           "void UnregisterFromEventPreviewsStopped(CPreviewEventHandler@+)");
    // Reuses the tools' handler type. The script gets a CPlayerTool@ and can cast it to CZapper,
    // CScrapper or CCowBell to see which tool was unlocked.
    BindEvent<CLevel, Handler::PlayerTool, &CLevel::RegisterToEventToolUnlocked,
              &CLevel::UnregisterFromEventToolUnlocked>(Level,
                                                        "void RegisterToEventToolUnlocked(CPlayerToolEventHandler@+)",
                                                        "void UnregisterFromEventToolUnlocked(CPlayerToolEventHandler@+)");
    // The counterpart of the registration above, under a name of its own. A script that subscribed
    // has to pass the same handler here to be taken off the event.
    Level.Function("void UnregisterFromEventLevelEnded(CEndLevelEventHandler@+)",
                   [](CLevel* _p, Handler::EndLevel* _pHandler) { Ended::Unsubscribe(_p, _pHandler); });
}

// Registers the story line and the level categories. CLevelInfo must be known already, and within
// the function the step and category types come before CLevelCategories, which returns both.
void RegisterProgressionTypes(CAngelScriptCompiler* _pCompiler)
{
    RefType<CLevelProgression>(_pCompiler, "CStoryLine");
    // Indexes and file names lead to the same levels: GetLevelIndex turns a level's file name into
    // a signed index, and GetLevelInfo takes an unsigned one. A script should test the result for
    // being negative before it passes it on, since the conversion would make it a huge number.
    TypeOf(_pCompiler, "CStoryLine")
        .Function("CLevelInfo@ GetCurrentLevelInfo() const",
                  [](CLevelProgression* _p) { return _p->GetCurrentLevelInfo(); })
        .Function("int GetLevelIndex(const CFileName&in)",
                  [](CLevelProgression* _p, const Base::CFileName& _FileName) {
                      return _p->GetProgressionStepIndex(Aligned(_FileName));
                  })
        .Function("CLevelInfo@ GetLevelInfo(uint) const",
                  [](CLevelProgression* _p, uint32_t _uIndex) { return _p->GetLevelInfo(_uIndex); })
        .Function("uint32 GetLevelInfoCount() const",
                  [](CLevelProgression* _p) { return _p->GetProgressionStepCount(); })
        .Function("void Progress()", [](CLevelProgression* _p) { _p->Progress(); })
        .Function("bool IsOver()const", [](CLevelProgression* _p) { return _p->IsOver(); });

    RefType<Game::CProgressionStep>(_pCompiler, "CLevelCategoryInfo");
    // The description of one category, held by the general progression step class.
    // GetLevelCategoryName gives the step's file name, the kind of name that GetLevelCategory on
    // the categories takes.
    TypeOf(_pCompiler, "CLevelCategoryInfo")
        .Function("const CString& GetLocalizedDescription() const",
                  [](Game::CProgressionStep* _p) -> const Base::CString& { return _p->GetLocalizedDescription(); })
        .Function("const CString& GetLocalizedName() const",
                  [](Game::CProgressionStep* _p) -> const Base::CString& { return _p->GetLocalizedName(); })
        .Function("const CFileName& GetPreviewName() const",
                  [](Game::CProgressionStep* _p) -> const Base::CFileName& { return _p->GetPreviewName(); })
        .Function("const CFileName& GetLevelCategoryName() const",
                  [](Game::CProgressionStep* _p) -> const Base::CFileName& { return _p->GetStepFileName(); })
        .Function("bool IsLocked() const", [](Game::CProgressionStep* _p) { return _p->IsLocked(); });

    // The story line's class once more, under a second name.
    CAngelScriptClass<CLevelProgression>(_pCompiler, "CLevelCategory").RegisterRefType();
    // To AngelScript the two names are unrelated types, though one C++ class stands behind them,
    // and no cast between them is registered here. This one offers only the list of levels: it has
    // no Progress, no IsOver and no current level, which a script can reach only on a CStoryLine
    // handle.
    TypeOf(_pCompiler, "CLevelCategory")
        .Function("CLevelInfo@ GetLevelInfo(uint) const",
                  [](CLevelProgression* _p, uint32_t _uIndex) { return _p->GetLevelInfo(_uIndex); })
        .Function("uint GetLevelInfoCount() const", [](CLevelProgression* _p) { return _p->GetProgressionStepCount(); });

    RefType<CLevelCategories>(_pCompiler, "CLevelCategories");
    // Connects the two category types: GetLevelCategoryInfo describes a category by index, and
    // GetLevelCategory gives its levels by file name. Method names are part of the script
    // interface and must stay exactly as written, since scripts find them by these strings.
    TypeOf(_pCompiler, "CLevelCategories")
        .Function("uint GetLevelCatergoryInfoCount() const",
                  [](CLevelCategories* _p) { return _p->GetProgressionStepCount(); })
        .Function("CLevelCategoryInfo@ GetLevelCategoryInfo(uint) const",
                  [](CLevelCategories* _p, uint32_t _uIndex) -> Game::CProgressionStep* {
                      // With an empty list every index is refused, so a script has to check the
                      // count before it asks for the first category.
                      return _uIndex < _p->GetProgressionStepCount() ? _p->GetStep(_uIndex)
                                                                     : OutOfRange<Game::CProgressionStep*>();
                  })
        .Function("CLevelCategoryInfo@ GetCurrentLevelCategoryInfo() const",
                  [](CLevelCategories* _p) { return _p->GetCurrentStep(); })
        .Function("void SetCurrentCategory(uint)",
                  [](CLevelCategories* _p, uint32_t _uIndex) {
                      // A refused index leaves the current category as it was, because the setter
                      // is not reached.
                      if (_uIndex < _p->GetProgressionStepCount())
                          _p->SetCurrentCategory(_uIndex);
                      else
                          OutOfRange<int>();
                  })
        .Function("CLevelCategory@ GetLevelCategory(const CFileName&in)",
                  [](CLevelCategories* _p, const Base::CFileName& _FileName) { return _p->GetLevelCategory(Aligned(_FileName)); })
        .Function("bool AreLocked() const", [](CLevelCategories* _p) { return _p->AreLocked(); });
}

// Saves are the save manager's profiles; the script sees them as saves.
CTDSave* AsSave(Game::IProfile* _pProfile)
{
    // Goes through the base library's checked cast, as the manager deals in the general profile
    // type while the script declarations promise a CSave. The getters below pass their results
    // through here, so the class is named in one place.
    return Base::DynamicCast<CTDSave>(_pProfile);
}

// Registers the save and its manager, in that order because the manager's methods take and return
// CSave handles.
void RegisterSaveTypes(CAngelScriptCompiler* _pCompiler)
{
    RefType<CTDSave>(_pCompiler, "CSave");
    // The name goes out as a reference, the two report texts as values, so a script may keep them
    // after the save has changed. ReplaceDamagedFile answers with a bool, which the menu should
    // look at before it goes on.
    TypeOf(_pCompiler, "CSave")
        .Function("const CString& GetName() const",
                  [](CTDSave* _p) -> const Base::CString& { return _p->GetName(); })
        // What the menus tell the player: a damaged save is offered for
        // replacement, a write that failed is named with what was kept.
        .Function("bool IsDamaged() const", [](CTDSave* _p) { return _p->IsDamaged(); })
        .Function("bool ReplaceDamagedFile()", [](CTDSave* _p) { return _p->ReplaceDamagedFile(); })
        // What replacing keeps, told before the player chooses.
        .Function("CString GetDamageReport() const", [](CTDSave* _p) { return _p->GetDamageReport(); })
        .Function("CString GetSaveProblem() const",
                  [](CTDSave* _p) { return _p->GetSaveProblemMessage(); });

    RefType<CSaveManager>(_pCompiler, "CSaveManager");
    // Scripts reach saves by index, by name or by handle. CreateNewSave gives a null handle for a
    // refused name and the existing save for a name already taken, so a handle that is not null
    // does not prove that a new save was made; DoesSaveExist can be asked first. ParseDirForSaves
    // also removes the leftovers of interrupted writes before it lists the folder.
    TypeOf(_pCompiler, "CSaveManager")
        .Function("uint GetSaveCount() const", [](CSaveManager* _p) { return uint32_t(_p->GetSaveCount()); })
        .Function("CSave@ GetSave(uint) const",
                  [](CSaveManager* _p, uint32_t _uIndex) -> CTDSave* {
                      // The index is compared with the current count, which creating or deleting a
                      // save can change. Out of range the script gets a null handle and the
                      // exception.
                      return _uIndex < _p->GetSaveCount() ? AsSave(_p->GetSave(_uIndex)) : OutOfRange<CTDSave*>();
                  })
        .Function("void SaveCurrentSave() const",
                  [](CSaveManager* _p) {
                      // A menu script saving before any profile was chosen:
                      // told, and nothing is written.
                      if (_p->GetCurrentSave() == nullptr)
                          Base::CLogger::GetInstance().Log("SaveCurrentSave: there is no current save",
                                                           Base::LogLevel::Warning);
                      else
                          _p->SaveCurrentSave();
                  })
        .Function("void SetAsCurrentSave(const CString&in)",
                  [](CSaveManager* _p, const Base::CString& _strName) { _p->SetAsCurrentSave(Aligned(_strName)); })
        .Function("void SetAsCurrentSave(CSave@)",
                  [](CSaveManager* _p, CTDSave* _pSave) {
                      // This overload takes a handle, the one above a name; AngelScript chooses by
                      // the argument's type. A null handle, such as an empty GetCurrentSave result
                      // passed back, is ignored without an exception and the current save stays.
                      if (_pSave != nullptr)
                          _p->SetAsCurrentSave(_pSave);
                  })
        .Function("void DeleteSave(uint)", [](CSaveManager* _p, uint32_t _uIndex) { _p->DeleteSave(_uIndex); })
        .Function("CSave@ GetCurrentSave() const", [](CSaveManager* _p) { return AsSave(_p->GetCurrentSave()); })
        .Function("CSave@ GetNewestSave() const", [](CSaveManager* _p) { return AsSave(_p->GetNewestSave()); })
        .Function("bool DoesSaveExist(const CString&in) const",
                  [](CSaveManager* _p, const Base::CString& _strName) { return _p->DoesSaveExist(Aligned(_strName)); })
        .Function("CSave@ CreateNewSave(const CString&in)",
                  [](CSaveManager* _p, const Base::CString& _strName) { return AsSave(_p->CreateNewSave(Aligned(_strName))); })
        .Function("void ParseDirForSaves()", [](CSaveManager* _p) { _p->ParseDirForSaves(); });
}

// What the game application offers as an application: its services, and
// the raw mouse-button and key events.
void RegisterApplicationMethods(CAngelScriptCompiler* _pCompiler, const SScriptType& _Game)
{
    // The localizer, the players for sound and RTC and the ads manager are named here without
    // being registered, so their script types must exist before this code runs.
    _Game.Function("CLocalizer@ GetLocalizer() const", [](CTD* _p) { return _p->GetLocalizer(); });
    // Unlike most handlers in this code, the one for mouse buttons and the one for keys return a
    // bool, which is part of the signature a script function has to match. The input types in both
    // texts must be known to the engine by now.
    DeclareEvent<Handler::MouseButton>(
        _pCompiler, "bool ApplicationMouseButtonEvent(const CMouseInfo@, MouseButton, bool)",
        "CApplicationMouseButtonEventHandler");
    DeclareEvent<Handler::Key>(_pCompiler, "bool ApplicationKeyEvent(const CKeyboardInfo@, ScanCode, bool)",
                               "CApplicationKeyEventHandler");
    _Game.Function("CRtcPlayer@ GetRtcPlayer() const", [](CTD* _p) { return _p->GetRtcPlayer(); })
        .Function("CSoundPlayer@ GetSoundPlayer() const", [](CTD* _p) { return _p->GetSoundPlayer(); })
        .Function("void LoadLocalizedTexts(const CFileName&in)",
                  [](CTD* _p, const Base::CFileName& _FileName) {
                      const Base::CFileName FileName = Aligned(_FileName);
                      // Follows the rule of the other file setters: an empty name is passed on,
                      // any other must hold localized texts, and a refused file leaves the loaded
                      // texts alone.
                      if (!FileName.IsValid() ||
                          Scripting::CheckScriptFile(FileName, "CGame.LoadLocalizedTexts",
                                                     Base::CTypeInfo<Engine::CLocalizedTexts>::GetID()))
                          _p->LoadLocalizedTexts(FileName);
                  })
        .Function("bool IsFullScreen() const", [](CTD* _p) { return _p->IsFullScreen(); })
        .Function("void SetFullScreen(bool)", [](CTD* _p, bool _bFullScreen) { _p->SetFullScreen(_bFullScreen); })
        .Function("void AutoUpdate()", [](CTD* _p) { _p->AutoUpdate(); })
        .Function("CAdsManager@ GetAdsManager()const", [](CTD* _p) { return _p->GetAdsManager(); });
    // Button down and button up have separate register methods but one handler type, and the same
    // holds for the keys below. What the handler is told comes from its arguments alone, not from
    // the event it was registered for.
    BindEvent<CTD, Handler::MouseButton, &CTD::RegisterToEventMouseButtonDown, &CTD::UnregisterFromEventMouseButtonDown>(
        _Game, "void RegisterToEventMouseButtonDown(CApplicationMouseButtonEventHandler@+)",
        "void UnregisterFromEventMouseButtonDown(CApplicationMouseButtonEventHandler@+)");
    BindEvent<CTD, Handler::MouseButton, &CTD::RegisterToEventMouseButtonUp, &CTD::UnregisterFromEventMouseButtonUp>(
        _Game, "void RegisterToEventMouseButtonUp(CApplicationMouseButtonEventHandler@+)",
        "void UnregisterFromEventMouseButtonUp(CApplicationMouseButtonEventHandler@+)");
    BindEvent<CTD, Handler::Key, &CTD::RegisterToEventKeyDown, &CTD::UnregisterFromEventKeyDown>(
        _Game, "void RegisterToEventKeyDown(CApplicationKeyEventHandler@+)",
        "void UnregisterFromEventKeyDown(CApplicationKeyEventHandler@+)");
}

// The mix is read at once: a file that cannot be read is refused with the
// loader's own words, and the mixer keeps its entries.
void LoadSoundMix(CTD* _pGame, const Base::CFileName& _FileName)
{
    // The first of two gates: a name that does not stand for a sound mix is turned away before
    // anything is read. An empty name passes on to the game.
    if (_FileName.IsValid() && !Scripting::CheckScriptFile(_FileName, "CGame.LoadSoundMix",
                                                           Base::CTypeInfo<Engine::CSoundMixData>::GetID()))
        return;
    try
    {
        // The second gate: a file of the right type can still fail while it is read, and the
        // loader reports that with an exception.
        _pGame->LoadSoundMix(_FileName);
    }
    catch (const Base::CException& Failure)
    {
        // Turns the loader's exception into a refusal that the script sees under the operation's
        // name. Only the base library's exceptions are translated; others pass through.
        Scripting::RefuseScriptArgument("CGame.LoadSoundMix", _FileName.GetFullFileName(), Failure.GetMessage());
    }
}

// A progression file: the story line or the categories keep their steps
// when the file is refused.
template <void (CTD::*Set)(const Base::CFileName&)>
void SetProgressionFile(CTD* _pGame, const Base::CFileName& _FileName, const char* _szOperation)
{
    // The setter is a template argument, so one body serves the story line, the challenges and the
    // DLC with the same check. _szOperation appears in the refusal and should be the name the
    // script called, as in "CGame.SetStoryLineFromFile". An empty name reaches the setter
    // unchecked.
    if (!_FileName.IsValid() ||
        Scripting::CheckScriptFile(_FileName, _szOperation, Base::CTypeInfo<Game::CProgressionData>::GetID()))
        (_pGame->*Set)(_FileName);
}

// What the game application offers as a game of the engine's game layer.
void RegisterGameMethods(CAngelScriptCompiler* _pCompiler, const SScriptType& _Game)
{
    DeclareEvent<Handler::LoadEnded>(_pCompiler, "void LoadEndedEvent()", "CLoadEndedEventHandler");
    // GetProfileManager returns the general manager type, which must be registered elsewhere
    // beforehand. The same object is offered as a CSaveManager by GetSaveManager in
    // RegisterGameType.
    _Game.Function("CProfileManager@ GetProfileManager()", [](CTD* _p) { return _p->GetProfileManager(); })
        .Function("bool IsLoading() const", [](CTD* _p) { return _p->IsLoading(); })
        .Function("void LoadSoundMix(const CFileName&in)",
                  [](CTD* _p, const Base::CFileName& _FileName) { LoadSoundMix(_p, Aligned(_FileName)); });
    // Tells a script when loading is over, so that it need not ask IsLoading in each update.
    BindEvent<CTD, Handler::LoadEnded, &CTD::RegisterToEventLoadEnded, &CTD::UnregisterFromEventLoadEnded>(
        _Game, "void RegisterToEventLoadEnded(CLoadEndedEventHandler@+)",
        "void UnregisterFromEventLoadEnded(CLoadEndedEventHandler@+)");
}

// Registers CGame last among the types of this code, because its getters return the player, the
// save manager, the story line, the categories and the level. Its methods are added in three parts
// to the same type: the application's, the game layer's and those of this game.
void RegisterGameType(CAngelScriptCompiler* _pCompiler)
{
    RefType<CTD>(_pCompiler, "CGame");
    const SScriptType Game = TypeOf(_pCompiler, "CGame");
    // Declared once for four events: resumed, paused, credits asked and credits ended.
    DeclareEvent<Handler::Game>(_pCompiler, "void GameEvent(void)", "CGameEventHandler");
    RegisterApplicationMethods(_pCompiler, Game);
    RegisterGameMethods(_pCompiler, Game);
    // SetCurrentLevel goes to EnterLevel and drops its answer, so a script that wants to know
    // whether a level was turned down asks IsLevelRefused. The three progression setters go
    // through SetProgressionFile with the script's name for the operation. The two field script
    // getters ignore the game object, since the failure is kept outside it.
    Game.Function("CPlayer@ GetPlayer() const", [](CTD* _p) { return _p->GetPlayer(); })
        .Function("CSaveManager@ GetSaveManager() const",
                  [](CTD* _p) { return Base::DynamicCast<CSaveManager>(_p->GetProfileManager()); })
        .Function("CAchievementManager@ GetAchievementManager() const",
                  [](CTD* _p) { return _p->GetAchievementManager(); })
        .Function("CStoryLine@ GetStoryLine() const", [](CTD* _p) { return _p->GetStoryLine(); })
        .Function("void SetCurrentLevel(CLevelInfo@)",
                  [](CTD* _p, CTDLevelInfo* _pLevelInfo) { _p->EnterLevel(_pLevelInfo); })
        .Function("bool IsLevelRefused(CLevelInfo@) const",
                  [](CTD* _p, CTDLevelInfo* _pLevelInfo) { return _p->IsLevelRefused(_pLevelInfo); })
        .Function("CLevelCategories@ GetChallengeCategories() const",
                  [](CTD* _p) -> CLevelCategories* { return _p->GetChallengeCategories(); })
        .Function("CLevelCategories@ GetDLCCategories() const",
                  [](CTD* _p) -> CLevelCategories* { return _p->GetDLCCategories(); })
        .Function("void SetStoryLineFromFile(const CFileName&in)",
                  [](CTD* _p, const Base::CFileName& _FileName) {
                      SetProgressionFile<&CTD::SetStoryLineFromFile>(_p, Aligned(_FileName),
                                                                     "CGame.SetStoryLineFromFile");
                  })
        .Function("void SetChallengeCategoriesFromFile(const CFileName&in)",
                  [](CTD* _p, const Base::CFileName& _FileName) {
                      SetProgressionFile<&CTD::SetChallengeCategoriesFromFile>(
                          _p, Aligned(_FileName), "CGame.SetChallengeCategoriesFromFile");
                  })
        .Function("void SetDLCCategoriesFromFile(const CFileName&in)",
                  [](CTD* _p, const Base::CFileName& _FileName) {
                      SetProgressionFile<&CTD::SetDLCCategoriesFromFile>(_p, Aligned(_FileName),
                                                                         "CGame.SetDLCCategoriesFromFile");
                  })
        .Function("void EndCurrentLevel()", [](CTD* _p) { _p->EndCurrentLevel(); })
        .Function("bool EndCurrentLevelForRestart()", [](CTD* _p) { return _p->EndCurrentLevelForRestart(); })
        .Function("CString GetFieldScriptFailureFile() const",
                  [](CTD*) { return Base::CString(TD::GetFieldScriptFailureFile()); })
        .Function("int GetFieldScriptFailureLine() const", [](CTD*) { return TD::GetFieldScriptFailureLine(); })
        .Function("void ShowCredits()", [](CTD* _p) { _p->ShowCredits(); })
        .Function("void HideCredits()", [](CTD* _p) { _p->HideCredits(); })
        .Function("CLevel@ GetLevel()", [](CTD* _p) { return _p->GetCurrentLevel(); })
        .Function("void Pause()", [](CTD* _p) { _p->Pause(); })
        .Function("void Resume()", [](CTD* _p) { _p->Resume(); })
        .Function("bool IsPaused() const", [](CTD* _p) { return _p->IsPaused(); })
        .Function("bool IsServiceAvailable() const", [](CTD* _p) { return _p->IsServiceAvailable(); })
        .Function("bool IsUpToDate() const", [](CTD* _p) { return _p->IsUpToDate(); })
        .Function("bool IsAutoUpdateEnabled() const", [](CTD* _p) { return _p->IsAutoUpdateEnabled(); })
        .Function("bool CanHaveExternalLinks() const", [](CTD* _p) { return _p->CanHaveExternalLinks(); })
        .Function("float GetSplashScreenDelay() const", [](CTD* _p) { return _p->GetSplashScreenDelay(); })
        .Function("uint GetSplashScreenCount() const", [](CTD* _p) { return _p->GetSplashScreenCount(); })
        .Function("void CacheSplashScreens()", [](CTD* _p) { _p->CacheSplashScreens(); })
        .Function("void ClearSplashScreens()", [](CTD* _p) { _p->ClearSplashScreens(); })
        .Function("const CMaterial& GetSplashScreenMaterial(uint) const",
                  [](CTD* _p, uint32_t _uIndex) -> const MaterialHandle& {
                      // Only cached materials can be read: none before caching or
                      // after clearing, whatever the names say.
                      return _uIndex < _p->GetCachedSplashScreenCount() ? _p->GetSplashScreenMaterial(_uIndex)
                                                                         : OutOfRange<MaterialHandle>();
                  })
        .Function("const CString& GetVersion() const",
                  [](CTD* _p) -> const Base::CString& { return _p->GetVersion(); })
        .Function("void SetVeteranMode(bool)", [](CTD* _p, bool _bVeteran) { _p->SetVeteranMode(_bVeteran); })
        .Function("bool IsVeteranModeEnabled()const", [](CTD* _p) { return _p->IsVeteranModeEnabled(); });
    // These events carry no argument, so a handler cannot see which one called it: a script that
    // follows both pausing and resuming needs two handlers, or has to ask IsPaused.
    BindEvent<CTD, Handler::Game, &CTD::RegisterToEventGameResumed, &CTD::UnregisterFromEventGameResumed>(
        Game, "void RegisterToEventGameResumed(CGameEventHandler@+)",
        "void UnregisterFromEventGameResumed(CGameEventHandler@+)");
    BindEvent<CTD, Handler::Game, &CTD::RegisterToEventGamePaused, &CTD::UnregisterFromEventGamePaused>(
        Game, "void RegisterToEventGamePaused(CGameEventHandler@+)", "void UnregisterFromEventGamePaused(CGameEventHandler@+)");
    // Asked and ended frame the credits in the same way as paused and resumed frame a pause, with
    // the same handler type.
    BindEvent<CTD, Handler::Game, &CTD::RegisterToEventCreditsAsked, &CTD::UnregisterFromEventCreditsAsked>(
        Game, "void RegisterToEventCreditsAsked(CGameEventHandler@+)",
        "void UnregisterFromEventCreditsAsked(CGameEventHandler@+)");
    BindEvent<CTD, Handler::Game, &CTD::RegisterToEventCreditsEnded, &CTD::UnregisterFromEventCreditsEnded>(
        Game, "void RegisterToEventCreditsEnded(CGameEventHandler@+)",
        "void UnregisterFromEventCreditsEnded(CGameEventHandler@+)");
    // Beyond what the menus need: debug forms over the running level's field.
    Game.Function("void ShowDebug()",
                  [](CTD* _p)
                  {
                      // The forms' type comes from the GUI's data.
                      const Base::CString strProblem = Game::CGameForm::GetFormProblem(CDebugModule::FormType(),
                                                                                            CDebugModule::kFormType);
                      // An empty text means that the forms can be built. Otherwise the text says
                      // why not, and it is passed on as the reason in the refusal.
                      if (!strProblem.empty())
                      {
                          Scripting::RefuseScriptArgument("ShowDebug", "the debug forms", strProblem);
                          // Leaves before ShowDebug, so a refused request opens nothing and the
                          // level goes on as it was.
                          return;
                      }
                      _p->ShowDebug();
                  })
        .Function("void HideDebug()", [](CTD* _p) { _p->HideDebug(); });

    // The way in for scripts: the other objects are reached from the handle this function returns.
    // It comes after the type because its declaration names CGame.
    Scripting::GuiBinding::RegisterCheckedGlobal(_pCompiler, "CGame@ GetGame()", []() { return GetGame(); });
}

// Has the signature the binding layer expects for being told that a compiler goes away. The
// compiler is not looked at: the subscriptions are kept in one place for the program, so all of
// them are dropped, whichever compiler is meant.
void ForgetCompiler(const CAngelScriptCompiler* /*_pCompiler*/)
{
    CGameSubscriptions::Get().Clear();
}
} // namespace


// The entry point that makes the game's script interface known to a compiler. It expects the
// engine, GUI and math types used in the declarations, such as CString, CFileName, CFloat2 and
// CMaterial, to be registered already. It is meant to run once for each script engine, since the
// engine refuses a type name it already has.
void RegisterScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    CAngelScriptCompiler* pCompiler = Scripting::CheckScriptCompiler(_pScriptCompiler);
    // Without an AngelScript compiler or its engine nothing is registered, and the caller is not
    // told through a return value.
    if (pCompiler == nullptr || pCompiler->GetASEngine() == nullptr)
        return;
    // The clean-up function is handed over before the first type is registered, so it is in place
    // by the time a script could subscribe to anything.
    Scripting::Detail::RememberStatics(&ForgetCompiler);
    // The order of these calls follows the names in the declarations. For example, the tower's
    // GetDisassembler needs the alien, the build event needs the deck element, the map needs the
    // alien and tower handlers, and the level needs the map. A new method that names a type from a
    // later function must be added after that type, as RegisterAlienAndBarney does for the tower.
    RegisterDeckTypes(pCompiler);
    RegisterAlienAndBarney(pCompiler);
    RegisterPlayerTypes(pCompiler);
    RegisterFieldTypes(pCompiler);
    RegisterLevelTypes(pCompiler);
    RegisterProgressionTypes(pCompiler);
    RegisterSaveTypes(pCompiler);
    RegisterGameType(pCompiler);
    // Runs after all the types above, so its declarations can name any of them.
    RegisterSlotWidgetsAPI(pCompiler);
}

// Drops the scripts' subscriptions to the game's events on request, without waiting for a compiler
// to go. It clears the same store as ForgetCompiler, and scripts that should go on receiving
// events have to register again.
void ReleaseScriptSubscriptions()
{
    CGameSubscriptions::Get().Clear();
}
} // namespace TD
