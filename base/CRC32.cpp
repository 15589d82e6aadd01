#include "base/CRC32.h"

#include <cstring>

#include "base/Buffer.h"
#include "base/String.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BASE_CRC_HAS_CLMUL 1
#endif

namespace Base
{
namespace
{
// Slicing-by-8 tables: row 0 is the standard reflected byte table.
struct CTables
{
    uint32_t m_Rows[8][256];

    CTables()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_Rows[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int r = 1; r < 8; ++r)
                m_Rows[r][i] = (m_Rows[r - 1][i] >> 8) ^ m_Rows[0][m_Rows[r - 1][i] & 0xFF];
    }
};

const CTables& Tables()
{
    static const CTables s_Tables;
    return s_Tables;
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
        uLow ^= _Reg;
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
// Barrett reduction), the standard method for the reflected CRC-32. Needs at
// least 64 bytes; handles a multiple of 16 and returns how many it consumed.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateClmul(uint32_t _Reg, const uint8_t* _p,
                                                               size_t _Length, size_t* _pUsed)
{
    alignas(16) static const uint64_t k1k2[2] = {0x0154442bd4ull, 0x01c6e41596ull};
    alignas(16) static const uint64_t k3k4[2] = {0x01751997d0ull, 0x00ccaa009eull};
    alignas(16) static const uint64_t k5k0[2] = {0x0163cd6124ull, 0x0000000000ull};
    alignas(16) static const uint64_t poly[2] = {0x01db710641ull, 0x01f7011641ull};

    const uint8_t* const pStart = _p;
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(_Reg)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    _p += 64;
    _Length -= 64;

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

    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);

    while (_Length >= 16)
    {
        x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        _p += 16;
        _Length -= 16;
    }

    // 128 bits to 64.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    *_pUsed = static_cast<size_t>(_p - pStart);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasClmul()
{
    static const bool s_bHas = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return s_bHas;
}
#endif
} // namespace

uint32_t CCRC32::Update(uint32_t _Crc, const void* _pData, size_t _Length)
{
    if (_pData == nullptr || _Length == 0)
        return _Crc;
    const uint8_t* p = static_cast<const uint8_t*>(_pData);
    uint32_t uReg = ~_Crc;
#ifdef BASE_CRC_HAS_CLMUL
    if (_Length >= 64 && HasClmul())
    {
        size_t Used = 0;
        uReg = UpdateClmul(uReg, p, _Length, &Used);
        p += Used;
        _Length -= Used;
    }
#endif
    return ~UpdateTable(uReg, p, _Length);
}

uint32_t CCRC32::Compute(const void* _pData, size_t _Length)
{
    return Update(0, _pData, _Length);
}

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
