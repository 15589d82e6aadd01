// The 256-bit shading path: four pixels to a register, for processors with
// AVX2 (chosen at run time); the headers of the standard library are read
// before the instruction set is chosen, so none of their code is built for it.
// The choice holds to the end of the file: the code of templates is made
// there, and must be made for the same instruction set.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/d3d9/SpanShader.h"

#if defined(__x86_64__) || defined(__i386__)
// Clang has no target pragma of GCC's kind; its attribute region does the
// same for every function declared up to the pop at the end.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "platform/d3d9/SpanShaderWide.h"

namespace Platform::D3D9::Span
{
namespace
{
struct CAvx2
{
    static constexpr int32_t N = 4;
    using Vec = __m256i;
    using Raw = __m128i;
    using I32 = __m128i;
    using I64 = __m256i;
    using Mask = __m128i; // all ones in the 32-bit lanes of the pixels drawn
    using Acc = __m256i;  // two pixels' channels as 32-bit lanes

    static Vec Set16(int16_t _Value) { return _mm256_set1_epi16(_Value); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Add16(Vec _A, Vec _B) { return _mm256_add_epi16(_A, _B); }
    static Vec Sub16(Vec _A, Vec _B) { return _mm256_sub_epi16(_A, _B); }
    static Vec Mul16(Vec _A, Vec _B) { return _mm256_mullo_epi16(_A, _B); }
    static Vec Srli16_8(Vec _A) { return _mm256_srli_epi16(_A, 8); }
    static Vec Min16(Vec _A, Vec _B) { return _mm256_min_epi16(_A, _B); }
    static Vec AlphaOfEach(Vec _A) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_A, 0xFF), 0xFF); }
    // _A with the alpha lanes of _Alpha.
    static Vec SelectAlpha(Vec _A, Vec _Alpha) { return _mm256_blend_epi16(_A, _Alpha, 0x88); }
    static Vec Broadcast(__m128i _Pixel) { return _mm256_broadcastq_epi64(_Pixel); }
    static Vec Widen(Raw _Raw) { return _mm256_cvtepu8_epi16(_Raw); }
    // Every lane holds 0..255 here.
    static Raw Narrow(Vec _A) { return _mm_packus_epi16(_mm256_castsi256_si128(_A), _mm256_extracti128_si256(_A, 1)); }

    // Lanes _Base + k _Step, wrapping as the 128-bit path's accumulators do.
    static I64 Sequence(int64_t _Base, int64_t _Step)
    {
        const uint64_t uBase = uint64_t(_Base), uStep = uint64_t(_Step);
        return _mm256_set_epi64x(int64_t(uBase + 3 * uStep), int64_t(uBase + 2 * uStep), int64_t(uBase + uStep), _Base);
    }
    static I64 Set64(int64_t _Value) { return _mm256_set1_epi64x(_Value); }
    static I64 Add64(I64 _A, I64 _B) { return _mm256_add_epi64(_A, _B); }
    // int32_t(x >> 24) of each lane: the low 32 bits of either shift.
    static I32 TexelCoord(I64 _A)
    {
        const __m256i Shifted = _mm256_srli_epi64(_A, 24);
        return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Shifted, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    }

    static I32 Set32(int32_t _Value) { return _mm_set1_epi32(_Value); }
    static I32 Add32(I32 _A, I32 _B) { return _mm_add_epi32(_A, _B); }
    static I32 Mul32(I32 _A, I32 _B) { return _mm_mullo_epi32(_A, _B); }
    static I32 Slli32_8(I32 _A) { return _mm_slli_epi32(_A, 8); }
    static I32 Sub32(I32 _A, I32 _B) { return _mm_sub_epi32(_A, _B); }
    static I32 Srai32_8(I32 _A) { return _mm_srai_epi32(_A, 8); }
    static I32 And32(I32 _A, I32 _B) { return _mm_and_si128(_A, _B); }
    static I32 Min32(I32 _A, I32 _B) { return _mm_min_epi32(_A, _B); }
    static I32 Max32(I32 _A, I32 _B) { return _mm_max_epi32(_A, _B); }
    static void Store32(int32_t* _p, I32 _A) { _mm_store_si128(reinterpret_cast<__m128i*>(_p), _A); }

    static Mask Full() { return _mm_set1_epi32(-1); }
    static Mask First(int32_t _n) { return _mm_cmpgt_epi32(_mm_set1_epi32(_n), _mm_setr_epi32(0, 1, 2, 3)); }
    static Mask LessEqualUnsigned(I32 _A, I32 _Limit) { return _mm_cmpeq_epi32(_mm_max_epu32(_A, _Limit), _Limit); }
    static Mask And(Mask _A, Mask _B) { return _mm_and_si128(_A, _B); }
    static bool AllOf(Mask _Active, Mask _Lanes) { return _mm_testc_si128(_Lanes, _Active) != 0; }

    static Raw LoadRaw(const void* _p) { return _mm_loadu_si128(static_cast<const __m128i*>(_p)); }
    static Raw LoadRaw(const void* _p, Mask _Mask) { return _mm_maskload_epi32(static_cast<const int*>(_p), _Mask); }
    static void StoreRaw(void* _p, Raw _A) { _mm_storeu_si128(static_cast<__m128i*>(_p), _A); }
    static void StoreRaw(void* _p, Raw _A, Mask _Mask) { _mm_maskstore_epi32(static_cast<int*>(_p), _Mask, _A); }
    static Raw Set32Raw(uint32_t _Value) { return _mm_set1_epi32(int32_t(_Value)); }
    static Raw OrRaw(Raw _A, Raw _B) { return _mm_or_si128(_A, _B); }
    static bool AlphaZero(Raw _A) { return _mm_testz_si128(_A, Set32Raw(0xFF000000u)) != 0; }
    static Raw Gather(const uint8_t* _pBase, I32 _Offsets, Mask _Mask)
    {
        return _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(_pBase), _Offsets, _Mask, 1);
    }
    // The texel at each offset and its right-hand neighbour, _uBytes on.
    static void GatherPairs(const uint8_t* _pBase, I32 _Offsets, Mask _Mask, uint32_t _uBytes, Raw& _Left, Raw& _Right)
    {
        const __m256i Pairs = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), reinterpret_cast<const long long*>(_pBase),
                                                          _Offsets, _mm256_cvtepi32_epi64(_Mask), 1);
        // The low half of each 64-bit lane, in order.
        const __m256i Low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
        _Left = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Pairs, Low));
        const __m256i Next = _mm256_srlv_epi64(Pairs, _mm256_set1_epi64x(int64_t(_uBytes) * 8));
        _Right = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Next, Low));
    }
    // Each pixel's weight (0..255) in its four lanes.
    static Vec Weights(I32 _A)
    {
        const __m256i Low = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8,
                                             9, 8, 9, 8, 9);
        return _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_A), Low);
    }

    // Before going back to code of the 128-bit instruction set, whose every
    // instruction the processor slows down while upper halves are set. Said
    // here as well as by the compiler, which leaves it out of functions that
    // take wide vectors and may jump to one as the caller's last act.
    static void Leave() { _mm256_zeroupper(); }

    static Acc LoadAcc(const int32_t* _p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(_p)); }
    static Acc AddAcc(Acc _A, Acc _B) { return _mm256_add_epi32(_A, _B); }
    // Pixels 0, 2 and 1, 3 to 0..255 lanes in pixel order.
    static Vec PackColors(Acc _Even, Acc _Odd)
    {
        const __m256i Packed = _mm256_packs_epi32(_mm256_srai_epi32(_Even, 16), _mm256_srai_epi32(_Odd, 16));
        return _mm256_min_epi16(_mm256_max_epi16(Packed, _mm256_setzero_si256()), _mm256_set1_epi16(255));
    }
};
} // namespace

Function PickAvx2(bool _bTextured, bool _bGouraud, BlendMode _Mode)
{
    return PickWide<CAvx2>(_bTextured, _bGouraud, _Mode);
}
} // namespace Platform::D3D9::Span

#if defined(__clang__)
#pragma clang attribute pop
#endif
#else
namespace Platform::D3D9::Span
{
Function PickAvx2(bool _bTextured, bool _bGouraud, BlendMode _Mode) { return PickSse2(_bTextured, _bGouraud, _Mode); }
} // namespace Platform::D3D9::Span
#endif
