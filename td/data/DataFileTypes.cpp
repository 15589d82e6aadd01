/*
 * Holds two constant tables that tie file types to the code that reads and writes them, and hands
 * each out as a read-only view. A loader row fills the loader slot and leaves the saver slot null;
 * a saver row does the reverse. Barns and ships get a factory in that slot, the other types a
 * single loader or saver class.
 */
#include "td/data/DataFileTypes.h"

#include "td/data/info/TDLevelInfoData.h"
#include "td/data/level/AhsLevelFile.h"
#include "td/data/map/AhsMapFile.h"
#include "td/data/scene/AhsSceneFiles.h"

namespace TD
{
namespace
{
using Engine::kLoaderOf;
using Engine::kSaverOf;
constexpr auto Ascii = Engine::ResourceEncoding::Ascii;

// Level infos have a row here but none among the savers, so the two tables differ in length and
// can't be walked in step by index.
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"ahslevel", Ascii, "ahs", "level", 1, true, kLoaderOf<CAhsLevelLoader>, nullptr},
    {"ahsmap", Ascii, "ahs", "map", 1, true, kLoaderOf<CAhsMapLoader>, nullptr},
    {"ahsbarn", Ascii, "ahs", "barn", 1, true, &Engine::NewLoaderFactory<CAhsBarnLoaderFactory>,
     nullptr},
    {"ahsship", Ascii, "ahs", "ship", 1, true, &Engine::NewLoaderFactory<CAhsShipLoaderFactory>,
     nullptr},
    {"ahslevelinfo", Ascii, "ahs", "levelinfo", 1, true, kLoaderOf<CAhsTDLevelInfoLoader>, nullptr},
};

// Level infos are never saved.
const Engine::CResourceTypeRow kSaverRows[] = {
    {"ahslevel", Ascii, "ahs", "level", 1, true, nullptr, kSaverOf<CAhsLevelSaver>},
    {"ahsmap", Ascii, "ahs", "map", 1, true, nullptr, kSaverOf<CAhsMapSaver>},
    {"ahsbarn", Ascii, "ahs", "barn", 1, true, nullptr,
     &Engine::NewSaverFactory<CAhsBarnSaverFactory>},
    {"ahsship", Ascii, "ahs", "ship", 1, true, nullptr,
     &Engine::NewSaverFactory<CAhsShipSaverFactory>},
};
} // namespace

std::span<const Engine::CResourceTypeRow> GetDataFileLoaderRows()
{
    // The span only points at the table, which has static storage, so it remains valid after the
    // return.
    return kLoaderRows;
}

std::span<const Engine::CResourceTypeRow> GetDataFileSaverRows()
{
    return kSaverRows;
}
} // namespace TD
