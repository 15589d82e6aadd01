// Shading one span of pixels: texture stage 0 and the blend unit along a row.
// The same arithmetic runs on 128-, 256- or 512-bit registers, chosen at run
// time from what the processor has; every way gives the same pixels, so a
// picture does not depend on the machine that drew it. Used by CRasterizer.
#pragma once

#include <cstdint>

#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
// The ways spans can be shaded. The 128-bit one runs everywhere.
enum class ShadingPath : uint8_t
{
    Sse2,   // two pixels to a register
    Avx2,   // four
    Avx512, // eight (with the 16-bit lane instructions)
};

bool HasShadingPath(ShadingPath _Path);
// The widest the processor has; OSTRAVEL_DEVICE_SHADING ("sse2", "avx2",
// "avx512") asks for a narrower one.
ShadingPath GetDefaultShadingPath();

namespace Span
{
// Colour or alpha result of the stage for one argument pair.
enum class StageMode : uint8_t
{
    Texture,
    Diffuse,
    Modulate,
    Add,
};
enum class BlendMode : uint8_t
{
    Replace,  // blending off
    Lerp,     // source alpha, inverse source alpha: one rounding
    Additive, // one, one
    Generic,  // each factor applied and rounded, the sum saturated
};

// What shading reads of the pipeline state, set up by the rasterizer.
struct CSetup
{
    StageMode m_ColorMode = StageMode::Diffuse;
    StageMode m_AlphaMode = StageMode::Diffuse;
    Blend m_SrcBlend = Blend::One, m_DestBlend = Blend::Zero;
    // The blend leaves the target as it is wherever the source alpha is 0,
    // and that alpha is 0 wherever the texel's is.
    bool m_bSkipTransparent = false;
    bool m_bLinear = false; // filter of the primitive being drawn
    bool m_bClampU = false, m_bClampV = false;
    const uint8_t* m_pTexels = nullptr;
    int32_t m_TexWidth = 1, m_TexHeight = 1;
    uint32_t m_TexPitch = 0, m_TexBytes = 4;
    uint32_t m_TexMask = 0xFFFFFFFFu, m_TexAlpha = 0;
};

// One row of a primitive. A batch of spans comes from one triangle: all
// share the steps and are flat or Gouraud-shaded alike.
struct CSpan
{
    uint32_t* m_pDst;
    int32_t m_Count;
    int64_t m_U, m_V, m_DU, m_DV; // texel units x 2^32, rounding bias included
    alignas(16) int32_t m_Color[4];
    alignas(16) int32_t m_DColor[4]; // 0..255 x 2^16, rounding bias included
};

// Shades _Count spans.
using Function = void (*)(const CSetup& _Setup, const CSpan* _pSpans, int32_t _Count);

// The shader for a kind of span on each path (the path must be there).
Function PickSse2(bool _bTextured, bool _bGouraud, BlendMode _Mode);
Function PickAvx2(bool _bTextured, bool _bGouraud, BlendMode _Mode);
Function PickAvx512(bool _bTextured, bool _bGouraud, BlendMode _Mode);
} // namespace Span
} // namespace Platform::D3D9
