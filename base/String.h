// The one text type: a byte string (no encoding of its own) over the standard
// string, with the search, replace, split, case and number conversions the
// text formats, command lines and headers of the system rely on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Array.h"

namespace Base
{
class CString : public std::string
{
public:
    CString() = default;
    CString(const char* _szText) : std::string(_szText != nullptr ? _szText : "") {}
    CString(const char* _pText, size_t _Length) : std::string(_pText, _Length) {}
    CString(const std::string& _strText) : std::string(_strText) {}
    CString(std::string&& _strText) : std::string(std::move(_strText)) {}
    CString(std::string_view _Text) : std::string(_Text) {}
    CString(size_t _Count, char _c) : std::string(_Count, _c) {}

    static const CString& GetEmpty();
    static CString Format(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));

    CString operator+(const CString& _strOther) const;
    CString operator+(const char* _szOther) const;
    CString& operator+=(const CString& _strOther)
    {
        append(_strOther);
        return *this;
    }
    CString& operator+=(const char* _szOther)
    {
        append(_szOther != nullptr ? _szOther : "");
        return *this;
    }
    CString& operator+=(char _c)
    {
        push_back(_c);
        return *this;
    }

    // At most _Count bytes from _Start; a start past the end gives an empty text.
    CString GetSubString(size_t _Start, size_t _Count = npos) const;
    bool ContainsAny(const CString& _strCharacters, size_t _Start = 0) const;
    // The first occurrence that begins at or after _Start, or npos.
    size_t Find(const CString& _strText, size_t _Start = 0) const;
    // The last occurrence that begins at or after _Start, or npos.
    size_t GetLastIndexOf(const CString& _strText, size_t _Start = 0) const;
    // Replaces every occurrence, searching again from the start after each
    // replacement. Refused (reported, text unchanged, false) when the texts are
    // equal, the searched text is empty, or the replacement contains it.
    bool ReplaceAll(const CString& _strToReplace, const CString& _strRemplacent);
    // Appends the pieces between separators; no empty last piece.
    void Split(const CString& _strSeparator, CArray<CString>& _Pieces) const;
    CString ToUpper() const;
    CString ToLower() const;
    uint32_t ToUnsigned() const;
    bool IsEqualNoCase(const CString& _strOther) const;
};

CString operator+(const char* _szLeft, const CString& _strRight);

CString ConvertToString(int8_t _Value);
CString ConvertToString(int16_t _Value);
CString ConvertToString(int32_t _Value);
CString ConvertToString(int64_t _Value);
CString ConvertToString(uint8_t _Value);
CString ConvertToString(uint16_t _Value);
CString ConvertToString(uint32_t _Value);
CString ConvertToString(uint64_t _Value);
CString ConvertToString(long long _Value);
CString ConvertToString(unsigned long long _Value);
// "%g" with six significant digits and at least three exponent digits ("1e+006").
CString ConvertToString(float _fValue);
CString ConvertToString(bool _bValue);
CString ConvertToHexString(uint32_t _Value);

int32_t ConvertToInt(const CString& _strText);
int16_t ConvertToInt16(const CString& _strText);
int8_t ConvertToInt8(const CString& _strText);
uint32_t ConvertToUInt(const CString& _strText);
float ConvertToFloat(const CString& _strText);
bool ConvertToBool(const CString& _strText);
} // namespace Base

template <>
struct std::hash<Base::CString> : std::hash<std::string>
{
};
