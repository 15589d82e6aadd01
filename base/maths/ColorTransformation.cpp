/*
 * Transforms the four components independently, alpha included, each with its own multiplier and
 * offset.
 */
#include "base/maths/ColorTransformation.h"

namespace Base
{
namespace
{
// Clamps after the sum: with multiplier 2 and offset -0.5, 0.6 gives 0.7 while 0.9 gives 1.3, cut
// to 1.
float TransformComponent(float _fValue, float _fMultiplier, float _fOffset)
{
    float v = _fMultiplier * _fValue + _fOffset;
    if (v >= 1.0f)
        v = 1.0f;
    if (v <= 0.0f)
        v = 0.0f;
    return v;
}
} // namespace

CColor CColorTransformation::Transform(const CColor& _Color) const
{
    return CColor(TransformComponent(_Color.r, m_Multiplier.r, m_Offset.r),
                  TransformComponent(_Color.g, m_Multiplier.g, m_Offset.g),
                  TransformComponent(_Color.b, m_Multiplier.b, m_Offset.b),
                  TransformComponent(_Color.a, m_Multiplier.a, m_Offset.a));
}
} // namespace Base
