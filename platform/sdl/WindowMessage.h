// The messages the window hands to the engine's input code. They keep the
// values and the wParam/lParam packing of the desktop window messages the
// input code was written against, so that code stays a pure function of
// messages; the SDL event translator produces them, tests write them by hand.
#pragma once

#include <cstdint>

namespace Platform::SDL
{
namespace Message
{
enum Type : uint32_t
{
    Destroy = 0x0002,
    Size = 0x0005,        // lParam: low word client width, high word client height (unsigned)
    Activate = 0x0006,    // wParam low word: 0 inactive, 1 active, 2 click-active
    KillFocus = 0x0008,
    Paint = 0x000F,       // the window's picture was damaged (uncovered) and must be drawn again
    Close = 0x0010,       // default processing destroys the window
    KeyDown = 0x0100,     // lParam: bits 16-23 make code, bit 24 extended, bit 30 previous state
    KeyUp = 0x0101,
    Char = 0x0102,        // wParam: the character in the 8-bit code page (Windows-1252)
    SysKeyDown = 0x0104,
    SysKeyUp = 0x0105,
    SysCommand = 0x0112,  // wParam: KeyMenu or CloseCommand below
    MouseMove = 0x0200,   // lParam: low word x, high word y, each a signed 16-bit value
    LButtonDown = 0x0201,
    LButtonUp = 0x0202,
    RButtonDown = 0x0204,
    RButtonUp = 0x0205,
    MButtonDown = 0x0207,
    MButtonUp = 0x0208,
    MouseWheel = 0x020A,  // wParam high word: signed delta, 120 per notch
};
} // namespace Message

namespace SysCommand
{
enum Type : uint32_t
{
    CloseCommand = 0xF060,
    KeyMenu = 0xF100,
};
} // namespace SysCommand

struct SWindowMessage
{
    uint32_t m_uMessage = 0;
    uint64_t m_uWParam = 0;
    int64_t m_iLParam = 0;
    // The frame on screen when the player began what the message tells (for
    // a press, the first press of a double-click), as numbered by
    // NoteFrameShown; 0 when unknown.
    uint32_t m_uFrame = 0;
};

// Packing helpers, shared by the translator and the tests.
inline int64_t MakeKeyLParam(uint32_t _uMakeCode, bool _bExtended, bool _bWasDown)
{
    return static_cast<int64_t>(((_uMakeCode & 0xFFu) << 16) | (_bExtended ? (1u << 24) : 0u) |
                                (_bWasDown ? (1u << 30) : 0u) | 1u);
}

inline int64_t MakePointLParam(int32_t _iX, int32_t _iY)
{
    return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(_iX))) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(_iY)) << 16));
}

inline int64_t MakeSizeLParam(uint32_t _uWidth, uint32_t _uHeight)
{
    return static_cast<int64_t>((_uWidth & 0xFFFFu) | ((_uHeight & 0xFFFFu) << 16));
}

inline uint64_t MakeWheelWParam(int32_t _iDelta)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(static_cast<uint16_t>(_iDelta)) << 16);
}
} // namespace Platform::SDL
