// The renderer's shader factory: it owns the shader compilers and offers the
// sources of the default vertex and pixel shaders. The renderer owns one and
// deletes it at release.
#pragma once

#include "base/Buffer.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CShaderManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CShaderManager, Base::IUncopyable)
public:
    CShaderManager() = default;
    ~CShaderManager() override = default;

    virtual Base::CBuffer GetDefaultPixelShaderSource() = 0;
    virtual Base::CBuffer GetDefaultVertexShaderSource() = 0;
};
} // namespace Engine
