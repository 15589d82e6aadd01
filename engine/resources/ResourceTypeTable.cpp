#include "engine/resources/ResourceTypeTable.h"

#include "engine/resources/AhsAnimationLoader.h"
#include "engine/resources/AhsAnimationSaver.h"
#include "engine/resources/AhsCompositeControllerDataLoader.h"
#include "engine/resources/AhsCompositeControllerDataSaver.h"
#include "engine/resources/BhsMasterFileLoader.h"
#include "engine/resources/BhsMasterFileSaver.h"

namespace Engine
{
namespace
{
using ResourceEncoding::Ascii;
using ResourceEncoding::Binary;

// The engine's loader and saver classes fill these tables as they arrive.
const CResourceTypeRow kLoaderRows[] = {
    {"ahsanimation", Ascii, "ahs", "animation", 1, true, &NewLoaderFactory<CAhsAnimationLoaderFactory>, nullptr},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, &NewLoaderFactory<CBhsAnimationLoaderFactory>, nullptr},
    {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true,
     &NewLoaderFactory<CAhsCompositeControllerDataLoaderFactory>, nullptr},
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true,
     &NewLoaderFactory<CBhsMasterFileLoaderFactory>, nullptr},
};

const CResourceTypeRow kSaverRows[] = {
    {"ahsanimation", Ascii, "ahs", "animation", 1, true, nullptr, &NewSaverFactory<CAhsAnimationSaverFactory>},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, nullptr, &NewSaverFactory<CBhsAnimationSaverFactory>},
    {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true, nullptr,
     &NewSaverFactory<CAhsCompositeControllerDataSaverFactory>},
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
