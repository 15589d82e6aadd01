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

using CAhsSoundMixDataLoaderFactory = CResourceLoaderFactoryOf<CAhsSoundMixDataLoader>;
} // namespace Engine
