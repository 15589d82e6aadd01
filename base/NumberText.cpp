#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace Base::NumberText
{
namespace
{
// Half a unit in the last place past the largest float: from there on a
// double rounds to infinity when narrowed.
const double kFloatRoundsToInfinity = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);

bool IsDigit(char _c)
{
    return _c >= '0' && _c <= '9';
}

// The blanks strtod and strtoul skip in the "C" locale.
bool IsBlank(char _c)
{
    return _c == ' ' || (_c >= '\t' && _c <= '\r');
}

size_t SkipDigits(const CString& _strText, size_t _i)
{
    while (_i < _strText.size() && IsDigit(_strText[_i]))
        ++_i;
    return _i;
}

size_t SkipSign(const CString& _strText, size_t _i)
{
    return _i < _strText.size() && (_strText[_i] == '-' || _strText[_i] == '+') ? _i + 1 : _i;
}

bool StartsWithNoCase(const CString& _strText, size_t _i, const char* _szWord)
{
    for (; *_szWord != '\0'; ++_szWord, ++_i)
    {
        if (_i >= _strText.size() || (_strText[_i] | 0x20) != *_szWord)
            return false;
    }
    return true;
}

// Where the C library would read a hexadecimal number, an infinity or a NaN
// after the leading blanks and the sign: none is a number of any data file.
bool StartsWithForeignForm(const CString& _strText, size_t _i)
{
    return StartsWithNoCase(_strText, _i, "0x") || StartsWithNoCase(_strText, _i, "inf") ||
           StartsWithNoCase(_strText, _i, "nan");
}

// Past an exponent ("e", a sign, digits) at _i, or _i when there is none.
size_t SkipExponent(const CString& _strText, size_t _i)
{
    if (_i >= _strText.size() || (_strText[_i] != 'e' && _strText[_i] != 'E'))
        return _i;
    const size_t Digits = SkipSign(_strText, _i + 1);
    const size_t End = SkipDigits(_strText, Digits);
    return End != Digits ? End : _i;
}

// A sign, digits with an optional fraction, an optional exponent, nothing
// else.
bool IsDecimalNumber(const CString& _strText)
{
    size_t i = SkipSign(_strText, 0);
    const size_t IntegerStart = i;
    i = SkipDigits(_strText, i);
    bool bDigits = i != IntegerStart;
    if (i < _strText.size() && _strText[i] == '.')
    {
        const size_t FractionStart = i + 1;
        i = SkipDigits(_strText, FractionStart);
        bDigits = bDigits || i != FractionStart;
    }
    if (!bDigits)
        return false;
    if (i < _strText.size() && (_strText[i] == 'e' || _strText[i] == 'E'))
    {
        const size_t End = SkipExponent(_strText, i);
        if (End == i)
            return false;
        i = End;
    }
    return i == _strText.size();
}

CString NumberText(double _dValue)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.10g", _dValue);
    return szText;
}

// The text as a refusal quotes it: a long one is cut, so that a damaged
// file cannot fill the log with one line.
CString Quoted(const CString& _strText)
{
    constexpr size_t MostShown = 40;
    if (_strText.size() <= MostShown)
        return "\"" + _strText + "\"";
    return "\"" + _strText.GetSubString(0, MostShown) + "...\"";
}
} // namespace

std::optional<float> ReadFloat(const CString& _strText, EReading _Reading, SSpan _Span)
{
    if (_Reading == EReading::Whole)
    {
        if (!IsDecimalNumber(_strText))
            return std::nullopt;
    }
    else
    {
        size_t i = 0;
        while (i < _strText.size() && IsBlank(_strText[i]))
            ++i;
        if (StartsWithForeignForm(_strText, SkipSign(_strText, i)))
            return std::nullopt;
    }
    // Whatever a NUL byte ends, the C library's reading ends there too.
    const double dValue = std::strtod(_strText.c_str(), nullptr);
    if (!std::isfinite(dValue) || std::fabs(dValue) >= kFloatRoundsToInfinity)
        return std::nullopt;
    // A double just past the largest float that still rounds to it (the
    // largest float written out, "3.40282347e+38") is that float, and is
    // compared as such: the span's ends are floats too.
    const double dCompared =
        std::fabs(dValue) > static_cast<double>(FLT_MAX) ? std::copysign(static_cast<double>(FLT_MAX), dValue) : dValue;
    if (dCompared < _Span.m_dLeast || dCompared > _Span.m_dMost)
        return std::nullopt;
    return static_cast<float>(dCompared);
}

std::optional<int64_t> ReadWholeNumber(const CString& _strText, EReading _Reading, int64_t _iLeast,
                                       int64_t _iMost)
{
    size_t i = 0;
    if (_Reading == EReading::Leading)
    {
        while (i < _strText.size() && IsBlank(_strText[i]))
            ++i;
    }
    const bool bNegative = i < _strText.size() && _strText[i] == '-';
    i = SkipSign(_strText, i);
    if (_Reading == EReading::Leading && StartsWithForeignForm(_strText, i))
        return std::nullopt;
    // Held just past what any 32-bit or 64-bit span takes, so a longer run of
    // digits still reads as too large.
    constexpr uint64_t Saturated = uint64_t(1) << 62;
    uint64_t uMagnitude = 0;
    const size_t Digits = i;
    for (; i < _strText.size() && IsDigit(_strText[i]); ++i)
        uMagnitude = std::min(Saturated, uMagnitude * 10 + static_cast<uint64_t>(_strText[i] - '0'));
    const bool bDigits = i != Digits;
    if (i < _strText.size() && _strText[i] == '.')
        i = SkipDigits(_strText, i + 1);
    if (_Reading == EReading::Whole)
    {
        if (!bDigits || i != _strText.size())
            return std::nullopt;
    }
    else if (SkipExponent(_strText, i) != i)
    {
        return std::nullopt;
    }
    int64_t iValue = bNegative ? -static_cast<int64_t>(uMagnitude) : static_cast<int64_t>(uMagnitude);
    // Where no negative value is in the span, the C library's reading
    // (strtoul) takes a minus sign as counting down from 2^32: "-1" is all
    // bits set, which files write for a white colour or "as many as there
    // are". The span still decides whether that value is one the key takes;
    // a magnitude past 32 bits stays too large.
    if (_Reading == EReading::Leading && bNegative && _iLeast >= 0 && uMagnitude != 0 &&
        uMagnitude <= UINT32_MAX)
        iValue = static_cast<int64_t>((uint64_t(1) << 32) - uMagnitude);
    if (iValue < _iLeast || iValue > _iMost)
        return std::nullopt;
    return iValue;
}

CString DescribeFloatRefusal(const CString& _strText, SSpan _Span)
{
    const bool bAnyLow = _Span.m_dLeast <= kAnyFloat.m_dLeast;
    const bool bAnyHigh = _Span.m_dMost >= kAnyFloat.m_dMost;
    CString strNeed;
    if (bAnyLow && bAnyHigh)
        strNeed = "needs a finite number";
    else if (bAnyHigh)
        strNeed = "needs a finite number of at least " + NumberText(_Span.m_dLeast);
    else if (bAnyLow)
        strNeed = "needs a finite number of at most " + NumberText(_Span.m_dMost);
    else
        strNeed = "needs a number from " + NumberText(_Span.m_dLeast) + " to " + NumberText(_Span.m_dMost);
    return strNeed + ", not " + Quoted(_strText);
}

CString DescribeWholeRefusal(const CString& _strText, int64_t _iLeast, int64_t _iMost)
{
    return "needs a whole number from " + ConvertToString(_iLeast) + " to " + ConvertToString(_iMost) + ", not " +
           Quoted(_strText);
}
} // namespace Base::NumberText
