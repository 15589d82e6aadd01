/*
 * Checks how locale names turn into numeric language ids, which names count as neutral, and which
 * environment variable supplies the name. The first two tests are tables; the last changes the
 * process environment through scoped guards, so their lifetimes decide what each check sees.
 */
#include "platform/posix/Locale.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace PosixTest
{
namespace
{
TEST(Locale, LanguageIDsAsTheDesktopCountsThem)
{
    // The low ten bits hold the language, the bits above them the regional variant: 0x0816 is
    // variant 2 (0x0800) plus language 0x16. pt_AO keeps the language with variant 0, while bare
    // pt gets the same id as pt_BR.
    const struct
    {
        const char* m_szLocale;
        uint16_t m_uID;
    } Rows[] = {
        {"pt_BR.UTF-8", 0x0416},
        {"pt_PT.UTF-8", 0x0816},
        {"pt", 0x0416},
        {"pt_AO", 0x0016},
        {"fr_FR.UTF-8", 0x040C},
        {"fr_CA", 0x0C0C},
        {"en_US.UTF-8", 0x0409},
        {"en_GB.ISO-8859-1", 0x0809},
        {"de_DE@euro", 0x0407},
        {"es_ES.UTF-8", 0x0C0A},
        {"it_IT", 0x0410},
        {"nl_BE", 0x0813},
        {"sv_SE.UTF-8", 0x041D},
        {"SV-fi", 0x081D},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"xx_YY", 0},
        {"ja_JP.UTF-8", 0},
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(Platform::Posix::LanguageIDFromLocale(Row.m_szLocale), Row.m_uID) << Row.m_szLocale;
}

TEST(Locale, NeutralLocalesNameNoLanguage)
{
    // An id of 0 does not make a locale neutral: ja_JP.UTF-8 has id 0 above, yet is false here.
    // Case matters too.
    const struct
    {
        const char* m_szLocale;
        bool m_bNeutral;
    } Rows[] = {
        {"C", true},       {"C.UTF-8", true}, {"POSIX", true},     {"", true},
        {"C@euro", true},  {"c", false},      {"CA_FR", false},    {"ja_JP.UTF-8", false},
        {"en_US", false},  {"xx", false},
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(Platform::Posix::IsNeutralLocale(Row.m_szLocale), Row.m_bNeutral) << Row.m_szLocale;
}

TEST(Locale, MessagesLocaleTakesTheFirstVariableSet)
{
    // LC_ALL outranks the others, so an inherited one would hide them.
    TestSupport::CScopedEnvironment All("LC_ALL", nullptr);
    TestSupport::CScopedEnvironment Messages("LC_MESSAGES", "de_DE.UTF-8");
    TestSupport::CScopedEnvironment Lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(Platform::Posix::GetMessagesLocale(), "de_DE.UTF-8");
    {
        TestSupport::CScopedEnvironment AllSet("LC_ALL", "sv_SE");
        EXPECT_EQ(Platform::Posix::GetMessagesLocale(), "sv_SE");
    }
    {
        // An empty value counts as unset, so LANG decides.
        TestSupport::CScopedEnvironment Empty("LC_MESSAGES", "");
        EXPECT_EQ(Platform::Posix::GetMessagesLocale(), "fr_FR.UTF-8");
    }
    TestSupport::CScopedEnvironment NoMessages("LC_MESSAGES", nullptr);
    TestSupport::CScopedEnvironment NoLang("LANG", nullptr);
    EXPECT_EQ(Platform::Posix::GetMessagesLocale(), "");
}
} // namespace
} // namespace PosixTest
