// Reads material files ("ahsmaterial"): the diffuse texture's file name, the
// UV rectangle and the blending flags. The texture is requested through the
// resource manager, so under deferred loading it may arrive later.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsMaterialLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsMaterialLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // A body without "Diffuse" or "UV", a "UV" of fewer than four numbers or
    // a texture that cannot be requested throws Base::CException. The
    // material counts as loaded only once its rectangle and flags are in.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsMaterialLoaderFactory = CResourceLoaderFactoryOf<CAhsMaterialLoader>;
} // namespace Engine
