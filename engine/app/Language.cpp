/*
 * Converts between language values and names through one table indexed by the enum value, so both
 * directions agree.
 */
#include "engine/app/Language.h"

#include "base/Assert.h"

namespace Engine
{
namespace Language
{
namespace
{
// Entries must keep the enum's order: moving one would change what both conversions give for it.
const char* const s_Names[Count] = {"French",  "English", "Spanish",
                                    "German",  "Italian", "Dutch",
                                    "BrazilianPortuguese", "Swedish"};
} // namespace

const char* ToString(Type _Language)
{
    // None has the same value as Count, 8, so it is refused here too.
    if (_Language < 0 || _Language >= Count)
        Base::FatalError("0", "One Enum of language type is not handle in string conversion");
    return s_Names[_Language];
}

Type FromString(const Base::CString& _strName)
{
    const Type Language = FromStringUnreported(_strName);
    if (Language == None)
        ReportUnknown(_strName);
    return Language;
}

Type FromStringUnreported(const Base::CString& _strName)
{
    // "Spanish" matches at i = 2 and gives Spanish; an empty name matches nothing.
    for (int32_t i = 0; i < Count; ++i)
    {
        if (_strName == s_Names[i])
            return static_cast<Type>(i);
    }
    return None;
}

void ReportUnknown(const Base::CString& _strName)
{
    const Base::CString strMessage = _strName + " language is unkown";
    Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
}
} // namespace Language
} // namespace Engine
