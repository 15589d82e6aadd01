#include "platform/d3d9/Shader.h"

namespace Platform::D3D9
{
Result CShaderAssembler::Assemble(const char* /*_szSource*/, uint32_t /*_uFlags*/, Base::CBuffer& /*_Code*/)
{
    return Results::NotAvailable;
}
} // namespace Platform::D3D9
