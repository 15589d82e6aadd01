#include "base/maths/RandomGenerator.h"

namespace Maths
{
CRandomGenerator& CRandomGenerator::GetInstance()
{
    static CRandomGenerator s_Instance(s_DefaultSeed);
    return s_Instance;
}

uint32_t CRandomGenerator::GetNext()
{
    // A linear congruential step with the classic C runtime constants: a
    // 15-bit result without depending on the C library's own rand().
    m_Seed = m_Seed * 214013u + 2531011u;
    return (m_Seed >> 16) & 0x7FFFu;
}

float CRandomGenerator::GetValue(const CRange<float>& _range)
{
    BASE_ASSERT(_range.GetHighBound() <= m_MaxValue);
    const double dDraw = static_cast<double>(GetNext()) / static_cast<double>(m_fMaxValue);
    return static_cast<float>(_range.GetLowBound() +
                              (_range.GetHighBound() - _range.GetLowBound()) * dDraw);
}
} // namespace Maths
