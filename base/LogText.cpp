/*
 * Both public functions share one pass that counts the bytes to escape, then builds the new text;
 * text with none comes back as it is.
 */
#include "base/LogText.h"

namespace Base
{
namespace
{
CString Escape(const CString& _strText, bool _bKeepLayout)
{
    auto IsEscaped = [_bKeepLayout](unsigned char _uc) {
        if (_bKeepLayout && (_uc == '\n' || _uc == '\t'))
            return false;
        // Unsigned matters here: as a negative char, a UTF-8 byte from 0x80 up would pass for one
        // below 0x20.
        return _uc < 0x20 || _uc == 0x7F;
    };
    size_t Count = 0;
    for (char c : _strText)
        Count += IsEscaped(static_cast<unsigned char>(c)) ? 1 : 0;
    if (Count == 0)
        return _strText;
    static const char kDigits[] = "0123456789ABCDEF";
    CString strEscaped;
    // Each escaped byte grows from one character to four, hence three more.
    strEscaped.reserve(_strText.size() + Count * 3);
    for (char c : _strText)
    {
        const unsigned char uc = static_cast<unsigned char>(c);
        if (!IsEscaped(uc))
        {
            strEscaped += c;
            continue;
        }
        strEscaped += "\\x";
        // High half first: 0x1B gives '1', then 'B'.
        strEscaped += kDigits[uc >> 4];
        strEscaped += kDigits[uc & 0xF];
    }
    return strEscaped;
}
} // namespace

CString EscapeControls(const CString& _strText)
{
    return Escape(_strText, false);
}

CString EscapeControlsButLayout(const CString& _strText)
{
    return Escape(_strText, true);
}
} // namespace Base
