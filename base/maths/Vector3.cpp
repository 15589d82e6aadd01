/*
 * Holds the out-of-line arithmetic of the three-component vector and its shared zero. Division and
 * normalizing both end in the scaling operator*=, multiplying by a reciprocal.
 */
#include "base/maths/Vector3.h"

#include <cmath>

#include "base/Assert.h"

namespace Maths
{
C3DVector& C3DVector::operator+=(const C3DVector& _v)
{
    x += _v.x;
    y += _v.y;
    z += _v.z;
    return *this;
}

C3DVector& C3DVector::operator-=(const C3DVector& _v)
{
    x -= _v.x;
    y -= _v.y;
    z -= _v.z;
    return *this;
}

C3DVector& C3DVector::operator*=(float _f)
{
    x *= _f;
    y *= _f;
    z *= _f;
    return *this;
}

C3DVector C3DVector::operator/(float _f) const
{
    C3DVector Result(*this);
    Result /= _f;
    return Result;
}

C3DVector& C3DVector::operator/=(float _f)
{
    BASE_ASSERT(_f != 0);
    const float fInverse = 1.0f / _f;
    return *this *= fInverse;
}

float C3DVector::GetNorm() const
{
    const float fNorm2 = GetNorm2();
    // A NaN sum also fails this test and yields 0.
    return fNorm2 > 0.0f ? std::sqrt(fNorm2) : 0.0f;
}

C3DVector& C3DVector::Normalize()
{
    const float norm2 = GetNorm2();
    // Written as a negation so that NaN is caught along with zero. Otherwise (3, 0, 4) has norm2
    // 25 and is scaled by 0.2 to (0.6, 0, 0.8).
    if (!(norm2 > 0.0f))
    {
        BASE_ASSERT_MSG(norm2 > 0.0f, "Normalizing a null vector");
        return *this;
    }
    const float fInverse = 1.0f / std::sqrt(norm2);
    return *this *= fInverse;
}
} // namespace Maths

const CFloat3& float3_Null()
{
    static const CFloat3 s_Value(0.0f, 0.0f, 0.0f);
    return s_Value;
}
