// Reads the master file ("bhsmasterfile"): a bhs tree whose chunk "CRCS"
// holds pairs of name key and data CRC and whose optional chunk "NMES" holds
// the files' names. Damaged chunks contribute nothing.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CBhsMasterFileLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CBhsMasterFileLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CBhsMasterFileLoaderFactory = CResourceLoaderFactoryOf<CBhsMasterFileLoader>;
} // namespace Engine
