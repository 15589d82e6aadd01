/*
 * Maps SDL scan codes, which name a key by its position, to one-byte key indices made of a PC make
 * code in the low seven bits and the extended flag in bit 7. The rows are written as readable
 * pairs and spread once into an array indexed by scan code, so each lookup afterwards is a range
 * check and one read. Zero means that a key has no index, and TranslateKey in the event translator
 * then sends no message. It also splits the index back into make code and flag, so both sides must
 * agree on this layout.
 */
#include "platform/sdl/KeyTable.h"

#include <SDL.h>

#include <array>

namespace Platform::SDL
{
namespace
{
// Bit 7 is free for the flag because the make codes in the table all stay below 0x80. It keeps
// apart keys that share a make code: Enter is 0x1C, the keypad's Enter 0x80 | 0x1C = 0x9C.
constexpr uint8_t Extended = 0x80;

// One key's pair. Several scan codes may share an index, as SDL_SCANCODE_MUTE and
// SDL_SCANCODE_AUDIOMUTE do with 0xA0, so the table cannot be turned round to find a single scan
// code for an index.
struct SKeyRow
{
    SDL_Scancode m_ScanCode;
    // Never 0 in a row, since 0 is the answer for unlisted keys. The value must fit a byte: brace
    // initialisation refuses a larger constant at compile time.
    uint8_t m_uKey;
};

// Make codes as a PC keyboard sends them; keys the keyboard prefixes with
// 0xE0 carry the extended flag. Pause sends its own sequence and comes out
// as 0x45 without the flag, while Num Lock, on the same make code, has it.
constexpr SKeyRow s_KeyRows[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    // The key beside Enter on ISO keyboards sits where ANSI has backslash.
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_PAUSE, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_SYSREQ, 0x54},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x59},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_F16, 0x67},
    {SDL_SCANCODE_F17, 0x68},
    {SDL_SCANCODE_F18, 0x69},
    {SDL_SCANCODE_F19, 0x6A},
    {SDL_SCANCODE_F20, 0x6B},
    {SDL_SCANCODE_F21, 0x6C},
    {SDL_SCANCODE_F22, 0x6D},
    {SDL_SCANCODE_F23, 0x6E},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_F24, 0x76},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_COMMA, 0x7E},
    {SDL_SCANCODE_AUDIOPREV, Extended | 0x10},
    {SDL_SCANCODE_AUDIONEXT, Extended | 0x19},
    {SDL_SCANCODE_KP_ENTER, Extended | 0x1C},
    {SDL_SCANCODE_RCTRL, Extended | 0x1D},
    {SDL_SCANCODE_MUTE, Extended | 0x20},
    {SDL_SCANCODE_AUDIOMUTE, Extended | 0x20},
    {SDL_SCANCODE_CALCULATOR, Extended | 0x21},
    {SDL_SCANCODE_AUDIOPLAY, Extended | 0x22},
    {SDL_SCANCODE_AUDIOSTOP, Extended | 0x24},
    {SDL_SCANCODE_VOLUMEDOWN, Extended | 0x2E},
    {SDL_SCANCODE_VOLUMEUP, Extended | 0x30},
    {SDL_SCANCODE_AC_HOME, Extended | 0x32},
    {SDL_SCANCODE_KP_DIVIDE, Extended | 0x35},
    {SDL_SCANCODE_PRINTSCREEN, Extended | 0x37},
    {SDL_SCANCODE_RALT, Extended | 0x38},
    {SDL_SCANCODE_NUMLOCKCLEAR, Extended | 0x45},
    {SDL_SCANCODE_HOME, Extended | 0x47},
    {SDL_SCANCODE_UP, Extended | 0x48},
    {SDL_SCANCODE_PAGEUP, Extended | 0x49},
    {SDL_SCANCODE_LEFT, Extended | 0x4B},
    {SDL_SCANCODE_RIGHT, Extended | 0x4D},
    {SDL_SCANCODE_END, Extended | 0x4F},
    {SDL_SCANCODE_DOWN, Extended | 0x50},
    {SDL_SCANCODE_PAGEDOWN, Extended | 0x51},
    {SDL_SCANCODE_INSERT, Extended | 0x52},
    {SDL_SCANCODE_DELETE, Extended | 0x53},
    {SDL_SCANCODE_LGUI, Extended | 0x5B},
    {SDL_SCANCODE_RGUI, Extended | 0x5C},
    {SDL_SCANCODE_APPLICATION, Extended | 0x5D},
    {SDL_SCANCODE_POWER, Extended | 0x5E},
    {SDL_SCANCODE_SLEEP, Extended | 0x5F},
    {SDL_SCANCODE_AC_SEARCH, Extended | 0x65},
    {SDL_SCANCODE_AC_BOOKMARKS, Extended | 0x66},
    {SDL_SCANCODE_AC_REFRESH, Extended | 0x67},
    {SDL_SCANCODE_AC_STOP, Extended | 0x68},
    {SDL_SCANCODE_AC_FORWARD, Extended | 0x69},
    {SDL_SCANCODE_AC_BACK, Extended | 0x6A},
    {SDL_SCANCODE_COMPUTER, Extended | 0x6B},
    {SDL_SCANCODE_MAIL, Extended | 0x6C},
    {SDL_SCANCODE_MEDIASELECT, Extended | 0x6D},
};

// Spreads the rows into the lookup array. The order of rows matters only if a scan code is listed
// twice: the later row would then replace the earlier one.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildTable()
{
    // The empty braces set every entry to 0; without them, scan codes that have no row would read
    // indeterminate values instead of "no key".
    std::array<uint8_t, SDL_NUM_SCANCODES> Table{};
    for (const SKeyRow& Row : s_KeyRows)
        Table[Row.m_ScanCode] = Row.m_uKey;
    return Table;
}
} // namespace

// Right Alt, for example, gives 0xB8: the caller's mask 0x7F leaves 0x38, the same make code as
// left Alt, and bit 7 marks it as extended. That is how one comparison in TranslateKey catches
// both Alt keys.
uint32_t KeyIndexFromScanCode(int32_t _iScanCode)
{
    // Built at the first call and only read after that; the language guarantees that the
    // initialisation runs once, even when threads arrive together.
    static const std::array<uint8_t, SDL_NUM_SCANCODES> s_Table = BuildTable();
    // Must come before the cast below: a negative code would turn into a huge index, and the
    // array's operator[] does not promise a bounds check.
    if (_iScanCode < 0 || _iScanCode >= SDL_NUM_SCANCODES)
        return 0;
    return s_Table[static_cast<size_t>(_iScanCode)];
}
} // namespace Platform::SDL
