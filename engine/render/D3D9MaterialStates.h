// The blend and texture-stage states a material's draw flags select on the
// Direct3D 9 device; the back end's SetMaterial applies them before each
// material change.
#pragma once

#include <cstdint>

namespace Platform::D3D9
{
class CDevice;
}

namespace Engine
{
class CMaterial;

// Additive wins over AdditiveAlpha when both bits are set. A null material
// draws untextured with the plain alpha blend.
void ApplyD3D9MaterialStates(Platform::D3D9::CDevice* _pDevice, const CMaterial* _pMaterial, int32_t _Flags);
} // namespace Engine
