// The Direct3D 9 back end's shader wrappers: one device shader each, of the
// stage the kind names, released with the wrapper.
#pragma once

#include "engine/render/LibShaderWrap.h"
#include "platform/d3d9/Object.h"
#include "platform/d3d9/Shader.h"

namespace Engine
{
namespace D3D9ShaderKind
{
enum Value
{
    Vertex,
    Pixel,
};
} // namespace D3D9ShaderKind

template <D3D9ShaderKind::Value Kind> class CD3D9ShaderWrap : public CLibShaderWrap
{
    BASE_DECLARE_TYPE(CD3D9ShaderWrap, CLibShaderWrap)
public:
    // Takes over the reference the device handed out.
    explicit CD3D9ShaderWrap(Platform::D3D9::CShader* _pShader) : m_pShader(_pShader) {}
    ~CD3D9ShaderWrap() override { Platform::D3D9::SafeRelease(m_pShader); }

    Platform::D3D9::CShader* GetDeviceShader() const { return m_pShader; }

private:
    Platform::D3D9::CShader* m_pShader;
};

using CD3D9VertexShaderWrap = CD3D9ShaderWrap<D3D9ShaderKind::Vertex>;
using CD3D9PixelShaderWrap = CD3D9ShaderWrap<D3D9ShaderKind::Pixel>;
} // namespace Engine
