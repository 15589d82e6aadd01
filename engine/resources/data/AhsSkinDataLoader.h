// Reads skin files ("ahsskin"): the skeleton, one joint name per vertex, the
// triangle indices, the vertices, the flags saying which vertex attributes
// count, and the material's file name, requested through the resource manager.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsSkinDataLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsSkinDataLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Throws Base::CException for a missing entry, a vertex text of fewer
    // than five pieces, fewer joint names than vertices, a vertex whose joint
    // is not below the skeleton's root, or an index beyond the vertices; the
    // material is then not requested.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsSkinDataLoaderFactory = CResourceLoaderFactoryOf<CAhsSkinDataLoader>;
} // namespace Engine
