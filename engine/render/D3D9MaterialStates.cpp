/*
 * Turns a material's draw flags into blend factors and stage 0 texture operations, then binds the
 * diffuse texture to that stage. The states stay on the device until something sets them again.
 */
#include "engine/render/D3D9MaterialStates.h"

#include "engine/render/D3D9Texture.h"
#include "engine/render/Material.h"
#include "platform/d3d9/Device.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

namespace
{
void SetBlend(D3D::CDevice* _pDevice, D3D::Blend _Source, D3D::Blend _Dest)
{
    _pDevice->SetRenderState(D3D::RenderState::SrcBlend, static_cast<uint32_t>(_Source));
    _pDevice->SetRenderState(D3D::RenderState::DestBlend, static_cast<uint32_t>(_Dest));
}

// On stage 0 the current colour is the vertex's own, so the operation combines texture and vertex
// colour.
void SetStage(D3D::CDevice* _pDevice, D3D::TextureStageState _Op, D3D::TextureStageState _Arg1,
              D3D::TextureStageState _Arg2, D3D::TextureOp _Value)
{
    _pDevice->SetTextureStageState(0, _Op, static_cast<uint32_t>(_Value));
    _pDevice->SetTextureStageState(0, _Arg1, static_cast<uint32_t>(D3D::TextureArg::Texture));
    _pDevice->SetTextureStageState(0, _Arg2, static_cast<uint32_t>(D3D::TextureArg::Current));
}
} // namespace

void ApplyD3D9MaterialStates(D3D::CDevice* _pDevice, const CMaterial* _pMaterial, int32_t _Flags)
{
    using TSS = D3D::TextureStageState;
    if ((_Flags & MaterialFlagAdditive) != 0)
    {
        // Adds the source to the target unweighted by alpha: 100 drawn over 50 gives 150, and sums
        // stop at full brightness.
        SetBlend(_pDevice, D3D::Blend::One, D3D::Blend::One);
        SetStage(_pDevice, TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, D3D::TextureOp::Modulate);
    }
    else if ((_Flags & MaterialFlagAdditiveAlpha) != 0)
    {
        SetBlend(_pDevice, D3D::Blend::SrcAlpha, D3D::Blend::InvSrcAlpha);
        // Texture and vertex colour are added before the usual alpha blend: 0.5 and 0.2 give 0.7,
        // where the plain case multiplies them to 0.1.
        SetStage(_pDevice, TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, D3D::TextureOp::Add);
    }
    else
    {
        SetBlend(_pDevice, D3D::Blend::SrcAlpha, D3D::Blend::InvSrcAlpha);
        SetStage(_pDevice, TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, D3D::TextureOp::Modulate);
        SetStage(_pDevice, TSS::AlphaOp, TSS::AlphaArg1, TSS::AlphaArg2, D3D::TextureOp::Modulate);
    }

    const CD3D9Texture* pTexture =
        _pMaterial != nullptr ? Base::DynamicCast<const CD3D9Texture>(_pMaterial->GetDiffuse().Get()) : nullptr;
    // Null unbinds the stage, so the previous material's texture does not show.
    _pDevice->SetTexture(0, pTexture != nullptr ? pTexture->GetDeviceTexture() : nullptr);
}
} // namespace Engine
