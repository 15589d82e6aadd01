// Reads trail files ("ahstrail"): the samples' life time, most count, size
// and material, the material requested by name. Every entry is optional; a
// missing one leaves the member as created.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsTrailLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsTrailLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Damaged text, or a "SampleSize" with fewer than two words, throws
    // Base::CException before the trail changes. Numbers that do not parse
    // read as 0.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsTrailLoaderFactory = CResourceLoaderFactoryOf<CAhsTrailLoader>;
} // namespace Engine
