// The debugging forms over one creep or tower: its animation's name, and a
// creep's hit points with a life gauge or a tower's reload gauge. They follow
// their actor every frame while the debug module shows them.
#pragma once

#include "game/GameForm.h"

namespace GUI
{
class CGauge;
class CText;
} // namespace GUI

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
    GUI::CText* GetNameText() const { return m_pName; }
    GUI::CText* GetHitPointText() const { return m_pHitPoints; }
    GUI::CGauge* GetLifeGauge() const { return m_pLife; }

    // "HP: " and the life's whole part; a negative life shows 0.
    static Base::CString FormatHitPoints(float _fLife);

protected:
    void OnShow() override;

private:
    CCreep* m_pCreep;
    GUI::CText* m_pName = nullptr;
    GUI::CText* m_pHitPoints = nullptr;
    GUI::CGauge* m_pLife = nullptr;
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
    GUI::CText* GetNameText() const { return m_pName; }
    GUI::CGauge* GetReloadGauge() const { return m_pReload; }

protected:
    void OnShow() override;

private:
    CTower* m_pTower;
    GUI::CText* m_pName = nullptr;
    GUI::CGauge* m_pReload = nullptr;
};
} // namespace TD
