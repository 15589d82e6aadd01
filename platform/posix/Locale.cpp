/*
 * Takes the user's interface language from the environment and turns a locale name into a 16-bit
 * id through a constant table. GetMessagesLocale reads the variables afresh on each call, and its
 * result is what the other two functions are made to take. Both first cut off codeset and
 * modifier. An id of 0 does not tell a neutral locale from an unlisted language, so
 * IsNeutralLocale answers that separately.
 */
#include "platform/posix/Locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Platform::Posix
{
namespace
{
struct SRegion
{
    const char* m_szRegion;
    uint16_t m_uSubLanguage;
};

struct SLanguage
{
    const char* m_szLanguage;
    uint16_t m_uPrimary;
    // The longest rows fill seven slots; unused ones are zero-initialised, so their m_szRegion is
    // null and must be checked before any comparison.
    SRegion m_Regions[8];
};

// The desktop's primary language ids and, per language, the regions that
// have a sub-language of their own.
constexpr SLanguage s_Languages[] = {
    {"de", 0x07, {{"DE", 1}, {"CH", 2}, {"AT", 3}, {"LU", 4}, {"LI", 5}}},
    {"en", 0x09, {{"US", 1}, {"GB", 2}, {"AU", 3}, {"CA", 4}, {"NZ", 5}, {"IE", 6}, {"ZA", 7}}},
    {"es", 0x0A, {{"ES", 3}, {"MX", 2}, {"GT", 4}, {"CR", 5}, {"PA", 6}, {"DO", 7}, {"VE", 8}}},
    {"fr", 0x0C, {{"FR", 1}, {"BE", 2}, {"CA", 3}, {"CH", 4}, {"LU", 5}, {"MC", 6}}},
    {"it", 0x10, {{"IT", 1}, {"CH", 2}}},
    {"nl", 0x13, {{"NL", 1}, {"BE", 2}}},
    {"pt", 0x16, {{"BR", 1}, {"PT", 2}}},
    {"sv", 0x1D, {{"SE", 1}, {"FI", 2}}},
};

std::string Lower(std::string _str)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 0x7F may be.
    for (char& c : _str)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return _str;
}

std::string Upper(std::string _str)
{
    for (char& c : _str)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return _str;
}
} // namespace

std::string GetMessagesLocale()
{
    for (const char* szName : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* szValue = std::getenv(szName);
        // A variable set to an empty string counts as unset and the next one is tried.
        if (szValue != nullptr && szValue[0] != '\0')
            return szValue;
    }
    return std::string();
}

uint16_t LanguageIDFromLocale(const std::string& _strLocale)
{
    // language[_territory][.codeset][@modifier]
    const std::string strName = _strLocale.substr(0, _strLocale.find_first_of(".@"));
    const size_t uSeparator = strName.find_first_of("_-");
    const std::string strLanguage = Lower(strName.substr(0, uSeparator));
    const std::string strRegion =
        uSeparator == std::string::npos ? std::string() : Upper(strName.substr(uSeparator + 1));
    for (const SLanguage& Language : s_Languages)
    {
        if (strLanguage != Language.m_szLanguage)
            continue;
        uint16_t uSub = strRegion.empty() ? 1 : 0;
        for (const SRegion& Region : Language.m_Regions)
        {
            if (Region.m_szRegion != nullptr && strRegion == Region.m_szRegion)
                uSub = Region.m_uSubLanguage;
        }
        // "de_CH" gives 0x07 | 2 << 10 = 0x0807, "de" 0x0407, and "de_XX" just 0x0007.
        return static_cast<uint16_t>(Language.m_uPrimary | (uSub << 10));
    }
    return 0;
}

bool IsNeutralLocale(const std::string& _strLocale)
{
    const std::string strName = _strLocale.substr(0, _strLocale.find_first_of(".@"));
    // The comparison is case-sensitive; "C.UTF-8" arrives here as "C".
    return strName.empty() || strName == "C" || strName == "POSIX";
}
} // namespace Platform::Posix
