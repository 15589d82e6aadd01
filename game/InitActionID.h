// The game layer's start-up steps, numbered after the engine's.
#pragma once

#include <cstdint>

namespace Game
{
namespace InitActionID
{
enum Type : int32_t
{
    GuiResourceLoaders = 15,
    GuiManager = 16,
    SteamManager = 18,
};
} // namespace InitActionID
} // namespace Game
