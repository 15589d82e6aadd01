// Plain output to a file descriptor, and the colour attributes of a text
// console (foreground in the low four bits, background in the next four:
// blue 1, green 2, red 4, bright 8) as ANSI escape sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform::Posix
{
bool IsTerminal(int _iDescriptor);
// Writes everything, going on after interruptions; false on a failed write.
bool WriteAll(int _iDescriptor, const char* _pData, size_t _uSize);
// Light grey on black is the terminal's own default, which the reset
// sequence gives back.
std::string ColorSequence(uint16_t _uAttributes);
} // namespace Platform::Posix
