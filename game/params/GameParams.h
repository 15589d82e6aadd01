// The game code's way to its tuning numbers and fixed resource files: by id,
// the entry's position in its file, through the running game's managers. Not
// to be called before the start-up step that loads the tables has run.
#pragma once

#include <cstdint>

#include "base/FileName.h"

namespace Game
{
float GetGameParam(const uint32_t& _Id);
const Base::CFileName& GetGameResourcePath(const uint32_t& _Id);
} // namespace Game
