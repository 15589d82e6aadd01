// The keyboard's state for the frame: one state per scan code. The input
// manager fills it from the window's messages; Dispatch tells the listeners
// about presses, held keys and releases, and the typed characters follow.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "base/Array.h"
#include "engine/app/Controller.h"

namespace Engine
{
namespace KeyScanCode
{
// The make code of the key messages, plus 128 for extended keys. Values
// without a name are still valid key indexes.
enum Value : uint32_t
{
    Error = 0,
    Escape = 1,
    One = 2,
    Two = 3,
    Three = 4,
    Four = 5,
    Five = 6,
    Six = 7,
    Seven = 8,
    Eight = 9,
    Nine = 10,
    Zero = 11,
    Minus = 12,
    Equal = 13,
    BackSpace = 14,
    Tabulation = 15,
    Q = 16,
    W = 17,
    E = 18,
    R = 19,
    T = 20,
    Y = 21,
    U = 22,
    I = 23,
    O = 24,
    P = 25,
    LeftBracket = 26,
    RightBracket = 27,
    Return = 28,
    LeftControl = 29,
    A = 30,
    S = 31,
    D = 32,
    F = 33,
    G = 34,
    H = 35,
    J = 36,
    K = 37,
    L = 38,
    SemiColon = 39,
    Quote = 40,
    Tild = 41,
    LeftShift = 42,
    BackSlash = 43,
    Z = 44,
    X = 45,
    C = 46,
    V = 47,
    B = 48,
    N = 49,
    M = 50,
    Comma = 51,
    Dot = 52,
    Slash = 53,
    RightShift = 54,
    Multiply = 55,
    LeftAlt = 56,
    Space = 57,
    CapsLock = 58,
    F1 = 59,
    F2 = 60,
    F3 = 61,
    F4 = 62,
    F5 = 63,
    F6 = 64,
    F7 = 65,
    F8 = 66,
    F9 = 67,
    F10 = 68,
    Pause = 69,
    ScrollLock = 70,
    NumPad7 = 71,
    NumPad8 = 72,
    NumPad9 = 73,
    NumPadMinus = 74,
    NumPad4 = 75,
    NumPad5 = 76,
    NumPad6 = 77,
    NumPadPlus = 78,
    NumPad1 = 79,
    NumPad2 = 80,
    NumPad3 = 81,
    NumPad0 = 82,
    NumPadDot = 83,
    SysRQ = 84,
    Key102 = 86,
    F11 = 87,
    F12 = 88,
    F13 = 100,
    F14 = 101,
    F15 = 102,
    Kana = 112,
    ABNT_C1 = 115,
    Convert = 121,
    NoConvert = 123,
    Yen = 125,
    ABNT_C2 = 126,
    NumpadEquals = 141,
    PrevTrack = 144,
    At = 145,
    Colon = 146,
    Underline = 147,
    Kanji = 148,
    Stop = 149,
    AX = 150,
    Unlabeled = 151,
    NextTrack = 153,
    NumpadEnter = 156,
    RightControl = 157,
    Mute = 160,
    Calculator = 161,
    PlayPause = 162,
    MediaStop = 164,
    VolumeDown = 174,
    VolumeUp = 176,
    WebHome = 178,
    NumpadComma = 179,
    Divide = 181,
    PrintScreen = 183,
    RightAlt = 184,
    NumLock = 197,
    Home = 199,
    UpArrow = 200,
    PageUp = 201,
    LeftArrow = 203,
    RightArrow = 205,
    End = 207,
    DownArrow = 208,
    PageDown = 209,
    Insert = 210,
    Suppr = 211,
    LeftWindows = 219,
    RightWindows = 220,
    AppMenu = 221,
    Power = 222,
    Sleep = 223,
    Wake = 227,
    WebSearch = 229,
    WebFavorites = 230,
    WebRefresh = 231,
    WebStop = 232,
    WebForward = 233,
    WebBack = 234,
    MyComputer = 235,
    Mail = 236,
    MediaSelect = 237,
};
} // namespace KeyScanCode

// 0 pressed this frame, 1 down, 2 released this frame, 3 up.
enum KeyState : uint32_t
{
    KeyPressed = 0,
    KeyDown = 1,
    KeyReleased = 2,
    KeyUp = 3,
};

class IHandlesKeyboardEvents;

class CKeyboard : public IController
{
    BASE_DECLARE_TYPE(CKeyboard, IController)
public:
    static constexpr uint32_t KeyCount = 256;

    CKeyboard();

    // Keys pressed or released last frame settle to down or up.
    void NewFrame() override;
    // Every key from 0 to 255: pressed this frame -> OnKeyDown, down ->
    // OnKeyHeld, released this frame -> OnKeyUp; each call goes to the
    // listeners in order until one takes it.
    void Dispatch() override;
    // One typed character, to the listeners in order until one takes it.
    virtual void DispatchChar(unsigned char _Char);

    // An index above 255 is reported; reads then answer a scratch state and
    // writes change nothing.
    uint32_t GetKeyState(uint32_t _index) const { return m_Keys[_index]; }
    bool IsKeyDown(uint32_t _index) const { return GetKeyState(_index) <= KeyDown; }
    bool IsKeyUp(uint32_t _index) const { return GetKeyState(_index) == KeyUp; }
    bool IsKeyReleasedOrUp(uint32_t _index) const { return GetKeyState(_index) >= KeyReleased; }
    // Also notes which keys were down at the press: see WasKeyDownAtPress.
    void SetKeyPressed(uint32_t _index);
    void SetKeyReleased(uint32_t _index) { m_Keys[_index] = KeyReleased; }

    // The states settle once a frame, so a key pressed and released within
    // one frame is told only by its release, and a modifier let go in the
    // same frame as the press reads as up: a chord like Alt+Enter typed
    // quickly would be lost. These answer as the keys were at the press.
    // True when _Key was pressed since the frame began (it may be released
    // already).
    bool WasKeyPressedThisFrame(uint32_t _Key) const { return FindPress(_Key) != nullptr; }
    // Whether _Held was down at the last press of _Key this frame; for a key
    // not pressed this frame, whether _Held is down now.
    bool WasKeyDownAtPress(uint32_t _Key, uint32_t _Held) const;

    // Listeners are not owned; they are asked in the order they were added.
    void AddListener(IHandlesKeyboardEvents* _pListener);
    void RemoveListener(IHandlesKeyboardEvents* _pListener);

private:
    struct SPress
    {
        uint32_t m_Key;
        std::bitset<KeyCount> m_Down;
    };
    const SPress* FindPress(uint32_t _Key) const;

    Base::CFixedArray<uint32_t, KeyCount> m_Keys;
    // This frame's presses in the order they came.
    std::vector<SPress> m_Presses;
    std::vector<IHandlesKeyboardEvents*> m_Listeners;
};

// Keyboard listeners; one that returns true takes the call.
class IHandlesKeyboardEvents
{
public:
    virtual ~IHandlesKeyboardEvents() = default;
    virtual bool OnKeyDown(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) = 0;
    virtual bool OnKeyUp(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) = 0;
    virtual bool OnKeyHeld(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) = 0;
    virtual bool OnChar(const CKeyboard& _Keyboard, unsigned char _Char) = 0;
};
} // namespace Engine
