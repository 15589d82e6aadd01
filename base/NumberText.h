// The one reading of the numbers that data files, saves and replies hold as
// text. Two readings share it: the format's own, where the whole text is one
// decimal number (the game's own files), and the C library's, which
// ConvertToFloat and ConvertToUInt make (the number at the start of the text,
// 0 when there is none), kept by the files of the engine, the GUI and the
// game layer. Either way a text that reads as no finite number ("nan",
// "inf", "-infinity", "1e999"), a hexadecimal one, or a value outside the
// type or the span the key takes gives nothing: the loader refuses the file,
// naming it and the key.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>

#include "base/String.h"

namespace Base::NumberText
{
enum class EReading
{
    // A sign, digits with an optional fraction and an optional exponent, and
    // nothing around them.
    Whole,
    // What the C library reads: leading blanks, then the number at the start
    // of the text (what follows it is ignored), 0 when the text starts with
    // none.
    Leading,
};

// The values a number may take, both ends included.
struct SSpan
{
    double m_dLeast;
    double m_dMost;
};

// Every finite float.
inline constexpr SSpan kAnyFloat{-static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)};

// The value, compared with the span before it is narrowed to a float, so a
// double past a float's range is refused rather than made infinite; a text
// that the C library reads as the largest float ("3.40282347e+38") is that
// float.
std::optional<float> ReadFloat(const CString& _strText, EReading _Reading, SSpan _Span = kAnyFloat);

// A whole number: a sign, digits and a fraction that is dropped ("2.5" is 2,
// as whole numbers have always been read). An exponent gives nothing ("1e3"
// would read as 1), as does a hexadecimal one ("0x10" would read as 0). A
// minus sign where the span holds no negative value gives nothing in the
// whole reading; the leading one reads it as strtoul does ("-1" is
// 4294967295 when the span reaches that far).
std::optional<int64_t> ReadWholeNumber(const CString& _strText, EReading _Reading, int64_t _iLeast,
                                       int64_t _iMost);

// What a loader says of a text that gave nothing, after the key's name:
// "needs a number from 0 to 3600, not \"nan\"", "needs a finite number, not
// \"inf\"", "needs a whole number from 0 to 4294967295, not \"-1\"".
CString DescribeFloatRefusal(const CString& _strText, SSpan _Span = kAnyFloat);
CString DescribeWholeRefusal(const CString& _strText, int64_t _iLeast, int64_t _iMost);
} // namespace Base::NumberText
