/*
 * Creates the debug module hidden and lets two game events switch its visibility; the game must
 * outlive it, because the destructor calls the game to take both subscribers off before they die.
 */
#include "td/level/DebugModule.h"

#include "game/Game.h"

namespace TD
{
CDebugModule::CDebugModule(const Base::CCRCString& _Name, GUI::CFocusManager* _pFocusManager, Game::CGame& _Game)
    : GUI::CGuiModule(_Name, _pFocusManager), m_Game(_Game)
{
    Hide();
    m_ShowSubscriber.Set(this, &CDebugModule::OnShowDebug);
    m_HideSubscriber.Set(this, &CDebugModule::OnHideDebug);
    m_Game.RegisterToEventShowDebug(&m_ShowSubscriber);
    m_Game.RegisterToEventHideDebug(&m_HideSubscriber);
}

CDebugModule::~CDebugModule()
{
    m_Game.UnregisterFromEventShowDebug(&m_ShowSubscriber);
    m_Game.UnregisterFromEventHideDebug(&m_HideSubscriber);
}
} // namespace TD
