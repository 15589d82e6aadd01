#include "engine/resources/ResourceTypeTable.h"

#include "engine/resources/BhsMasterFileLoader.h"
#include "engine/resources/BhsMasterFileSaver.h"

namespace Engine
{
namespace
{
using ResourceEncoding::Binary;

// The engine's loader and saver classes fill these tables as they arrive.
const CResourceTypeRow kLoaderRows[] = {
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true,
     &NewLoaderFactory<CBhsMasterFileLoaderFactory>, nullptr},
};

const CResourceTypeRow kSaverRows[] = {
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true, nullptr,
     &NewSaverFactory<CBhsMasterFileSaverFactory>},
};
} // namespace

std::span<const CResourceTypeRow> GetEngineLoaderTypes()
{
    return kLoaderRows;
}

std::span<const CResourceTypeRow> GetEngineSaverTypes()
{
    return kSaverRows;
}
} // namespace Engine
