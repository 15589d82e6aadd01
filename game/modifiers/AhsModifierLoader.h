// Reads and writes modifier files ("ahsmodifier"). Reading finds each key
// anywhere below the root (the first in depth-first order) and leaves the
// default for a missing one; writing puts every field under the root, in the
// order the reader looks them up.
#pragma once

#include <span>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Game
{
class CAhsModifierLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsModifierLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CAhsModifierSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsModifierSaver, Engine::CResourceSaver)
public:
    // An invalid handle is reported and nothing is written.
    void Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer) override;
};

using CAhsModifierLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsModifierLoader>;
using CAhsModifierSaverFactory = Engine::CResourceSaverFactoryOf<CAhsModifierSaver>;

// "ahsmodifier" (ahs text with header, type "modifier"): the row for the
// loader registry and the row for the saver registry.
std::span<const Engine::CResourceTypeRow> GetModifierLoaderTypes();
std::span<const Engine::CResourceTypeRow> GetModifierSaverTypes();
} // namespace Game
