// The input manager of a main window: each frame it empties the window's
// event queue through the platform's pump, and the window procedure of the
// manager registered for the window records every message.
#pragma once

#include <cstdint>

#include "engine/app/InputManager.h"

namespace Engine
{
class CWin32InputManager : public CInputManager
{
    BASE_DECLARE_TYPE(CWin32InputManager, CInputManager)
public:
    // Registered as the manager of the window until destroyed.
    explicit CWin32InputManager(uint32_t _hWnd);
    ~CWin32InputManager() override;

    uint32_t GetWindow() const { return m_hWnd; }
    // Null when no manager is registered for the window.
    static CWin32InputManager* FromWindow(uint32_t _hWnd);

    void OnFrameShown(uint32_t _uFrame) override;

protected:
    void PumpMessages() override;

private:
    uint32_t m_hWnd;
};
} // namespace Engine
