// The 512-bit shading path: eight pixels to a register. Built for processors
// with the 16-bit lane instructions of AVX-512 (chosen at run time); the
// headers of the standard library are read before the instruction set is
// chosen, so none of their code is built for it. The choice holds to the end
// of the file: the code of templates is made there, and must be made for the
// same instruction set.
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
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
#endif

#include "platform/d3d9/SpanShaderWide.h"

namespace Platform::D3D9::Span
{
namespace
{
// The plain forms of several of these start from an undefined register,
// which GCC 12 warns about; the forms used start from zeros.
struct CAvx512
{
    static constexpr int32_t N = 8;
    using Vec = __m512i;
    using Raw = __m256i;
    using I32 = __m256i;
    using I64 = __m512i;
    using Mask = __mmask8;
    using Acc = __m512i; // four pixels' channels as 32-bit lanes

    static Vec Set16(int16_t _Value) { return _mm512_set1_epi16(_Value); }
    static Vec Zero() { return _mm512_setzero_si512(); }
    static Vec Add16(Vec _A, Vec _B) { return _mm512_add_epi16(_A, _B); }
    static Vec Sub16(Vec _A, Vec _B) { return _mm512_sub_epi16(_A, _B); }
    static Vec Mul16(Vec _A, Vec _B) { return _mm512_mullo_epi16(_A, _B); }
    static Vec Srli16_8(Vec _A) { return _mm512_srli_epi16(_A, 8); }
    static Vec Min16(Vec _A, Vec _B) { return _mm512_min_epi16(_A, _B); }
    static Vec AlphaOfEach(Vec _A) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(_A, 0xFF), 0xFF); }
    // _A with the alpha lanes of _Alpha.
    static Vec SelectAlpha(Vec _A, Vec _Alpha) { return _mm512_mask_mov_epi16(_A, 0x88888888u, _Alpha); }
    static Vec Broadcast(__m128i _Pixel) { return _mm512_maskz_broadcastq_epi64(0xFF, _Pixel); }
    static Vec Widen(Raw _Raw) { return _mm512_cvtepu8_epi16(_Raw); }
    // Every lane holds 0..255 here.
    static Raw Narrow(Vec _A) { return _mm512_maskz_cvtepi16_epi8(0xFFFFFFFFu, _A); }

    // Lanes _Base + k _Step, wrapping as the 128-bit path's accumulators do.
    static I64 Sequence(int64_t _Base, int64_t _Step)
    {
        const uint64_t uBase = uint64_t(_Base), uStep = uint64_t(_Step);
        auto Lane = [&](uint64_t _k) { return int64_t(uBase + _k * uStep); };
        return _mm512_set_epi64(Lane(7), Lane(6), Lane(5), Lane(4), Lane(3), Lane(2), Lane(1), Lane(0));
    }
    static I64 Set64(int64_t _Value) { return _mm512_set1_epi64(_Value); }
    static I64 Add64(I64 _A, I64 _B) { return _mm512_add_epi64(_A, _B); }
    // int32_t(x >> 24) of each lane: the low 32 bits of either shift.
    static I32 TexelCoord(I64 _A) { return _mm512_maskz_cvtepi64_epi32(0xFF, _mm512_maskz_srli_epi64(0xFF, _A, 24)); }

    static I32 Set32(int32_t _Value) { return _mm256_set1_epi32(_Value); }
    static I32 Add32(I32 _A, I32 _B) { return _mm256_add_epi32(_A, _B); }
    static I32 Mul32(I32 _A, I32 _B) { return _mm256_mullo_epi32(_A, _B); }
    static I32 Slli32_8(I32 _A) { return _mm256_slli_epi32(_A, 8); }
    static I32 Sub32(I32 _A, I32 _B) { return _mm256_sub_epi32(_A, _B); }
    static I32 Srai32_8(I32 _A) { return _mm256_srai_epi32(_A, 8); }
    static I32 And32(I32 _A, I32 _B) { return _mm256_and_si256(_A, _B); }
    static I32 Min32(I32 _A, I32 _B) { return _mm256_min_epi32(_A, _B); }
    static I32 Max32(I32 _A, I32 _B) { return _mm256_max_epi32(_A, _B); }
    static void Store32(int32_t* _p, I32 _A) { _mm256_store_si256(reinterpret_cast<__m256i*>(_p), _A); }

    static Mask Full() { return 0xFF; }
    static Mask First(int32_t _n) { return Mask((1u << _n) - 1u); }
    static Mask LessEqualUnsigned(I32 _A, I32 _Limit) { return _mm256_cmple_epu32_mask(_A, _Limit); }
    static Mask And(Mask _A, Mask _B) { return Mask(_A & _B); }
    static bool AllOf(Mask _Active, Mask _Lanes) { return (_Lanes & _Active) == _Active; }

    static Raw LoadRaw(const void* _p) { return _mm256_loadu_si256(static_cast<const __m256i*>(_p)); }
    static Raw LoadRaw(const void* _p, Mask _Mask) { return _mm256_maskz_loadu_epi32(_Mask, _p); }
    static void StoreRaw(void* _p, Raw _A) { _mm256_storeu_si256(static_cast<__m256i*>(_p), _A); }
    static void StoreRaw(void* _p, Raw _A, Mask _Mask) { _mm256_mask_storeu_epi32(_p, _Mask, _A); }
    static Raw Set32Raw(uint32_t _Value) { return _mm256_set1_epi32(int32_t(_Value)); }
    static Raw OrRaw(Raw _A, Raw _B) { return _mm256_or_si256(_A, _B); }
    static bool AlphaZero(Raw _A) { return _mm256_testz_si256(_A, Set32Raw(0xFF000000u)) != 0; }
    static Raw Gather(const uint8_t* _pBase, I32 _Offsets, Mask _Mask)
    {
        return _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), _Mask, _Offsets, _pBase, 1);
    }
    // The texel at each offset and its right-hand neighbour, _uBytes on.
    static void GatherPairs(const uint8_t* _pBase, I32 _Offsets, Mask _Mask, uint32_t _uBytes, Raw& _Left, Raw& _Right)
    {
        const __m512i Pairs = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), _Mask, _Offsets, _pBase, 1);
        _Left = _mm512_maskz_cvtepi64_epi32(0xFF, Pairs);
        _Right = _mm512_maskz_cvtepi64_epi32(0xFF, _mm512_maskz_srlv_epi64(0xFF, Pairs, _mm512_set1_epi64(int64_t(_uBytes) * 8)));
    }
    // Each pixel's weight (0..255) in its four lanes.
    static Vec Weights(I32 _A)
    {
        // Word 2k holds pixel k's weight.
        const __m512i Index = _mm512_set_epi16(14, 14, 14, 14, 12, 12, 12, 12, 10, 10, 10, 10, 8, 8, 8, 8, 6, 6, 6, 6, 4, 4, 4,
                                               4, 2, 2, 2, 2, 0, 0, 0, 0);
        return _mm512_permutexvar_epi16(Index, _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), _A, 0));
    }

    // Before going back to code of the 128-bit instruction set: registers 16
    // to 31, which the compiler may use here, keep their upper bits through
    // the usual clearing of the upper halves, and while any are set the
    // processor slows every 128-bit instruction down. Zeroing their lower
    // halves clears them.
    static void Leave()
    {
        asm volatile("vpxord %%xmm16, %%xmm16, %%xmm16\n\tvpxord %%xmm17, %%xmm17, %%xmm17\n\t"
                     "vpxord %%xmm18, %%xmm18, %%xmm18\n\tvpxord %%xmm19, %%xmm19, %%xmm19\n\t"
                     "vpxord %%xmm20, %%xmm20, %%xmm20\n\tvpxord %%xmm21, %%xmm21, %%xmm21\n\t"
                     "vpxord %%xmm22, %%xmm22, %%xmm22\n\tvpxord %%xmm23, %%xmm23, %%xmm23\n\t"
                     "vpxord %%xmm24, %%xmm24, %%xmm24\n\tvpxord %%xmm25, %%xmm25, %%xmm25\n\t"
                     "vpxord %%xmm26, %%xmm26, %%xmm26\n\tvpxord %%xmm27, %%xmm27, %%xmm27\n\t"
                     "vpxord %%xmm28, %%xmm28, %%xmm28\n\tvpxord %%xmm29, %%xmm29, %%xmm29\n\t"
                     "vpxord %%xmm30, %%xmm30, %%xmm30\n\tvpxord %%xmm31, %%xmm31, %%xmm31"
                     ::: "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25",
                     "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
        _mm256_zeroupper();
    }

    static Acc LoadAcc(const int32_t* _p) { return _mm512_load_si512(_p); }
    static Acc AddAcc(Acc _A, Acc _B) { return _mm512_add_epi32(_A, _B); }
    // Pixels 0, 2, 4, 6 and 1, 3, 5, 7 to 0..255 lanes in pixel order.
    static Vec PackColors(Acc _Even, Acc _Odd)
    {
        const __m512i Packed = _mm512_packs_epi32(_mm512_maskz_srai_epi32(0xFFFF, _Even, 16), _mm512_maskz_srai_epi32(0xFFFF, _Odd, 16));
        return _mm512_min_epi16(_mm512_max_epi16(Packed, _mm512_setzero_si512()), _mm512_set1_epi16(255));
    }
};
} // namespace

Function PickAvx512(bool _bTextured, bool _bGouraud, BlendMode _Mode)
{
    return PickWide<CAvx512>(_bTextured, _bGouraud, _Mode);
}
} // namespace Platform::D3D9::Span

#if defined(__clang__)
#pragma clang attribute pop
#endif
#else
namespace Platform::D3D9::Span
{
Function PickAvx512(bool _bTextured, bool _bGouraud, BlendMode _Mode) { return PickSse2(_bTextured, _bGouraud, _Mode); }
} // namespace Platform::D3D9::Span
#endif
