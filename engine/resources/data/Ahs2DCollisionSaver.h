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

class CAhs2DCollisionSaverFactory : public CResourceSaverFactory
{
    BASE_DECLARE_TYPE(CAhs2DCollisionSaverFactory, CResourceSaverFactory)
public:
    using CResourceSaverFactory::CResourceSaverFactory;
    CResourceSaver* Create(const Base::CCRCString& /*_Extension*/) override { return new CAhs2DCollisionSaver(); }
    void Destroy(CResourceSaver* _pSaver) override { delete _pSaver; }
};
} // namespace Engine
