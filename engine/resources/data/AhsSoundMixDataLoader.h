// Reads sound mix files ("ahssoundmixdata"): every child of the root is one
// sound, keyed by its full file name, with the entries it overrides.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsSoundMixDataLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsSoundMixDataLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CAhsSoundMixDataLoaderFactory : public CResourceLoaderFactory
{
    BASE_DECLARE_TYPE(CAhsSoundMixDataLoaderFactory, CResourceLoaderFactory)
public:
    using CResourceLoaderFactory::CResourceLoaderFactory;
    CResourceLoader* Create(const Base::CCRCString& /*_Extension*/) override { return new CAhsSoundMixDataLoader(); }
    void Destroy(CResourceLoader* _pLoader) override { delete _pLoader; }
};
} // namespace Engine
