/*
 * Builds a small panel of text and gauge over a creep or a tower and keeps it in step with that
 * actor. The constructors show the form's window; OnShow places it, creates the widgets from the
 * factory's window types and keeps handles to them. Update does its own work only after OnShow has
 * found a form, and reads the actor again through a plain pointer, so the actor must outlive the
 * form's updates. A widget that was never made or has since gone gives a null handle, and its
 * refresh is skipped.
 */
#include "td/level/DebugForms.h"

#include <cmath>
#include <cstdint>

#include "base/TypeInfo.h"
#include "gui/core/GuiManager.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Text.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/GameServices.h"

namespace TD
{
namespace
{
constexpr float ContentWidth = 75.0f;
constexpr float TextHeight = 15.0f;
constexpr float GaugeHeight = 5.0f;
// With ContentWidth it fills the forms' Width exactly: 5 on the left, 75 of content and 5 on the
// right make 85. Change one and the others must follow.
constexpr float Margin = 5.0f;

// A component of the factory's type, checked to be of class T, placed in the
// form as its last child. The types come from the GUI's data, which may lack
// one or make it of another class: that part is reported and left out, the
// form shows the rest.
template <class T>
T* AddComponent(GUI::CForm* _pForm, const char* _szType, const char* _szName, float _fY, float _fHeight)
{
    GUI::CComponentFactory* pFactory = GetGameServices().GetGuiManager()->GetComponentFactory();
    const Base::CCRCString Type(_szType);
    GUI::CWindow* pWindow = pFactory->HasCreationInstruction(Type)
                                ? pFactory->CreateComponent(Type, Base::CCRCString(_szName))
                                : nullptr;
    T* pComponent = Base::DynamicCast<T>(pWindow);
    if (pComponent == nullptr)
    {
        // A window of the wrong class has not joined the form, which therefore will not delete it,
        // so it goes back to the factory here.
        GUI::CComponentFactory::DestroyComponent(pWindow);
        // The window may just have been destroyed: from here its pointer is only compared with
        // null, to tell a missing type from a wrong class.
        Base::AssertMsg(false, "!_bAssertIfNULL || (_bAssertIfNULL && p)",
                        (Base::CString("The GUI's window type ") + _szType +
                         (pWindow == nullptr ? " is missing" : " is of another class") +
                         ": the debug form goes without it")
                            .c_str(),
                        "", 0);
        return nullptr;
    }
    // In pixels within the form: the relative setters would take these as
    // fractions of the screen.
    _pForm->AddChildOnEnd(pComponent);
    pComponent->SetAbsolutePosition(CFloat2(Margin, _fY));
    pComponent->SetAbsoluteSize(CSize2f(ContentWidth, _fHeight));
    return pComponent;
}

// Where the form's corner goes: the actor's position less its pivot.
CFloat2 FormCorner(const CTDActor& _Actor)
{
    return _Actor.GetPosition() - _Actor.GetPivot();
}

float ReloadProgress(const CTower& _Tower)
{
    return _Tower.GetParams().m_fShootingDelay - _Tower.GetShootTimer();
}
} // namespace

CDebugCreepForm::CDebugCreepForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _Name, CCreep* _pCreep)
    : Game::CGameForm(_pModule, Base::CCRCString("DefaultForm"), _Name), m_pCreep(_pCreep)
{
    if (GUI::CForm* pForm = GetForm())
        pForm->Show();
}

// The fraction is cut, not rounded: 37.9 shows 37 and 0.6 shows 0. The upper bound becomes 2 to
// the power 32 as a float, and a life that high shows UINT32_MAX, since converting it to uint32_t
// would be undefined.
Base::CString CDebugCreepForm::FormatHitPoints(float _fLife)
{
    // Not a number or negative: nothing left to show.
    const uint32_t uLife = _fLife >= 1.0f ? (_fLife >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(_fLife)) : 0;
    return Base::CString("HP: ") + Base::ConvertToString(uLife);
}

void CDebugCreepForm::OnShow()
{
    GUI::CForm* pForm = GetForm();
    if (pForm == nullptr)
        return;
    // Set only once a form is there; without one, Update keeps returning early and never touches
    // the creep.
    m_bBuilt = true;
    pForm->SetAbsolutePosition(FormCorner(*m_pCreep));
    pForm->SetAbsoluteSize(CSize2f(Width, Height));
    if (GUI::CText* pName = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", 0.0f, TextHeight))
    {
        // No text yet: Update writes the animation's name, which changes as the creep plays.
        pName->SetStyleClassName(Base::CCRCString("Text"));
        m_Name = Base::CHandle<GUI::CText>(pName);
    }
    if (GUI::CText* pHitPoints = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", TextHeight, TextHeight))
    {
        pHitPoints->SetText(Base::ConvertToString(m_pCreep->GetLife()));
        pHitPoints->SetStyleClassName(Base::CCRCString("Text"));
        m_HitPoints = Base::CHandle<GUI::CText>(pHitPoints);
    }
    // Third row: it starts at 30 and ends at 35, inside the form's Height of 40.
    if (GUI::CGauge* pLife = AddComponent<GUI::CGauge>(pForm, "DefaultGauge", "Life", 2.0f * TextHeight, GaugeHeight))
    {
        // The range is set once, here; Update moves only the value.
        pLife->SetMaxValue(m_pCreep->GetBaseLife());
        pLife->SetMinValue(0.0f);
        pLife->SetValue(m_pCreep->GetLife());
        m_Life = Base::CHandle<GUI::CGauge>(pLife);
    }
}

bool CDebugCreepForm::Update(float _fDeltaTime)
{
    // The base goes first, and its false is passed on before the creep is read.
    if (!Game::CGameForm::Update(_fDeltaTime))
        return false;
    // Before its first showing there is nothing to follow with.
    if (!m_bBuilt)
        return true;
    if (GUI::CForm* pForm = GetForm())
        pForm->SetAbsolutePosition(FormCorner(*m_pCreep));
    if (GUI::CText* pName = m_Name.Get())
        pName->SetText(m_pCreep->GetAnimationName());
    if (GUI::CText* pHitPoints = m_HitPoints.Get())
        pHitPoints->SetText(FormatHitPoints(m_pCreep->GetLife()));
    if (GUI::CGauge* pLife = m_Life.Get())
        pLife->SetValue(m_pCreep->GetLife());
    return true;
}

CDebugTowerForm::CDebugTowerForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _Name, CTower* _pTower)
    : Game::CGameForm(_pModule, Base::CCRCString("DefaultForm"), _Name), m_pTower(_pTower)
{
    if (GUI::CForm* pForm = GetForm())
        pForm->Show();
}

// One row fewer than the creep's form: the gauge starts at 15 and ends at 20, inside the Height of
// 25.
void CDebugTowerForm::OnShow()
{
    GUI::CForm* pForm = GetForm();
    if (pForm == nullptr)
        return;
    m_bBuilt = true;
    pForm->SetAbsolutePosition(FormCorner(*m_pTower));
    pForm->SetAbsoluteSize(CSize2f(Width, Height));
    if (GUI::CText* pName = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", 0.0f, TextHeight))
    {
        pName->SetStyleClassName(Base::CCRCString("Text"));
        m_Name = Base::CHandle<GUI::CText>(pName);
    }
    if (GUI::CGauge* pReload = AddComponent<GUI::CGauge>(pForm, "DefaultGauge", "Life", TextHeight, GaugeHeight))
    {
        // The same delay ReloadProgress subtracts from, so a timer at 0 fills the gauge exactly.
        pReload->SetMaxValue(m_pTower->GetParams().m_fShootingDelay);
        pReload->SetMinValue(0.0f);
        pReload->SetValue(ReloadProgress(*m_pTower));
        m_Reload = Base::CHandle<GUI::CGauge>(pReload);
    }
}

bool CDebugTowerForm::Update(float _fDeltaTime)
{
    if (!Game::CGameForm::Update(_fDeltaTime))
        return false;
    // Before its first showing there is nothing to follow with.
    if (!m_bBuilt)
        return true;
    if (GUI::CForm* pForm = GetForm())
        pForm->SetAbsolutePosition(FormCorner(*m_pTower));
    if (GUI::CText* pName = m_Name.Get())
        pName->SetText(m_pTower->GetAnimationName());
    if (GUI::CGauge* pReload = m_Reload.Get())
        pReload->SetValue(ReloadProgress(*m_pTower));
    return true;
}
} // namespace TD
