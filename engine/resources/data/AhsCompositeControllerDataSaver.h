// Writes "ahscompositecontroller" bodies: the skeleton's text form.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsCompositeControllerDataSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsCompositeControllerDataSaver, CResourceSaver)
public:
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

class CAhsCompositeControllerDataSaverFactory : public CResourceSaverFactory
{
    BASE_DECLARE_TYPE(CAhsCompositeControllerDataSaverFactory, CResourceSaverFactory)
public:
    using CResourceSaverFactory::CResourceSaverFactory;
    CResourceSaver* Create(const Base::CCRCString& _Extension) override;
    void Destroy(CResourceSaver* _pSaver) override;
};
} // namespace Engine
