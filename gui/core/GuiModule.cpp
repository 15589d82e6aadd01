/*
 * Keeps an ordered list of forms and passes updates, drawing, styles and input on to them. The
 * list and a map of each form's places in it must agree: a form let go leaves a null hole, and the
 * next Forms() call closes the holes and rebuilds the map. Updates and input walk a copy and ask
 * the map before touching a form, since handlers may drop forms on the way. Destroyed forms wait
 * in a queue that Update, Clear and the destructor empty.
 */
#include "gui/core/GuiModule.h"

#include <algorithm>

#include "base/Assert.h"
#include "gui/forms/Form.h"

namespace GUI
{
namespace
{
// Takes out the first match only, which is enough for m_FormsToDestroy: m_Doomed keeps a form from
// being queued twice.
void Erase(std::vector<CForm*>& _Forms, const CForm* _pForm)
{
    auto oIter = std::find(_Forms.begin(), _Forms.end(), _pForm);
    if (oIter != _Forms.end())
        _Forms.erase(oIter);
}

// Every module alive, so that a form freed by another owner (a frame it was
// made a child of) leaves them all.
std::vector<CGuiModule*>& LiveModules()
{
    // Allocated once and never freed, so modules and forms destroyed during program exit still
    // find a valid list.
    static auto* s_pModules = new std::vector<CGuiModule*>();
    return *s_pModules;
}
} // namespace

CGuiModule::CGuiModule(const Base::CCRCString& _Name, CFocusManager* _pFocusManager)
    : m_pFocusManager(_pFocusManager), m_Name(_Name)
{
    Activate();
    m_FocusSubscriber.Set(_pFocusManager, &CFocusManager::OnFocusChanged);
    LiveModules().push_back(this);
}

CGuiModule::~CGuiModule()
{
    // Gone for scripts before anything of it is torn down.
    Base::CHandled<CGuiModule>::ReleaseHandleId();
    for (CForm* pForm : Forms())
        pForm->FocusChanged.RemoveSubscriber(&m_FocusSubscriber);
    // Runs while the module is still listed, so OnFormDestroyed can reach its queue if one
    // deletion frees another form.
    DeleteFormsToDestroy();
    std::vector<CGuiModule*>& Modules = LiveModules();
    Modules.erase(std::find(Modules.begin(), Modules.end(), this));
}

void CGuiModule::Hold(CForm* _pForm)
{
    // The place is the raw size, holes included, because LetGo uses it as an index before the
    // holes are closed.
    m_Held[_pForm].push_back(m_Forms.size());
    m_Forms.push_back(_pForm);
}

// Gives up one place only, the earliest, so a form added twice stays held once. For the list A, B,
// A, letting A go gives null, B, A and leaves A with place 2; no other entry moves, so the other
// places stay valid.
void CGuiModule::LetGo(const CForm* _pForm)
{
    const auto oHeld = m_Held.find(_pForm);
    if (oHeld == m_Held.end())
        return;
    ++m_uFormsLookedAt;
    m_Forms[oHeld->second.front()] = nullptr;
    ++m_uFormHoles;
    oHeld->second.erase(oHeld->second.begin());
    // HoldsForm only tests for the key, so an entry without places must not stay.
    if (oHeld->second.empty())
        m_Held.erase(oHeld);
}

const std::vector<CForm*>& CGuiModule::Forms() const
{
    if (m_uFormHoles != 0)
    {
        m_uFormsLookedAt += m_Forms.size();
        m_uFormHoles = 0;
        std::erase(m_Forms, nullptr);
        // Only the place lists are emptied: each key still has a form in the list, so the loop
        // below refills it. From null, B, A the places become B 0 and A 1.
        for (auto& Held : m_Held)
            Held.second.clear();
        for (size_t i = 0; i < m_Forms.size(); ++i)
            m_Held[m_Forms[i]].push_back(i);
    }
    return m_Forms;
}

void CGuiModule::OnFormDestroyed(CForm* _pForm)
{
    for (CGuiModule* pModule : LiveModules())
    {
        // A form added more than once needs one LetGo for each place.
        while (pModule->HoldsForm(_pForm))
            pModule->LetGo(_pForm);
        if (pModule->m_Doomed.erase(_pForm) != 0)
            Erase(pModule->m_FormsToDestroy, _pForm);
        if (pModule->m_pFocusManager != nullptr)
            pModule->m_pFocusManager->ForgetForm(_pForm);
    }
}

void CGuiModule::OnFormHidden(const CForm* _pForm)
{
    for (CGuiModule* pModule : LiveModules())
    {
        if (pModule->m_pFocusManager != nullptr)
            pModule->m_pFocusManager->OnFormHidden(_pForm);
    }
}

bool CGuiModule::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    // A form's update may remove or destroy forms: the walk goes over a copy
    // and skips the forms no longer held.
    const std::vector<CForm*> Held = Forms();
    for (CForm* pForm : Held)
    {
        if (HoldsForm(pForm))
            pForm->Update(_fDeltaTime);
    }
    DeleteFormsToDestroy();
    return true;
}

void CGuiModule::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!m_bVisible)
        return;
    // Goes over the list itself, not a copy, so a form's Render must not add or remove forms. The
    // form added last is drawn last.
    for (CForm* pForm : Forms())
        pForm->Render(_pTarget);
}

void CGuiModule::AddForm(CForm* _pForm)
{
    if (_pForm == nullptr)
    {
        BASE_ASSERT(_pForm);
        return;
    }
    // A form dropped by Clear(false) still lists the subscriber: one entry
    // is enough.
    _pForm->FocusChanged.RemoveSubscriber(&m_FocusSubscriber);
    _pForm->FocusChanged.AddSubscriber(&m_FocusSubscriber);
    Hold(_pForm);
}

void CGuiModule::Unsubscribe(CForm* _pForm)
{
    _pForm->FocusChanged.RemoveSubscriber(&m_FocusSubscriber);
    LetGo(_pForm);
    m_pFocusManager->RemoveForm(_pForm);
}

void CGuiModule::RemoveForm(CForm* _pForm)
{
    if (_pForm == nullptr)
        return;
    Unsubscribe(_pForm);
}

void CGuiModule::DestroyForm(CForm* _pForm)
{
    if (_pForm == nullptr)
        return;
    RemoveForm(_pForm);
    // The form is off the list but its memory stays until DeleteFormsToDestroy. A second call
    // finds it in m_Doomed and does not queue it again.
    if (m_Doomed.insert(_pForm).second)
        m_FormsToDestroy.push_back(_pForm);
}

void CGuiModule::Clear(bool _bDestroy, const CForm* _pKeep)
{
    CForm* pKept = nullptr;
    if (_pKeep != nullptr && HoldsForm(_pKeep))
        pKept = const_cast<CForm*>(_pKeep);
    // Taken out of the list at once, each kept by handle: a form's
    // destructor may take others with it, which are then passed over.
    std::vector<Base::CHandle<CForm>> Forms;
    if (_bDestroy)
    {
        Forms.reserve(m_Forms.size());
        for (CForm* pForm : this->Forms())
            Forms.emplace_back(pForm);
    }
    m_Forms.clear();
    // Must go to zero with the list: GetFormCount subtracts it from the size, and 0 minus 2 would
    // wrap to a huge count.
    m_uFormHoles = 0;
    m_Held.clear();
    if (pKept != nullptr)
        Hold(pKept);
    for (const Base::CHandle<CForm>& Form : Forms)
    {
        CForm* pForm = Form.Get();
        if (pForm == nullptr || pForm == pKept)
            continue;
        pForm->FocusChanged.RemoveSubscriber(&m_FocusSubscriber);
        m_pFocusManager->RemoveForm(pForm);
        DestroyWindow(pForm);
    }
    DeleteFormsToDestroy();
}

std::vector<CForm*> CGuiModule::TakeForms(const CForm* _pKeep)
{
    std::vector<CForm*> Taken = Forms();
    m_Forms.clear();
    m_Held.clear();
    size_t uKept = 0;
    for (CForm* pForm : Taken)
    {
        if (pForm == _pKeep)
        {
            Hold(pForm);
            continue;
        }
        pForm->FocusChanged.RemoveSubscriber(&m_FocusSubscriber);
        m_pFocusManager->RemoveForm(pForm);
        // Packs the taken forms into the same vector; the write place never passes the read place.
        // From A, B, C with B kept, C moves to place 1 and the resize leaves A, C.
        Taken[uKept++] = pForm;
    }
    Taken.resize(uKept);
    return Taken;
}

void CGuiModule::DeleteFormsToDestroy()
{
    // Taken off the list a round at a time, each kept by handle: a form's
    // destructor may queue more, or free another of the round with its
    // subtree.
    while (!m_FormsToDestroy.empty())
    {
        std::vector<Base::CHandle<CForm>> Round;
        Round.reserve(m_FormsToDestroy.size());
        for (CForm* pForm : m_FormsToDestroy)
            Round.emplace_back(pForm);
        // Emptied before any deletion, so forms queued by a destructor land in a fresh queue and
        // make the outer loop run again.
        m_FormsToDestroy.clear();
        m_Doomed.clear();
        for (const Base::CHandle<CForm>& Form : Round)
        {
            if (CForm* pForm = Form.Get())
                DestroyWindow(pForm);
        }
    }
}

CForm* CGuiModule::GetForm(const Base::CString& _strName) const
{
    const Base::CCRCString Name(_strName);
    for (CForm* pForm : Forms())
    {
        if (pForm->GetName() == Name)
            return pForm;
    }
    return nullptr;
}

CForm* CGuiModule::GetForm(uint32_t _Index) const
{
    // Forms() closes the holes first, so m_Forms can be read directly below and _Index counts only
    // forms still held.
    if (_Index >= Forms().size())
    {
        BASE_ASSERT_MSG(_Index < m_Forms.size(), "Index out of bounds");
        return nullptr;
    }
    return m_Forms[_Index];
}

bool CGuiModule::HoldsForm(const CForm* _pForm) const
{
    // Compares the address without reading the form, so the walks over copies may ask about a form
    // already freed.
    return m_Held.count(_pForm) != 0;
}

bool CGuiModule::IsWaitingForDeletion(const CForm* _pForm) const
{
    return m_Doomed.count(_pForm) != 0;
}

void CGuiModule::ApplyStyle(const Engine::CResourceHandle& _Style)
{
    for (CForm* pForm : Forms())
        pForm->SetStyle(_Style);
}

template <class TCall>
bool CGuiModule::OfferToForms(TCall&& _Call)
{
    if (!m_bHandlesInputs || !m_bVisible)
        return false;
    const std::vector<CForm*> Held = Forms();
    // Of A, B and C with B hidden, C is asked first, then A.
    for (auto oIter = Held.rbegin(); oIter != Held.rend(); ++oIter)
    {
        // A handler may have switched the module's input off, or destroyed
        // the module (whose deletion waits for this offer to return).
        if (!m_bHandlesInputs)
            return false;
        CForm* pForm = *oIter;
        if (!HoldsForm(pForm) || !pForm->IsVisible())
            continue;
        if (_Call(pForm))
            return true;
    }
    return false;
}

bool CGuiModule::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnMouseButtonDown(_Mouse, _Button); });
}

bool CGuiModule::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnMouseButtonUp(_Mouse, _Button); });
}

bool CGuiModule::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnMouseMove(_Mouse, _Delta); });
}

bool CGuiModule::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnMouseWheel(_Mouse, _fDelta); });
}

bool CGuiModule::OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnKeyDown(_Keyboard, _Key); });
}

bool CGuiModule::OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnKeyUp(_Keyboard, _Key); });
}

bool CGuiModule::OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnKeyHeld(_Keyboard, _Key); });
}

bool CGuiModule::OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char)
{
    return OfferToForms([&](CForm* _pForm) { return _pForm->OnChar(_Keyboard, _Char); });
}
} // namespace GUI
