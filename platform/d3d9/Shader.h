// Programmable shaders are not part of the software device: the renderer
// keeps them switched off. These entry points exist so that the renderer's
// shader paths build; every one of them refuses.
#pragma once

#include <cstdint>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Base
{
class CBuffer;
}

namespace Platform::D3D9
{
// Never created: the device has no shader units.
class CShader : public CObject
{
private:
    CShader() = default;
};

class CShaderAssembler
{
public:
    // Always NotAvailable; _Code is left unchanged.
    static Result Assemble(const char* _szSource, uint32_t _uFlags, Base::CBuffer& _Code);
};
} // namespace Platform::D3D9
