// Span shading on wide registers: the arithmetic of the 128-bit path, pixel
// for pixel, on groups of V::N pixels (four or eight). The processor-specific
// steps (loads, gathers, the lane layout) come from the traits class V; the
// file including this has chosen the instruction set, and everything here
// lives in its unnamed namespace, so no code is shared between files built
// for different processors.
//
// A pixel's 16-bit lanes are blue, green, red and alpha: pixel k of a group
// fills the k-th 64 bits of a Vec. A Raw holds the group as packed 32-bit
// 0xAARRGGBB words, an I32 one 32-bit integer per pixel, an I64 one 64-bit
// integer per pixel.
#pragma once

#include "platform/d3d9/SpanShader.h"
#include "platform/d3d9/SpanShaderCommon.h"

namespace Platform::D3D9::Span
{
namespace
{
#define SPAN_INLINE inline __attribute__((always_inline))

template <class V> struct CWide
{
    using Vec = typename V::Vec;
    using Raw = typename V::Raw;
    using I32 = typename V::I32;
    using I64 = typename V::I64;
    using Mask = typename V::Mask;
    static constexpr int32_t N = V::N;

    SPAN_INLINE static Vec Div255(Vec _X)
    {
        _X = V::Add16(_X, V::Set16(128));
        return V::Srli16_8(V::Add16(_X, V::Srli16_8(_X)));
    }
    SPAN_INLINE static Vec Saturate255(Vec _X) { return V::Min16(_X, V::Set16(255)); }
    // (a (256 - w) + b w + 128) / 256, as the 128-bit path filters; w = 0 gives
    // a, w = 256 gives b.
    SPAN_INLINE static Vec Lerp(Vec _A, Vec _B, Vec _W)
    {
        const Vec IW = V::Sub16(V::Set16(256), _W);
        return V::Srli16_8(V::Add16(V::Add16(V::Mul16(_A, IW), V::Mul16(_B, _W)), V::Set16(128)));
    }
    SPAN_INLINE static Vec ApplyStage(StageMode _Mode, Vec _Texture, Vec _Diffuse)
    {
        switch (_Mode)
        {
        case StageMode::Texture:
            return _Texture;
        case StageMode::Diffuse:
            return _Diffuse;
        case StageMode::Modulate:
            return Div255(V::Mul16(_Texture, _Diffuse));
        case StageMode::Add:
        default:
            return Saturate255(V::Add16(_Texture, _Diffuse));
        }
    }
    SPAN_INLINE static Vec ApplyFactor(Vec _Value, Blend _Factor, Vec _Alpha)
    {
        switch (_Factor)
        {
        case Blend::Zero:
            return V::Zero();
        case Blend::One:
            return _Value;
        case Blend::SrcAlpha:
            return Div255(V::Mul16(_Value, _Alpha));
        case Blend::InvSrcAlpha:
        default:
            return Div255(V::Mul16(_Value, V::Sub16(V::Set16(255), _Alpha)));
        }
    }
    template <BlendMode Mode> SPAN_INLINE static Vec BlendPixels(Vec _Src, Vec _Dst, Blend _SrcFactor, Blend _DestFactor)
    {
        if constexpr (Mode == BlendMode::Replace)
            return _Src;
        const Vec SrcAlpha = V::AlphaOfEach(_Src);
        if constexpr (Mode == BlendMode::Lerp)
            return Div255(V::Add16(V::Mul16(_Src, SrcAlpha), V::Mul16(_Dst, V::Sub16(V::Set16(255), SrcAlpha))));
        else if constexpr (Mode == BlendMode::Additive)
            return Saturate255(V::Add16(_Src, _Dst));
        else
            return Saturate255(V::Add16(ApplyFactor(_Src, _SrcFactor, SrcAlpha), ApplyFactor(_Dst, _DestFactor, SrcAlpha)));
    }
};

// One texel of a 32- or 24-bit texture, as the 128-bit path fetches it.
inline uint32_t FetchTexel(const CSetup& _Setup, int32_t _X, int32_t _Y)
{
    uint32_t uValue;
    std::memcpy(&uValue, _Setup.m_pTexels + size_t(_Y) * _Setup.m_TexPitch + size_t(_X) * _Setup.m_TexBytes, 4);
    return (uValue & _Setup.m_TexMask) | _Setup.m_TexAlpha;
}

inline int32_t AddressTexel(int32_t _Coord, int32_t _Size, bool _bClamp)
{
    if (_bClamp)
        return std::clamp(_Coord, 0, _Size - 1);
    const int32_t r = _Coord % _Size;
    return r < 0 ? r + _Size : r;
}

// One filtered sample with full addressing, packed; S and T are texel
// coordinates with 8 fractional bits.
inline uint32_t SampleTexel(const CSetup& _Setup, int32_t _S, int32_t _T)
{
    const int32_t W = _Setup.m_TexWidth, H = _Setup.m_TexHeight;
    const int32_t Fx = _S & 255, Fy = _T & 255;
    if (!_Setup.m_bLinear || (Fx == 0 && Fy == 0))
    {
        const int32_t Sx = _Setup.m_bLinear ? _S >> 8 : (_S + 128) >> 8;
        const int32_t Ty = _Setup.m_bLinear ? _T >> 8 : (_T + 128) >> 8;
        return FetchTexel(_Setup, AddressTexel(Sx, W, _Setup.m_bClampU), AddressTexel(Ty, H, _Setup.m_bClampV));
    }
    const int32_t X0 = AddressTexel(_S >> 8, W, _Setup.m_bClampU), X1 = AddressTexel((_S >> 8) + 1, W, _Setup.m_bClampU);
    const int32_t Y0 = AddressTexel(_T >> 8, H, _Setup.m_bClampV), Y1 = AddressTexel((_T >> 8) + 1, H, _Setup.m_bClampV);
    const __m128i Round = _mm_set1_epi16(128);
    auto Lerp = [&](__m128i _A, __m128i _B, __m128i _W) {
        const __m128i IW = _mm_sub_epi16(_mm_set1_epi16(256), _W);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_A, IW), _mm_mullo_epi16(_B, _W)), Round), 8);
    };
    const __m128i Left = _mm_unpacklo_epi64(Unpack(FetchTexel(_Setup, X0, Y0)), Unpack(FetchTexel(_Setup, X0, Y1)));
    const __m128i Right = _mm_unpacklo_epi64(Unpack(FetchTexel(_Setup, X1, Y0)), Unpack(FetchTexel(_Setup, X1, Y1)));
    const __m128i Rows = Lerp(Left, Right, _mm_set1_epi16(int16_t(Fx)));
    const __m128i Texel = Lerp(Rows, _mm_srli_si128(Rows, 8), _mm_set1_epi16(int16_t(Fy)));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(Texel, _mm_setzero_si128())));
}

// The stage and the blend, copied out of the setup: the loops below store
// pixels through 32-bit pointers, which the compiler must otherwise assume
// may change the setup.
struct CStage
{
    StageMode m_ColorMode, m_AlphaMode;
    bool m_bSplitAlpha;
    Blend m_SrcFactor, m_DestFactor;

    explicit CStage(const CSetup& _Setup)
        : m_ColorMode(_Setup.m_ColorMode), m_AlphaMode(_Setup.m_AlphaMode),
          m_bSplitAlpha(_Setup.m_ColorMode != _Setup.m_AlphaMode), m_SrcFactor(_Setup.m_SrcBlend),
          m_DestFactor(_Setup.m_DestBlend)
    {
    }
};

// Stage and blend of the group of _n pixels at _p.
template <class V, BlendMode Mode>
SPAN_INLINE void ShadeGroup(const CStage _Stage, uint32_t* _p, int32_t _n, typename V::Mask _Mask,
                                                      typename V::Vec _Texel, typename V::Vec _Diffuse)
{
    using W = CWide<V>;
    typename V::Vec Src = W::ApplyStage(_Stage.m_ColorMode, _Texel, _Diffuse);
    if (_Stage.m_bSplitAlpha)
        Src = V::SelectAlpha(Src, W::ApplyStage(_Stage.m_AlphaMode, _Texel, _Diffuse));
    const bool bFull = _n >= V::N;
    if constexpr (Mode != BlendMode::Replace)
    {
        const typename V::Raw Dst = bFull ? V::LoadRaw(_p) : V::LoadRaw(_p, _Mask);
        Src = W::template BlendPixels<Mode>(Src, V::Widen(Dst), _Stage.m_SrcFactor, _Stage.m_DestFactor);
    }
    if (bFull)
        V::StoreRaw(_p, V::Narrow(Src));
    else
        V::StoreRaw(_p, V::Narrow(Src), _Mask);
}

// The diffuse colour of each group: fixed when flat; else accumulators for
// the even and the odd pixels of the group, stepped a group at a time.
template <class V, bool Gouraud> struct CColors
{
    typename V::Vec m_Flat;
    CColors(const CSpan& /*_Span*/, int32_t /*_First*/, typename V::Vec _Flat) : m_Flat(_Flat) {}
    typename V::Vec Next() { return m_Flat; }
};

template <class V> struct CColors<V, true>
{
    typename V::Acc m_Even, m_Odd, m_Step;
    CColors(const CSpan& _Span, int32_t _First, typename V::Vec /*_Flat*/)
    {
        constexpr int32_t N = V::N;
        alignas(64) int32_t Even[2 * N], Odd[2 * N], Step[2 * N];
        for (int32_t k = 0; k < N / 2; ++k)
            for (int c = 0; c < 4; ++c)
            {
                const uint32_t uBase = uint32_t(_Span.m_Color[c]), uD = uint32_t(_Span.m_DColor[c]);
                Even[4 * k + c] = int32_t(uBase + uD * uint32_t(_First + 2 * k));
                Odd[4 * k + c] = int32_t(uBase + uD * uint32_t(_First + 2 * k + 1));
                Step[4 * k + c] = int32_t(uD * uint32_t(N));
            }
        m_Even = V::LoadAcc(Even);
        m_Odd = V::LoadAcc(Odd);
        m_Step = V::LoadAcc(Step);
    }
    typename V::Vec Next()
    {
        const typename V::Vec Diffuse = V::PackColors(m_Even, m_Odd);
        m_Even = V::AddAcc(m_Even, m_Step);
        m_Odd = V::AddAcc(m_Odd, m_Step);
        return Diffuse;
    }
};

// What texturing reads, worked out once for a batch of spans.
template <class V> struct CTexturing
{
    using I32 = typename V::I32;
    using Raw = typename V::Raw;

    const CSetup* m_pSetup;
    const uint8_t* m_pTexels;
    uint32_t m_uPitch;
    int32_t m_TexW, m_TexH;
    bool m_bLinear, m_bClampU, m_bClampV;
    // Vector addressing: clamped, or wrapped on a power-of-two size.
    bool m_bAddressU, m_bAddressV;
    bool m_bPairs;  // at least two texels each way
    bool m_bVector; // else sampled one by one
    bool m_bSkipTransparent;
    // A 24-bit texel is read as the 32-bit word at its first byte (a
    // surface keeps spare bytes after its last row); the alpha given to
    // 24-bit and opaque formats covers the fourth byte.
    uint32_t m_uTexelBytes;
    Raw m_TexAlpha;
    I32 m_Pitch, m_TexelBytes, m_LastX, m_LastY, m_PairLastX, m_PairLastY;

    explicit CTexturing(const CSetup& _Setup)
        : m_pSetup(&_Setup), m_pTexels(_Setup.m_pTexels), m_uPitch(_Setup.m_TexPitch), m_TexW(_Setup.m_TexWidth),
          m_TexH(_Setup.m_TexHeight), m_bLinear(_Setup.m_bLinear), m_bClampU(_Setup.m_bClampU),
          m_bClampV(_Setup.m_bClampV)
    {
        m_bAddressU = m_bClampU || (m_TexW & (m_TexW - 1)) == 0;
        m_bAddressV = m_bClampV || (m_TexH & (m_TexH - 1)) == 0;
        m_bPairs = m_TexW > 1 && m_TexH > 1;
        m_uTexelBytes = _Setup.m_TexBytes;
        m_bVector = (m_uTexelBytes == 4 || m_uTexelBytes == 3) && (m_bLinear || (m_bAddressU && m_bAddressV));
        // An opaque-format texture has no transparent texels.
        m_bSkipTransparent = _Setup.m_bSkipTransparent && _Setup.m_TexAlpha == 0;
        m_TexAlpha = V::Set32Raw(_Setup.m_TexAlpha);
        m_Pitch = V::Set32(int32_t(m_uPitch));
        m_TexelBytes = V::Set32(int32_t(m_uTexelBytes));
        m_LastX = V::Set32(m_TexW - 1);
        m_LastY = V::Set32(m_TexH - 1);
        m_PairLastX = V::Set32(m_TexW - 2);
        m_PairLastY = V::Set32(m_TexH - 2);
    }
};

// Pixels [_Begin, _End) of a textured span, any mapping, a group at a time.
// Pairs: filtered, from a 32-bit texture of at least two texels each way
// (every sprite), so that a footprint inside it is two 64-bit reads.
template <class V, bool Gouraud, BlendMode Mode, bool Pairs>
void ShadeMapped(const CStage _Stage, const CTexturing<V>& _Texturing, const CSpan& _Span, int32_t _Begin, int32_t _End,
                 __m128i _FlatDiffuse)
{
    using W = CWide<V>;
    using Vec = typename V::Vec;
    using Raw = typename V::Raw;
    using I32 = typename V::I32;
    using I64 = typename V::I64;
    using Mask = typename V::Mask;
    constexpr int32_t N = V::N;
    if (_Begin >= _End)
        return;

    // Copied: the stores below could otherwise change them.
    const CTexturing<V> Tx = _Texturing;
    const int64_t SpanU = _Span.m_U, SpanV = _Span.m_V, SpanDU = _Span.m_DU, SpanDV = _Span.m_DV;
    uint32_t* const pDst = _Span.m_pDst;

    auto Address = [&](I32 _Coord, I32 _Last, bool _bClamp) {
        return _bClamp ? V::Max32(V::Min32(_Coord, _Last), V::Set32(0)) : V::And32(_Coord, _Last);
    };
    auto Offsets = [&](I32 _X, I32 _Y) { return V::Add32(V::Mul32(_Y, Tx.m_Pitch), V::Mul32(_X, Tx.m_TexelBytes)); };
    // The colour of texels read as words.
    auto Texels = [&](Raw _Words) { return V::OrRaw(_Words, Tx.m_TexAlpha); };
    auto Transparent = [&](Raw _Texels) { return Tx.m_bSkipTransparent && V::AlphaZero(_Texels); };
    // One by one, with the 128-bit path's addressing.
    auto SampleEach = [&](I32 _S, I32 _T, int32_t _n) {
        alignas(64) int32_t SLanes[N], TLanes[N];
        alignas(64) uint32_t Texels[N] = {};
        V::Store32(SLanes, _S);
        V::Store32(TLanes, _T);
        for (int32_t k = 0; k < _n && k < N; ++k)
            Texels[k] = SampleTexel(*Tx.m_pSetup, SLanes[k], TLanes[k]);
        return V::LoadRaw(Texels);
    };
    auto ShadeEach = [&](I32 _S, I32 _T, int32_t _i, int32_t _n, Mask _M, Vec _Diffuse) {
        const Raw Sampled = SampleEach(_S, _T, _n);
        if (!Transparent(Sampled))
            ShadeGroup<V, Mode>(_Stage, pDst + _i, _n, _M, V::Widen(Sampled), _Diffuse);
    };
    // The four texels around each pixel's footprint, each addressed (wrapped
    // or clamped) on its own.
    auto GatherCorners = [&](I32 _X0, I32 _Y0, Mask _M, Raw& _TL, Raw& _TR, Raw& _BL, Raw& _BR) {
        const I32 One = V::Set32(1);
        const I32 XA = Address(_X0, Tx.m_LastX, Tx.m_bClampU), XB = Address(V::Add32(_X0, One), Tx.m_LastX, Tx.m_bClampU);
        const I32 YA = Address(_Y0, Tx.m_LastY, Tx.m_bClampV), YB = Address(V::Add32(_Y0, One), Tx.m_LastY, Tx.m_bClampV);
        _TL = V::Gather(Tx.m_pTexels, Offsets(XA, YA), _M);
        _TR = V::Gather(Tx.m_pTexels, Offsets(XB, YA), _M);
        _BL = V::Gather(Tx.m_pTexels, Offsets(XA, YB), _M);
        _BR = V::Gather(Tx.m_pTexels, Offsets(XB, YB), _M);
    };
    // Four texels read as words, blended by the fractions (0..256) of the
    // footprint; a group whose texels are all transparent is skipped.
    auto ShadeCorners = [&](Raw _TL, Raw _TR, Raw _BL, Raw _BR, I32 _Fx, I32 _Fy, int32_t _i, int32_t _n, Mask _M,
                            Vec _Diffuse) {
        _TL = Texels(_TL);
        _TR = Texels(_TR);
        _BL = Texels(_BL);
        _BR = Texels(_BR);
        if (Transparent(V::OrRaw(V::OrRaw(_TL, _TR), V::OrRaw(_BL, _BR))))
            return;
        const Vec Wx = V::Weights(_Fx), Wy = V::Weights(_Fy);
        const Vec Top = W::Lerp(V::Widen(_TL), V::Widen(_TR), Wx);
        const Vec Bottom = W::Lerp(V::Widen(_BL), V::Widen(_BR), Wx);
        ShadeGroup<V, Mode>(_Stage, pDst + _i, _n, _M, W::Lerp(Top, Bottom, Wy), _Diffuse);
    };

    const bool bBothClamped = Tx.m_bClampU && Tx.m_bClampV;
    CColors<V, Gouraud> Colors(_Span, _Begin, V::Broadcast(_FlatDiffuse));
    const int64_t UBegin = WrapAdd(SpanU, int64_t(uint64_t(SpanDU) * uint64_t(_Begin)));
    const int64_t VBegin = WrapAdd(SpanV, int64_t(uint64_t(SpanDV) * uint64_t(_Begin)));
    I64 U = V::Sequence(UBegin, SpanDU), Vv = V::Sequence(VBegin, SpanDV);
    const I64 UStep = V::Set64(int64_t(uint64_t(SpanDU) * uint64_t(N)));
    const I64 VStep = V::Set64(int64_t(uint64_t(SpanDV) * uint64_t(N)));
    for (int32_t i = _Begin; i < _End; i += N)
    {
        const int32_t n = _End - i;
        const Mask M = n >= N ? V::Full() : V::First(n);
        const Vec Diffuse = Colors.Next();
        const I32 S = V::TexelCoord(U), T = V::TexelCoord(Vv);
        U = V::Add64(U, UStep);
        Vv = V::Add64(Vv, VStep);
        if constexpr (Pairs)
        {
            I32 X0 = V::Srai32_8(S), Y0 = V::Srai32_8(T);
            I32 Fx = V::And32(S, V::Set32(255)), Fy = V::And32(T, V::Set32(255));
            Raw TL, TR, BL, BR;
            const bool bInside =
                V::AllOf(M, V::And(V::LessEqualUnsigned(X0, Tx.m_PairLastX), V::LessEqualUnsigned(Y0, Tx.m_PairLastY)));
            if (bInside || bBothClamped)
            {
                if (!bInside)
                {
                    // A footprint reaching past a clamped edge reads the edge
                    // texel twice: the pair at the edge, all of one texel
                    // (weight 0 or 256), gives the same.
                    const I32 XC = V::Max32(V::Min32(X0, Tx.m_PairLastX), V::Set32(0));
                    const I32 YC = V::Max32(V::Min32(Y0, Tx.m_PairLastY), V::Set32(0));
                    const I32 All = V::Set32(256), None = V::Set32(0);
                    Fx = V::Max32(V::Min32(V::Add32(Fx, V::Slli32_8(V::Sub32(X0, XC))), All), None);
                    Fy = V::Max32(V::Min32(V::Add32(Fy, V::Slli32_8(V::Sub32(Y0, YC))), All), None);
                    X0 = XC;
                    Y0 = YC;
                }
                // Each row's two texels in one 64-bit read.
                const I32 Offset = Offsets(X0, Y0);
                V::GatherPairs(Tx.m_pTexels, Offset, M, Tx.m_uTexelBytes, TL, TR);
                V::GatherPairs(Tx.m_pTexels + Tx.m_uPitch, Offset, M, Tx.m_uTexelBytes, BL, BR);
            }
            else if (Tx.m_bAddressU && Tx.m_bAddressV)
            {
                GatherCorners(X0, Y0, M, TL, TR, BL, BR);
            }
            else
            {
                ShadeEach(S, T, i, n, M, Diffuse);
                continue;
            }
            ShadeCorners(TL, TR, BL, BR, Fx, Fy, i, n, M, Diffuse);
            continue;
        }
        Raw Sampled;
        if (!Tx.m_bVector)
            Sampled = SampleEach(S, T, n);
        else if (Tx.m_bLinear)
        {
            // Less than two texels one way: every texel addressed.
            const I32 X0 = V::Srai32_8(S), Y0 = V::Srai32_8(T);
            Raw TL, TR, BL, BR;
            if (Tx.m_bAddressU && Tx.m_bAddressV)
            {
                GatherCorners(X0, Y0, M, TL, TR, BL, BR);
            }
            else
            {
                ShadeEach(S, T, i, n, M, Diffuse);
                continue;
            }
            ShadeCorners(TL, TR, BL, BR, V::And32(S, V::Set32(255)), V::And32(T, V::Set32(255)), i, n, M, Diffuse);
            continue;
        }
        else
        {
            const I32 Round = V::Set32(128);
            const I32 X = Address(V::Srai32_8(V::Add32(S, Round)), Tx.m_LastX, Tx.m_bClampU);
            const I32 Y = Address(V::Srai32_8(V::Add32(T, Round)), Tx.m_LastY, Tx.m_bClampV);
            Sampled = Texels(V::Gather(Tx.m_pTexels, Offsets(X, Y), M));
        }
        if (!Transparent(Sampled))
            ShadeGroup<V, Mode>(_Stage, pDst + i, n, M, V::Widen(Sampled), Diffuse);
    }
}

// Pixels [_Begin, _End) of a span with one texel per pixel along a row
// (sprites drawn unscaled), all inside the texture: the filter footprint,
// and so its weights, is the same at every pixel, and texels are read in a
// row from _pRow (the texel of pixel _Begin).
template <class V, bool Gouraud, BlendMode Mode>
void ShadeRow(const CStage _Stage, const CTexturing<V>& _Texturing, const CSpan& _Span, int32_t _Begin, int32_t _End,
              const uint8_t* _pRow, int32_t _Fx, int32_t _Fy, __m128i _FlatDiffuse)
{
    using W = CWide<V>;
    using Vec = typename V::Vec;
    using Raw = typename V::Raw;
    using Mask = typename V::Mask;
    constexpr int32_t N = V::N;

    const size_t uPitch = _Texturing.m_uPitch;
    const bool bSkipTransparent = _Texturing.m_bSkipTransparent;
    const Raw TexAlpha = _Texturing.m_TexAlpha;
    const Vec Wx = V::Set16(int16_t(_Fx)), Wy = V::Set16(int16_t(_Fy));
    uint32_t* const pDst = _Span.m_pDst;
    auto Transparent = [&](Raw _Texels) { return bSkipTransparent && V::AlphaZero(_Texels); };

    CColors<V, Gouraud> Colors(_Span, _Begin, V::Broadcast(_FlatDiffuse));
    const uint8_t* pRow = _pRow;
    for (int32_t i = _Begin; i < _End; i += N, pRow += 4 * N)
    {
        const int32_t n = _End - i;
        const bool bFull = n >= N;
        const Mask M = bFull ? V::Full() : V::First(n);
        const Vec Diffuse = Colors.Next();
        auto Load = [&](const uint8_t* _p) { return V::OrRaw(bFull ? V::LoadRaw(_p) : V::LoadRaw(_p, M), TexAlpha); };
        const Raw TL = Load(pRow);
        if (_Fx == 0 && _Fy == 0)
        {
            if (!Transparent(TL))
                ShadeGroup<V, Mode>(_Stage, pDst + i, n, M, V::Widen(TL), Diffuse);
            continue;
        }
        // A zero weight leaves a texel as it is, so the neighbour it would
        // take nothing from is not read.
        const Raw TR = _Fx ? Load(pRow + 4) : TL;
        const Raw BL = _Fy ? Load(pRow + uPitch) : TL;
        const Raw BR = _Fy ? (_Fx ? Load(pRow + uPitch + 4) : BL) : TR;
        if (Transparent(V::OrRaw(V::OrRaw(TL, TR), V::OrRaw(BL, BR))))
            continue;
        Vec Top = V::Widen(TL), Bottom = V::Widen(BL);
        if (_Fx)
        {
            Top = W::Lerp(Top, V::Widen(TR), Wx);
            if (_Fy)
                Bottom = W::Lerp(Bottom, V::Widen(BR), Wx);
        }
        ShadeGroup<V, Mode>(_Stage, pDst + i, n, M, _Fy ? W::Lerp(Top, Bottom, Wy) : Top, Diffuse);
    }
}

// The first pixel's diffuse colour (the whole span's when flat).
inline __m128i FirstDiffuse(const CSpan& _Span)
{
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Color = _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(_Span.m_Color)), 16);
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(Color, Zero), Zero), _mm_set1_epi16(255));
}

// True, with the texel, when every texel a sample of the span may read
// holds the same value; only small footprints are looked at.
inline bool UniformTexel(const CSetup& _Setup, const CSpan& _Span, __m128i& _Texel)
{
    constexpr int64_t MostTexels = 16;
    const int32_t TexW = _Setup.m_TexWidth, TexH = _Setup.m_TexHeight;
    const int64_t ULast = WrapAdd(_Span.m_U, int64_t(uint64_t(_Span.m_DU) * uint64_t(_Span.m_Count - 1)));
    const int64_t VLast = WrapAdd(_Span.m_V, int64_t(uint64_t(_Span.m_DV) * uint64_t(_Span.m_Count - 1)));
    const int64_t SA = _Span.m_U >> 24, SB = ULast >> 24;
    const int64_t TA = _Span.m_V >> 24, TB = VLast >> 24;
    int64_t X0 = std::min(SA, SB) >> 8, X1 = (std::max(SA, SB) >> 8) + 1;
    int64_t Y0 = std::min(TA, TB) >> 8, Y1 = (std::max(TA, TB) >> 8) + 1;
    if (_Setup.m_bClampU)
    {
        X0 = std::clamp<int64_t>(X0, 0, TexW - 1);
        X1 = std::clamp<int64_t>(X1, 0, TexW - 1);
    }
    if (_Setup.m_bClampV)
    {
        Y0 = std::clamp<int64_t>(Y0, 0, TexH - 1);
        Y1 = std::clamp<int64_t>(Y1, 0, TexH - 1);
    }
    if (X0 < 0 || Y0 < 0 || X1 >= TexW || Y1 >= TexH || (X1 - X0 + 1) * (Y1 - Y0 + 1) > MostTexels)
        return false;
    const uint32_t uFirst = FetchTexel(_Setup, int32_t(X0), int32_t(Y0));
    for (int64_t y = Y0; y <= Y1; ++y)
        for (int64_t x = X0; x <= X1; ++x)
            if (FetchTexel(_Setup, int32_t(x), int32_t(y)) != uFirst)
                return false;
    _Texel = Unpack(uFirst);
    return true;
}

// A span of one colour: shaded once, then blended over each pixel, as the
// 128-bit path does.
template <class V, BlendMode Mode>
void ShadeUniform(const CStage _Stage, const CSpan& _Span, __m128i _Texel, __m128i _Diffuse)
{
    using W = CWide<V>;
    using Vec = typename V::Vec;
    using Mask = typename V::Mask;
    constexpr int32_t N = V::N;
    const int32_t Count = _Span.m_Count;
    uint32_t* const pDst = _Span.m_pDst;
    const __m128i Zero = _mm_setzero_si128();
    __m128i Src1 = ApplyStage(_Stage.m_ColorMode, _Texel, _Diffuse);
    if (_Stage.m_bSplitAlpha)
    {
        const __m128i AlphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        Src1 = _mm_or_si128(_mm_andnot_si128(AlphaMask, Src1), _mm_and_si128(AlphaMask, ApplyStage(_Stage.m_AlphaMode, _Texel, _Diffuse)));
    }
    // An opaque or invisible colour needs no blending at all:
    // round(x * 255 / 255) is x.
    const int32_t Alpha = _mm_extract_epi16(Src1, 3);
    if (Mode == BlendMode::Replace || (Mode == BlendMode::Lerp && Alpha == 255))
    {
        const __m128i Result = BlendPixels<Mode>(Src1, Zero, _Stage.m_SrcFactor, _Stage.m_DestFactor);
        std::fill_n(pDst, Count, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(Result, Zero))));
        return;
    }
    if (Mode == BlendMode::Lerp && Alpha == 0)
        return;
    const Vec Src = V::Broadcast(Src1);
    for (int32_t i = 0; i < Count; i += N)
    {
        const int32_t n = Count - i;
        const bool bFull = n >= N;
        const Mask M = bFull ? V::Full() : V::First(n);
        uint32_t* p = pDst + i;
        const Vec Dst = V::Widen(bFull ? V::LoadRaw(p) : V::LoadRaw(p, M));
        const auto Out = V::Narrow(W::template BlendPixels<Mode>(Src, Dst, _Stage.m_SrcFactor, _Stage.m_DestFactor));
        if (bFull)
            V::StoreRaw(p, Out);
        else
            V::StoreRaw(p, Out, M);
    }
}

template <class V, bool Textured, bool Gouraud, BlendMode Mode>
void ShadeSpansWide(const CSetup& _Setup, const CSpan* _pSpans, int32_t _Count)
{
    const CStage Stage(_Setup);
    if constexpr (!Textured)
    {
        for (int32_t s = 0; s < _Count; ++s)
        {
            const CSpan& Span = _pSpans[s];
            const __m128i Diffuse1 = FirstDiffuse(Span);
            if constexpr (!Gouraud)
                ShadeUniform<V, Mode>(Stage, Span, _mm_set1_epi16(255), Diffuse1);
            else
            {
                constexpr int32_t N = V::N;
                CColors<V, Gouraud> Colors(Span, 0, V::Broadcast(Diffuse1));
                const typename V::Vec White = V::Set16(255);
                for (int32_t i = 0; i < Span.m_Count; i += N)
                {
                    const int32_t n = Span.m_Count - i;
                    ShadeGroup<V, Mode>(Stage, Span.m_pDst + i, n, n >= N ? V::Full() : V::First(n), White, Colors.Next());
                }
            }
        }
    }
    else
    {
        const CTexturing<V> Texturing(_Setup);
        const bool bPairs = Texturing.m_bVector && Texturing.m_bLinear && Texturing.m_bPairs;
        for (int32_t s = 0; s < _Count; ++s)
        {
            const CSpan& Span = _pSpans[s];
            const int32_t Count = Span.m_Count;
            const __m128i Diffuse1 = FirstDiffuse(Span);
            auto Mapped = [&](int32_t _Begin, int32_t _End) {
                if (bPairs)
                    ShadeMapped<V, Gouraud, Mode, true>(Stage, Texturing, Span, _Begin, _End, Diffuse1);
                else
                    ShadeMapped<V, Gouraud, Mode, false>(Stage, Texturing, Span, _Begin, _End, Diffuse1);
            };
            if constexpr (!Gouraud)
            {
                // Every texel the span's samples can reach alike: filtering
                // equal texels gives that texel back.
                __m128i Texel1;
                if (UniformTexel(_Setup, Span, Texel1))
                {
                    ShadeUniform<V, Mode>(Stage, Span, Texel1, Diffuse1);
                    continue;
                }
            }
            if (_Setup.m_TexBytes == 4 && Span.m_DV == 0 && Span.m_DU == (int64_t(1) << 32))
            {
                // One texel per pixel along a row: the pixels whose footprint
                // lies inside the texture read it in a row.
                const int32_t S = int32_t(Span.m_U >> 24), T = int32_t(Span.m_V >> 24);
                int32_t X0 = S >> 8, Y0 = T >> 8, Fx = S & 255, Fy = T & 255;
                if (!Texturing.m_bLinear)
                {
                    X0 = (S + 128) >> 8;
                    Y0 = (T + 128) >> 8;
                    Fx = Fy = 0;
                }
                const int32_t ReachX = Fx ? 1 : 0, ReachY = Fy ? 1 : 0;
                if (Y0 >= 0 && Y0 + ReachY < Texturing.m_TexH)
                {
                    const int32_t Begin = std::clamp(-X0, 0, Count);
                    const int32_t End = std::max(Begin, std::clamp(Texturing.m_TexW - ReachX - X0, 0, Count));
                    Mapped(0, Begin);
                    if (Begin < End)
                        ShadeRow<V, Gouraud, Mode>(Stage, Texturing, Span, Begin, End,
                                                   Texturing.m_pTexels + size_t(Y0) * Texturing.m_uPitch + size_t(X0 + Begin) * 4,
                                                   Fx, Fy, Diffuse1);
                    Mapped(End, Count);
                    continue;
                }
            }
            Mapped(0, Count);
        }
    }
}

template <class V, bool Textured, bool Gouraud, BlendMode Mode>
void ShadeSpansThenLeave(const CSetup& _Setup, const CSpan* _pSpans, int32_t _Count)
{
    ShadeSpansWide<V, Textured, Gouraud, Mode>(_Setup, _pSpans, _Count);
    V::Leave();
}

// The shader of each kind of span on the path of V.
template <class V> Function PickWide(bool _bTextured, bool _bGouraud, BlendMode _Mode)
{
    auto Pick = [&](auto _Textured, auto _Gouraud) -> Function {
        constexpr bool Textured = decltype(_Textured)::value, Gouraud = decltype(_Gouraud)::value;
        switch (_Mode)
        {
        case BlendMode::Replace:
            return &ShadeSpansThenLeave<V, Textured, Gouraud, BlendMode::Replace>;
        case BlendMode::Lerp:
            return &ShadeSpansThenLeave<V, Textured, Gouraud, BlendMode::Lerp>;
        case BlendMode::Additive:
            return &ShadeSpansThenLeave<V, Textured, Gouraud, BlendMode::Additive>;
        default:
            return &ShadeSpansThenLeave<V, Textured, Gouraud, BlendMode::Generic>;
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (_bTextured)
        return _bGouraud ? Pick(Yes(), Yes()) : Pick(Yes(), No());
    return _bGouraud ? Pick(No(), Yes()) : Pick(No(), No());
}
} // namespace
} // namespace Platform::D3D9::Span
