// The program's text console: coloured text on standard output. Only the
// system creates it; the colours are the console's four-bit foreground and
// background attributes.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CSysConsole : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CSysConsole, Base::IUncopyable)
public:
    // Blue 1, green 2, red 4, bright 8.
    virtual void SetTextColor(uint32_t _uColor) = 0;
    virtual void SetBackgroundColor(uint32_t _uColor) = 0;
    virtual void Print(const Base::CString& _strText) = 0;
    virtual void PrintLine(const Base::CString& _strText) = 0;
    // Light grey on black.
    virtual void ResetColors() = 0;
};
} // namespace Engine
