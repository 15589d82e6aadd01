// The one source of random numbers. It is the program's own generator, with
// the 0..32767 range and a fixed seed, so every run on every platform draws
// the same sequence (replays and tests rely on it).
#pragma once

#include <cstdint>

#include "base/maths/Range.h"

namespace Maths
{
class CRandomGenerator
{
public:
    static constexpr uint32_t s_DefaultSeed = 270582;

    explicit CRandomGenerator(uint32_t _Seed = s_DefaultSeed) : m_Seed(_Seed) {}

    // The shared generator, seeded once when first used.
    static CRandomGenerator& GetInstance();

    // The next raw draw, 0 to 32767.
    uint32_t GetNext();
    // A value of the range, both ends included.
    float GetValue(const CRange<float>& _range);
    uint32_t GetMaxValue() const { return m_MaxValue; }

private:
    uint32_t m_Seed;
    uint32_t m_MaxValue = 32767;
    float m_fMaxValue = 32767.0f;
};
} // namespace Maths
