// The actor that turns the main window's messages into per-frame mouse and
// keyboard states and listener calls. Each update settles last frame's
// states, reads the window's pending messages through the platform's pump,
// then lets the devices tell their listeners, mouse first.
#pragma once

#include <vector>

#include "base/Actor.h"

namespace Platform::SDL
{
struct SWindowMessage;
} // namespace Platform::SDL

namespace Engine
{
class CKeyboard;
class CMouse;
class IHandlesFocusEvents;

class CInputManager : public Base::CActor
{
    BASE_DECLARE_TYPE(CInputManager, Base::CActor)
public:
    CInputManager();
    ~CInputManager() override;

    // Runs the actor update; when the manager is active: forgets last frame's
    // characters, moves both devices to a new frame, pumps the messages,
    // dispatches the mouse, then the keyboard, then each typed character.
    bool Update(float _fDeltaTime) override;
    // The platform switches its text input on and off here; nothing by default.
    virtual void SetTextInputActive(bool /*_bActive*/) {}
    // Told by the application once each frame is shown, with its number, so
    // the messages after it can tell on which frame the player acted.
    virtual void OnFrameShown(uint32_t /*_uFrame*/) {}

    // The main window's procedure: records one message into the devices and
    // the focus listeners. Returns true when the window's default processing
    // must be skipped (only the key-menu system command: Alt alone must not
    // open the window menu).
    bool WindowProc(const Platform::SDL::SWindowMessage& _Message);

    CMouse& GetMouse() const { return *m_pMouse; }
    CKeyboard& GetKeyboard() const { return *m_pKeyboard; }
    void AddChar(unsigned char _Char) { m_Chars.push_back(_Char); }
    const std::vector<unsigned char>& GetChars() const { return m_Chars; }
    // Focus listeners are not owned; every one of them is told.
    void AddFocusListener(IHandlesFocusEvents* _pListener);
    void RemoveFocusListener(IHandlesFocusEvents* _pListener);

protected:
    // Reads the window's pending messages, each through WindowProc (and the
    // platform's default processing unless WindowProc says to skip it).
    virtual void PumpMessages() {}

private:
    void NotifyFocus(bool _bGained);

    CMouse* m_pMouse;
    CKeyboard* m_pKeyboard;
    std::vector<unsigned char> m_Chars;
    std::vector<IHandlesFocusEvents*> m_FocusListeners;
};
} // namespace Engine
