// The text side of a reader: characters, lines and words as CString pieces.
// Numbers are not parsed here; callers convert the pieces themselves.
#pragma once

#include <cstdint>

#include "base/Stream.h"
#include "base/String.h"

namespace Base
{
class IAsciiStreamReader : public virtual IStreamAttachable
{
    BASE_DECLARE_TYPE(IAsciiStreamReader, IStreamAttachable)
public:
    // The next byte without consuming it; 0 at the end of the data.
    virtual char Peek() = 0;
    virtual char ReadChar() = 0;
    // Up to the next line feed, which is consumed; carriage returns are dropped.
    virtual CString ReadLine() = 0;
    // Up to the next blank or line feed, which is consumed; no blank is skipped first.
    virtual CString ReadWord() = 0;
    virtual CString ReadToEnd() = 0;
    virtual CString ReadText(uint32_t _uCount) = 0;
    virtual void Skip(uint32_t _uCount) = 0;
    virtual bool EndOfStream() = 0;
    virtual uint32_t GetPosition() const = 0;
};
} // namespace Base
