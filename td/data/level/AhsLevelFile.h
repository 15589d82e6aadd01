// The "ahslevel" file: the level's references, deck, tools, difficulty blocks
// and waves, read into a CLevelData and written back. Every file the level
// names is requested as its key is read, in the key order below, so a queued
// level counts as loaded only after them.
#pragma once

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"

namespace TD
{
class CAhsLevelLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsLevelLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Refuses the level (Base::CException naming the file and key) for a
    // missing required key, a wave entry naming no listed template or an
    // entrance the map lacks, a time that is not a number or below zero, a
    // reference of the wrong type, and a referenced file that fails.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CAhsLevelSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsLevelSaver, Engine::CResourceSaver)
public:
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsLevelLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsLevelLoader>;
using CAhsLevelSaverFactory = Engine::CResourceSaverFactoryOf<CAhsLevelSaver>;
} // namespace TD
