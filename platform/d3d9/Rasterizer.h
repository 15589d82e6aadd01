// The device's pixel pipeline: clips primitives in homogeneous space, maps
// them to the viewport with the device's pixel-centre convention (centres on
// integer coordinates) and top-left fill rule, and shades spans with texture
// stage 0 and the blend unit. Used by CDevice only.
#pragma once

#include <cstdint>

#include "platform/d3d9/SpanShader.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
class CSurface;

// A vertex after the transform: clip-space position, texture coordinates and
// colour channels (blue, green, red, alpha) in 0..255.
struct CClipVertex
{
    float m_Position[4];
    float m_U, m_V;
    float m_Color[4];
};

// What the pixel pipeline reads of the device state, checked by the device.
struct CPipelineState
{
    CSurface* m_pTarget = nullptr;
    // Clip rectangle in pixels (viewport, scissor and target bounds), right
    // and bottom exclusive.
    int32_t m_ClipLeft = 0, m_ClipTop = 0, m_ClipRight = 0, m_ClipBottom = 0;
    // Where a row's sums start when nothing but the viewport cuts it: a
    // span the scissor cuts further is stepped on from there, so the
    // scissor chooses which pixels are written, never their values.
    int32_t m_SpanLeft = 0;
    float m_ViewportX = 0, m_ViewportY = 0, m_ViewportWidth = 0, m_ViewportHeight = 0;
    // Null samples as opaque white.
    const CSurface* m_pTexture = nullptr;
    bool m_bClampU = false, m_bClampV = false;
    bool m_bMagLinear = false, m_bMinLinear = false;
    TextureOp m_ColorOp = TextureOp::Modulate;
    TextureArg m_ColorArg1 = TextureArg::Texture, m_ColorArg2 = TextureArg::Current;
    TextureOp m_AlphaOp = TextureOp::SelectArg1;
    TextureArg m_AlphaArg1 = TextureArg::Texture, m_AlphaArg2 = TextureArg::Current;
    bool m_bBlend = false;
    Blend m_SrcBlend = Blend::One, m_DestBlend = Blend::Zero;
    Cull m_Cull = Cull::None;

    bool operator==(const CPipelineState&) const = default;
};

class CRasterizer
{
public:
    void Begin(const CPipelineState& _State);
    // _bOddWinding flips the facing test (odd triangles of a strip).
    void DrawTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                      bool _bOddWinding);
    void DrawLine(const CClipVertex& _A, const CClipVertex& _B);
    void DrawPoint(const CClipVertex& _A);

    // Chosen before Begin; the picture is the same on every path. A path the
    // processor lacks gives the 128-bit one.
    void SetShadingPath(ShadingPath _Path) { m_Path = HasShadingPath(_Path) ? _Path : ShadingPath::Sse2; }

    struct CScreenVertex
    {
        float m_X, m_Y;
        float m_U, m_V; // texel units, texel centres on integers
        float m_Color[4];
    };
    static constexpr int MaxClippedVertices = 10;

    // DrawTriangle in two steps, so that one thread can clip and others fill:
    // the clipped polygon in screen space (a fan, 0 or 3 to
    // MaxClippedVertices vertices), then each of its triangles.
    int ClipTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                     CScreenVertex* _pOut) const;
    void RasterTriangle(const CScreenVertex* _pV0, const CScreenVertex* _pV1,
                        const CScreenVertex* _pV2, bool _bOddWinding);

private:
    void ShadeSinglePixel(int32_t _X, int32_t _Y, const CScreenVertex& _V);
    CScreenVertex ToScreen(const CClipVertex& _V) const;

    Span::Function PickSpanFunction(bool _bGouraud) const;

    CPipelineState m_State;
    ShadingPath m_Path = GetDefaultShadingPath();
    bool m_bTextured = false;
    Span::BlendMode m_BlendMode = Span::BlendMode::Replace;
    // What spans are shaded with, filled by Begin (the filter by each
    // primitive).
    Span::CSetup m_Setup;
    // Span shaders of the state for flat and for Gouraud-shaded primitives.
    Span::Function m_pFlatSpan = nullptr, m_pGouraudSpan = nullptr;
    float m_GuardBand = 1.0f;
};
} // namespace Platform::D3D9
