/*
 * Computes CRC-32 values over byte blocks and keeps them as plain values or name keys. Blocks
 * under 64 bytes go straight to the table; longer ones take the widest folding path that the
 * processor and the length allow, which reduces whole 16-byte blocks to a 32-bit register and
 * leaves the tail to the table. The paths share that register form, the bitwise inverse of the
 * public value, so one can carry on where another stopped.
 */
#include "base/CRC32.h"

#include <cstring>

#include "base/Buffer.h"
#include "base/CRC32Paths.h"
#include "base/String.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BASE_CRC_HAS_CLMUL 1
#endif

namespace Base
{
namespace
{
// Slicing-by-8 tables: row 0 is the standard reflected byte table. Built by
// the compiler, so short names (the usual keys) pay no start-up check.
struct CTables
{
    uint32_t m_Rows[8][256] = {};

    constexpr CTables()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            // Eight steps of reflected division for one byte: 0x80 is shifted down to 1 in seven
            // steps, and the eighth gives 0xEDB88320.
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_Rows[0][i] = c;
        }
        // Row r holds the effect of a byte that r further zero bytes follow, built from row r - 1.
        // Row 0 must be complete first, since it is looked up at arbitrary indexes.
        for (uint32_t i = 0; i < 256; ++i)
            for (int r = 1; r < 8; ++r)
                m_Rows[r][i] = (m_Rows[r - 1][i] >> 8) ^ m_Rows[0][m_Rows[r - 1][i] & 0xFF];
    }
};

constexpr CTables kTables;

const CTables& Tables()
{
    return kTables;
}

// Works on the register (not inverted).
uint32_t UpdateTable(uint32_t _Reg, const uint8_t* _p, size_t _Length)
{
    const CTables& t = Tables();
    while (_Length >= 8)
    {
        uint32_t uLow;
        uint32_t uHigh;
        std::memcpy(&uLow, _p, 4);
        std::memcpy(&uHigh, _p + 4, 4);
        // The register reaches over the next four bytes only, so uHigh stays as read.
        uLow ^= _Reg;
        // The first byte takes row 7 because seven bytes follow it in this step, the last one row
        // 0.
        _Reg = t.m_Rows[7][uLow & 0xFF] ^ t.m_Rows[6][(uLow >> 8) & 0xFF] ^
               t.m_Rows[5][(uLow >> 16) & 0xFF] ^ t.m_Rows[4][uLow >> 24] ^
               t.m_Rows[3][uHigh & 0xFF] ^ t.m_Rows[2][(uHigh >> 8) & 0xFF] ^
               t.m_Rows[1][(uHigh >> 16) & 0xFF] ^ t.m_Rows[0][uHigh >> 24];
        _p += 8;
        _Length -= 8;
    }
    while (_Length-- > 0)
        _Reg = (_Reg >> 8) ^ t.m_Rows[0][(_Reg ^ *_p++) & 0xFF];
    return _Reg;
}

#ifdef BASE_CRC_HAS_CLMUL
// Folding with carry-less multiplication (four 128-bit lanes, then one, then a
// Barrett reduction), the standard method for the reflected CRC-32. The fold
// constants for a distance of D bits are x^(D+32) and x^(D-32) modulo the
// polynomial, bit-reflected and shifted left once.
alignas(16) const uint64_t kFold512[2] = {0x0154442bd4ull, 0x01c6e41596ull};
alignas(16) const uint64_t kFold128[2] = {0x01751997d0ull, 0x00ccaa009eull};
alignas(16) const uint64_t kFold64[2] = {0x0163cd6124ull, 0x0000000000ull};
// The low entry is the reflected polynomial with its top bit, 0xEDB88320 * 2 + 1; the high entry
// is the multiplier that yields the quotient.
alignas(16) const uint64_t kBarrett[2] = {0x01db710641ull, 0x01f7011641ull};
// For steps of 256 bytes, which is what four 512-bit registers cover.
const uint64_t kFold2048[2] = {0x011542778aull, 0x01322d1430ull};

// Four consecutive 128-bit lanes down to the register, then the remaining
// whole 16-byte blocks; *_pp and *_pLength move past what was used.
__attribute__((target("pclmul,sse4.1"))) uint32_t
FinishClmul(__m128i x1, __m128i x2, __m128i x3, __m128i x4, const uint8_t** _pp, size_t* _pLength)
{
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
    // A fold multiplies the low half by the low constant (0x00) and the high half by the high one
    // (0x11), then adds both to the next lane. The low product has to be taken first, as the next
    // line overwrites x1.
    __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);

    const uint8_t* p = *_pp;
    size_t Length = *_pLength;
    // Both callers arrive with fewer than 64 bytes, so this runs at most three times and leaves 0
    // to 15 bytes for the table.
    while (Length >= 16)
    {
        x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        p += 16;
        Length -= 16;
    }
    *_pp = p;
    *_pLength = Length;

    // 128 bits to 64.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    // Keeps the low 32 bits of each 64-bit half.
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    // The low 64 bits, multiplied above, are folded onto the high 64, which move down to meet
    // them.
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    // The same with 32 bits: the low word is multiplied and added to the rest, moved down by four
    // bytes.
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    // Low word times the quotient constant, cut to 32 bits, times the polynomial: adding that
    // product cancels the low word, and the remainder stands in the second word.
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

// Needs at least 64 bytes; consumes a multiple of 16 and returns how many.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateClmul(uint32_t _Reg, const uint8_t* _p,
                                                              size_t _Length, size_t* _pUsed)
{
    const uint8_t* const pStart = _p;
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x30));
    // Adding the old register to the first four bytes is the same as having processed the data
    // before them, so a CRC can be continued.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(_Reg)));
    const __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold512));
    _p += 64;
    _Length -= 64;

    // With 200 bytes, 64 are loaded above and two rounds take 128 more; the last 8 are too few for
    // a 16-byte block, so *_pUsed becomes 192.
    while (_Length >= 64)
    {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        const __m128i y5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x00));
        const __m128i y6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x10));
        const __m128i y7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x20));
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x30));
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
        _p += 64;
        _Length -= 64;
    }

    const uint32_t uReg = FinishClmul(x1, x2, x3, x4, &_p, &_Length);
    *_pUsed = static_cast<size_t>(_p - pStart);
    return uReg;
}

// Functions with this target may use instructions the rest of the build does not assume, so they
// may run only after HasClmul512() has said yes.
#define BASE_CRC_TARGET_512 "avx512f,vpclmulqdq,pclmul,sse4.1"

// One 512-bit fold: the lanes of _x carried _Fold bits on, added to _Data.
__attribute__((target(BASE_CRC_TARGET_512))) inline __m512i Fold512(__m512i _x, __m512i _Fold,
                                                                    __m512i _Data)
{
    const __m512i Low = _mm512_clmulepi64_epi128(_x, _Fold, 0x00);
    const __m512i High = _mm512_clmulepi64_epi128(_x, _Fold, 0x11);
    return _mm512_ternarylogic_epi64(Low, High, _Data, 0x96); // three-way xor
}

__attribute__((target(BASE_CRC_TARGET_512))) inline __m512i Load512(const uint8_t* _p)
{
    return _mm512_loadu_si512(_p);
}

// The plain forms of these (broadcast, extract) start from an undefined
// register, which GCC 12 warns about; these start from zeros.
__attribute__((target(BASE_CRC_TARGET_512))) inline __m512i Broadcast(const uint64_t (&_Pair)[2])
{
    // _mm512_set_epi64 takes its highest element first, so _Pair[0] ends up in the low half of
    // each 128-bit lane, where selector 0x00 expects it.
    return _mm512_set_epi64(static_cast<long long>(_Pair[1]), static_cast<long long>(_Pair[0]),
                            static_cast<long long>(_Pair[1]), static_cast<long long>(_Pair[0]),
                            static_cast<long long>(_Pair[1]), static_cast<long long>(_Pair[0]),
                            static_cast<long long>(_Pair[1]), static_cast<long long>(_Pair[0]));
}

template <int Index> __attribute__((target(BASE_CRC_TARGET_512))) inline __m128i Lane(__m512i _x)
{
    return _mm512_maskz_extracti32x4_epi32(0xF, _x, Index);
}

// The same folding with four 512-bit registers (256 bytes a step), then one,
// then the 128-bit ending. Needs at least 256 bytes; consumes a multiple of 16.
__attribute__((target(BASE_CRC_TARGET_512))) uint32_t
UpdateClmul512(uint32_t _Reg, const uint8_t* _p, size_t _Length, size_t* _pUsed)
{
    const uint8_t* const pStart = _p;
    __m512i z0 = _mm512_xor_si512(
        Load512(_p), _mm512_castsi128_si512(_mm_cvtsi32_si128(static_cast<int>(_Reg))));
    __m512i z1 = Load512(_p + 64);
    __m512i z2 = Load512(_p + 128);
    __m512i z3 = Load512(_p + 192);
    _p += 256;
    _Length -= 256;

    const __m512i Fold2048 = Broadcast(kFold2048);
    // With 1000 bytes, two rounds here leave 232, three single-register rounds leave 40, and
    // FinishClmul takes 32 of those, so 8 go to the table.
    while (_Length >= 256)
    {
        z0 = Fold512(z0, Fold2048, Load512(_p));
        z1 = Fold512(z1, Fold2048, Load512(_p + 64));
        z2 = Fold512(z2, Fold2048, Load512(_p + 128));
        z3 = Fold512(z3, Fold2048, Load512(_p + 192));
        _p += 256;
        _Length -= 256;
    }

    const __m512i Fold512Bits = Broadcast(kFold512);
    // The registers lie 64 bytes apart, hence the 512-bit constant. Each line needs the sum from
    // the one before, so their order is fixed.
    z1 = Fold512(z0, Fold512Bits, z1);
    z2 = Fold512(z1, Fold512Bits, z2);
    z3 = Fold512(z2, Fold512Bits, z3);
    while (_Length >= 64)
    {
        z3 = Fold512(z3, Fold512Bits, Load512(_p));
        _p += 64;
        _Length -= 64;
    }

    const uint32_t uReg =
        FinishClmul(Lane<0>(z3), Lane<1>(z3), Lane<2>(z3), Lane<3>(z3), &_p, &_Length);
    *_pUsed = static_cast<size_t>(_p - pStart);
    return uReg;
}

bool HasClmul()
{
    static const bool s_bHas = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return s_bHas;
}

// The compiler's check includes the system saving the 512-bit registers.
bool HasClmul512()
{
    static const bool s_bHas =
        HasClmul() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
    return s_bHas;
}
#endif

// Below these sizes a path costs more to start than it saves.
constexpr size_t kLeastClmul = 64;
// Also the least UpdateClmul512 can take: it loads 256 bytes and subtracts them from _Length
// before any test.
constexpr size_t kLeastClmul512 = 256;

uint32_t UpdateRegister(ECRC32Path _Path, uint32_t _Reg, const uint8_t* _p, size_t _Length)
{
#ifdef BASE_CRC_HAS_CLMUL
    size_t Used = 0;
    // A path that is too wide for the length or the processor falls to the next narrower one: 100
    // bytes asked of Clmul512 go to UpdateClmul where HasClmul() holds.
    if (_Path == ECRC32Path::Clmul512 && _Length >= kLeastClmul512 && HasClmul512())
        _Reg = UpdateClmul512(_Reg, _p, _Length, &Used);
    else if (_Path != ECRC32Path::Table && _Length >= kLeastClmul && HasClmul())
        _Reg = UpdateClmul(_Reg, _p, _Length, &Used);
    _p += Used;
    _Length -= Used;
#else
    (void)_Path;
#endif
    return UpdateTable(_Reg, _p, _Length);
}

ECRC32Path BestPath()
{
    static const ECRC32Path s_Path = HasCRC32Path(ECRC32Path::Clmul512)   ? ECRC32Path::Clmul512
                                     : HasCRC32Path(ECRC32Path::Clmul128) ? ECRC32Path::Clmul128
                                                                          : ECRC32Path::Table;
    return s_Path;
}
} // namespace

bool HasCRC32Path(ECRC32Path _Path)
{
    switch (_Path)
    {
    case ECRC32Path::Table:
        return true;
#ifdef BASE_CRC_HAS_CLMUL
    case ECRC32Path::Clmul128:
        return HasClmul();
    case ECRC32Path::Clmul512:
        return HasClmul512();
#endif
    default:
        return false;
    }
}

uint32_t UpdateCRC32On(ECRC32Path _Path, uint32_t _Crc, const void* _pData, size_t _Length)
{
    if (_pData == nullptr || _Length == 0)
        return _Crc;
    // Inverting on the way in and out turns the public value into the register and back. A start
    // of 0 thus becomes a register of all ones, and Update(Update(0, a), b) equals the CRC of a
    // followed by b.
    return ~UpdateRegister(_Path, ~_Crc, static_cast<const uint8_t*>(_pData), _Length);
}

uint32_t CCRC32::Update(uint32_t _Crc, const void* _pData, size_t _Length)
{
    // Names and keys, the most frequent case, go straight to the table.
    if (_Length < kLeastClmul)
        return _pData == nullptr
                   ? _Crc
                   : ~UpdateTable(~_Crc, static_cast<const uint8_t*>(_pData), _Length);
    return UpdateCRC32On(BestPath(), _Crc, _pData, _Length);
}

uint32_t CCRC32::Compute(const void* _pData, size_t _Length)
{
    return Update(0, _pData, _Length);
}

// An empty buffer hands over a null pointer, which gives 0, so IsNull() holds for it.
CCRC32::CCRC32(const CBuffer& _Buffer) : m_Value(Compute(_Buffer.GetData(), _Buffer.GetSize()))
{
}

void CCRC32::Compute(const CString& _strText)
{
    m_Value = Compute(_strText.data(), _strText.size());
}

void CCRC32::Compute(const CBuffer& _Buffer)
{
    m_Value = Compute(_Buffer.GetData(), _Buffer.GetSize());
}

const CCRC32& CCRC32::Null()
{
    static const CCRC32 s_Null;
    return s_Null;
}

CCRCString::CCRCString(const CString& _strText)
{
    Compute(_strText);
}

CCRCString::CCRCString(const char* _szText)
{
    // Null is caught before strlen and gives 0, the value of Null().
    m_Value = _szText != nullptr ? CCRC32::Compute(_szText, std::strlen(_szText)) : 0;
}

CCRCString& CCRCString::operator=(const CString& _strText)
{
    Compute(_strText);
    return *this;
}

const CCRCString& CCRCString::Null()
{
    static const CCRCString s_Null;
    return s_Null;
}
} // namespace Base
