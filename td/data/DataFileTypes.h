// The game's level, map, barn, ship and level-info files as rows of the
// resource registries, in registration order. The start-up registers them
// with the actor template rows and removes them at shut-down.
#pragma once

#include <span>

#include "engine/resources/ResourceTypeTable.h"

namespace TD
{
std::span<const Engine::CResourceTypeRow> GetDataFileLoaderRows();
std::span<const Engine::CResourceTypeRow> GetDataFileSaverRows();
} // namespace TD
