// Turns one SDL event into the window messages the engine's input code reads:
// keys with their make codes and without auto-repeat presses, typed text in
// the fonts' 8-bit code page, mouse buttons, moves and wheel steps, focus
// changes, new client sizes and the close request. Events the input code has no use for give
// no message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/WindowMessage.h"

union SDL_Event;

namespace Platform::SDL
{
// Appends the event's messages; returns the SDL id of the window they are
// for, 0 when the event names none (the pump gives those to the main window).
uint32_t TranslateEvent(const SDL_Event& _Event, std::vector<SWindowMessage>& _Messages);

// What a typed character the code page lacks becomes: DEL, which no text
// box takes and no font draws.
constexpr char MissingCharacter = '\x7F';

// UTF-8 to Windows-1252, one byte per character; malformed sequences are
// dropped, and so are characters the code page lacks unless _cMissing names
// a byte to put in their place.
std::string Utf8ToWindows1252(const char* _szText, char _cMissing = 0);
} // namespace Platform::SDL
