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
constexpr float Margin = 5.0f;

// A component of the factory's type, checked to be of class T (fatal
// otherwise), placed in the form as its last child.
template <class T>
T* AddComponent(GUI::CForm* _pForm, const char* _szType, const char* _szName, float _fY, float _fHeight)
{
    GUI::CWindow* pWindow =
        GetGameServices().GetGuiManager()->GetComponentFactory()->CreateComponent(Base::CCRCString(_szType), Base::CCRCString(_szName));
    T* pComponent = Base::DynamicCast<T>(pWindow);
    if (pComponent == nullptr)
    {
        // Nothing built may outlive the fatal error should its handler return.
        GUI::CComponentFactory::DestroyComponent(pWindow);
        Base::ReportBadCast();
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
    GetForm()->Show();
}

Base::CString CDebugCreepForm::FormatHitPoints(float _fLife)
{
    // Not a number or negative: nothing left to show.
    const uint32_t uLife = _fLife >= 1.0f ? (_fLife >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(_fLife)) : 0;
    return Base::CString("HP: ") + Base::ConvertToString(uLife);
}

void CDebugCreepForm::OnShow()
{
    GUI::CForm* pForm = GetForm();
    pForm->SetAbsolutePosition(FormCorner(*m_pCreep));
    pForm->SetAbsoluteSize(CSize2f(Width, Height));
    m_pName = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", 0.0f, TextHeight);
    m_pName->SetStyleClassName(Base::CCRCString("Text"));
    m_pHitPoints = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", TextHeight, TextHeight);
    m_pHitPoints->SetText(Base::ConvertToString(m_pCreep->GetLife()));
    m_pHitPoints->SetStyleClassName(Base::CCRCString("Text"));
    m_pLife = AddComponent<GUI::CGauge>(pForm, "DefaultGauge", "Life", 2.0f * TextHeight, GaugeHeight);
    m_pLife->SetMaxValue(m_pCreep->GetBaseLife());
    m_pLife->SetMinValue(0.0f);
    m_pLife->SetValue(m_pCreep->GetLife());
}

bool CDebugCreepForm::Update(float _fDeltaTime)
{
    if (!Game::CGameForm::Update(_fDeltaTime))
        return false;
    if (m_pName == nullptr)
        return true;
    m_pName->SetText(m_pCreep->GetAnimationName());
    GetForm()->SetAbsolutePosition(FormCorner(*m_pCreep));
    m_pHitPoints->SetText(FormatHitPoints(m_pCreep->GetLife()));
    m_pLife->SetValue(m_pCreep->GetLife());
    return true;
}

CDebugTowerForm::CDebugTowerForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _Name, CTower* _pTower)
    : Game::CGameForm(_pModule, Base::CCRCString("DefaultForm"), _Name), m_pTower(_pTower)
{
    GetForm()->Show();
}

void CDebugTowerForm::OnShow()
{
    GUI::CForm* pForm = GetForm();
    pForm->SetAbsolutePosition(FormCorner(*m_pTower));
    pForm->SetAbsoluteSize(CSize2f(Width, Height));
    m_pName = AddComponent<GUI::CText>(pForm, "Text", "Hitpoints", 0.0f, TextHeight);
    m_pName->SetStyleClassName(Base::CCRCString("Text"));
    m_pReload = AddComponent<GUI::CGauge>(pForm, "DefaultGauge", "Life", TextHeight, GaugeHeight);
    m_pReload->SetMaxValue(m_pTower->GetParams().m_fShootingDelay);
    m_pReload->SetMinValue(0.0f);
    m_pReload->SetValue(ReloadProgress(*m_pTower));
}

bool CDebugTowerForm::Update(float _fDeltaTime)
{
    if (!Game::CGameForm::Update(_fDeltaTime))
        return false;
    if (m_pName == nullptr)
        return true;
    m_pName->SetText(m_pTower->GetAnimationName());
    GetForm()->SetAbsolutePosition(FormCorner(*m_pTower));
    m_pReload->SetValue(ReloadProgress(*m_pTower));
    return true;
}
} // namespace TD
