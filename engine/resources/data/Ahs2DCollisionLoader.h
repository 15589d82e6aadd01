// Reads 2D collision files ("ahs2dcollision"): root children "Rect" and
// "Disk" append their shape, in file order, to the resource.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhs2DCollisionLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhs2DCollisionLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhs2DCollisionLoaderFactory = CResourceLoaderFactoryOf<CAhs2DCollisionLoader>;
} // namespace Engine
