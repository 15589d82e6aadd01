/*
 * Hands window messages to input managers through one map from window ID to manager, shared by the
 * whole process. The constructor enters a manager there, and the destructor takes it out. During a
 * pump the window procedure looks up the receiver of each message by its window ID.
 */
#include "engine/app/Win32InputManager.h"

#include <map>

#include "platform/sdl/MessagePump.h"

namespace Engine
{
namespace
{
std::map<uint32_t, CWin32InputManager*>& GetManagers()
{
    static std::map<uint32_t, CWin32InputManager*> s_Managers;
    return s_Managers;
}

// A message for a window without a manager (other windows, or one that
// arrives before the manager exists) gets the default processing only.
class CWindowProcedure : public Platform::SDL::IWindowProcedure
{
public:
    bool OnWindowMessage(uint32_t _uWindowID, const Platform::SDL::SWindowMessage& _Message) override
    {
        CWin32InputManager* pManager = CWin32InputManager::FromWindow(_uWindowID);
        return pManager != nullptr && pManager->WindowProc(_Message);
    }
};
} // namespace

CWin32InputManager::CWin32InputManager(uint32_t _hWnd) : m_hWnd(_hWnd)
{
    GetManagers()[m_hWnd] = this;
}

CWin32InputManager::~CWin32InputManager()
{
    auto oIter = GetManagers().find(m_hWnd);
    // A later manager for the same window replaces the entry, so an older one must not erase what
    // is no longer its own.
    if (oIter != GetManagers().end() && oIter->second == this)
        GetManagers().erase(oIter);
}

CWin32InputManager* CWin32InputManager::FromWindow(uint32_t _hWnd)
{
    auto oIter = GetManagers().find(_hWnd);
    return oIter != GetManagers().end() ? oIter->second : nullptr;
}

void CWin32InputManager::OnFrameShown(uint32_t _uFrame)
{
    Platform::SDL::NoteFrameShown(_uFrame);
}

void CWin32InputManager::PumpMessages()
{
    CWindowProcedure Procedure;
    Platform::SDL::PumpMessages(Procedure);
}
} // namespace Engine
