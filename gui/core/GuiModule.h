// A named layer of forms. Modules are drawn in the order they were created and
// asked for input the other way round; inside a module the form added last
// is asked first. A module only takes input once it is told to.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/core/FocusManager.h"

namespace GUI
{
class CForm;

// Scripts hold a module through a handle of its own family (the second
// base), not the actor's: a module they kept past DestroyModule is refused by
// its id, even when a new module sits at its address.
class CGuiModule : public Base::CActor, public Engine::IRenderable, public Base::CHandled<CGuiModule>
{
    BASE_DECLARE_TYPE(CGuiModule, Base::CActor)
public:
    using HandleFamily = CGuiModule;
    using Base::CHandled<CGuiModule>::GetHandleId;
    using Base::CHandled<CGuiModule>::GetFamilyTag;
    // Active, visible and deaf to input.
    CGuiModule(const Base::CCRCString& _Name, CFocusManager* _pFocusManager);
    // Its subscription leaves every form that outlives it, the forms dropped
    // by Clear(false) included, as any subscriber does.
    ~CGuiModule() override;

    // Updates the forms, then deletes those destroyed meanwhile.
    bool Update(float _fDeltaTime) override;
    void Render(Engine::CRenderTarget*& _pTarget) override;

    // Adding a form does not show it.
    void AddForm(CForm* _pForm);
    // The form is handed back to the caller, not deleted.
    void RemoveForm(CForm* _pForm);
    // Removed at once, deleted at the next update: safe from inside the
    // form's own event.
    void DestroyForm(CForm* _pForm);
    // With _bDestroy every form is unsubscribed and deleted; without, the
    // forms are only dropped from the list. _pKeep, when the module holds
    // it, stays as it is (the GUI's own overlay, which a script may not
    // clear away).
    void Clear(bool _bDestroy, const CForm* _pKeep = nullptr);
    // Every form but _pKeep leaves the module as RemoveForm lets it go, in
    // the list's order; they are handed to the caller.
    std::vector<CForm*> TakeForms(const CForm* _pKeep = nullptr);

    void ActivateInputHandle() { m_bHandlesInputs = true; }
    void DeactivateInputHandle() { m_bHandlesInputs = false; }
    bool DoesHandleInputs() const { return m_bHandlesInputs; }
    void Show() { m_bVisible = true; }
    void Hide() { m_bVisible = false; }
    bool IsVisible() const { return m_bVisible; }

    const Base::CCRCString& GetName() const { return m_Name; }
    CForm* GetForm(const Base::CString& _strName) const;
    uint32_t GetFormCount() const { return uint32_t(m_Forms.size() - m_uFormHoles); }
    CForm* GetForm(uint32_t _Index) const;
    bool HoldsForm(const CForm* _pForm) const;
    // Destroyed, to be deleted at the next update.
    bool IsWaitingForDeletion(const CForm* _pForm) const;
    // The entries of the form list looked at or moved to take forms off it,
    // since the module was made.
    uint64_t GetFormsLookedAt() const { return m_uFormsLookedAt; }
    void ApplyStyle(const Engine::CResourceHandle& _Style);

    // A form being freed, by whoever frees it: no module holds it, destroys
    // it later or gives it the focus again.
    static void OnFormDestroyed(CForm* _pForm);
    // A form being hidden, by whoever hides it: a focus stack it stands in
    // without the focus learns it there.
    static void OnFormHidden(const CForm* _pForm);

    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button);
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button);
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta);
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta);
    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key);
    bool OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key);
    bool OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key);
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char);

private:
    // Visible forms from the last added to the first until one takes the
    // call; forms removed by a handler meanwhile are skipped.
    template <class TCall>
    bool OfferToForms(TCall&& _Call);
    void Unsubscribe(CForm* _pForm);
    void DeleteFormsToDestroy();
    // m_Forms and m_Held change together.
    void Hold(CForm* _pForm);
    void LetGo(const CForm* _pForm);
    // The forms in order, without holes.
    const std::vector<CForm*>& Forms() const;

    Base::CEventMemberSubscriber<CFocusManager, void(CForm*)> m_FocusSubscriber;
    CFocusManager* m_pFocusManager;
    // A form let go leaves a hole (null) in its place, closed at the next
    // read: a script may let many go one call at a time.
    mutable std::vector<CForm*> m_Forms;
    mutable size_t m_uFormHoles = 0;
    // Where each form stands in m_Forms, first place first: whether the
    // module holds a form is asked per form in every update and input offer,
    // at any count.
    mutable std::unordered_map<const CForm*, std::vector<size_t>> m_Held;
    std::vector<CForm*> m_FormsToDestroy;
    // The same forms, asked for by every script's window check.
    std::unordered_set<const CForm*> m_Doomed;
    Base::CCRCString m_Name;
    mutable uint64_t m_uFormsLookedAt = 0;
    bool m_bHandlesInputs = false;
    bool m_bVisible = true;
};
} // namespace GUI
