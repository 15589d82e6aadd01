// The 128-bit shading path: two pixels to a register, for every processor.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/d3d9/SpanShader.h"
#include "platform/d3d9/SpanShaderCommon.h"

namespace Platform::D3D9::Span
{
namespace
{
// Shades runs of consecutive 32-bit pixels: a texel and a diffuse colour are combined by the stage
// modes, blended with the destination and written back. PickSse2 turns the run-time choices into
// one ShadeSpans instance, which hands the spans of a batch to ShadeSpan. That tries the cheapest
// path first: one colour for the whole span, then unscaled rows, then pairs of bilinear samples,
// and last Generic, one pixel at a time. The row and pair paths leave Generic the pixels they
// cannot take, so coordinates and rounding must agree between them or seams would show.
template <bool Textured, bool Gouraud, BlendMode Mode>
void ShadeSpan(const CSetup& _Setup, const CSpan& _Span)
{
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Max = _mm_set1_epi16(255);
    // Selects lanes 3 and 7, the alpha of the two pixels in a register.
    const __m128i AlphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i Round = _mm_set1_epi16(128);

    // Local copies, because the pixel stores go through uint32_t pointers and the compiler might
    // otherwise have to reload the setup after each one.
    const StageMode ColorMode = _Setup.m_ColorMode, AlphaMode = _Setup.m_AlphaMode;
    const bool bSplitAlpha = ColorMode != AlphaMode;
    const Blend SrcFactor = _Setup.m_SrcBlend, DestFactor = _Setup.m_DestBlend;
    const bool bLinear = _Setup.m_bLinear;
    const bool bClampU = _Setup.m_bClampU, bClampV = _Setup.m_bClampV;
    const int32_t W = _Setup.m_TexWidth, H = _Setup.m_TexHeight;
    const uint8_t* pTexels = _Setup.m_pTexels;
    const uint32_t uPitch = _Setup.m_TexPitch, uBytes = _Setup.m_TexBytes;
    const uint32_t uMask = _Setup.m_TexMask, uAlpha = _Setup.m_TexAlpha;
    const __m128i TexAlpha = _mm_set1_epi32(int32_t(uAlpha));
    const int32_t Count = _Span.m_Count;
    uint32_t* const pDstBegin = _Span.m_pDst;

    // Colours are 16.16 fixed point. The product is taken unsigned, so it wraps modulo 2^32
    // exactly as repeated _mm_add_epi32 steps do; signed overflow would be undefined.
    auto ColorAt = [&](int32_t _i) {
        alignas(16) int32_t Channels[4];
        for (int c = 0; c < 4; ++c)
            Channels[c] = int32_t(uint32_t(_Span.m_Color[c]) + uint32_t(_Span.m_DColor[c]) * uint32_t(_i));
        return _mm_load_si128(reinterpret_cast<const __m128i*>(Channels));
    };
    auto ToDiffuse = [&](__m128i _Acc) {
        // Drops the 16 fractional bits and clamps to 0..255, since an interpolated channel can run
        // slightly outside that range. The upper four lanes come out zero.
        return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(_mm_srai_epi32(_Acc, 16), Zero), Zero), Max);
    };
    __m128i Diffuse = ToDiffuse(ColorAt(0));
    Diffuse = _mm_unpacklo_epi64(Diffuse, Diffuse); // for two pixels at once

    auto Stage = [&](__m128i _Texel, __m128i _Diffuse) {
        __m128i Src = ApplyStage(ColorMode, _Texel, _Diffuse);
        // With equal modes the first ApplyStage already gave the right alpha, so the second is
        // needed only when they differ.
        if (bSplitAlpha)
            Src = _mm_or_si128(_mm_andnot_si128(AlphaMask, Src), _mm_and_si128(AlphaMask, ApplyStage(AlphaMode, _Texel, _Diffuse)));
        return Src;
    };
    // Uses only the low four lanes of _Src, so whatever the upper half holds does not matter.
    // Replace never reads the destination.
    auto Store1 = [&](uint32_t* _pDst, __m128i _Src) {
        if constexpr (Mode != BlendMode::Replace)
            _Src = BlendPixels<Mode>(_Src, Unpack(*_pDst), SrcFactor, DestFactor);
        *_pDst = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_Src, Zero)));
    };
    // Reads and writes eight bytes, so two pixels of the span must remain; an odd last pixel has
    // to go through Store1. No alignment is needed.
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
        // The largest sum is 255 * 256 + 128 = 65408, which still fits 16 unsigned bits, hence the
        // logical shift. For example, 100 and 200 with weight 64 give (19200 + 12800 + 128) >> 8 =
        // 125. A weight of 0, or two equal inputs, returns the input unchanged.
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_A, IW), _mm_mullo_epi16(_B, _W)), Round), 8);
    };
    auto Address = [](int32_t _Coord, int32_t _Size, bool _bClamp) {
        if (_bClamp)
            return std::clamp(_Coord, 0, _Size - 1);
        // The remainder takes the sign of _Coord, so negatives are moved up by one size: -1 on a
        // width of 8 becomes 7.
        const int32_t r = _Coord % _Size;
        return r < 0 ? r + _Size : r;
    };
    auto Fetch = [&](int32_t _X, int32_t _Y) {
        uint32_t uValue;
        // Four bytes are read whatever uBytes is, so a 3-byte texel also brings in the byte after
        // it, which must be readable. memcpy allows any alignment.
        std::memcpy(&uValue, pTexels + size_t(_Y) * uPitch + size_t(_X) * uBytes, 4);
        return (uValue & uMask) | uAlpha;
    };
    // One sample with full addressing; S and T are texel coordinates with 8
    // fractional bits.
    auto Sample = [&](int32_t _S, int32_t _T) {
        const int32_t Fx = _S & 255, Fy = _T & 255;
        // On whole coordinates the bilinear weights would be zero, so a single fetch gives the
        // same result. Unfiltered sampling rounds to the nearest texel: 383 gives (383 + 128) >> 8
        // = 1, and 384 gives 2.
        if (!bLinear || (Fx == 0 && Fy == 0))
        {
            const int32_t Sx = bLinear ? _S >> 8 : (_S + 128) >> 8;
            const int32_t Ty = bLinear ? _T >> 8 : (_T + 128) >> 8;
            return Unpack(Fetch(Address(Sx, W, bClampU), Address(Ty, H, bClampV)));
        }
        const int32_t X0 = Address(_S >> 8, W, bClampU), X1 = Address((_S >> 8) + 1, W, bClampU);
        const int32_t Y0 = Address(_T >> 8, H, bClampV), Y1 = Address((_T >> 8) + 1, H, bClampV);
        // The upper and lower texels of a column share one register, so a single Lerp filters both
        // rows across. The second Lerp moves the lower row into the low half and blends down; only
        // the low four lanes are the sample.
        const __m128i Left = _mm_unpacklo_epi64(Unpack(Fetch(X0, Y0)), Unpack(Fetch(X0, Y1)));
        const __m128i Right = _mm_unpacklo_epi64(Unpack(Fetch(X1, Y0)), Unpack(Fetch(X1, Y1)));
        const __m128i Rows = Lerp(Left, Right, _mm_set1_epi16(int16_t(Fx)));
        return Lerp(Rows, _mm_srli_si128(Rows, 8), _mm_set1_epi16(int16_t(Fy)));
    };
    // Gives the coordinate of pixel _i directly, with the same wrapping as adding the step _i
    // times, so a path may start anywhere in the span and match one that stepped there.
    auto UAt = [&](int32_t _i) { return WrapAdd(_Span.m_U, int64_t(uint64_t(_Span.m_DU) * uint64_t(_i))); };
    auto VAt = [&](int32_t _i) { return WrapAdd(_Span.m_V, int64_t(uint64_t(_Span.m_DV) * uint64_t(_i))); };

    // True, with the texel, when every texel a sample of the span may read
    // holds the same value; only small footprints are looked at.
    auto UniformTexel = [&](__m128i& _Texel) {
        constexpr int64_t MostTexels = 16;
        // The step is constant, so the first and last pixels bound the ones between them as long
        // as the coordinates do not wrap.
        const int64_t SA = UAt(0) >> 24, SB = UAt(Count - 1) >> 24;
        const int64_t TA = VAt(0) >> 24, TB = VAt(Count - 1) >> 24;
        // The extra texel covers both filters: bilinear reads the next texel, and rounding to
        // nearest moves up by at most one.
        int64_t X0 = std::min(SA, SB) >> 8, X1 = (std::max(SA, SB) >> 8) + 1;
        int64_t Y0 = std::min(TA, TB) >> 8, Y1 = (std::max(TA, TB) >> 8) + 1;
        // Clamped edges read the edge texel; a footprint that wraps is left
        // to the general path.
        if (bClampU)
        {
            // A span wholly left of the texture collapses to the edge column: X0 = -3 and X1 = 0
            // both become 0.
            X0 = std::clamp<int64_t>(X0, 0, W - 1);
            X1 = std::clamp<int64_t>(X1, 0, W - 1);
        }
        if (bClampV)
        {
            Y0 = std::clamp<int64_t>(Y0, 0, H - 1);
            Y1 = std::clamp<int64_t>(Y1, 0, H - 1);
        }
        // The bounds are checked before the area, and before any Fetch, which does no addressing
        // of its own. A 4 by 4 footprint is still examined, 17 by 1 is not.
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
        // Callers pass empty ranges freely, for instance when no pixels are left over.
        if (_Begin >= _End)
            return;
        int64_t U = UAt(_Begin), V = VAt(_Begin);
        __m128i ColorAcc = ColorAt(_Begin);
        // An aligned load, so m_DColor must lie on a 16-byte boundary.
        const __m128i ColorStep = _mm_load_si128(reinterpret_cast<const __m128i*>(_Span.m_DColor));
        __m128i PixelDiffuse = Diffuse;
        uint32_t* pDst = pDstBegin + _Begin;
        for (int32_t i = _Begin; i < _End; ++i, ++pDst)
        {
            if constexpr (Gouraud)
            {
                // The colour is taken before stepping, so pixel _Begin gets exactly
                // ColorAt(_Begin).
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
            // The texel is doubled to match Diffuse, so Src holds the same colour for two pixels
            // and serves Store2 as well as Store1.
            const __m128i Src = Stage(_mm_unpacklo_epi64(Texel, Texel), Diffuse);
            const int32_t Alpha = _mm_extract_epi16(Src, 3);
            if (Mode == BlendMode::Replace || (Mode == BlendMode::Lerp && Alpha == 255))
            {
                // Zero can stand in for the destination: Replace ignores it, and at alpha 255 its
                // weight in Lerp is 0.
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
        // Coordinates have 32 fractional bits, so this step is exactly one texel. Four-byte texels
        // are required because Load2 takes two of them from eight bytes.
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
            // A neighbour counts towards the footprint only when its weight is not zero, which
            // lets the last row or column be used when the fraction is 0.
            const int32_t ReachX = Fx ? 1 : 0, ReachY = Fy ? 1 : 0;
            if (Y0 >= 0 && Y0 + ReachY < H)
            {
                // Pixels in [Begin, End) need no addressing across. With X0 = -3, W = 16, ReachX =
                // 1 and Count = 20, Begin is 3 and End is 18: pixel 17 filters texels 14 and 15,
                // while pixel 18 would need texel 16 and goes to Generic.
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
                    // With Fy = 0 the row may be the last one, so the top row is read again
                    // instead of the row below; blending it with itself changes nothing.
                    const size_t Down = Fy ? uPitch : 0;
                    for (; i + 2 <= End; i += 2, pRow += 8, pDst += 2)
                    {
                        // [t0 | t1] and [t1 | t2] are the left and right texels of both pixels.
                        const __m128i Top = Lerp(Load2(pRow), Load2(pRow + 4), Wx);
                        const __m128i Bottom = Lerp(Load2(pRow + Down), Load2(pRow + Down + 4), Wx);
                        Store2(pDst, Stage(Lerp(Top, Bottom, Wy), Diffuse));
                    }
                }
                // Takes the odd pixel the pair loop may leave, together with those past the right
                // edge of the texture.
                Generic(i, Count);
                return;
            }
        }
        // With a width or height of 1 the edge test below would send every pair to Sample, so
        // Generic does the work directly.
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
                    // The unsigned casts turn negative coordinates into huge ones, so one
                    // comparison covers both sides. With W = 64, columns 0 to 62 pass, since 63
                    // would need column 64. If either pixel fails, both are sampled singly.
                    Store1(pDst, Stage(Sample(SA, TA), Diffuse));
                    Store1(pDst + 1, Stage(Sample(SB, TB), Diffuse));
                    continue;
                }
                const uint8_t* pA = pTexels + size_t(TA >> 8) * uPitch + size_t(SA >> 8) * 4;
                const uint8_t* pB = pTexels + size_t(TB >> 8) * uPitch + size_t(SB >> 8) * 4;
                const __m128i TopA = Load2(pA), TopB = Load2(pB);
                const __m128i BottomA = Load2(pA + uPitch), BottomB = Load2(pB + uPitch);
                // Each pixel has its own fractions here: the low four lanes weight pixel A, the
                // high four pixel B.
                const __m128i Wx = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(SA & 255)), _mm_set1_epi16(int16_t(SB & 255)));
                const __m128i Wy = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(TA & 255)), _mm_set1_epi16(int16_t(TB & 255)));
                // Each Load2 holds a left and a right texel of one pixel. Unpacking regroups them
                // as both left texels and both right texels, the order Lerp and the weights
                // expect.
                const __m128i Top = Lerp(_mm_unpacklo_epi64(TopA, TopB), _mm_unpackhi_epi64(TopA, TopB), Wx);
                const __m128i Bottom = Lerp(_mm_unpacklo_epi64(BottomA, BottomB), _mm_unpackhi_epi64(BottomA, BottomB), Wx);
                Store2(pDst, Stage(Lerp(Top, Bottom, Wy), Diffuse));
            }
            Generic(i, Count);
            return;
        }
    }
    // Reached by Gouraud spans, and by flat textured ones that no path above accepted, such as
    // scaled unfiltered or 3-byte textures.
    Generic(0, Count);
}

template <bool Textured, bool Gouraud, BlendMode Mode>
void ShadeSpans(const CSetup& _Setup, const CSpan* _pSpans, int32_t _Count)
{
    // The mode is fixed for the batch by the template arguments, so no choice of blend mode is
    // made per span.
    for (int32_t i = 0; i < _Count; ++i)
        ShadeSpan<Textured, Gouraud, Mode>(_Setup, _pSpans[i]);
}
} // namespace

Function PickSse2(bool _bTextured, bool _bGouraud, BlendMode _Mode)
{
    // Template arguments must be compile-time constants, so the two flags arrive as types whose
    // ::value can be used as one; only the blend mode is switched on at run time.
    auto Pick = [&](auto _Textured, auto _Gouraud) -> Function {
        constexpr bool Textured = decltype(_Textured)::value, Gouraud = decltype(_Gouraud)::value;
        switch (_Mode)
        {
        case BlendMode::Replace:
            return &ShadeSpans<Textured, Gouraud, BlendMode::Replace>;
        case BlendMode::Lerp:
            return &ShadeSpans<Textured, Gouraud, BlendMode::Lerp>;
        case BlendMode::Additive:
            return &ShadeSpans<Textured, Gouraud, BlendMode::Additive>;
        // Any mode without a case of its own uses the Generic blend, so a valid function is always
        // returned.
        default:
            return &ShadeSpans<Textured, Gouraud, BlendMode::Generic>;
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (_bTextured)
        return _bGouraud ? Pick(Yes(), Yes()) : Pick(Yes(), No());
    return _bGouraud ? Pick(No(), Yes()) : Pick(No(), No());
}
} // namespace Platform::D3D9::Span
