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
constexpr double UVScale = 4294967296.0; // 32 fractional bits

int64_t FloorDiv(int64_t _Num, int64_t _Den) // _Den > 0
{
    return _Num >= 0 ? _Num / _Den : -((-_Num + _Den - 1) / _Den);
}
int64_t CeilDiv(int64_t _Num, int64_t _Den) // _Den > 0
{
    return _Num >= 0 ? (_Num + _Den - 1) / _Den : -((-_Num) / _Den);
}

// Rounds to the nearest integer (ties to even) without a library call;
// the caller keeps the value within the 64-bit range.
inline int64_t RoundToInt(double _fValue) { return _mm_cvtsd_si64(_mm_set_sd(_fValue)); }

// Smallest x with _C + _A * x >= 0 (_A > 0). The estimate is within a step of
// the answer; outside +-2^24 only the side the answer lies on matters.
int64_t FirstInside(int64_t _C, int64_t _A, double _InvA)
{
    const double fEstimate = -double(_C) * _InvA;
    if (fEstimate < -16777216.0)
        return -16777216;
    if (fEstimate > 16777216.0)
        return 16777216;
    int64_t x = RoundToInt(fEstimate);
    while (_C + _A * x < 0)
        ++x;
    while (_C + _A * (x - 1) >= 0)
        --x;
    return x;
}

// Largest x with _C + _A * x >= 0 (_A < 0).
int64_t LastInside(int64_t _C, int64_t _A, double _InvA)
{
    const double fEstimate = -double(_C) * _InvA;
    if (fEstimate < -16777216.0)
        return -16777216;
    if (fEstimate > 16777216.0)
        return 16777216;
    int64_t x = RoundToInt(fEstimate);
    while (_C + _A * x < 0)
        --x;
    while (_C + _A * (x + 1) >= 0)
        ++x;
    return x;
}

int64_t ToFixed64(double _fValue, double _fScale)
{
    const double fLimit = 9.0e18;
    const double f = _fValue * _fScale;
    if (!(f > -fLimit))
        return int64_t(-fLimit);
    if (f > fLimit)
        return int64_t(fLimit);
    return RoundToInt(f);
}

int32_t ToFixed32(double _fValue)
{
    const double f = _fValue * 65536.0;
    if (!(f > -1.0e9))
        return -1000000000;
    if (f > 1.0e9)
        return 1000000000;
    return int32_t(RoundToInt(f));
}

int64_t WrapAdd(int64_t _A, int64_t _B) { return int64_t(uint64_t(_A) + uint64_t(_B)); }

// Four 16-bit lanes (blue, green, red, alpha) from a packed 0xAARRGGBB.
inline __m128i Unpack(uint32_t _uColor)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(_uColor)), _mm_setzero_si128());
}

// Exact round(x / 255) for 0 <= x <= 65025, lane by lane.
inline __m128i Div255(__m128i _X)
{
    _X = _mm_add_epi16(_X, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(_X, _mm_srli_epi16(_X, 8)), 8);
}

inline __m128i Saturate255(__m128i _X) { return _mm_min_epi16(_X, _mm_set1_epi16(255)); }

inline __m128i ApplyStage(CRasterizer::StageMode _Mode, __m128i _Texture, __m128i _Diffuse)
{
    switch (_Mode)
    {
    case CRasterizer::StageMode::Texture:
        return _Texture;
    case CRasterizer::StageMode::Diffuse:
        return _Diffuse;
    case CRasterizer::StageMode::Modulate:
        return Div255(_mm_mullo_epi16(_Texture, _Diffuse));
    case CRasterizer::StageMode::Add:
    default:
        return Saturate255(_mm_add_epi16(_Texture, _Diffuse));
    }
}

inline __m128i ApplyFactor(__m128i _Value, Blend _Factor, __m128i _Alpha)
{
    switch (_Factor)
    {
    case Blend::Zero:
        return _mm_setzero_si128();
    case Blend::One:
        return _Value;
    case Blend::SrcAlpha:
        return Div255(_mm_mullo_epi16(_Value, _Alpha));
    case Blend::InvSrcAlpha:
    default:
        return Div255(_mm_mullo_epi16(_Value, _mm_sub_epi16(_mm_set1_epi16(255), _Alpha)));
    }
}

CRasterizer::StageMode ModeOf(TextureOp _Op, TextureArg _Arg1, TextureArg _Arg2)
{
    auto Select = [](TextureArg _Arg) {
        return _Arg == TextureArg::Texture ? CRasterizer::StageMode::Texture
                                           : CRasterizer::StageMode::Diffuse;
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
            return _Op == TextureOp::Modulate ? CRasterizer::StageMode::Modulate
                                              : CRasterizer::StageMode::Add;
        // Both arguments the same source: only squaring/doubling would
        // differ, which the device's callers never ask for.
        return Select(_Arg1);
    }
    case TextureOp::Disable:
    default:
        return CRasterizer::StageMode::Diffuse;
    }
}
} // namespace

struct CRasterizer::CSpan
{
    uint32_t* m_pDst;
    int32_t m_Count;
    int64_t m_U, m_V, m_DU, m_DV; // texel units x 2^32, rounding bias included
    alignas(16) int32_t m_Color[4];
    alignas(16) int32_t m_DColor[4]; // 0..255 x 2^16, rounding bias included
};

void CRasterizer::Begin(const CPipelineState& _State)
{
    m_State = _State;
    if (m_State.m_ColorOp == TextureOp::Disable)
    {
        m_ColorMode = StageMode::Diffuse;
        m_AlphaMode = StageMode::Diffuse;
    }
    else
    {
        m_ColorMode = ModeOf(m_State.m_ColorOp, m_State.m_ColorArg1, m_State.m_ColorArg2);
        m_AlphaMode = ModeOf(m_State.m_AlphaOp, m_State.m_AlphaArg1, m_State.m_AlphaArg2);
    }
    const bool bUsesTexture = m_ColorMode != StageMode::Diffuse || m_AlphaMode != StageMode::Diffuse;
    m_bTextured = bUsesTexture && m_State.m_pTexture != nullptr;
    if (m_State.m_pTexture)
    {
        const CSurface* pTex = m_State.m_pTexture;
        m_pTexels = pTex->GetBitsForDrawing();
        m_TexWidth = int32_t(pTex->GetWidth());
        m_TexHeight = int32_t(pTex->GetHeight());
        m_TexPitch = pTex->GetPitch();
        m_TexBytes = BytesPerPixel(pTex->GetFormat());
        m_TexMask = m_TexBytes == 3 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        m_TexAlpha = pTex->GetFormat() == Format::A8R8G8B8 ? 0u : 0xFF000000u;
    }
    else
    {
        m_pTexels = nullptr;
        m_TexWidth = m_TexHeight = 1;
    }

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

    // Clip positions are kept within this many half-viewports of the centre,
    // so snapped screen coordinates stay small.
    const float fLargest = std::max({m_State.m_ViewportWidth, m_State.m_ViewportHeight, 1.0f});
    m_GuardBand = std::max(1.0f, 32768.0f / fLargest);
}

CRasterizer::CScreenVertex CRasterizer::ToScreen(const CClipVertex& _V) const
{
    CScreenVertex Out;
    const float fInvW = 1.0f / _V.m_Position[3];
    Out.m_X = (_V.m_Position[0] * fInvW + 1.0f) * 0.5f * m_State.m_ViewportWidth + m_State.m_ViewportX;
    Out.m_Y = (1.0f - _V.m_Position[1] * fInvW) * 0.5f * m_State.m_ViewportHeight + m_State.m_ViewportY;
    Out.m_U = std::clamp(_V.m_U * float(m_TexWidth) - 0.5f, -TexelLimit, TexelLimit);
    Out.m_V = std::clamp(_V.m_V * float(m_TexHeight) - 0.5f, -TexelLimit, TexelLimit);
    for (int c = 0; c < 4; ++c)
        Out.m_Color[c] = _V.m_Color[c];
    return Out;
}

namespace
{
constexpr int PlaneCount = 7;

float PlaneDistance(const CClipVertex& _V, int _Plane, float _Guard)
{
    const float* p = _V.m_Position;
    switch (_Plane)
    {
    case 0:
        return p[3] - 1.0e-6f;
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

bool IsFinite(const CClipVertex& _V)
{
    for (float f : _V.m_Position)
        if (!std::isfinite(f))
            return false;
    return true;
}
} // namespace

int CRasterizer::ClipTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                              CScreenVertex* _pOut) const
{
    if (!IsFinite(_A) || !IsFinite(_B) || !IsFinite(_C))
        return 0;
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

void CRasterizer::DrawTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                               bool _bOddWinding)
{
    CScreenVertex Screen[MaxClippedVertices];
    const int Count = ClipTriangle(_A, _B, _C, Screen);
    for (int i = 1; i + 1 < Count; ++i)
        RasterTriangle(&Screen[0], &Screen[i], &Screen[i + 1], _bOddWinding);
}

CRasterizer::SpanFunction CRasterizer::PickSpanFunction(bool _bGouraud) const
{
#define SOFT_D3D_PICK(TEX, GOURAUD)                                                                \
    switch (m_BlendMode)                                                                           \
    {                                                                                              \
    case BlendMode::Replace:                                                                       \
        return &ShadeSpan<TEX, GOURAUD, BlendMode::Replace>;                                       \
    case BlendMode::Lerp:                                                                          \
        return &ShadeSpan<TEX, GOURAUD, BlendMode::Lerp>;                                          \
    case BlendMode::Additive:                                                                      \
        return &ShadeSpan<TEX, GOURAUD, BlendMode::Additive>;                                      \
    default:                                                                                       \
        return &ShadeSpan<TEX, GOURAUD, BlendMode::Generic>;                                       \
    }
    if (m_bTextured)
    {
        if (_bGouraud)
        {
            SOFT_D3D_PICK(true, true)
        }
        SOFT_D3D_PICK(true, false)
    }
    if (_bGouraud)
    {
        SOFT_D3D_PICK(false, true)
    }
    SOFT_D3D_PICK(false, false)
#undef SOFT_D3D_PICK
}

namespace
{
// Blends one or two source pixels (8 lanes) over the destination.
template <CRasterizer::BlendMode Mode>
inline __m128i BlendPixels(__m128i _Src, __m128i _Dst, Blend _SrcFactor, Blend _DestFactor)
{
    if constexpr (Mode == CRasterizer::BlendMode::Replace)
        return _Src;
    const __m128i Max = _mm_set1_epi16(255);
    const __m128i SrcAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_Src, 0xFF), 0xFF);
    if constexpr (Mode == CRasterizer::BlendMode::Lerp)
        return Div255(_mm_add_epi16(_mm_mullo_epi16(_Src, SrcAlpha), _mm_mullo_epi16(_Dst, _mm_sub_epi16(Max, SrcAlpha))));
    else if constexpr (Mode == CRasterizer::BlendMode::Additive)
        return Saturate255(_mm_add_epi16(_Src, _Dst));
    else
        return Saturate255(_mm_add_epi16(ApplyFactor(_Src, _SrcFactor, SrcAlpha), ApplyFactor(_Dst, _DestFactor, SrcAlpha)));
}
} // namespace

template <bool Textured, bool Gouraud, CRasterizer::BlendMode Mode>
void CRasterizer::ShadeSpan(const CRasterizer& _Self, const CSpan& _Span)
{
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Max = _mm_set1_epi16(255);
    const __m128i AlphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i Round = _mm_set1_epi16(128);

    const StageMode ColorMode = _Self.m_ColorMode, AlphaMode = _Self.m_AlphaMode;
    const bool bSplitAlpha = ColorMode != AlphaMode;
    const Blend SrcFactor = _Self.m_State.m_SrcBlend, DestFactor = _Self.m_State.m_DestBlend;
    const bool bLinear = _Self.m_bLinear;
    const bool bClampU = _Self.m_State.m_bClampU, bClampV = _Self.m_State.m_bClampV;
    const int32_t W = _Self.m_TexWidth, H = _Self.m_TexHeight;
    const uint8_t* pTexels = _Self.m_pTexels;
    const uint32_t uPitch = _Self.m_TexPitch, uBytes = _Self.m_TexBytes;
    const uint32_t uMask = _Self.m_TexMask, uAlpha = _Self.m_TexAlpha;
    const __m128i TexAlpha = _mm_set1_epi32(int32_t(uAlpha));
    const int32_t Count = _Span.m_Count;
    uint32_t* const pDstBegin = _Span.m_pDst;

    auto ColorAt = [&](int32_t _i) {
        alignas(16) int32_t Channels[4];
        for (int c = 0; c < 4; ++c)
            Channels[c] = int32_t(uint32_t(_Span.m_Color[c]) + uint32_t(_Span.m_DColor[c]) * uint32_t(_i));
        return _mm_load_si128(reinterpret_cast<const __m128i*>(Channels));
    };
    auto ToDiffuse = [&](__m128i _Acc) {
        return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(_mm_srai_epi32(_Acc, 16), Zero), Zero), Max);
    };
    __m128i Diffuse = ToDiffuse(ColorAt(0));
    Diffuse = _mm_unpacklo_epi64(Diffuse, Diffuse); // for two pixels at once

    auto Stage = [&](__m128i _Texel, __m128i _Diffuse) {
        __m128i Src = ApplyStage(ColorMode, _Texel, _Diffuse);
        if (bSplitAlpha)
            Src = _mm_or_si128(_mm_andnot_si128(AlphaMask, Src), _mm_and_si128(AlphaMask, ApplyStage(AlphaMode, _Texel, _Diffuse)));
        return Src;
    };
    auto Store1 = [&](uint32_t* _pDst, __m128i _Src) {
        if constexpr (Mode != BlendMode::Replace)
            _Src = BlendPixels<Mode>(_Src, Unpack(*_pDst), SrcFactor, DestFactor);
        *_pDst = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_Src, Zero)));
    };
    auto Store2 = [&](uint32_t* _pDst, __m128i _Src) {
        if constexpr (Mode != BlendMode::Replace)
        {
            const __m128i Dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(_pDst)), Zero);
            _Src = BlendPixels<Mode>(_Src, Dst, SrcFactor, DestFactor);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(_pDst), _mm_packus_epi16(_Src, Zero));
    };
    // Two neighbouring texels of a 32-bit texture, as 8 lanes.
    auto Load2 = [&](const uint8_t* _p) {
        return _mm_unpacklo_epi8(_mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(_p)), TexAlpha), Zero);
    };
    auto Lerp = [&](__m128i _A, __m128i _B, __m128i _W) {
        const __m128i IW = _mm_sub_epi16(_mm_set1_epi16(256), _W);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_A, IW), _mm_mullo_epi16(_B, _W)), Round), 8);
    };
    auto Address = [](int32_t _Coord, int32_t _Size, bool _bClamp) {
        if (_bClamp)
            return std::clamp(_Coord, 0, _Size - 1);
        const int32_t r = _Coord % _Size;
        return r < 0 ? r + _Size : r;
    };
    auto Fetch = [&](int32_t _X, int32_t _Y) {
        uint32_t uValue;
        std::memcpy(&uValue, pTexels + size_t(_Y) * uPitch + size_t(_X) * uBytes, 4);
        return (uValue & uMask) | uAlpha;
    };
    // One sample with full addressing; S and T are texel coordinates with 8
    // fractional bits.
    auto Sample = [&](int32_t _S, int32_t _T) {
        const int32_t Fx = _S & 255, Fy = _T & 255;
        if (!bLinear || (Fx == 0 && Fy == 0))
        {
            const int32_t Sx = bLinear ? _S >> 8 : (_S + 128) >> 8;
            const int32_t Ty = bLinear ? _T >> 8 : (_T + 128) >> 8;
            return Unpack(Fetch(Address(Sx, W, bClampU), Address(Ty, H, bClampV)));
        }
        const int32_t X0 = Address(_S >> 8, W, bClampU), X1 = Address((_S >> 8) + 1, W, bClampU);
        const int32_t Y0 = Address(_T >> 8, H, bClampV), Y1 = Address((_T >> 8) + 1, H, bClampV);
        const __m128i Left = _mm_unpacklo_epi64(Unpack(Fetch(X0, Y0)), Unpack(Fetch(X0, Y1)));
        const __m128i Right = _mm_unpacklo_epi64(Unpack(Fetch(X1, Y0)), Unpack(Fetch(X1, Y1)));
        const __m128i Rows = Lerp(Left, Right, _mm_set1_epi16(int16_t(Fx)));
        return Lerp(Rows, _mm_srli_si128(Rows, 8), _mm_set1_epi16(int16_t(Fy)));
    };
    auto UAt = [&](int32_t _i) { return WrapAdd(_Span.m_U, int64_t(uint64_t(_Span.m_DU) * uint64_t(_i))); };
    auto VAt = [&](int32_t _i) { return WrapAdd(_Span.m_V, int64_t(uint64_t(_Span.m_DV) * uint64_t(_i))); };

    // True, with the texel, when every texel a sample of the span may read
    // holds the same value; only small footprints are looked at.
    auto UniformTexel = [&](__m128i& _Texel) {
        constexpr int64_t MostTexels = 16;
        const int64_t SA = UAt(0) >> 24, SB = UAt(Count - 1) >> 24;
        const int64_t TA = VAt(0) >> 24, TB = VAt(Count - 1) >> 24;
        int64_t X0 = std::min(SA, SB) >> 8, X1 = (std::max(SA, SB) >> 8) + 1;
        int64_t Y0 = std::min(TA, TB) >> 8, Y1 = (std::max(TA, TB) >> 8) + 1;
        // Clamped edges read the edge texel; a footprint that wraps is left
        // to the general path.
        if (bClampU)
        {
            X0 = std::clamp<int64_t>(X0, 0, W - 1);
            X1 = std::clamp<int64_t>(X1, 0, W - 1);
        }
        if (bClampV)
        {
            Y0 = std::clamp<int64_t>(Y0, 0, H - 1);
            Y1 = std::clamp<int64_t>(Y1, 0, H - 1);
        }
        if (X0 < 0 || Y0 < 0 || X1 >= W || Y1 >= H || (X1 - X0 + 1) * (Y1 - Y0 + 1) > MostTexels)
            return false;
        const uint32_t uFirst = Fetch(int32_t(X0), int32_t(Y0));
        for (int64_t y = Y0; y <= Y1; ++y)
            for (int64_t x = X0; x <= X1; ++x)
                if (Fetch(int32_t(x), int32_t(y)) != uFirst)
                    return false;
        _Texel = Unpack(uFirst);
        return true;
    };

    // Pixels [_Begin, _End) one at a time, every case.
    auto Generic = [&](int32_t _Begin, int32_t _End) {
        if (_Begin >= _End)
            return;
        int64_t U = UAt(_Begin), V = VAt(_Begin);
        __m128i ColorAcc = ColorAt(_Begin);
        const __m128i ColorStep = _mm_load_si128(reinterpret_cast<const __m128i*>(_Span.m_DColor));
        __m128i PixelDiffuse = Diffuse;
        uint32_t* pDst = pDstBegin + _Begin;
        for (int32_t i = _Begin; i < _End; ++i, ++pDst)
        {
            if constexpr (Gouraud)
            {
                PixelDiffuse = ToDiffuse(ColorAcc);
                ColorAcc = _mm_add_epi32(ColorAcc, ColorStep);
            }
            __m128i Texel = Max; // no texture reads as opaque white
            if constexpr (Textured)
            {
                // The rounding bias is in the accumulators.
                Texel = Sample(int32_t(U >> 24), int32_t(V >> 24));
                U = WrapAdd(U, _Span.m_DU);
                V = WrapAdd(V, _Span.m_DV);
            }
            Store1(pDst, Stage(Texel, PixelDiffuse));
        }
    };

    if constexpr (!Gouraud)
    {
        // One colour over the whole span (untextured, or every texel the
        // span's samples can reach alike; filtering equal texels gives that
        // texel back): shaded once. Covers and fades are drawn like this,
        // often over the whole screen, and an opaque or invisible one needs
        // no blending at all; round(x * 255 / 255) is x, so the results are
        // those of blending every pixel.
        __m128i Texel = Max;
        if (!Textured || UniformTexel(Texel))
        {
            const __m128i Src = Stage(_mm_unpacklo_epi64(Texel, Texel), Diffuse);
            const int32_t Alpha = _mm_extract_epi16(Src, 3);
            if (Mode == BlendMode::Replace || (Mode == BlendMode::Lerp && Alpha == 255))
            {
                const __m128i Result = BlendPixels<Mode>(Src, Zero, SrcFactor, DestFactor);
                std::fill_n(pDstBegin, Count, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(Result, Zero))));
                return;
            }
            if (Mode == BlendMode::Lerp && Alpha == 0)
                return;
            uint32_t* pDst = pDstBegin;
            int32_t i = 0;
            for (; i + 2 <= Count; i += 2, pDst += 2)
                Store2(pDst, Src);
            if (i < Count)
                Store1(pDst, Src);
            return;
        }
    }
    if constexpr (Textured && !Gouraud)
    {
        if (uBytes == 4 && _Span.m_DV == 0 && _Span.m_DU == (int64_t(1) << 32))
        {
            // One texel per pixel along a row (sprites drawn unscaled): the
            // filter footprint, and so its weights, is the same at every
            // pixel, and texels are read in a row.
            const int32_t S = int32_t(_Span.m_U >> 24), T = int32_t(_Span.m_V >> 24);
            int32_t X0 = S >> 8, Y0 = T >> 8, Fx = S & 255, Fy = T & 255;
            if (!bLinear)
            {
                X0 = (S + 128) >> 8;
                Y0 = (T + 128) >> 8;
                Fx = Fy = 0;
            }
            const int32_t ReachX = Fx ? 1 : 0, ReachY = Fy ? 1 : 0;
            if (Y0 >= 0 && Y0 + ReachY < H)
            {
                const int32_t Begin = std::clamp(-X0, 0, Count);
                const int32_t End = std::max(Begin, std::clamp(W - ReachX - X0, 0, Count));
                Generic(0, Begin);
                const uint8_t* pRow = pTexels + size_t(Y0) * uPitch + size_t(X0 + Begin) * 4;
                uint32_t* pDst = pDstBegin + Begin;
                int32_t i = Begin;
                if (Fx == 0 && Fy == 0)
                {
                    for (; i + 2 <= End; i += 2, pRow += 8, pDst += 2)
                        Store2(pDst, Stage(Load2(pRow), Diffuse));
                }
                else
                {
                    const __m128i Wx = _mm_set1_epi16(int16_t(Fx)), Wy = _mm_set1_epi16(int16_t(Fy));
                    const size_t Down = Fy ? uPitch : 0;
                    for (; i + 2 <= End; i += 2, pRow += 8, pDst += 2)
                    {
                        // [t0 | t1] and [t1 | t2] are the left and right texels of both pixels.
                        const __m128i Top = Lerp(Load2(pRow), Load2(pRow + 4), Wx);
                        const __m128i Bottom = Lerp(Load2(pRow + Down), Load2(pRow + Down + 4), Wx);
                        Store2(pDst, Stage(Lerp(Top, Bottom, Wy), Diffuse));
                    }
                }
                Generic(i, Count);
                return;
            }
        }
        if (bLinear && uBytes == 4 && W > 1 && H > 1)
        {
            // Any other mapping: bilinear filtering two pixels at a time,
            // both top rows, then both bottom rows across, then down.
            int64_t U = _Span.m_U, V = _Span.m_V;
            uint32_t* pDst = pDstBegin;
            int32_t i = 0;
            for (; i + 2 <= Count; i += 2, pDst += 2)
            {
                const int32_t SA = int32_t(U >> 24), TA = int32_t(V >> 24);
                U = WrapAdd(U, _Span.m_DU);
                V = WrapAdd(V, _Span.m_DV);
                const int32_t SB = int32_t(U >> 24), TB = int32_t(V >> 24);
                U = WrapAdd(U, _Span.m_DU);
                V = WrapAdd(V, _Span.m_DV);
                // Footprints reaching past an edge take the addressed path.
                if (uint32_t(SA >> 8) >= uint32_t(W - 1) || uint32_t(SB >> 8) >= uint32_t(W - 1) ||
                    uint32_t(TA >> 8) >= uint32_t(H - 1) || uint32_t(TB >> 8) >= uint32_t(H - 1))
                {
                    Store1(pDst, Stage(Sample(SA, TA), Diffuse));
                    Store1(pDst + 1, Stage(Sample(SB, TB), Diffuse));
                    continue;
                }
                const uint8_t* pA = pTexels + size_t(TA >> 8) * uPitch + size_t(SA >> 8) * 4;
                const uint8_t* pB = pTexels + size_t(TB >> 8) * uPitch + size_t(SB >> 8) * 4;
                const __m128i TopA = Load2(pA), TopB = Load2(pB);
                const __m128i BottomA = Load2(pA + uPitch), BottomB = Load2(pB + uPitch);
                const __m128i Wx = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(SA & 255)), _mm_set1_epi16(int16_t(SB & 255)));
                const __m128i Wy = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(TA & 255)), _mm_set1_epi16(int16_t(TB & 255)));
                const __m128i Top = Lerp(_mm_unpacklo_epi64(TopA, TopB), _mm_unpackhi_epi64(TopA, TopB), Wx);
                const __m128i Bottom = Lerp(_mm_unpacklo_epi64(BottomA, BottomB), _mm_unpackhi_epi64(BottomA, BottomB), Wx);
                Store2(pDst, Stage(Lerp(Top, Bottom, Wy), Diffuse));
            }
            Generic(i, Count);
            return;
        }
    }
    Generic(0, Count);
}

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
    int64_t Area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (Area == 0)
        return;
    // With y downwards a positive area is clockwise on screen.
    const bool bClockwise = (Area > 0) != _bOddWinding;
    if ((m_State.m_Cull == Cull::Clockwise && bClockwise) ||
        (m_State.m_Cull == Cull::CounterClockwise && !bClockwise))
        return;
    if (Area < 0)
    {
        std::swap(V[1], V[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        Area = -Area;
    }

    const int64_t MinX = std::min({X[0], X[1], X[2]}), MaxX = std::max({X[0], X[1], X[2]});
    const int64_t MinY = std::min({Y[0], Y[1], Y[2]}), MaxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t SpanBegin = std::max<int64_t>(std::min(m_State.m_SpanLeft, m_State.m_ClipLeft), CeilDiv(MinX, SubPixel));
    const int64_t XBegin = std::max<int64_t>(m_State.m_ClipLeft, CeilDiv(MinX, SubPixel));
    const int64_t XEnd = std::min<int64_t>(m_State.m_ClipRight - 1, FloorDiv(MaxX, SubPixel));
    const int64_t YBegin = std::max<int64_t>(m_State.m_ClipTop, CeilDiv(MinY, SubPixel));
    const int64_t YEnd = std::min<int64_t>(m_State.m_ClipBottom - 1, FloorDiv(MaxY, SubPixel));
    if (XBegin > XEnd || YBegin > YEnd)
        return;

    // Edge functions E = dx (Py - Ya) - dy (Px - Xa) are >= 0 inside; a
    // centre exactly on an edge belongs to top and left edges only.
    int64_t EdgeA[3], EdgeC[3], EdgeStep[3];
    double EdgeInvA[3];
    for (int k = 0; k < 3; ++k)
    {
        const int a = k, b = (k + 1) % 3;
        const int64_t Dx = X[b] - X[a], Dy = Y[b] - Y[a];
        const bool bTopLeft = Dy < 0 || (Dy == 0 && Dx > 0);
        EdgeA[k] = -Dy * SubPixel;
        EdgeC[k] = Dx * (YBegin * SubPixel - Y[a]) + Dy * X[a] - (bTopLeft ? 0 : 1);
        EdgeStep[k] = Dx * SubPixel;
        EdgeInvA[k] = EdgeA[k] != 0 ? 1.0 / double(EdgeA[k]) : 0.0;
    }

    // Attribute planes over the snapped positions.
    const double X0 = double(X[0]) / SubPixel, Y0 = double(Y[0]) / SubPixel;
    const double DX1 = double(X[1] - X[0]) / SubPixel, DY1 = double(Y[1] - Y[0]) / SubPixel;
    const double DX2 = double(X[2] - X[0]) / SubPixel, DY2 = double(Y[2] - Y[0]) / SubPixel;
    const double Det = double(Area) / double(SubPixel * SubPixel);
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
        const double Scale = std::max({std::fabs(DuDx), std::fabs(DuDy), std::fabs(DvDx), std::fabs(DvDy)});
        m_bLinear = Scale > 1.0 ? m_State.m_bMinLinear : m_State.m_bMagLinear;
    }
    bool bGouraud = false;
    double DcDx[4] = {0, 0, 0, 0}, DcDy[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        if (V[0]->m_Color[c] != V[1]->m_Color[c] || V[0]->m_Color[c] != V[2]->m_Color[c])
            bGouraud = true;
    if (bGouraud)
        for (int c = 0; c < 4; ++c)
            Plane(V[0]->m_Color[c], V[1]->m_Color[c], V[2]->m_Color[c], DcDx[c], DcDy[c]);
    const SpanFunction pShade = PickSpanFunction(bGouraud);

    CSpan Span;
    Span.m_DU = ToFixed64(DuDx, UVScale);
    Span.m_DV = ToFixed64(DvDx, UVScale);
    for (int c = 0; c < 4; ++c)
        Span.m_DColor[c] = ToFixed32(DcDx[c]);
    uint32_t* pTargetBits = reinterpret_cast<uint32_t*>(m_State.m_pTarget->GetBitsForDrawing());
    const uint32_t uTargetWidth = m_State.m_pTarget->GetWidth();

    for (int64_t Py = YBegin; Py <= YEnd; ++Py)
    {
        int64_t Start = SpanBegin, Right = XEnd;
        bool bEmpty = false;
        for (int k = 0; k < 3; ++k)
        {
            if (EdgeA[k] > 0)
                Start = std::max(Start, FirstInside(EdgeC[k], EdgeA[k], EdgeInvA[k]));
            else if (EdgeA[k] < 0)
                Right = std::min(Right, LastInside(EdgeC[k], EdgeA[k], EdgeInvA[k]));
            else if (EdgeC[k] < 0)
                bEmpty = true;
            EdgeC[k] += EdgeStep[k];
        }
        const int64_t Left = std::max(Start, XBegin);
        if (bEmpty || Left > Right)
            continue;
        // The sums are taken where the uncut span starts and stepped on to
        // the first pixel drawn, exactly as the span itself steps.
        const double Ox = double(Start) - X0, Oy = double(Py) - Y0;
        const uint64_t uSkip = uint64_t(Left - Start);
        Span.m_pDst = pTargetBits + size_t(Py) * uTargetWidth + size_t(Left);
        Span.m_Count = int32_t(Right - Left + 1);
        if (m_bTextured)
        {
            Span.m_U = WrapAdd(ToFixed64(V[0]->m_U + DuDx * Ox + DuDy * Oy, UVScale) + (int64_t(1) << 23),
                               int64_t(uint64_t(Span.m_DU) * uSkip));
            Span.m_V = WrapAdd(ToFixed64(V[0]->m_V + DvDx * Ox + DvDy * Oy, UVScale) + (int64_t(1) << 23),
                               int64_t(uint64_t(Span.m_DV) * uSkip));
        }
        else
            Span.m_U = Span.m_V = 0;
        for (int c = 0; c < 4; ++c)
            Span.m_Color[c] = int32_t(uint32_t(ToFixed32(V[0]->m_Color[c] + DcDx[c] * Ox + DcDy[c] * Oy) + 0x8000) +
                                      uint32_t(Span.m_DColor[c]) * uint32_t(uSkip));
        pShade(*this, Span);
    }
}

void CRasterizer::ShadeSinglePixel(int32_t _X, int32_t _Y, const CScreenVertex& _V)
{
    if (_X < m_State.m_ClipLeft || _X >= m_State.m_ClipRight || _Y < m_State.m_ClipTop ||
        _Y >= m_State.m_ClipBottom)
        return;
    CSpan Span;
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
    m_bLinear = m_State.m_bMagLinear;
    PickSpanFunction(false)(*this, Span);
}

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
    const CScreenVertex S0 = ToScreen(T0 > 0 ? Lerp(_A, _B, T0) : _A);
    const CScreenVertex S1 = ToScreen(T1 < 1 ? Lerp(_A, _B, T1) : _B);
    const double Dx = double(S1.m_X) - S0.m_X, Dy = double(S1.m_Y) - S0.m_Y;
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
        First = int64_t(std::ceil(Major0 - 0.5));
        Last = int64_t(std::ceil(Major1 - 0.5)) - 1;
        Step = 1;
    }
    else
    {
        First = int64_t(std::floor(Major0 + 0.5));
        Last = int64_t(std::floor(Major1 + 0.5)) + 1;
        Step = -1;
    }
    for (int64_t P = First; Step > 0 ? P <= Last : P >= Last; P += Step)
    {
        const double T = std::clamp((double(P) - Major0) / DMajor, 0.0, 1.0);
        const int64_t Q = int64_t(std::floor(Minor0 + T * DMinor + 0.5));
        CScreenVertex Pixel;
        Pixel.m_U = float(S0.m_U + T * (double(S1.m_U) - S0.m_U));
        Pixel.m_V = float(S0.m_V + T * (double(S1.m_V) - S0.m_V));
        for (int c = 0; c < 4; ++c)
            Pixel.m_Color[c] = float(S0.m_Color[c] + T * (double(S1.m_Color[c]) - S0.m_Color[c]));
        if (bXMajor)
            ShadeSinglePixel(int32_t(P), int32_t(Q), Pixel);
        else
            ShadeSinglePixel(int32_t(Q), int32_t(P), Pixel);
    }
}
} // namespace Platform::D3D9
