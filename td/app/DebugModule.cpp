/*
 * Shows a debug form for the creeps and towers of one map, from the game's show event until a
 * hide, a level change or the module's end. Showing subscribes to the map and passes the actors
 * already there to the same AddCreepForm and AddTowerForm that later creation events call. m_Forms
 * owns the forms and m_FormActors leads back from a form to its actor, so the two have to change
 * together. DropForms undoes it all.
 */
#include "td/app/DebugModule.h"

#include <vector>

#include "base/Assert.h"
#include "base/String.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/DebugForms.h"
#include "td/level/Level.h"
#include "td/player/Player.h"

namespace TD
{
CDebugModule::CDebugModule(const Base::CCRCString& _Name, GUI::CFocusManager* _pFocusManager, CTD& _Game)
    : GUI::CGuiModule(_Name, _pFocusManager), m_Game(_Game)
{
    m_ShowSubscriber.Set(this, &CDebugModule::OnShowDebug);
    m_HideSubscriber.Set(this, &CDebugModule::OnHideDebug);
    m_LevelChangedSubscriber.Set(this, &CDebugModule::OnLevelChanged);
    // These four are only bound here; OnShowDebug registers them once it has a map.
    m_AlienCreatedSubscriber.Set(this, &CDebugModule::AddCreepForm);
    m_AlienDestroyedSubscriber.Set(this, &CDebugModule::RemoveCreepForm);
    m_TowerCreatedSubscriber.Set(this, &CDebugModule::AddTowerForm);
    m_TowerDestroyedSubscriber.Set(this, &CDebugModule::RemoveTowerForm);
    m_Game.RegisterToEventShowDebug(&m_ShowSubscriber);
    m_Game.RegisterToEventHideDebug(&m_HideSubscriber);
    m_Game.RegisterToEventLevelChanged(&m_LevelChangedSubscriber);
}

CDebugModule::~CDebugModule()
{
    // The GUI manager owns its modules: one a script destroyed goes before
    // the game's release step, which must then find nothing to delete.
    m_Game.ForgetDebugModule(this);
    m_Game.UnregisterFromEventShowDebug(&m_ShowSubscriber);
    m_Game.UnregisterFromEventHideDebug(&m_HideSubscriber);
    m_Game.UnregisterFromEventLevelChanged(&m_LevelChangedSubscriber);
    // Called while the members still exist: hiding a form may come back through OnChildRemoved,
    // which searches m_FormActors.
    DropForms();
}

// A live m_Map also means the forms are already up, so a second show event returns before it could
// register the listeners twice.
void CDebugModule::OnShowDebug()
{
    CLevel* pLevel = m_Game.GetCurrentLevel();
    if (pLevel == nullptr || m_Map.IsAlive())
        return;
    // The level's field, which the player's tools act on too.
    CMap* pMap = pLevel->GetMap();
    if (pMap == nullptr && m_Game.GetPlayer() != nullptr)
        pMap = m_Game.GetPlayer()->GetMap();
    if (pMap == nullptr)
        return;
    m_Map = Base::CHandle<Base::CActor>(pMap);
    pMap->RegisterToEventAlienCreated(&m_AlienCreatedSubscriber);
    pMap->RegisterToEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    pMap->RegisterToEventTowerCreated(&m_TowerCreatedSubscriber);
    pMap->RegisterToEventTowerDestroyed(&m_TowerDestroyedSubscriber);
    std::vector<CCreep*> Creeps;
    std::vector<CTower*> Towers;
    pMap->GetCreeps(&Creeps);
    pMap->GetTowers(&Towers);
    // An actor whose creation event has already made its form is skipped by the check in
    // AddCreepForm or AddTowerForm.
    for (CCreep* pCreep : Creeps)
        AddCreepForm(pCreep);
    for (CTower* pTower : Towers)
        AddTowerForm(pTower);
    Activate();
}

void CDebugModule::OnHideDebug()
{
    if (m_Game.GetCurrentLevel() == nullptr)
        return;
    Deactivate();
    DropForms();
}

// The show and hide listeners stay registered, and with m_Map emptied the next show event can
// start afresh on the new level's map.
void CDebugModule::OnLevelChanged(CLevel* /*_pPrevious*/, CLevel* /*_pCurrent*/)
{
    DropForms();
}

void CDebugModule::DropForms()
{
    // Taken out of the map first: a form's hiding may reach back here.
    std::map<const CTDActor*, std::unique_ptr<Game::CGameForm>> Forms;
    Forms.swap(m_Forms);
    // With this empty, OnChildRemoved finds no entry during the hiding below and releases nothing,
    // so the local map still owns the forms and deletes them.
    m_FormActors.clear();
    for (auto& [pActor, pForm] : Forms)
        if (pForm->IsShown())
            pForm->Hide();
    Forms.clear();
    CMap* pMap = Base::DynamicCast<CMap>(m_Map.Get());
    m_Map = Base::CHandle<Base::CActor>();
    if (pMap == nullptr)
        return;
    pMap->UnregisterFromEventAlienCreated(&m_AlienCreatedSubscriber);
    pMap->UnregisterFromEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    pMap->UnregisterFromEventTowerCreated(&m_TowerCreatedSubscriber);
    pMap->UnregisterFromEventTowerDestroyed(&m_TowerDestroyedSubscriber);
}

void CDebugModule::AddCreepForm(CCreep* _pCreep)
{
    if (_pCreep == nullptr || m_Forms.count(_pCreep) != 0)
        return;
    // Creeps and towers share the counter, which never goes back when a form is dropped: a first
    // creep gets "DebugCreepForm 0", a tower after it "DebugTowerForm 1".
    auto pForm = std::make_unique<CDebugCreepForm>(
        this, Base::CCRCString(Base::CString("DebugCreepForm ") + Base::ConvertToString(m_uFormCounter)), _pCreep);
    pForm->Show();
    // Must come before the move below, which leaves pForm null.
    m_FormActors[pForm.get()] = _pCreep;
    m_Forms[_pCreep] = std::move(pForm);
    ++m_uFormCounter;
}

void CDebugModule::AddTowerForm(CTower* _pTower)
{
    if (_pTower == nullptr || m_Forms.count(_pTower) != 0)
        return;
    auto pForm = std::make_unique<CDebugTowerForm>(
        this, Base::CCRCString(Base::CString("DebugTowerForm ") + Base::ConvertToString(m_uFormCounter)), _pTower);
    pForm->Show();
    m_FormActors[pForm.get()] = _pTower;
    m_Forms[_pTower] = std::move(pForm);
    ++m_uFormCounter;
}

void CDebugModule::RemoveCreepForm(CCreep* _pCreep)
{
    RemoveForm(_pCreep);
}

void CDebugModule::RemoveTowerForm(CTower* _pTower)
{
    RemoveForm(_pTower);
}

// Both entries go before the form is hidden, so OnChildRemoved does not take it for one removed
// from outside. The form is deleted when pForm goes out of scope.
void CDebugModule::RemoveForm(const CTDActor* _pActor)
{
    const auto oIter = m_Forms.find(_pActor);
    Base::Assert(oIter != m_Forms.end(), "oIter != m_Forms.end()", "", 0);
    if (oIter == m_Forms.end())
        return;
    std::unique_ptr<Game::CGameForm> pForm = std::move(oIter->second);
    m_Forms.erase(oIter);
    m_FormActors.erase(pForm.get());
    if (pForm->IsShown())
        pForm->Hide();
}

void CDebugModule::OnChildRemoved(Base::CActor* _pChild)
{
    GUI::CGuiModule::OnChildRemoved(_pChild);
    // The module's own removals (hiding) take the form out of the list first.
    const auto oActor = m_FormActors.find(_pChild);
    if (oActor == m_FormActors.end())
        return;
    ++m_uVisited;
    const auto oForm = m_Forms.find(oActor->second);
    m_FormActors.erase(oActor);
    // The form is let go only if it is still the one listed for that actor.
    if (oForm == m_Forms.end() || oForm->second.get() != _pChild)
        return;
    // Released before the erase, which would otherwise delete a form that the tree is going to
    // delete itself.
    static_cast<void>(oForm->second.release());
    m_Forms.erase(oForm);
}

Game::CGameForm* CDebugModule::FindForm(const CTDActor* _pActor) const
{
    const auto oIter = m_Forms.find(_pActor);
    return oIter != m_Forms.end() ? oIter->second.get() : nullptr;
}
} // namespace TD
