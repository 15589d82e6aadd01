// Reads visual effect files ("ahsvfx"): the composite controller and the
// animation an effect plays, requested by name, and its loop flag. Every
// entry is optional; a missing one leaves the member as created.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsVfxDataLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsVfxDataLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Damaged text throws Base::CException. A named file of the wrong type
    // is reported and leaves its handle invalid.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsVfxDataLoaderFactory = CResourceLoaderFactoryOf<CAhsVfxDataLoader>;
} // namespace Engine
