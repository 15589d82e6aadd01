#include "platform/sdl/EventTranslator.h"

#include <SDL.h>

#include <cmath>

#include "platform/sdl/KeyTable.h"

namespace Platform::SDL
{
namespace
{
constexpr int32_t WheelDeltaPerNotch = 120;
constexpr uint32_t AltMakeCode = 0x38;
constexpr uint32_t F10MakeCode = 0x44;

// The code points of 0x80 to 0x9F in Windows-1252, 0 where it has none.
constexpr uint16_t s_HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// 0 when the code page has no byte for the character.
uint8_t ToWindows1252(uint32_t _uCodePoint)
{
    if (_uCodePoint < 0x80 || (_uCodePoint >= 0xA0 && _uCodePoint <= 0xFF))
        return static_cast<uint8_t>(_uCodePoint);
    for (uint32_t i = 0; i < 32; ++i)
    {
        if (s_HighControls[i] != 0 && s_HighControls[i] == _uCodePoint)
            return static_cast<uint8_t>(0x80 + i);
    }
    return 0;
}

void TranslateKey(const SDL_KeyboardEvent& _Key, std::vector<SWindowMessage>& _Messages)
{
    const uint32_t uKey = KeyIndexFromScanCode(_Key.keysym.scancode);
    if (uKey == 0)
        return;
    const uint32_t uMakeCode = uKey & 0x7F;
    const bool bExtended = (uKey & 0x80) != 0;
    const bool bDown = _Key.type == SDL_KEYDOWN;
    // As on the desktop the engine was written for: Alt itself, keys pressed
    // with Alt but without Control (AltGr is both), and F10 are system keys.
    const bool bAlt = (_Key.keysym.mod & KMOD_ALT) != 0 && (_Key.keysym.mod & KMOD_CTRL) == 0;
    const bool bSystem = uMakeCode == AltMakeCode || uMakeCode == F10MakeCode || bAlt;
    SWindowMessage Message;
    if (bDown)
        Message.m_uMessage = bSystem ? Message::SysKeyDown : Message::KeyDown;
    else
        Message.m_uMessage = bSystem ? Message::SysKeyUp : Message::KeyUp;
    // A repeated press says the key was already down, which the input code
    // ignores; a release always was.
    Message.m_iLParam = MakeKeyLParam(uMakeCode, bExtended, !bDown || _Key.repeat != 0);
    if (!bDown)
        Message.m_iLParam |= int64_t(1) << 31;
    _Messages.push_back(Message);
}

void TranslateText(const char* _szText, std::vector<SWindowMessage>& _Messages)
{
    // A letter the code page lacks still arrives, as a byte no font draws,
    // so a text box can tell the player it was refused.
    for (char c : Utf8ToWindows1252(_szText, MissingCharacter))
    {
        SWindowMessage Message;
        Message.m_uMessage = Message::Char;
        Message.m_uWParam = static_cast<uint8_t>(c);
        Message.m_iLParam = 1;
        _Messages.push_back(Message);
    }
}

void TranslateButton(const SDL_MouseButtonEvent& _Button, std::vector<SWindowMessage>& _Messages)
{
    const bool bDown = _Button.type == SDL_MOUSEBUTTONDOWN;
    SWindowMessage Message;
    switch (_Button.button)
    {
    case SDL_BUTTON_LEFT:
        Message.m_uMessage = bDown ? Message::LButtonDown : Message::LButtonUp;
        break;
    case SDL_BUTTON_RIGHT:
        Message.m_uMessage = bDown ? Message::RButtonDown : Message::RButtonUp;
        break;
    case SDL_BUTTON_MIDDLE:
        Message.m_uMessage = bDown ? Message::MButtonDown : Message::MButtonUp;
        break;
    default:
        return;
    }
    Message.m_iLParam = MakePointLParam(_Button.x, _Button.y);
    _Messages.push_back(Message);
}

void TranslateWheel(const SDL_MouseWheelEvent& _Wheel, std::vector<SWindowMessage>& _Messages)
{
    // Smooth-scrolling devices report fractions of a notch; the older whole
    // value stands in when the fraction is not given.
    float fNotches = static_cast<float>(_Wheel.y);
#if SDL_VERSION_ATLEAST(2, 0, 18)
    if (_Wheel.preciseY != 0.0f)
        fNotches = _Wheel.preciseY;
#endif
    if (_Wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        fNotches = -fNotches;
    long Delta = std::lround(fNotches * static_cast<float>(WheelDeltaPerNotch));
    Delta = Delta < -32768 ? -32768 : (Delta > 32767 ? 32767 : Delta);
    if (Delta == 0)
        return;
    SWindowMessage Message;
    Message.m_uMessage = Message::MouseWheel;
    Message.m_uWParam = MakeWheelWParam(static_cast<int32_t>(Delta));
#if SDL_VERSION_ATLEAST(2, 26, 0)
    Message.m_iLParam = MakePointLParam(_Wheel.mouseX, _Wheel.mouseY);
#endif
    _Messages.push_back(Message);
}

void TranslateWindowEvent(const SDL_WindowEvent& _Window, std::vector<SWindowMessage>& _Messages)
{
    SWindowMessage Message;
    switch (_Window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Message.m_uMessage = Message::Activate;
        Message.m_uWParam = 1;
        _Messages.push_back(Message);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The desktop deactivates the window, then takes the keyboard focus.
        Message.m_uMessage = Message::Activate;
        Message.m_uWParam = 0;
        _Messages.push_back(Message);
        Message.m_uMessage = Message::KillFocus;
        _Messages.push_back(Message);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Message.m_uMessage = Message::Close;
        _Messages.push_back(Message);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Message.m_uMessage = Message::Paint;
        _Messages.push_back(Message);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Whoever changed it (the program, the window manager, full
        // screen): the client area's new size.
        if (_Window.data1 <= 0 || _Window.data2 <= 0)
            break;
        Message.m_uMessage = Message::Size;
        Message.m_iLParam = MakeSizeLParam(uint32_t(_Window.data1), uint32_t(_Window.data2));
        _Messages.push_back(Message);
        break;
    default:
        break;
    }
}
} // namespace

std::string Utf8ToWindows1252(const char* _szText, char _cMissing)
{
    std::string strResult;
    const auto* p = reinterpret_cast<const unsigned char*>(_szText);
    while (*p != 0)
    {
        uint32_t uCodePoint = 0;
        int iFollowing = 0;
        if (*p < 0x80)
            uCodePoint = *p;
        else if ((*p & 0xE0) == 0xC0)
        {
            uCodePoint = *p & 0x1F;
            iFollowing = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            uCodePoint = *p & 0x0F;
            iFollowing = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            uCodePoint = *p & 0x07;
            iFollowing = 3;
        }
        else
        {
            ++p;
            continue;
        }
        ++p;
        bool bValid = true;
        for (int i = 0; i < iFollowing; ++i)
        {
            if ((*p & 0xC0) != 0x80)
            {
                bValid = false;
                break;
            }
            uCodePoint = (uCodePoint << 6) | (*p & 0x3F);
            ++p;
        }
        // Overlong forms would smuggle ASCII past a check on the bytes.
        static constexpr uint32_t s_Smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (!bValid || uCodePoint < s_Smallest[iFollowing])
            continue;
        const uint8_t uByte = ToWindows1252(uCodePoint);
        if (uByte != 0)
            strResult += static_cast<char>(uByte);
        else if (_cMissing != 0)
            strResult += _cMissing;
    }
    return strResult;
}

uint32_t TranslateEvent(const SDL_Event& _Event, std::vector<SWindowMessage>& _Messages)
{
    switch (_Event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(_Event.key, _Messages);
        return _Event.key.windowID;
    case SDL_TEXTINPUT:
        TranslateText(_Event.text.text, _Messages);
        return _Event.text.windowID;
    case SDL_MOUSEMOTION:
    {
        SWindowMessage Message;
        Message.m_uMessage = Message::MouseMove;
        Message.m_iLParam = MakePointLParam(_Event.motion.x, _Event.motion.y);
        _Messages.push_back(Message);
        return _Event.motion.windowID;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(_Event.button, _Messages);
        return _Event.button.windowID;
    case SDL_MOUSEWHEEL:
        TranslateWheel(_Event.wheel, _Messages);
        return _Event.wheel.windowID;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(_Event.window, _Messages);
        return _Event.window.windowID;
    case SDL_QUIT:
    {
        // A quit request (the session ending, an interrupt) closes the main window.
        SWindowMessage Message;
        Message.m_uMessage = Message::Close;
        _Messages.push_back(Message);
        return 0;
    }
    default:
        return 0;
    }
}
} // namespace Platform::SDL
