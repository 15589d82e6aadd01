// The ids of the tools' fixed files among the game's resource paths.
#pragma once

#include <cstdint>

namespace TD
{
namespace PlayerResourcePath
{
enum Type : uint32_t
{
    CowBellCursorSkin = 1,
    CowBellCursorAnimation = 2,
    CowBellRingAnimation = 3,
    CowBellModifier = 4,
    WrenchCursorSkin = 5,
    WrenchCursorAnimation = 6,
};
} // namespace PlayerResourcePath
} // namespace TD
