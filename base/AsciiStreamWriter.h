// The text side of a writer: characters, words and lines (ended by CR LF).
// Numbers are formatted by the caller.
#pragma once

#include "base/Stream.h"
#include "base/String.h"

namespace Base
{
class IAsciiStreamWriter : public virtual IStreamAttachable
{
    BASE_DECLARE_TYPE(IAsciiStreamWriter, IStreamAttachable)
public:
    virtual void WriteChar(char _c) = 0;
    virtual void WriteLine(const CString& _strText) = 0;
    // The text and one blank.
    virtual void WriteWord(const CString& _strText) = 0;
    virtual void WriteText(const CString& _strText) = 0;
    virtual void Flush() = 0;
};
} // namespace Base
