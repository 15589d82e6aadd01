// Loaders of the two tuning tables: every direct child of the root is one
// entry (its name, and its value as a number or a file name); deeper nodes
// are ignored. There are no savers: the tables are only ever read.
#pragma once

#include <span>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Game
{
class CAhsGameParamsLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsGameParamsLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Appends to what the data already holds.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CAhsGameResourcePathsLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsGameResourcePathsLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Appends to what the data already holds.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsGameParamsLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsGameParamsLoader>;
using CAhsGameResourcePathsLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsGameResourcePathsLoader>;

// "ahsgameparams" and "ahsgameresourcepaths" (ahs text with header, loaders
// only), for the loader registry's Register and Unregister.
std::span<const Engine::CResourceTypeRow> GetGameParamsLoaderTypes();
} // namespace Game
