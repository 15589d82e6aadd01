// Reads style files ("ahszriss"): the creation-instruction set, the fonts the
// classes use (renamed to the names the file gives them) and the classes with
// their state classes. The GUI manager registers the loader while it runs.
#pragma once

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CResourceLoaderManager;
}

namespace GUI
{
class CStyleLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CStyleLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Damaged text refuses the file. A missing "CreationInstructionSet" or
    // "Classes" is reported and leaves that part of the style empty.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CStyleLoaderFactory : public Engine::CResourceLoaderFactory
{
    BASE_DECLARE_TYPE(CStyleLoaderFactory, Engine::CResourceLoaderFactory)
public:
    using CResourceLoaderFactory::CResourceLoaderFactory;
    Engine::CResourceLoader* Create(const Base::CCRCString& /*_Extension*/) override { return new CStyleLoader(); }
    void Destroy(Engine::CResourceLoader* _pLoader) override { delete _pLoader; }
};

// The style files' entry: "ahszriss", ahs text with a header, type "zriss",
// version 1.
const Engine::CResourceTypeRow& GetStyleLoaderType();
// Adds the row's entry to the registry (the factory lives only while it
// makes the loader); Unregister removes and deletes it.
void RegisterLoaderType(Engine::CResourceLoaderManager& _Loaders, const Engine::CResourceTypeRow& _Row);
void UnregisterLoaderType(Engine::CResourceLoaderManager& _Loaders, const Engine::CResourceTypeRow& _Row);
} // namespace GUI
