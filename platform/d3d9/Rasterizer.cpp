/*
 * Turns clip-space triangles, lines and points into runs of pixels and passes them to span
 * shaders. Begin has to come first: it copies the pipeline state and derives from it the shader
 * setup, the span functions and the guard band that the draw calls read. Triangles are clipped,
 * mapped to the screen, cut into a fan and scanned row by row in exact integer arithmetic, while
 * points and lines are shaded pixel by pixel. The setup is shared between draws, and its filter
 * choice is rewritten as primitives are drawn.
 */
#include "platform/d3d9/Rasterizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/d3d9/Surface.h"

namespace Platform::D3D9
{
namespace
{
// Sub-pixel precision of snapped vertex positions: 1/256 pixel.
constexpr int64_t SubPixel = 256;
// Texture coordinates are clamped to this many texels either side, which
// keeps the fixed-point span arithmetic far from overflow.
constexpr float TexelLimit = float(1 << 20);
// A coordinate at the limit of 2^20 texels scales to 2^52, which leaves room in 64 bits for the
// steps along a row.
constexpr double UVScale = 4294967296.0; // 32 fractional bits

// Sums the shaders step with wrap as unsigned numbers do.
int64_t WrapAdd(int64_t _A, int64_t _B) { return int64_t(uint64_t(_A) + uint64_t(_B)); }

// Rounds towards minus infinity, where plain division truncates towards zero: -5 over 4 gives -(8
// / 4) = -2.
int64_t FloorDiv(int64_t _Num, int64_t _Den) // _Den > 0
{
    return _Num >= 0 ? _Num / _Den : -((-_Num + _Den - 1) / _Den);
}
// Rounds towards plus infinity: 5 over 4 gives 8 / 4 = 2, and -5 over 4 gives -(5 / 4) = -1.
int64_t CeilDiv(int64_t _Num, int64_t _Den) // _Den > 0
{
    return _Num >= 0 ? (_Num + _Den - 1) / _Den : -((-_Num) / _Den);
}

// Rounds to the nearest integer (ties to even) without a library call;
// the caller keeps the value within the 64-bit range.
inline int64_t RoundToInt(double _fValue) { return _mm_cvtsd_si64(_mm_set_sd(_fValue)); }

// Saturates just inside the 64-bit range, because RoundToInt has no usable result beyond it.
// Gradients of very thin triangles can get that large.
int64_t ToFixed64(double _fValue, double _fScale)
{
    const double fLimit = 9.0e18;
    const double f = _fValue * _fScale;
    // The comparison is negated so that NaN ends at the lower limit too.
    if (!(f > -fLimit))
        return int64_t(-fLimit);
    if (f > fLimit)
        return int64_t(fLimit);
    return RoundToInt(f);
}

// Converts to 16 fractional bits, so 1.5 becomes 98304. The limit of 1e9 leaves room to add the
// rounding half of 0x8000 without overflow.
int32_t ToFixed32(double _fValue)
{
    const double f = _fValue * 65536.0;
    if (!(f > -1.0e9))
        return -1000000000;
    if (f > 1.0e9)
        return 1000000000;
    return int32_t(RoundToInt(f));
}

// Reduces an operation and its two arguments to one mode. Modulate and Add give the same result
// with their arguments exchanged, so it is enough to know that exactly one of them is the texture.
// An argument other than Texture counts as diffuse.
Span::StageMode ModeOf(TextureOp _Op, TextureArg _Arg1, TextureArg _Arg2)
{
    auto Select = [](TextureArg _Arg) {
        return _Arg == TextureArg::Texture ? Span::StageMode::Texture
                                           : Span::StageMode::Diffuse;
    };
    switch (_Op)
    {
    case TextureOp::SelectArg1:
        return Select(_Arg1);
    case TextureOp::SelectArg2:
        return Select(_Arg2);
    case TextureOp::Modulate:
    case TextureOp::Add:
    {
        const bool bTex1 = _Arg1 == TextureArg::Texture, bTex2 = _Arg2 == TextureArg::Texture;
        if (bTex1 != bTex2)
            return _Op == TextureOp::Modulate ? Span::StageMode::Modulate
                                              : Span::StageMode::Add;
        // Both arguments the same source: only squaring/doubling would
        // differ, which the device's callers never ask for.
        return Select(_Arg1);
    }
    case TextureOp::Disable:
    default:
        return Span::StageMode::Diffuse;
    }
}
} // namespace

// Prepares the draws that follow. The texel pointer is fetched once here, so the texture's bits
// must stay in place until the last of those draws.
void CRasterizer::Begin(const CPipelineState& _State)
{
    using Span::StageMode;
    using Span::BlendMode;
    m_State = _State;
    Span::CSetup& Setup = m_Setup;
    // A disabled colour operation switches off the whole stage, so the alpha operation is not
    // looked at.
    if (m_State.m_ColorOp == TextureOp::Disable)
    {
        Setup.m_ColorMode = StageMode::Diffuse;
        Setup.m_AlphaMode = StageMode::Diffuse;
    }
    else
    {
        Setup.m_ColorMode = ModeOf(m_State.m_ColorOp, m_State.m_ColorArg1, m_State.m_ColorArg2);
        Setup.m_AlphaMode = ModeOf(m_State.m_AlphaOp, m_State.m_AlphaArg1, m_State.m_AlphaArg2);
    }
    const bool bUsesTexture = Setup.m_ColorMode != StageMode::Diffuse || Setup.m_AlphaMode != StageMode::Diffuse;
    // Both a mode that reads the texture and a bound texture are needed; otherwise the coordinate
    // gradients are skipped and untextured span functions are picked.
    m_bTextured = bUsesTexture && m_State.m_pTexture != nullptr;
    if (m_State.m_pTexture)
    {
        const CSurface* pTex = m_State.m_pTexture;
        Setup.m_pTexels = pTex->GetBitsForDrawing();
        Setup.m_TexWidth = int32_t(pTex->GetWidth());
        Setup.m_TexHeight = int32_t(pTex->GetHeight());
        Setup.m_TexPitch = pTex->GetPitch();
        Setup.m_TexBytes = BytesPerPixel(pTex->GetFormat());
        Setup.m_TexMask = Setup.m_TexBytes == 3 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        // Only A8R8G8B8 brings its own alpha; for other formats these bits describe a full alpha
        // of 255.
        Setup.m_TexAlpha = pTex->GetFormat() == Format::A8R8G8B8 ? 0u : 0xFF000000u;
    }
    else
    {
        Setup.m_pTexels = nullptr;
        // ToScreen multiplies by the size even without a texture, so it needs a defined value.
        Setup.m_TexWidth = Setup.m_TexHeight = 1;
    }
    Setup.m_bClampU = m_State.m_bClampU;
    Setup.m_bClampV = m_State.m_bClampV;
    Setup.m_SrcBlend = m_State.m_SrcBlend;
    Setup.m_DestBlend = m_State.m_DestBlend;

    // The common factor pairs get modes of their own. One and Zero amount to plain replacement,
    // the same as no blending, and what is left goes to the generic mode with the factors stored
    // above.
    if (!m_State.m_bBlend)
        m_BlendMode = BlendMode::Replace;
    else if (m_State.m_SrcBlend == Blend::SrcAlpha && m_State.m_DestBlend == Blend::InvSrcAlpha)
        m_BlendMode = BlendMode::Lerp;
    else if (m_State.m_SrcBlend == Blend::One && m_State.m_DestBlend == Blend::One)
        m_BlendMode = BlendMode::Additive;
    else if (m_State.m_SrcBlend == Blend::One && m_State.m_DestBlend == Blend::Zero)
        m_BlendMode = BlendMode::Replace;
    else
        m_BlendMode = BlendMode::Generic;
    // Where the source alpha is 0, round(255 x / 255) leaves the target as
    // it is under these blends: a texel of alpha 0 then changes nothing when
    // the stage takes its alpha from the texture (alone or modulated).
    const bool bKeepsTargetAtZero =
        m_BlendMode == BlendMode::Lerp ||
        (m_BlendMode == BlendMode::Generic &&
         (m_State.m_SrcBlend == Blend::SrcAlpha || m_State.m_SrcBlend == Blend::Zero) &&
         (m_State.m_DestBlend == Blend::One || m_State.m_DestBlend == Blend::InvSrcAlpha));
    // The Add mode does not qualify, since the diffuse alpha can lift a texel alpha of 0 above 0.
    Setup.m_bSkipTransparent = m_bTextured && bKeepsTargetAtZero &&
                               (Setup.m_AlphaMode == StageMode::Texture || Setup.m_AlphaMode == StageMode::Modulate);
    // Picked after m_bTextured and m_BlendMode are settled, as both steer the choice.
    // RasterTriangle then only has to choose between flat and Gouraud.
    m_pFlatSpan = PickSpanFunction(false);
    m_pGouraudSpan = PickSpanFunction(true);

    // Clip positions are kept within this many half-viewports of the centre,
    // so snapped screen coordinates stay small.
    const float fLargest = std::max({m_State.m_ViewportWidth, m_State.m_ViewportHeight, 1.0f});
    // A viewport 1024 wide gives 32, which keeps x between -15872 and 16896 before the viewport
    // offset. The factor never drops below 1, so the planes do not cut into the viewport itself;
    // the clip rectangle trims the rest per row.
    m_GuardBand = std::max(1.0f, 32768.0f / fLargest);
}

// Expects a positive w, which the first clip plane provides. Neither depth nor w is carried on, so
// colours and texture coordinates run linearly across the screen.
CRasterizer::CScreenVertex CRasterizer::ToScreen(const CClipVertex& _V) const
{
    CScreenVertex Out;
    const float fInvW = 1.0f / _V.m_Position[3];
    Out.m_X = (_V.m_Position[0] * fInvW + 1.0f) * 0.5f * m_State.m_ViewportWidth + m_State.m_ViewportX;
    // Clip space has y upwards and the screen has it downwards, hence the reversed sign.
    Out.m_Y = (1.0f - _V.m_Position[1] * fInvW) * 0.5f * m_State.m_ViewportHeight + m_State.m_ViewportY;
    // The half texel puts texel centres on whole numbers: 0.5 on a texture 4 wide becomes 1.5,
    // midway between texels 1 and 2.
    Out.m_U = std::clamp(_V.m_U * float(m_Setup.m_TexWidth) - 0.5f, -TexelLimit, TexelLimit);
    Out.m_V = std::clamp(_V.m_V * float(m_Setup.m_TexHeight) - 0.5f, -TexelLimit, TexelLimit);
    for (int c = 0; c < 4; ++c)
        Out.m_Color[c] = _V.m_Color[c];
    return Out;
}

namespace
{
constexpr int PlaneCount = 7;

// The result is >= 0 on the side that is kept. It is linear in the position, which lets callers
// find a crossing from the distances of two end points.
float PlaneDistance(const CClipVertex& _V, int _Plane, float _Guard)
{
    const float* p = _V.m_Position;
    switch (_Plane)
    {
    // Comes first and cuts away w below 1e-6, because ToScreen divides by w.
    case 0:
        return p[3] - 1.0e-6f;
    // This plane and the next keep depth within 0 <= z <= w; the other four are the guard band's
    // sides.
    case 1:
        return p[2];
    case 2:
        return p[3] - p[2];
    case 3:
        return _Guard * p[3] + p[0];
    case 4:
        return _Guard * p[3] - p[0];
    case 5:
        return _Guard * p[3] + p[1];
    default:
        return _Guard * p[3] - p[1];
    }
}

CClipVertex Lerp(const CClipVertex& _A, const CClipVertex& _B, float _T)
{
    CClipVertex Out;
    for (int i = 0; i < 4; ++i)
    {
        Out.m_Position[i] = _A.m_Position[i] + (_B.m_Position[i] - _A.m_Position[i]) * _T;
        Out.m_Color[i] = _A.m_Color[i] + (_B.m_Color[i] - _A.m_Color[i]) * _T;
    }
    Out.m_U = _A.m_U + (_B.m_U - _A.m_U) * _T;
    Out.m_V = _A.m_V + (_B.m_V - _A.m_V) * _T;
    return Out;
}

// Infinite z and w would make the distance w - z NaN, and the clip parameter with it. Only
// positions are tested; a NaN colour or coordinate is turned into a number by the fixed-point
// conversions.
bool IsFinite(const CClipVertex& _V)
{
    for (float f : _V.m_Position)
        if (!std::isfinite(f))
            return false;
    return true;
}
} // namespace

// Returns the number of screen vertices written, either 0 or 3 to 10, so _pOut needs room for
// MaxClippedVertices. The vertices keep their order around the outline, which preserves the
// winding for culling.
int CRasterizer::ClipTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                              CScreenVertex* _pOut) const
{
    if (!IsFinite(_A) || !IsFinite(_B) || !IsFinite(_C))
        return 0;
    // A triangle inside all the planes skips the clip buffers and is mapped directly.
    bool bInside = true;
    for (int Plane = 0; Plane < PlaneCount && bInside; ++Plane)
        bInside = PlaneDistance(_A, Plane, m_GuardBand) >= 0 && PlaneDistance(_B, Plane, m_GuardBand) >= 0 &&
                  PlaneDistance(_C, Plane, m_GuardBand) >= 0;
    if (bInside)
    {
        _pOut[0] = ToScreen(_A);
        _pOut[1] = ToScreen(_B);
        _pOut[2] = ToScreen(_C);
        return 3;
    }

    // Sutherland-Hodgman against every plane; 3 + 7 vertices at most.
    static_assert(MaxClippedVertices == 3 + PlaneCount);
    CClipVertex Buffers[2][3 + PlaneCount];
    int Count = 3;
    Buffers[0][0] = _A;
    Buffers[0][1] = _B;
    Buffers[0][2] = _C;
    int Current = 0;
    // The two buffers swap roles after each plane, the output of one being the input of the next.
    // Fewer than three vertices means nothing is left to fill.
    for (int Plane = 0; Plane < PlaneCount && Count >= 3; ++Plane)
    {
        const CClipVertex* pIn = Buffers[Current];
        CClipVertex* pOut = Buffers[Current ^ 1];
        int OutCount = 0;
        for (int i = 0; i < Count; ++i)
        {
            const CClipVertex& P = pIn[i];
            const CClipVertex& Q = pIn[(i + 1) % Count];
            const float fP = PlaneDistance(P, Plane, m_GuardBand);
            const float fQ = PlaneDistance(Q, Plane, m_GuardBand);
            if (fP >= 0)
                pOut[OutCount++] = P;
            // The signs differ here, so the divisor cannot be zero. Distances of 3 and -1 put the
            // new vertex at 3 / 4 of the way from P to Q.
            if ((fP >= 0) != (fQ >= 0))
                pOut[OutCount++] = Lerp(P, Q, fP / (fP - fQ));
        }
        Count = OutCount;
        Current ^= 1;
    }
    if (Count < 3)
        return 0;
    for (int i = 0; i < Count; ++i)
        _pOut[i] = ToScreen(Buffers[Current][i]);
    return Count;
}

// The clipped outline is convex, so a fan around vertex 0 covers it: five vertices give 0-1-2,
// 0-2-3 and 0-3-4. With a count of 0 the loop does not run. _bOddWinding reverses the facing used
// for culling.
void CRasterizer::DrawTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                               bool _bOddWinding)
{
    CScreenVertex Screen[MaxClippedVertices];
    const int Count = ClipTriangle(_A, _B, _C, Screen);
    for (int i = 1; i + 1 < Count; ++i)
        RasterTriangle(&Screen[0], &Screen[i], &Screen[i + 1], _bOddWinding);
}


// Begin stores the result, so a change of m_Path takes effect at the next Begin.
Span::Function CRasterizer::PickSpanFunction(bool _bGouraud) const
{
    switch (m_Path)
    {
    case ShadingPath::Avx512:
        return Span::PickAvx512(m_bTextured, _bGouraud, m_BlendMode);
    case ShadingPath::Avx2:
        return Span::PickAvx2(m_bTextured, _bGouraud, m_BlendMode);
    case ShadingPath::Sse2:
    default:
        return Span::PickSse2(m_bTextured, _bGouraud, m_BlendMode);
    }
}

// Fills one triangle: snap, cull, bound, set up edges and gradients, then emit one span per
// covered row. Coverage is decided in integers only, so triangles sharing an edge neither overlap
// nor leave gaps along it; floating point serves the attributes alone.
void CRasterizer::RasterTriangle(const CScreenVertex* _pV0, const CScreenVertex* _pV1,
                                 const CScreenVertex* _pV2, bool _bOddWinding)
{
    const CScreenVertex* V[3] = {_pV0, _pV1, _pV2};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k)
    {
        X[k] = RoundToInt(double(V[k]->m_X) * SubPixel);
        Y[k] = RoundToInt(double(V[k]->m_Y) * SubPixel);
    }
    // Twice the signed area in squared sub-pixels. Dropping zero also protects the division by Det
    // below.
    int64_t Area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (Area == 0)
        return;
    // With y downwards a positive area is clockwise on screen.
    const bool bClockwise = (Area > 0) != _bOddWinding;
    // The corners (0,0), (10,0), (0,10) have a positive area and count as clockwise, or as
    // counter-clockwise when _bOddWinding is set.
    if ((m_State.m_Cull == Cull::Clockwise && bClockwise) ||
        (m_State.m_Cull == Cull::CounterClockwise && !bClockwise))
        return;
    // Exchanging two corners makes the area positive, so that inside means >= 0 for all three
    // edges. The vertices move along with the coordinates to keep attributes at their corners.
    if (Area < 0)
    {
        std::swap(V[1], V[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        Area = -Area;
    }

    const int64_t MinX = std::min({X[0], X[1], X[2]}), MaxX = std::max({X[0], X[1], X[2]});
    const int64_t MinY = std::min({Y[0], Y[1], Y[2]}), MaxY = std::max({Y[0], Y[1], Y[2]});
    // Pixel centres lie on whole coordinates, so a smallest x of 2.25 starts at pixel 3. This
    // start ignores a clip edge further right than m_SpanLeft, and the attribute sums below begin
    // from it.
    const int64_t SpanBegin = std::max<int64_t>(std::min(m_State.m_SpanLeft, m_State.m_ClipLeft), CeilDiv(MinX, SubPixel));
    const int64_t XBegin = std::max<int64_t>(m_State.m_ClipLeft, CeilDiv(MinX, SubPixel));
    // The right and bottom clip edges are exclusive, while XEnd and YEnd are the last pixels
    // drawn.
    const int64_t XEnd = std::min<int64_t>(m_State.m_ClipRight - 1, FloorDiv(MaxX, SubPixel));
    const int64_t YBegin = std::max<int64_t>(m_State.m_ClipTop, CeilDiv(MinY, SubPixel));
    const int64_t YEnd = std::min<int64_t>(m_State.m_ClipBottom - 1, FloorDiv(MaxY, SubPixel));
    if (XBegin > XEnd || YBegin > YEnd)
        return;

    // Edge functions E = dx (Py - Ya) - dy (Px - Xa) are >= 0 inside; a
    // centre exactly on an edge belongs to top and left edges only. Along a
    // row E = C + A Px, so an edge with A > 0 bounds the row on the left at
    // ceil(-C / A) and one with A < 0 on the right at floor(C / -A): both
    // follow from floor(C / |A|), which is walked from row to row exactly
    // (quotient and remainder) as C grows by a fixed step.
    struct CEdgeWalk
    {
        int64_t m_Divisor;  // |A|, or 0 for a horizontal edge
        int64_t m_Quotient; // floor(C / |A|); C itself for a horizontal edge
        // C less m_Quotient times m_Divisor, kept from 0 up to but not including m_Divisor.
        int64_t m_Remainder;
        int64_t m_StepQuotient, m_StepRemainder; // of the step per row
        bool m_bLeft;
    } Edges[3];
    for (int k = 0; k < 3; ++k)
    {
        const int a = k, b = (k + 1) % 3;
        const int64_t Dx = X[b] - X[a], Dy = Y[b] - Y[a];
        // With the corners clockwise on screen, left edges run upwards and top edges run to the
        // right. For the others C is lowered by 1, which turns a centre exactly on the edge, where
        // E is 0, into a miss.
        const bool bTopLeft = Dy < 0 || (Dy == 0 && Dx > 0);
        const int64_t A = -Dy * SubPixel;
        const int64_t C = Dx * (YBegin * SubPixel - Y[a]) + Dy * X[a] - (bTopLeft ? 0 : 1);
        const int64_t Step = Dx * SubPixel;
        CEdgeWalk& Edge = Edges[k];
        Edge.m_bLeft = A > 0;
        Edge.m_Divisor = A > 0 ? A : -A;
        // On a horizontal edge E does not change along the row, so its sign accepts or rejects the
        // row as a whole.
        if (Edge.m_Divisor == 0)
        {
            Edge.m_Quotient = C;
            Edge.m_StepQuotient = Step;
            Edge.m_Remainder = Edge.m_StepRemainder = 0;
            continue;
        }
        // With A = 512 and C = -1300 the quotient is -3 and the remainder 236, so the row begins
        // at pixel 3, the ceiling of 1300 / 512.
        Edge.m_Quotient = FloorDiv(C, Edge.m_Divisor);
        Edge.m_Remainder = C - Edge.m_Quotient * Edge.m_Divisor;
        Edge.m_StepQuotient = FloorDiv(Step, Edge.m_Divisor);
        Edge.m_StepRemainder = Step - Edge.m_StepQuotient * Edge.m_Divisor;
    }

    // Attribute planes over the snapped positions.
    const double X0 = double(X[0]) / SubPixel, Y0 = double(Y[0]) / SubPixel;
    const double DX1 = double(X[1] - X[0]) / SubPixel, DY1 = double(Y[1] - Y[0]) / SubPixel;
    const double DX2 = double(X[2] - X[0]) / SubPixel, DY2 = double(Y[2] - Y[0]) / SubPixel;
    const double Det = double(Area) / double(SubPixel * SubPixel);
    // Solves for the change per pixel in x and y from the differences along two sides. For corners
    // (0,0), (10,0), (0,10) with values 0, 20, 0 it gives 20 * 10 / 100 = 2 in x and 0 in y.
    auto Plane = [&](float _A0, float _A1, float _A2, double& _Dx, double& _Dy) {
        const double D1 = double(_A1) - _A0, D2 = double(_A2) - _A0;
        _Dx = (D1 * DY2 - D2 * DY1) / Det;
        _Dy = (D2 * DX1 - D1 * DX2) / Det;
    };
    double DuDx = 0, DuDy = 0, DvDx = 0, DvDy = 0;
    if (m_bTextured)
    {
        Plane(V[0]->m_U, V[1]->m_U, V[2]->m_U, DuDx, DuDy);
        Plane(V[0]->m_V, V[1]->m_V, V[2]->m_V, DvDx, DvDy);
        // More than one texel per pixel in some direction means the texture is shrunk. The filter
        // is chosen once for the whole triangle, before its first span is shaded.
        const double Scale = std::max({std::fabs(DuDx), std::fabs(DuDy), std::fabs(DvDx), std::fabs(DvDy)});
        m_Setup.m_bLinear = Scale > 1.0 ? m_State.m_bMinLinear : m_State.m_bMagLinear;
    }
    // Alpha counts as well as colour: one channel differing at one corner is enough to need
    // gradients.
    bool bGouraud = false;
    double DcDx[4] = {0, 0, 0, 0}, DcDy[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        if (V[0]->m_Color[c] != V[1]->m_Color[c] || V[0]->m_Color[c] != V[2]->m_Color[c])
            bGouraud = true;
    if (bGouraud)
        for (int c = 0; c < 4; ++c)
            Plane(V[0]->m_Color[c], V[1]->m_Color[c], V[2]->m_Color[c], DcDx[c], DcDy[c]);
    const Span::Function pShade = bGouraud ? m_pGouraudSpan : m_pFlatSpan;

    // Rows are handed to the shader in batches, which it sets up for once.
    constexpr int SpanBatch = 32;
    Span::CSpan Spans[SpanBatch];
    int SpanCount = 0;
    // The step along x is constant over the triangle, so it is converted once and used by all
    // rows.
    const int64_t DU = ToFixed64(DuDx, UVScale), DV = ToFixed64(DvDx, UVScale);
    alignas(16) int32_t Color[4], DColor[4];
    for (int c = 0; c < 4; ++c)
    {
        // The 0x8000 added to the start colours below is one half at 16 fractional bits, so
        // cutting those bits off rounds to nearest.
        DColor[c] = ToFixed32(DcDx[c]);
        // Without a gradient the colour is the same on every row.
        Color[c] = ToFixed32(V[0]->m_Color[c]) + 0x8000;
    }
    // Rows are found by width rather than pitch, so the target must hold 32-bit pixels in rows
    // without padding, and the clip rectangle must lie inside it.
    uint32_t* pTargetBits = reinterpret_cast<uint32_t*>(m_State.m_pTarget->GetBitsForDrawing());
    const uint32_t uTargetWidth = m_State.m_pTarget->GetWidth();

    for (int64_t Py = YBegin; Py <= YEnd; ++Py)
    {
        int64_t Start = SpanBegin, Right = XEnd;
        bool bEmpty = false;
        // All three edges are stepped even when the row turns out empty, because the rows below
        // depend on their running values.
        for (CEdgeWalk& Edge : Edges)
        {
            if (Edge.m_Divisor == 0)
            {
                bEmpty = bEmpty || Edge.m_Quotient < 0;
                Edge.m_Quotient += Edge.m_StepQuotient;
                continue;
            }
            if (Edge.m_bLeft)
                Start = std::max(Start, -Edge.m_Quotient);
            else
                Right = std::min(Right, Edge.m_Quotient);
            Edge.m_Quotient += Edge.m_StepQuotient;
            Edge.m_Remainder += Edge.m_StepRemainder;
            // Both remainders were below the divisor, so one correction is enough: with divisor
            // 512, 236 + 400 = 636 becomes 124 and carries 1.
            if (Edge.m_Remainder >= Edge.m_Divisor)
            {
                Edge.m_Remainder -= Edge.m_Divisor;
                ++Edge.m_Quotient;
            }
        }
        const int64_t Left = std::max(Start, XBegin);
        if (bEmpty || Left > Right)
            continue;
        // The sums are taken where the uncut span starts and stepped on to
        // the first pixel drawn, exactly as the span itself steps.
        const double Ox = double(Start) - X0, Oy = double(Py) - Y0;
        // Start is never right of Left, so this is not negative. If the span starts at 10 and
        // clipping begins at 14, the sums are taken at 10 and moved on by 4 steps, which gives
        // pixel 14 the same values as in an uncut span.
        const uint64_t uSkip = uint64_t(Left - Start);
        // Written field by field: a copy of a whole span just changed would
        // read back stores not yet done, which stalls.
        Span::CSpan& Row = Spans[SpanCount++];
        Row.m_pDst = pTargetBits + size_t(Py) * uTargetWidth + size_t(Left);
        Row.m_Count = int32_t(Right - Left + 1);
        Row.m_U = Row.m_V = 0;
        if (m_bTextured)
        {
            // Adding 2^23 is half of 1/256 texel at 32 fractional bits. The product is formed
            // unsigned, since a saturated step times the skip could overflow, which is undefined
            // for signed numbers.
            Row.m_U = WrapAdd(ToFixed64(V[0]->m_U + DuDx * Ox + DuDy * Oy, UVScale) + (int64_t(1) << 23),
                              int64_t(uint64_t(DU) * uSkip));
            Row.m_V = WrapAdd(ToFixed64(V[0]->m_V + DvDx * Ox + DvDy * Oy, UVScale) + (int64_t(1) << 23),
                              int64_t(uint64_t(DV) * uSkip));
        }
        Row.m_DU = DU;
        Row.m_DV = DV;
        std::memcpy(Row.m_DColor, DColor, sizeof(DColor));
        if (bGouraud)
            for (int c = 0; c < 4; ++c)
                Row.m_Color[c] = int32_t(uint32_t(ToFixed32(V[0]->m_Color[c] + DcDx[c] * Ox + DcDy[c] * Oy) + 0x8000) +
                                         uint32_t(DColor[c]) * uint32_t(uSkip));
        else
            std::memcpy(Row.m_Color, Color, sizeof(Color));
        if (SpanCount == SpanBatch)
        {
            pShade(m_Setup, Spans, SpanCount);
            SpanCount = 0;
        }
    }
    // Shades the last partial batch: 70 rows go out as 32, 32 and 6.
    if (SpanCount > 0)
        pShade(m_Setup, Spans, SpanCount);
}

// Draws one pixel as a flat span of length 1, with the clip rectangle tested here because points
// and lines do not pass through the row bounds of RasterTriangle.
void CRasterizer::ShadeSinglePixel(int32_t _X, int32_t _Y, const CScreenVertex& _V)
{
    if (_X < m_State.m_ClipLeft || _X >= m_State.m_ClipRight || _Y < m_State.m_ClipTop ||
        _Y >= m_State.m_ClipBottom)
        return;
    Span::CSpan Span;
    Span.m_pDst = reinterpret_cast<uint32_t*>(m_State.m_pTarget->GetBitsForDrawing()) +
                  size_t(_Y) * m_State.m_pTarget->GetWidth() + size_t(_X);
    Span.m_Count = 1;
    Span.m_U = ToFixed64(_V.m_U, UVScale) + (int64_t(1) << 23);
    Span.m_V = ToFixed64(_V.m_V, UVScale) + (int64_t(1) << 23);
    Span.m_DU = Span.m_DV = 0;
    for (int c = 0; c < 4; ++c)
    {
        Span.m_Color[c] = ToFixed32(_V.m_Color[c]) + 0x8000;
        Span.m_DColor[c] = 0;
    }
    // A lone pixel has no gradient to measure, so the magnification filter is used.
    m_Setup.m_bLinear = m_State.m_bMagLinear;
    m_pFlatSpan(m_Setup, &Span, 1);
}

// A point is kept or dropped whole. One outside the viewport but within the guard band gets past
// the planes and is left to the clip rectangle.
void CRasterizer::DrawPoint(const CClipVertex& _A)
{
    if (!IsFinite(_A))
        return;
    for (int Plane = 0; Plane < PlaneCount; ++Plane)
        if (PlaneDistance(_A, Plane, m_GuardBand) < 0)
            return;
    const CScreenVertex S = ToScreen(_A);
    // A one-pixel square centred on the vertex, top-left rule: the pixel
    // whose centre lies in [x - 0.5, x + 0.5).
    const int64_t Fx = RoundToInt(double(S.m_X) * SubPixel);
    const int64_t Fy = RoundToInt(double(S.m_Y) * SubPixel);
    // For x = 10.25, Fx is 2624; less 128 that is 2496, and 2496 / 256 = 9.75 rounds up to pixel
    // 10.
    ShadeSinglePixel(int32_t(CeilDiv(Fx - SubPixel / 2, SubPixel)),
                     int32_t(CeilDiv(Fy - SubPixel / 2, SubPixel)), S);
}

void CRasterizer::DrawLine(const CClipVertex& _A, const CClipVertex& _B)
{
    if (!IsFinite(_A) || !IsFinite(_B))
        return;
    // Parametric clip of the segment against every plane.
    float T0 = 0.0f, T1 = 1.0f;
    for (int Plane = 0; Plane < PlaneCount; ++Plane)
    {
        // T0 gathers the latest entry and T1 the earliest exit. Distances of -1 at _A and 3 at _B
        // move T0 to at least 0.25.
        const float fA = PlaneDistance(_A, Plane, m_GuardBand), fB = PlaneDistance(_B, Plane, m_GuardBand);
        if (fA < 0 && fB < 0)
            return;
        if (fA < 0)
            T0 = std::max(T0, fA / (fA - fB));
        else if (fB < 0)
            T1 = std::min(T1, fA / (fA - fB));
    }
    if (T0 > T1)
        return;
    // An end that was not clipped uses the vertex itself, so lines that share it meet at exactly
    // the same position.
    const CScreenVertex S0 = ToScreen(T0 > 0 ? Lerp(_A, _B, T0) : _A);
    const CScreenVertex S1 = ToScreen(T1 < 1 ? Lerp(_A, _B, T1) : _B);
    const double Dx = double(S1.m_X) - S0.m_X, Dy = double(S1.m_Y) - S0.m_Y;
    // Past this test the major axis has a non-zero length, which the division by DMajor relies on.
    if (Dx == 0 && Dy == 0)
        return;
    // One pixel per step along the major axis; the pixel whose centre the
    // line starts on is drawn, the one it ends on is not.
    const bool bXMajor = std::fabs(Dx) >= std::fabs(Dy);
    const double Major0 = bXMajor ? S0.m_X : S0.m_Y, Major1 = bXMajor ? S1.m_X : S1.m_Y;
    const double DMajor = Major1 - Major0;
    const double Minor0 = bXMajor ? S0.m_Y : S0.m_X, DMinor = bXMajor ? Dy : Dx;
    int64_t First, Last;
    int Step;
    if (DMajor > 0)
    {
        // From 2.0 to 5.0 this covers pixels 2, 3 and 4, so a following line that starts at 5.0
        // does not draw a pixel twice.
        First = int64_t(std::ceil(Major0 - 0.5));
        Last = int64_t(std::ceil(Major1 - 0.5)) - 1;
        Step = 1;
    }
    else
    {
        // The mirrored case: from 5.0 to 2.0 it covers 5, 4 and 3.
        First = int64_t(std::floor(Major0 + 0.5));
        Last = int64_t(std::floor(Major1 + 0.5)) + 1;
        Step = -1;
    }
    for (int64_t P = First; Step > 0 ? P <= Last : P >= Last; P += Step)
    {
        // The first pixel centre can lie up to half a pixel before the start, so T is clamped to
        // keep attributes between the two ends.
        const double T = std::clamp((double(P) - Major0) / DMajor, 0.0, 1.0);
        const int64_t Q = int64_t(std::floor(Minor0 + T * DMinor + 0.5));
        CScreenVertex Pixel;
        Pixel.m_U = float(S0.m_U + T * (double(S1.m_U) - S0.m_U));
        Pixel.m_V = float(S0.m_V + T * (double(S1.m_V) - S0.m_V));
        for (int c = 0; c < 4; ++c)
            Pixel.m_Color[c] = float(S0.m_Color[c] + T * (double(S1.m_Color[c]) - S0.m_Color[c]));
        // P runs along the major axis, so the coordinates change places for steep lines.
        if (bXMajor)
            ShadeSinglePixel(int32_t(P), int32_t(Q), Pixel);
        else
            ShadeSinglePixel(int32_t(Q), int32_t(P), Pixel);
    }
}
} // namespace Platform::D3D9
