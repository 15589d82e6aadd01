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

class CAhsSkinDataSaverFactory : public CResourceSaverFactory
{
    BASE_DECLARE_TYPE(CAhsSkinDataSaverFactory, CResourceSaverFactory)
public:
    using CResourceSaverFactory::CResourceSaverFactory;
    CResourceSaver* Create(const Base::CCRCString& /*_Extension*/) override { return new CAhsSkinDataSaver(); }
    void Destroy(CResourceSaver* _pSaver) override { delete _pSaver; }
};
} // namespace Engine
