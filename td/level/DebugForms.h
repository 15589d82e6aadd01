// The debugging forms over one creep or tower: its animation's name, and a
// creep's hit points with a life gauge or a tower's reload gauge. They follow
// their actor every frame while the debug module shows them. Their content
// is the module's windows, which a script may clear: it is held by handle.
#pragma once

#include "base/Handle.h"
#include "game/GameForm.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Text.h"

namespace TD
{
class CCreep;
class CTDActor;
class CTower;

class CDebugCreepForm : public Game::CGameForm
{
    BASE_DECLARE_TYPE(CDebugCreepForm, Game::CGameForm)
public:
    static constexpr float Width = 85.0f;
    static constexpr float Height = 40.0f;

    // The form's window is shown at once; its content comes with Show.
    CDebugCreepForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _Name, CCreep* _pCreep);

    bool Update(float _fDeltaTime) override;

    CCreep* GetCreep() const { return m_pCreep; }
    GUI::CText* GetNameText() const { return m_Name.Get(); }
    GUI::CText* GetHitPointText() const { return m_HitPoints.Get(); }
    GUI::CGauge* GetLifeGauge() const { return m_Life.Get(); }

    // "HP: " and the life's whole part; a negative life shows 0.
    static Base::CString FormatHitPoints(float _fLife);

protected:
    void OnShow() override;

private:
    // Cleared with the form: the module drops it as the creep goes.
    CCreep* m_pCreep;
    bool m_bBuilt = false;
    Base::CHandle<GUI::CText> m_Name;
    Base::CHandle<GUI::CText> m_HitPoints;
    Base::CHandle<GUI::CGauge> m_Life;
};

class CDebugTowerForm : public Game::CGameForm
{
    BASE_DECLARE_TYPE(CDebugTowerForm, Game::CGameForm)
public:
    static constexpr float Width = 85.0f;
    static constexpr float Height = 25.0f;

    CDebugTowerForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _Name, CTower* _pTower);

    bool Update(float _fDeltaTime) override;

    CTower* GetTower() const { return m_pTower; }
    GUI::CText* GetNameText() const { return m_Name.Get(); }
    GUI::CGauge* GetReloadGauge() const { return m_Reload.Get(); }

protected:
    void OnShow() override;

private:
    CTower* m_pTower;
    bool m_bBuilt = false;
    Base::CHandle<GUI::CText> m_Name;
    Base::CHandle<GUI::CGauge> m_Reload;
};
} // namespace TD
