// The languages the texts can be shown in, and their names as the command
// line, the data files and the log write them. The value None marks the
// absence of a language (no forced language).
#pragma once

#include <cstdint>

#include "base/String.h"

namespace Engine
{
namespace Language
{
enum Type : int32_t
{
    French = 0,
    English = 1,
    Spanish = 2,
    German = 3,
    Italian = 4,
    Dutch = 5,
    BrazilianPortuguese = 6,
    Swedish = 7,
    Count = 8,
    None = 8,
};

// The exact, case-sensitive name; a value outside the eight languages is a
// programming error and fatal.
const char* ToString(Type _Language);
// The language of that name; an unknown name is reported and gives None.
Type FromString(const Base::CString& _strName);
// The same without the report, for a caller that tells unknown names itself.
Type FromStringUnreported(const Base::CString& _strName);
// The report FromString makes for an unknown name.
void ReportUnknown(const Base::CString& _strName);
} // namespace Language
} // namespace Engine
