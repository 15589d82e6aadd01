#include "engine/app/InputManager.h"

#include <algorithm>

#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/HandlesFocusEvents.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/WindowMessage.h"

namespace Engine
{
namespace
{
namespace Msg = Platform::SDL::Message;

constexpr int64_t PreviousStateBit = int64_t(1) << 30;
constexpr int64_t ExtendedKeyBit = int64_t(1) << 24;
constexpr float WheelDeltaPerNotch = 120.0f;

// Bits 16 to 22 hold the make code; extended keys come after the first 128.
uint32_t GetScanCode(int64_t _lParam)
{
    const uint32_t MakeCode = static_cast<uint32_t>((_lParam >> 16) & 0x7F);
    return (_lParam & ExtendedKeyBit) != 0 ? MakeCode + 128 : MakeCode;
}

// Client coordinates are two signed 16-bit words: a pointer dragged to the
// left of or above the window gives negative values.
Maths::C2DVector<float> GetPoint(int64_t _lParam)
{
    const int16_t X = static_cast<int16_t>(static_cast<uint16_t>(_lParam & 0xFFFF));
    const int16_t Y = static_cast<int16_t>(static_cast<uint16_t>((_lParam >> 16) & 0xFFFF));
    return Maths::C2DVector<float>(static_cast<float>(X), static_cast<float>(Y));
}
} // namespace

CInputManager::CInputManager() : m_pMouse(new CMouse()), m_pKeyboard(new CKeyboard()) {}

CInputManager::~CInputManager()
{
    delete m_pKeyboard;
    delete m_pMouse;
}

bool CInputManager::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    m_Chars.clear();
    m_pMouse->NewFrame();
    m_pKeyboard->NewFrame();
    PumpMessages();
    m_pMouse->Dispatch();
    m_pKeyboard->Dispatch();
    // Indexed: a listener may type into the list (nothing does, but a stale
    // iterator would be worse than a late character).
    for (size_t i = 0; i < m_Chars.size(); ++i)
        m_pKeyboard->DispatchChar(m_Chars[i]);
    return true;
}

bool CInputManager::WindowProc(const Platform::SDL::SWindowMessage& _Message)
{
    const int64_t lParam = _Message.m_iLParam;
    const uint64_t wParam = _Message.m_uWParam;
    switch (_Message.m_uMessage)
    {
    case Msg::Destroy:
        // Closing the window is the player's normal way out: the release
        // chain runs and the shell sees success. Said in the log as a quit
        // signal is, so every ending leaves its reason.
        if (!CApplication::IsQuitting())
        {
            if (const CApplication* pApplication = GetApplication(); pApplication != nullptr)
                Base::CLogger::GetInstance().Log("Quit requested by closing the window", Base::LogLevel::Information,
                                                 pApplication->GetLogSystem());
        }
        CApplication::Quit(0);
        break;
    case Msg::Activate:
    {
        const uint32_t State = static_cast<uint32_t>(wParam & 0xFFFF);
        if (State == 0)
            NotifyFocus(false);
        else if (State == 1 || State == 2)
            NotifyFocus(true);
        break;
    }
    case Msg::KillFocus:
        NotifyFocus(false);
        break;
    case Msg::Paint:
        // A renderer that keeps unchanged frames would otherwise leave the
        // damage on screen until something moves.
        if (CApplication* pApplication = GetApplication(); pApplication != nullptr &&
                                                           pApplication->GetRenderer() != nullptr)
            pApplication->GetRenderer()->RequestRedraw();
        break;
    case Msg::Size:
        // The picture follows the window, so the mouse and the picture meet
        // on any size the window manager gives it.
        if (CApplication* pApplication = GetApplication(); pApplication != nullptr &&
                                                           pApplication->GetRenderer() != nullptr)
            pApplication->GetRenderer()->FollowWindowSize(
                CUInt2(static_cast<uint32_t>(lParam & 0xFFFF), static_cast<uint32_t>((lParam >> 16) & 0xFFFF)));
        break;
    case Msg::KeyDown:
    case Msg::SysKeyDown:
        // A key already down is the keyboard's auto-repeat: not a new press.
        if ((lParam & PreviousStateBit) == 0)
            m_pKeyboard->SetKeyPressed(GetScanCode(lParam));
        break;
    case Msg::KeyUp:
    case Msg::SysKeyUp:
        m_pKeyboard->SetKeyReleased(GetScanCode(lParam));
        break;
    case Msg::Char:
        AddChar(static_cast<unsigned char>(wParam & 0xFF));
        break;
    case Msg::SysCommand:
        if (wParam == Platform::SDL::SysCommand::KeyMenu)
            return true;
        break;
    case Msg::MouseMove:
        m_pMouse->SetPosition(GetPoint(lParam));
        break;
    case Msg::LButtonDown:
    case Msg::RButtonDown:
    case Msg::MButtonDown:
    case Msg::LButtonUp:
    case Msg::RButtonUp:
    case Msg::MButtonUp:
    {
        const uint32_t Message = _Message.m_uMessage;
        const MouseButton::Type Button =
            (Message == Msg::LButtonDown || Message == Msg::LButtonUp)   ? MouseButton::LeftButton
            : (Message == Msg::RButtonDown || Message == Msg::RButtonUp) ? MouseButton::RightButton
                                                                         : MouseButton::MiddleButton;
        if (Message == Msg::LButtonDown || Message == Msg::RButtonDown || Message == Msg::MButtonDown)
        {
            m_pMouse->SetButtonPressed(Button);
            // What the player saw when pressing: a screen that may be gone.
            m_pMouse->SetPressFrame(_Message.m_uFrame);
        }
        else
            m_pMouse->SetButtonReleased(Button);
        m_pMouse->SetPosition(GetPoint(lParam));
        break;
    }
    case Msg::MouseWheel:
    {
        const int16_t Delta = static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
        m_pMouse->SetWheel(static_cast<float>(Delta) / WheelDeltaPerNotch);
        break;
    }
    default:
        break;
    }
    return false;
}

void CInputManager::AddFocusListener(IHandlesFocusEvents* _pListener)
{
    if (_pListener != nullptr)
        m_FocusListeners.push_back(_pListener);
}

void CInputManager::RemoveFocusListener(IHandlesFocusEvents* _pListener)
{
    m_FocusListeners.erase(std::remove(m_FocusListeners.begin(), m_FocusListeners.end(), _pListener),
                           m_FocusListeners.end());
}

void CInputManager::NotifyFocus(bool _bGained)
{
    for (size_t i = 0; i < m_FocusListeners.size(); ++i)
    {
        if (_bGained)
            m_FocusListeners[i]->OnFocusGained();
        else
            m_FocusListeners[i]->OnFocusLost();
    }
}
} // namespace Engine
