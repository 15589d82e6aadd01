// Reads cut-scene files ("ahsrtc"): the composite controller's file name, the
// area, and the scenes. Every file named is requested through the resource
// manager, so under deferred loading the cut-scene data may be complete
// before what it names. Cut-scene files are never written.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsRtcLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsRtcLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // A missing "CompositeController", "Scenes" or scene "Animation", or a
    // "Scenes" node without scenes (the player always starts at the first),
    // throws Base::CException before anything is requested.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsRtcLoaderFactory = CResourceLoaderFactoryOf<CAhsRtcLoader>;
} // namespace Engine
