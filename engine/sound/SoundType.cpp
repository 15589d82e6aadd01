/*
 * Converts sound kinds to their text form and back, so that text written from a kind reads back as
 * that kind. The two functions share no table: a new kind has to be entered in both.
 */
#include "engine/sound/SoundType.h"

#include "base/Assert.h"

namespace Engine
{
Base::CString ConvertToString(SoundType::Type _Type)
{
    switch (_Type)
    {
    case SoundType::FX:
        return "FX";
    case SoundType::Music:
        return "Music";
    case SoundType::Jingle:
        return "Jingle";
    case SoundType::Voice:
        return "Voice";
    }
    // The switch has no default, so a number outside the enumerators, such as 7, ends up here.
    BASE_ASSERT_MSG(false, "Unhandled sound Type");
    return "FX";
}

SoundType::Type ConvertToSoundType(const Base::CString& _strText)
{
    static const struct
    {
        const char* m_szText;
        SoundType::Type m_Type;
    } kTypes[] = {
        {"FX", SoundType::FX},
        {"Music", SoundType::Music},
        {"Voice", SoundType::Voice},
        {"Jingle", SoundType::Jingle},
    };
    for (const auto& Entry : kTypes)
    {
        if (_strText == Entry.m_szText)
            return Entry.m_Type;
    }
    const Base::CString strMessage = _strText + " is an unkown SoundType.";
    BASE_ASSERT_MSG(false, strMessage.c_str());
    return SoundType::FX;
}
} // namespace Engine
