// CExtension is the extension of a file name, without its dot. Loaders and
// savers are chosen by it. A text that is not a valid extension is refused
// with a report.
#pragma once

#include "base/String.h"

namespace Base
{
class CExtension
{
public:
    CExtension() = default;
    CExtension(const CString& _strText);
    CExtension(const char* _szText) : CExtension(CString(_szText)) {}
    // A refused text leaves the previous value.
    CExtension& operator=(const CString& _strText);
    CExtension& operator=(const char* _szText) { return *this = CString(_szText); }

    const CString& GetText() const { return m_strText; }
    bool IsValid() const { return IsValidText(m_strText); }

    bool operator==(const CExtension& _Other) const { return m_strText == _Other.m_strText; }
    bool operator!=(const CExtension& _Other) const { return m_strText != _Other.m_strText; }
    bool operator<(const CExtension& _Other) const { return m_strText < _Other.m_strText; }

    // None of ? % * | " < > . \ : nor a slash, which would be a separator once
    // the name is given to the platform (empty is valid).
    static bool IsValidText(const CString& _strText);

private:
    CString m_strText;
};
} // namespace Base
