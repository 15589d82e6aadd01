#include "base/String.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Assert.h"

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

bool CString::ContainsAny(const CString& _strCharacters, size_t _Start) const
{
    return find_first_of(_strCharacters, _Start) != npos;
}

size_t CString::GetLastIndexOf(const CString& _strText, size_t _Start) const
{
    if (empty() || _Start >= size())
        return npos;
    size_t Last = npos;
    for (size_t Found = find(_strText, _Start); Found != npos; Found = find(_strText, Found + 1))
    {
        Last = Found;
        if (Found >= size())
            break;
    }
    return Last;
}

bool CString::ReplaceAll(const CString& _strToReplace, const CString& _strRemplacent)
{
    if (_strToReplace == _strRemplacent)
    {
        Assert(false, "_strToReplace != _strRemplacent", "", 0);
        return false;
    }
    // Each search starts again from the beginning, so these would never end.
    if (_strToReplace.empty() || _strRemplacent.find(_strToReplace) != npos)
    {
        AssertMsg(false, "_strRemplacent.find(_strToReplace) == npos",
                  "the replacement contains the searched text", "", 0);
        return false;
    }
    if (empty())
        return false;

    if (find(_strToReplace) == npos)
        return false;

    // Replacing the leftmost occurrence and searching again from the start
    // is the same as reading the text once from the left, with each
    // replacement put back in front of what is still unread: the text written
    // so far never holds an occurrence, so a new one can only end at its last
    // character. A match automaton over the pattern, with its state kept per
    // written character, finds that end without looking back, so the work is
    // in step with the characters read. Some rewritings grow without end or
    // never settle within a bounded amount of work; those are refused and
    // leave the text as it was.
    const size_t PatternSize = _strToReplace.size();
    std::vector<uint32_t> Automaton(PatternSize * 256, 0);
    Automaton[static_cast<unsigned char>(_strToReplace[0])] = 1;
    for (size_t State = 1, Fallback = 0; State < PatternSize; ++State)
    {
        const unsigned char Next = static_cast<unsigned char>(_strToReplace[State]);
        for (size_t c = 0; c < 256; ++c)
            Automaton[State * 256 + c] = Automaton[Fallback * 256 + c];
        Automaton[State * 256 + Next] = static_cast<uint32_t>(State + 1);
        Fallback = Automaton[Fallback * 256 + Next];
    }

    const size_t Limit = size() * 64 + (1u << 20);
    CString strWork;
    strWork.reserve(size());
    std::vector<uint32_t> States(1, 0);
    States.reserve(size() + 1);
    // Replacements still to read, last character first.
    std::string strPending;
    size_t Next = 0;
    size_t Work = 0;
    while (!strPending.empty() || Next < size())
    {
        char c;
        if (!strPending.empty())
        {
            c = strPending.back();
            strPending.pop_back();
        }
        else
        {
            c = (*this)[Next++];
        }
        const uint32_t State = Automaton[size_t(States.back()) * 256 + static_cast<unsigned char>(c)];
        if (State < PatternSize)
        {
            strWork.push_back(c);
            States.push_back(State);
        }
        else
        {
            // The last pattern-size-minus-one written characters and this one
            // are the occurrence.
            strWork.resize(strWork.size() - (PatternSize - 1));
            States.resize(States.size() - (PatternSize - 1));
            strPending.append(_strRemplacent.rbegin(), _strRemplacent.rend());
        }
        if (strWork.size() + strPending.size() > Limit || ++Work > Limit * 4)
        {
            AssertMsg(false, "ReplaceAll", "the replacement grows without end", "", 0);
            return false;
        }
    }
    swap(strWork);
    return true;
}

void CString::Split(const CString& _strSeparator, CArray<CString>& _Pieces) const
{
    if (empty() || _strSeparator.empty())
        return;
    size_t From = 0;
    for (size_t Found = find(_strSeparator); Found != npos; Found = find(_strSeparator, From))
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
