// Reads style files ("ahszriss"): the creation-instruction set, the fonts the
// classes use (renamed to the names the file gives them) and the classes with
// their state classes. The GUI manager registers the loader while it runs.
#pragma once

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"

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

using CStyleLoaderFactory = Engine::CResourceLoaderFactoryOf<CStyleLoader>;

// The style files' entry: "ahszriss", ahs text with a header, type "zriss",
// version 1.
const Engine::CResourceTypeRow& GetStyleLoaderType();
} // namespace GUI
