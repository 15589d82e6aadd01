/*
 * Holds the two constant tables that tell the resource manager's registries which file extensions
 * the engine itself can read and write. A registry built with its default argument receives one of
 * them as a span, and its Init turns the rows into entries in table order, calling each row's
 * factory with the extension. The "png" row, for example, makes a CPngLoaderFactory constructed
 * with "png". Init makes no duplicate check, so an extension may stand only once in each table.
 * Rows hold literals and function addresses, so no loader or saver factory exists until a registry
 * asks for it.
 */
#include "engine/resources/ResourceTypeTable.h"

#include "engine/app/AhsLocalizedTextLoader.h"
#include "engine/resources/data/AhsAnimationLoader.h"
#include "engine/resources/data/AhsAnimationSaver.h"
#include "engine/resources/data/AhsCompositeControllerDataLoader.h"
#include "engine/resources/data/AhsCompositeControllerDataSaver.h"
#include "engine/resources/data/Ahs2DCollisionLoader.h"
#include "engine/resources/data/Ahs2DCollisionSaver.h"
#include "engine/resources/data/AhsFontLoader.h"
#include "engine/resources/data/AhsFontSaver.h"
#include "engine/resources/data/AhsMaterialLoader.h"
#include "engine/resources/data/AhsMaterialSaver.h"
#include "engine/resources/data/AhsRtcLoader.h"
#include "engine/resources/data/AhsSkinDataLoader.h"
#include "engine/resources/data/AhsSkinDataSaver.h"
#include "engine/resources/data/AhsSoundMixDataLoader.h"
#include "engine/resources/data/AhsSoundMixDataSaver.h"
#include "engine/resources/data/AhsTrailLoader.h"
#include "engine/resources/data/AhsVfxDataLoader.h"
#include "engine/resources/formats/BhsMasterFileLoader.h"
#include "engine/resources/formats/BhsMasterFileSaver.h"
#include "engine/resources/data/ScriptProjectLoader.h"
#include "engine/resources/data/ShaderLoaders.h"
#include "engine/resources/decoders/SoundLoaders.h"
#include "engine/resources/decoders/TextureLoaders.h"

namespace Engine
{
namespace
{
using ResourceEncoding::Ascii;
using ResourceEncoding::Binary;

// In registration order. The savers are the loader rows whose data can be
// written, in the same order.
const CResourceTypeRow kLoaderRows[] = {
    // Named in the bhs family, yet the whole file is an ahs body.
    {"bhsproj", Ascii, "bhs", "proj", 1, false, &NewLoaderFactory<CScriptProjectLoaderFactory>, nullptr},
    {"ahsmaterial", Ascii, "ahs", "material", 1, true, &NewLoaderFactory<CAhsMaterialLoaderFactory>, nullptr},
    {"ahsskin", Ascii, "ahs", "skin", 1, true, &NewLoaderFactory<CAhsSkinDataLoaderFactory>, nullptr},
    {"ahsanimation", Ascii, "ahs", "animation", 1, true, &NewLoaderFactory<CAhsAnimationLoaderFactory>, nullptr},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, &NewLoaderFactory<CBhsAnimationLoaderFactory>, nullptr},
    {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true,
     &NewLoaderFactory<CAhsCompositeControllerDataLoaderFactory>, nullptr},
    {"ahs2dcollision", Ascii, "ahs", "2dcollision", 1, true,
     &NewLoaderFactory<CAhs2DCollisionLoaderFactory>, nullptr},
    {"ahsfont", Ascii, "ahs", "font", 1, true, &NewLoaderFactory<CAhsFontLoaderFactory>, nullptr},
    {"pssource", Ascii, "", "pssource", 1, false, &NewLoaderFactory<CPixelShaderSourceLoaderFactory>, nullptr},
    {"psobject", Binary, "", "psobject", 1, false, &NewLoaderFactory<CPixelShaderObjectLoaderFactory>, nullptr},
    {"vssource", Ascii, "", "vssource", 1, false, &NewLoaderFactory<CVertexShaderSourceLoaderFactory>, nullptr},
    {"vsobject", Binary, "", "vsobject", 1, false, &NewLoaderFactory<CVertexShaderObjectLoaderFactory>, nullptr},
    {"ahssoundmixdata", Ascii, "ahs", "soundmixdata", 1, true,
     &NewLoaderFactory<CAhsSoundMixDataLoaderFactory>, nullptr},
    {"ahslocalizedtexts", Ascii, "ahs", "localizedtexts", 1, true,
     &NewLoaderFactory<CAhsLocalizedTextLoaderFactory>, nullptr},
    {"ahsvfx", Ascii, "ahs", "vfx", 1, true, &NewLoaderFactory<CAhsVfxDataLoaderFactory>, nullptr},
    {"ahsrtc", Ascii, "ahs", "rtc", 1, true, &NewLoaderFactory<CAhsRtcLoaderFactory>, nullptr},
    {"ahstrail", Ascii, "ahs", "trail", 1, true, &NewLoaderFactory<CAhsTrailLoaderFactory>, nullptr},
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true,
     &NewLoaderFactory<CBhsMasterFileLoaderFactory>, nullptr},
    {"wav", Binary, "", "wav", 1, false, &NewLoaderFactory<CWaveLoaderFactory>, nullptr},
    {"ogg", Binary, "", "ogg", 1, false, &NewLoaderFactory<COggLoaderFactory>, nullptr},
    {"bmp", Binary, "", "bmp", 1, false, &NewLoaderFactory<CBmpLoaderFactory>, nullptr},
    {"dds", Binary, "", "dds", 1, false, &NewLoaderFactory<CDdsLoaderFactory>, nullptr},
    {"jpg", Binary, "", "jpg", 1, false, &NewLoaderFactory<CJpgLoaderFactory>, nullptr},
    {"png", Binary, "", "png", 1, false, &NewLoaderFactory<CPngLoaderFactory>, nullptr},
    {"tga", Binary, "", "tga", 1, false, &NewLoaderFactory<CTgaLoaderFactory>, nullptr},
};

// The first six values of a row equal those of the loader row with the same extension and have to
// change together with them, so that a file is described the same way whether it is read or
// written. The factory columns swap: here the loader's is null and the saver's is set. The
// extension is the format followed by the type, as "ahs" and "font" give "ahsfont". A type that
// gains a saver needs a row here as well as its loader row; one that is only read, such as
// "ahsvfx", has none.
const CResourceTypeRow kSaverRows[] = {
    {"ahsmaterial", Ascii, "ahs", "material", 1, true, nullptr, &NewSaverFactory<CAhsMaterialSaverFactory>},
    {"ahsskin", Ascii, "ahs", "skin", 1, true, nullptr, &NewSaverFactory<CAhsSkinDataSaverFactory>},
    {"ahsanimation", Ascii, "ahs", "animation", 1, true, nullptr, &NewSaverFactory<CAhsAnimationSaverFactory>},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, nullptr, &NewSaverFactory<CBhsAnimationSaverFactory>},
    {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true, nullptr,
     &NewSaverFactory<CAhsCompositeControllerDataSaverFactory>},
    {"ahs2dcollision", Ascii, "ahs", "2dcollision", 1, true, nullptr,
     &NewSaverFactory<CAhs2DCollisionSaverFactory>},
    {"ahsfont", Ascii, "ahs", "font", 1, true, nullptr, &NewSaverFactory<CAhsFontSaverFactory>},
    {"ahssoundmixdata", Ascii, "ahs", "soundmixdata", 1, true, nullptr,
     &NewSaverFactory<CAhsSoundMixDataSaverFactory>},
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true, nullptr,
     &NewSaverFactory<CBhsMasterFileSaverFactory>},
};
} // namespace

// The registry keeps this span, not a copy of the rows, and needs it again at Shutdown to find the
// entries it must destroy. The array has static storage, so the view stays valid for that whole
// time.
std::span<const CResourceTypeRow> GetEngineLoaderTypes()
{
    // The span takes its length from the array's type, so a new row needs no count changed.
    return kLoaderRows;
}

// The same lifetime holds here, but the list is shorter: "wav" gets an entry in the loader
// registry and none from this table in the saver registry.
std::span<const CResourceTypeRow> GetEngineSaverTypes()
{
    return kSaverRows;
}
} // namespace Engine
