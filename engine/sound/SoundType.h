// The kinds of sound the mixer and player tell apart, with their text form as
// sound mix files and scripts write it.
#pragma once

#include <cstdint>

#include "base/String.h"

namespace Engine
{
namespace SoundType
{
enum Type : int32_t
{
    FX = 0,
    Music = 1,
    Jingle = 2,
    Voice = 3,
};
} // namespace SoundType

// "FX", "Music", "Jingle" or "Voice"; any other value is reported and gives "FX".
Base::CString ConvertToString(SoundType::Type _Type);
// Exact match, letter case included; any other text is reported and reads as FX.
SoundType::Type ConvertToSoundType(const Base::CString& _strText);
} // namespace Engine
