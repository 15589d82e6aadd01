/*
 * Writes bytes to a descriptor until all are out and builds the escape sequences that colour
 * console text; it keeps no state.
 */
#include "platform/posix/Terminal.h"

#include <unistd.h>

#include <cerrno>

namespace Platform::Posix
{
namespace
{
// ANSI numbers its colours red 1, green 2, blue 4: the reverse bit order.
unsigned AnsiColor(unsigned _uNibble)
{
    // Swaps bits 0 and 2 and drops the bright bit: red 4 becomes 1, yellow 6 becomes 3.
    return ((_uNibble & 4) ? 1u : 0u) | ((_uNibble & 2) ? 2u : 0u) | ((_uNibble & 1) ? 4u : 0u);
}
} // namespace

bool IsTerminal(int _iDescriptor)
{
    return isatty(_iDescriptor) == 1;
}

bool WriteAll(int _iDescriptor, const char* _pData, size_t _uSize)
{
    while (_uSize > 0)
    {
        const ssize_t Written = write(_iDescriptor, _pData, _uSize);
        if (Written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part of the data, so the rest is offered again.
        _pData += Written;
        _uSize -= static_cast<size_t>(Written);
    }
    return true;
}

std::string ColorSequence(uint16_t _uAttributes)
{
    if ((_uAttributes & 0xFF) == 0x07)
        return "\x1b[0m";
    const unsigned uForeground = _uAttributes & 0x0F;
    const unsigned uBackground = (_uAttributes >> 4) & 0x0F;
    const unsigned uFore = ((uForeground & 8) ? 90u : 30u) + AnsiColor(uForeground);
    const unsigned uBack = ((uBackground & 8) ? 100u : 40u) + AnsiColor(uBackground);
    // The leading 0 clears earlier attributes. 0x1E, bright yellow on blue, gives "0;93;44".
    return "\x1b[0;" + std::to_string(uFore) + ";" + std::to_string(uBack) + "m";
}
} // namespace Platform::Posix
