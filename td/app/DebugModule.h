// The GUI module of the debugging forms: between the game layer's ShowDebug
// and HideDebug it keeps one form over every creep and tower of the running
// level's map, made when the actor enters the map and dropped when it
// leaves. A level change drops them all with the module's map listeners, so
// nothing stays subscribed to a map that is going away.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "gui/core/GuiModule.h"

namespace Game
{
class CGameForm;
}

namespace TD
{
class CCreep;
class CLevel;
class CMap;
class CTD;
class CTDActor;
class CTower;

class CDebugModule : public GUI::CGuiModule
{
    BASE_DECLARE_TYPE(CDebugModule, GUI::CGuiModule)
public:
    // Listens to the game's debug events and level changes until destroyed.
    CDebugModule(const Base::CCRCString& _Name, GUI::CFocusManager* _pFocusManager, CTD& _Game);
    ~CDebugModule() override;

    // The GUI window type of the debug forms.
    static constexpr const char* kFormType = "DefaultForm";
    static Base::CCRCString FormType() { return Base::CCRCString(kFormType); }
    // Nothing without a running level; otherwise a form for every creep
    // and tower of its map, and the module turns active.
    void OnShowDebug();
    // Nothing without a running level; otherwise every form goes.
    void OnHideDebug();

    void AddCreepForm(CCreep* _pCreep);
    void AddTowerForm(CTower* _pTower);
    // An actor without a form is reported and left alone.
    void RemoveCreepForm(CCreep* _pCreep);
    void RemoveTowerForm(CTower* _pTower);

    size_t GetFormCount() const { return m_Forms.size(); }
    // Null when the actor has none.
    Game::CGameForm* FindForm(const CTDActor* _pActor) const;
    uint32_t GetFormCounter() const { return m_uFormCounter; }
    // The entries of the form list looked at to tell which form a child
    // leaving the module was, since it was made.
    uint64_t GetFormsVisited() const { return m_uVisited; }

protected:
    // A shown form the tree takes from the module (the module destroyed with
    // its children, by a script) is the tree's to delete: the module lets go.
    void OnChildRemoved(Base::CActor* _pChild) override;

private:
    void OnLevelChanged(CLevel* _pPrevious, CLevel* _pCurrent);
    void RemoveForm(const CTDActor* _pActor);
    // Hides and deletes every form and leaves the map.
    void DropForms();

    CTD& m_Game;
    Base::CEventMemberSubscriber<CDebugModule, void()> m_ShowSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void()> m_HideSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void(CLevel*, CLevel*)> m_LevelChangedSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void(CCreep*)> m_AlienCreatedSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void(CCreep*)> m_AlienDestroyedSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void(CTower*)> m_TowerCreatedSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void(CTower*)> m_TowerDestroyedSubscriber;
    std::map<const CTDActor*, std::unique_ptr<Game::CGameForm>> m_Forms;
    // The actor of each form in m_Forms: a child leaving is found at once,
    // however many forms there are.
    std::unordered_map<const Base::CActor*, const CTDActor*> m_FormActors;
    // The map the four actor listeners are on, while it lives.
    Base::CHandle<Base::CActor> m_Map;
    uint32_t m_uFormCounter = 0;
    uint64_t m_uVisited = 0;
};
} // namespace TD
