// Reads "ahscompositecontroller" files: an ahs body holding only the
// skeleton's text form.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsCompositeControllerDataLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsCompositeControllerDataLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // A body without a skeleton throws Base::CException.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsCompositeControllerDataLoaderFactory = CResourceLoaderFactoryOf<CAhsCompositeControllerDataLoader>;
} // namespace Engine
