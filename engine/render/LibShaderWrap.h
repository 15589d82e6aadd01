// A device shader as a renderer hands it out: callers only keep it and give
// it back to the renderer that made it.
#pragma once

#include "base/TypeInfo.h"

namespace Engine
{
class CLibShaderWrap
{
    BASE_DECLARE_ROOT_TYPE(CLibShaderWrap)
public:
    CLibShaderWrap() = default;
    virtual ~CLibShaderWrap() = default;
    CLibShaderWrap(const CLibShaderWrap&) = delete;
    CLibShaderWrap& operator=(const CLibShaderWrap&) = delete;
};
} // namespace Engine
