// The "ahsmap" file: background, grid, tile flags, fence and the paths from
// every entrance, read into a CMapData and written back.
#pragma once

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"

namespace TD
{
class CAhsMapLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsMapLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Damaged or incomplete maps are refused (Base::CException naming the
    // file and key): a grid of 0 or more than 255 rows or columns, a tile
    // count other than the grid's, a missing required key, a path under two
    // points, an empty point.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CAhsMapSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsMapSaver, Engine::CResourceSaver)
public:
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsMapLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsMapLoader>;
using CAhsMapSaverFactory = Engine::CResourceSaverFactoryOf<CAhsMapSaver>;
} // namespace TD
