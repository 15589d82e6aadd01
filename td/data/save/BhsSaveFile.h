// The binary save file ("bhstyxsave"): a bhs tree under "Root" with the
// chunks NAME, TIMP, LVLS (one child per level), ACHU (one child per unlocked
// achievement), OPTN and STAT. Format version 2 adds the veteran results of
// every level and the veteran switch; version 1 files are still read.
#pragma once

#include <cstdint>
#include <span>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"
#include "engine/resources/formats/BhsChunk.h"

namespace TD
{
namespace SaveChunk
{
constexpr uint32_t Name = Engine::MakeChunkID("NAME");
constexpr uint32_t Timp = Engine::MakeChunkID("TIMP");
constexpr uint32_t Levels = Engine::MakeChunkID("LVLS");
constexpr uint32_t Achievements = Engine::MakeChunkID("ACHU");
constexpr uint32_t Options = Engine::MakeChunkID("OPTN");
constexpr uint32_t Statistics = Engine::MakeChunkID("STAT");
} // namespace SaveChunk

namespace SaveFormat
{
// Bytes of one mode's level results.
constexpr uint32_t ResultsSize = 31;
constexpr uint32_t OptionsSize = 10;
constexpr uint32_t StatisticsSize = 72;
// The version this program writes; 1 is still read.
constexpr uint16_t Version = 2;
} // namespace SaveFormat

// A version other than 1 or 2 refuses the file with Base::CException and
// leaves the record as it was. Other damage (a chunk missing or failing its
// check, a payload too short) is reported chunk by chunk, the rest is read,
// and the record is marked damaged.
class CBhsSaveLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CBhsSaveLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
              uint32_t _uLength) override;
};

// OPTN's veteran byte is the record's own switch, so a new save never takes
// the mode of the game it was made in.
class CBhsSaveSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CBhsSaveSaver, Engine::CResourceSaver)
public:
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CBhsSaveLoaderFactory = Engine::CResourceLoaderFactoryOf<CBhsSaveLoader>;
using CBhsSaveSaverFactory = Engine::CResourceSaverFactoryOf<CBhsSaveSaver>;

std::span<const Engine::CResourceTypeRow> GetSaveFileLoaderRows();
std::span<const Engine::CResourceTypeRow> GetSaveFileSaverRows();
} // namespace TD
