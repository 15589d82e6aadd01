// The GUI module of the debugging forms: hidden until the game layer's
// ShowDebug event, hidden again on HideDebug. The forms come with the level
// they inspect.
#pragma once

#include "base/EventSubscriber.h"
#include "gui/core/GuiModule.h"

namespace Game
{
class CGame;
}

namespace TD
{
class CDebugModule : public GUI::CGuiModule
{
    BASE_DECLARE_TYPE(CDebugModule, GUI::CGuiModule)
public:
    // Listens to the game's debug events until destroyed.
    CDebugModule(const Base::CCRCString& _Name, GUI::CFocusManager* _pFocusManager, Game::CGame& _Game);
    ~CDebugModule() override;

private:
    void OnShowDebug() { Show(); }
    void OnHideDebug() { Hide(); }

    Game::CGame& m_Game;
    Base::CEventMemberSubscriber<CDebugModule, void()> m_ShowSubscriber;
    Base::CEventMemberSubscriber<CDebugModule, void()> m_HideSubscriber;
};
} // namespace TD
