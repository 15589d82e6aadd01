// The user-interface language as the desktop's language ids count it: a
// primary language in the low ten bits and a sub-language (the region) above
// them. The locale comes from LC_ALL, LC_MESSAGES or LANG, the first set.
#pragma once

#include <cstdint>
#include <string>

namespace Platform::Posix
{
// "pt_BR.UTF-8" and the like; empty when none of the variables is set.
std::string GetMessagesLocale();
// 0 (neutral) for "C", "POSIX", empty and unknown languages. A known
// language without a region gets the default sub-language 1; with a region
// the table does not list, sub-language 0.
uint16_t LanguageIDFromLocale(const std::string& _strLocale);
// True for the locales that name no language at all ("C", "POSIX", with or
// without a codeset, and the empty one): programs fall back to English there
// without a word, unlike a real language they have no texts for.
bool IsNeutralLocale(const std::string& _strLocale);
} // namespace Platform::Posix
