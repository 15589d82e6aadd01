// Reads script project files ("bhsproj"): an ahs body without header that
// gives the project its name and lists its script sources in build order. The
// project is renamed to the name it declares, which keys its program.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CScriptProjectLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CScriptProjectLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // A body without a non-empty "Name" throws Base::CException before the
    // project changes. A listed source that cannot be requested (invalid or
    // refused name) or is not a script source is reported and left out.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CScriptProjectLoaderFactory = CResourceLoaderFactoryOf<CScriptProjectLoader>;
} // namespace Engine
