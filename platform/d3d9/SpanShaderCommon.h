// The arithmetic of one pixel, shared by every shading path. Everything here
// lives in an unnamed namespace: each path's file (which may have chosen a
// wider instruction set first) compiles its own copy, and no code is shared
// between files built for different processors.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/SpanShader.h"

namespace Platform::D3D9::Span
{
namespace
{
inline int64_t WrapAdd(int64_t _A, int64_t _B) { return int64_t(uint64_t(_A) + uint64_t(_B)); }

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

inline __m128i ApplyStage(StageMode _Mode, __m128i _Texture, __m128i _Diffuse)
{
    switch (_Mode)
    {
    case StageMode::Texture:
        return _Texture;
    case StageMode::Diffuse:
        return _Diffuse;
    case StageMode::Modulate:
        return Div255(_mm_mullo_epi16(_Texture, _Diffuse));
    case StageMode::Add:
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

// Blends one or two source pixels (8 lanes) over the destination.
template <BlendMode Mode>
inline __m128i BlendPixels(__m128i _Src, __m128i _Dst, Blend _SrcFactor, Blend _DestFactor)
{
    if constexpr (Mode == BlendMode::Replace)
        return _Src;
    const __m128i Max = _mm_set1_epi16(255);
    const __m128i SrcAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_Src, 0xFF), 0xFF);
    if constexpr (Mode == BlendMode::Lerp)
        return Div255(_mm_add_epi16(_mm_mullo_epi16(_Src, SrcAlpha), _mm_mullo_epi16(_Dst, _mm_sub_epi16(Max, SrcAlpha))));
    else if constexpr (Mode == BlendMode::Additive)
        return Saturate255(_mm_add_epi16(_Src, _Dst));
    else
        return Saturate255(_mm_add_epi16(ApplyFactor(_Src, _SrcFactor, SrcAlpha), ApplyFactor(_Dst, _DestFactor, SrcAlpha)));
}
} // namespace
} // namespace Platform::D3D9::Span
