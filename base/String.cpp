#include "base/String.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/BoundedReplace.h"

namespace Base
{
const CString& CString::GetEmpty()
{
    static const CString s_Empty;
    return s_Empty;
}

CString CString::Format(const char* _szFormat, ...)
{
    char szSmall[256];
    va_list args;
    va_start(args, _szFormat);
    const int iLength = std::vsnprintf(szSmall, sizeof(szSmall), _szFormat, args);
    va_end(args);
    if (iLength < 0)
        return CString();
    if (static_cast<size_t>(iLength) < sizeof(szSmall))
        return CString(szSmall, static_cast<size_t>(iLength));
    CString strResult(static_cast<size_t>(iLength), '\0');
    va_start(args, _szFormat);
    std::vsnprintf(strResult.data(), strResult.size() + 1, _szFormat, args);
    va_end(args);
    return strResult;
}

CString CString::operator+(const CString& _strOther) const
{
    CString strResult;
    strResult.reserve(size() + _strOther.size());
    strResult.append(*this);
    strResult.append(_strOther);
    return strResult;
}

CString CString::operator+(const char* _szOther) const
{
    CString strResult(*this);
    strResult.append(_szOther != nullptr ? _szOther : "");
    return strResult;
}

CString operator+(const char* _szLeft, const CString& _strRight)
{
    CString strResult(_szLeft);
    strResult.append(_strRight);
    return strResult;
}

CString CString::GetSubString(size_t _Start, size_t _Count) const
{
    if (_Start >= size())
        return CString();
    return CString(substr(_Start, _Count));
}

namespace
{
// Patterns this short cost the standard search at most a few times the
// text; longer ones are searched without ever reading a byte of the text
// twice.
constexpr size_t kShortPattern = 32;

// For each prefix of the pattern, the length of its longest part that is
// also a start of the pattern: where a search goes on after a mismatch.
std::vector<uint32_t> MakeBorders(const std::string& _strPattern)
{
    std::vector<uint32_t> Borders(_strPattern.size(), 0);
    for (size_t i = 1, Length = 0; i < _strPattern.size(); ++i)
    {
        while (Length > 0 && _strPattern[i] != _strPattern[Length])
            Length = Borders[Length - 1];
        if (_strPattern[i] == _strPattern[Length])
            ++Length;
        Borders[i] = static_cast<uint32_t>(Length);
    }
    return Borders;
}

// How much of the pattern is matched after reading _c with _Matched bytes of
// it matched (fewer than all).
size_t Step(const std::string& _strPattern, const std::vector<uint32_t>& _Borders, size_t _Matched, char _c)
{
    while (_Matched > 0 && _strPattern[_Matched] != _c)
        _Matched = _Borders[_Matched - 1];
    return _strPattern[_Matched] == _c ? _Matched + 1 : 0;
}

// Calls _Found with the start of every occurrence at or after _Start, in
// order, until it answers false.
template <class F>
void ForEachOccurrence(const std::string& _strText, const std::string& _strPattern, size_t _Start, F&& _Found)
{
    const size_t Size = _strPattern.size();
    if (Size == 0 || _Start >= _strText.size() || Size > _strText.size() - _Start)
        return;
    const std::vector<uint32_t> Borders = MakeBorders(_strPattern);
    size_t Matched = 0;
    for (size_t i = _Start; i < _strText.size(); ++i)
    {
        Matched = Step(_strPattern, Borders, Matched, _strText[i]);
        if (Matched == Size)
        {
            if (!_Found(i + 1 - Size))
                return;
            Matched = Borders[Size - 1];
        }
    }
}
} // namespace

bool CString::ContainsAny(const CString& _strCharacters, size_t _Start) const
{
    if (_strCharacters.size() <= kShortPattern)
        return find_first_of(_strCharacters, _Start) != npos;
    bool Wanted[256] = {};
    for (char c : _strCharacters)
        Wanted[static_cast<unsigned char>(c)] = true;
    for (size_t i = _Start; i < size(); ++i)
    {
        if (Wanted[static_cast<unsigned char>((*this)[i])])
            return true;
    }
    return false;
}

size_t CString::Find(const CString& _strText, size_t _Start) const
{
    if (_strText.size() <= kShortPattern || _strText.size() > UINT32_MAX)
        return find(_strText, _Start);
    size_t Found = npos;
    ForEachOccurrence(*this, _strText, _Start, [&Found](size_t _Position) {
        Found = _Position;
        return false;
    });
    return Found;
}

size_t CString::GetLastIndexOf(const CString& _strText, size_t _Start) const
{
    if (empty() || _Start >= size())
        return npos;
    // The empty text is found at every position, the end included.
    if (_strText.empty())
        return size();
    if (_strText.size() > UINT32_MAX)
        return npos;
    size_t Last = npos;
    ForEachOccurrence(*this, _strText, _Start, [&Last](size_t _Position) {
        Last = _Position;
        return true;
    });
    return Last;
}

bool CString::ReplaceAll(const CString& _strToReplace, const CString& _strRemplacent)
{
    bool bTooLong = false;
    return ReplaceAllWithin(*this, _strToReplace, _strRemplacent, npos, bTooLong);
}

bool ReplaceAllWithin(CString& _strText, const CString& _strToReplace, const CString& _strRemplacent, size_t _MaxSize,
                      bool& _bTooLong)
{
    _bTooLong = false;
    if (_strToReplace == _strRemplacent)
    {
        Assert(false, "_strToReplace != _strRemplacent", "", 0);
        return false;
    }
    // Each search starts again from the beginning, so these would never end.
    if (_strToReplace.empty() || _strRemplacent.Find(_strToReplace) != CString::npos)
    {
        AssertMsg(false, "_strRemplacent.find(_strToReplace) == npos",
                  "the replacement contains the searched text", "", 0);
        return false;
    }
    if (_strText.empty() || _strToReplace.size() > _strText.size() || _strToReplace.size() > UINT32_MAX)
        return false;
    if (_strText.Find(_strToReplace) == CString::npos)
        return false;

    // Replacing the leftmost occurrence and searching again from the start
    // is the same as reading the text once from the left, with each
    // replacement put back in front of what is still unread: the text written
    // so far never holds an occurrence, so a new one can only end at its last
    // character. How much of the searched text each written character ends
    // is kept beside it, so the search goes on from there without looking
    // back; taking back an occurrence returns to a state no further on, so
    // the steps back over the borders never outnumber the characters read.
    // Some rewritings grow without end or never settle within a bounded
    // amount of work; those are refused and leave the text as it was.
    const size_t PatternSize = _strToReplace.size();
    const std::vector<uint32_t> Borders = MakeBorders(_strToReplace);
    const size_t Limit = _strText.size() * 64 + (1u << 20);
    const size_t SizeLimit = std::min(Limit, _MaxSize);
    CString strWork;
    strWork.reserve(_strText.size());
    std::vector<uint32_t> States(1, 0);
    States.reserve(_strText.size() + 1);
    // Replacements still to read, last character first.
    std::string strPending;
    size_t Next = 0;
    size_t Work = 0;
    while (!strPending.empty() || Next < _strText.size())
    {
        char c;
        if (!strPending.empty())
        {
            c = strPending.back();
            strPending.pop_back();
        }
        else
        {
            c = _strText[Next++];
        }
        const size_t State = Step(_strToReplace, Borders, States.back(), c);
        if (State < PatternSize)
        {
            strWork.push_back(c);
            States.push_back(static_cast<uint32_t>(State));
        }
        else
        {
            // The last pattern-size-minus-one written characters and this one
            // are the occurrence.
            strWork.resize(strWork.size() - (PatternSize - 1));
            States.resize(States.size() - (PatternSize - 1));
            strPending.append(_strRemplacent.rbegin(), _strRemplacent.rend());
        }
        // What is written, pending and unread never shrinks once a
        // replacement is longer than what it replaces: past the limit, so
        // would the result.
        if (strWork.size() + strPending.size() + (_strText.size() - Next) > SizeLimit)
        {
            if (SizeLimit < Limit)
            {
                _bTooLong = true;
                return false;
            }
            AssertMsg(false, "ReplaceAll", "the replacement grows without end", "", 0);
            return false;
        }
        if (++Work > Limit * 4)
        {
            AssertMsg(false, "ReplaceAll", "the replacement grows without end", "", 0);
            return false;
        }
    }
    _strText.swap(strWork);
    return true;
}

void CString::Split(const CString& _strSeparator, CArray<CString>& _Pieces) const
{
    if (empty() || _strSeparator.empty())
        return;
    size_t From = 0;
    for (size_t Found = Find(_strSeparator); Found != npos; Found = Find(_strSeparator, From))
    {
        _Pieces.Add(CString(substr(From, Found - From)));
        From = Found + _strSeparator.size();
    }
    if (From < size())
        _Pieces.Add(CString(substr(From)));
}

CString CString::ToUpper() const
{
    CString strResult(*this);
    for (char& c : strResult)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strResult;
}

CString CString::ToLower() const
{
    CString strResult(*this);
    for (char& c : strResult)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strResult;
}

uint32_t CString::ToUnsigned() const
{
    return ConvertToUInt(*this);
}

bool CString::IsEqualNoCase(const CString& _strOther) const
{
    if (size() != _strOther.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
    {
        if (std::toupper(static_cast<unsigned char>((*this)[i])) !=
            std::toupper(static_cast<unsigned char>(_strOther[i])))
            return false;
    }
    return true;
}

CString ConvertToString(int8_t _Value) { return ConvertToString(static_cast<int64_t>(_Value)); }
CString ConvertToString(int16_t _Value) { return ConvertToString(static_cast<int64_t>(_Value)); }
CString ConvertToString(int32_t _Value) { return ConvertToString(static_cast<int64_t>(_Value)); }
CString ConvertToString(uint8_t _Value) { return ConvertToString(static_cast<uint64_t>(_Value)); }
CString ConvertToString(uint16_t _Value) { return ConvertToString(static_cast<uint64_t>(_Value)); }
CString ConvertToString(uint32_t _Value) { return ConvertToString(static_cast<uint64_t>(_Value)); }
CString ConvertToString(long long _Value) { return ConvertToString(static_cast<int64_t>(_Value)); }
CString ConvertToString(unsigned long long _Value)
{
    return ConvertToString(static_cast<uint64_t>(_Value));
}

CString ConvertToString(int64_t _Value)
{
    char szText[24];
    const int iLength = std::snprintf(szText, sizeof(szText), "%lld", static_cast<long long>(_Value));
    return CString(szText, static_cast<size_t>(iLength));
}

CString ConvertToString(uint64_t _Value)
{
    char szText[24];
    const int iLength =
        std::snprintf(szText, sizeof(szText), "%llu", static_cast<unsigned long long>(_Value));
    return CString(szText, static_cast<size_t>(iLength));
}

CString ConvertToString(float _fValue)
{
    char szText[48];
    int iLength = std::snprintf(szText, sizeof(szText), "%g", static_cast<double>(_fValue));
    // The texts of stored files write exponents with at least three digits.
    char* pExponent = nullptr;
    for (char* p = szText; *p != '\0'; ++p)
    {
        if (*p == 'e')
            pExponent = p;
    }
    if (pExponent != nullptr && (pExponent[1] == '+' || pExponent[1] == '-'))
    {
        char* pDigits = pExponent + 2;
        const int iDigits = static_cast<int>(szText + iLength - pDigits);
        if (iDigits < 3)
        {
            const int iPad = 3 - iDigits;
            for (int i = iDigits; i >= 0; --i) // moves the terminating zero too
                pDigits[i + iPad] = pDigits[i];
            for (int i = 0; i < iPad; ++i)
                pDigits[i] = '0';
            iLength += iPad;
        }
    }
    return CString(szText, static_cast<size_t>(iLength));
}

CString ConvertToString(bool _bValue)
{
    return _bValue ? CString("true") : CString("false");
}

CString ConvertToHexString(uint32_t _Value)
{
    char szText[16];
    const int iLength = std::snprintf(szText, sizeof(szText), "0x%08x", _Value);
    return CString(szText, static_cast<size_t>(iLength));
}

int32_t ConvertToInt(const CString& _strText)
{
    // atoi's result, with out-of-range values held at the limits instead of
    // being undefined.
    const long long llValue = std::strtoll(_strText.c_str(), nullptr, 10);
    if (llValue > INT32_MAX)
        return INT32_MAX;
    if (llValue < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(llValue);
}

int16_t ConvertToInt16(const CString& _strText)
{
    return static_cast<int16_t>(ConvertToInt(_strText));
}

int8_t ConvertToInt8(const CString& _strText)
{
    return static_cast<int8_t>(ConvertToInt(_strText));
}

uint32_t ConvertToUInt(const CString& _strText)
{
    // strtoul on a 32-bit unsigned long: a leading minus negates modulo 2^32,
    // a magnitude beyond 32 bits gives all bits set.
    const char* p = _strText.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
    {
        bNegative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    errno = 0;
    const unsigned long long ullValue = std::strtoull(p, nullptr, 10);
    if (errno == ERANGE || ullValue > UINT32_MAX)
        return UINT32_MAX;
    const uint32_t uValue = static_cast<uint32_t>(ullValue);
    return bNegative ? static_cast<uint32_t>(0u - uValue) : uValue;
}

float ConvertToFloat(const CString& _strText)
{
    return static_cast<float>(std::strtod(_strText.c_str(), nullptr));
}

bool ConvertToBool(const CString& _strText)
{
    return _strText.ToUpper() == "TRUE";
}
} // namespace Base
