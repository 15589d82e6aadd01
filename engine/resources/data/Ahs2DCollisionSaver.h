// Writes 2D collision data: all rectangles, then all disks, each in list order.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhs2DCollisionSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhs2DCollisionSaver, CResourceSaver)
public:
    // An invalid handle is reported and nothing is written.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhs2DCollisionSaverFactory = CResourceSaverFactoryOf<CAhs2DCollisionSaver>;
} // namespace Engine
