// Writes skin files ("ahsskin") in the order the loader's depth-first search
// expects: counts, joint names, skeleton, indices, vertices, flags, material.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsSkinDataSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsSkinDataSaver, CResourceSaver)
public:
    // An invalid handle, or a vertex without a joint (its name could not be
    // written), is reported and nothing is written.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsSkinDataSaverFactory = CResourceSaverFactoryOf<CAhsSkinDataSaver>;
} // namespace Engine
