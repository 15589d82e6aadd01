#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
// The engine's loader and saver classes fill these tables as they arrive.
std::span<const CResourceTypeRow> GetEngineLoaderTypes()
{
    return {};
}

std::span<const CResourceTypeRow> GetEngineSaverTypes()
{
    return {};
}
} // namespace Engine
