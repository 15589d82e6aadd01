/*
 * Builds, combines and applies 4 x 4 matrices. The Set functions overwrite all sixteen elements,
 * while Rotate, Scale and Translate alter the matrix already held, so the order of those calls
 * matters. Each Rotate function builds a temporary matrix and goes through operator*= to Multiply,
 * the one full product here; Scale and Translate edit single elements. Transforming a point reads
 * only the first three columns and does no divide by w.
 */
#include "base/maths/Transformation.h"

#include <cmath>
#include <cstring>

#include "base/Assert.h"

namespace Maths
{
namespace
{
// Cosine and sine are taken in double precision, then stored as floats.
void CosSin(float _fAngle, float* _pfCos, float* _pfSin)
{
    *_pfCos = static_cast<float>(std::cos(static_cast<double>(_fAngle)));
    *_pfSin = static_cast<float>(std::sin(static_cast<double>(_fAngle)));
}
} // namespace

CTransformation::CTransformation(const float _afValues[16])
{
    // The size comes from the member because the array parameter is really a pointer; the caller
    // must supply sixteen readable floats.
    std::memcpy(m_afValues, _afValues, sizeof(m_afValues));
}

void CTransformation::SetIdentity()
{
    std::memset(m_afValues, 0, sizeof(m_afValues));
    m_afValues[0] = m_afValues[5] = m_afValues[10] = m_afValues[15] = 1.0f;
}

void CTransformation::SetTranslationMatrix(const CFloat3& _Translation)
{
    SetIdentity();
    m_afValues[12] = _Translation.x;
    m_afValues[13] = _Translation.y;
    m_afValues[14] = _Translation.z;
}

void CTransformation::SetOrthographic(float _fWidth, float _fHeight, float _fNear, float _fFar)
{
    BASE_ASSERT(_fNear != _fFar);
    SetIdentity();
    m_afValues[0] = 2.0f / _fWidth;
    m_afValues[5] = 2.0f / _fHeight;
    // Depth maps near to 0 and far to 1: with near 1 and far 5 the scale is 0.25 and the offset
    // -0.25, so z = 5 gives 1.25 - 0.25 = 1.
    m_afValues[10] = 1.0f / (_fFar - _fNear);
    m_afValues[14] = _fNear / (_fNear - _fFar);
}

void CTransformation::SetRotationX(float _fAngle)
{
    float c, s;
    CosSin(_fAngle, &c, &s);
    std::memset(m_afValues, 0, sizeof(m_afValues));
    m_afValues[0] = 1.0f;
    // The angle is in radians; a quarter turn takes +y to +z.
    m_afValues[5] = c;
    m_afValues[6] = s;
    m_afValues[9] = -s;
    m_afValues[10] = c;
    m_afValues[15] = 1.0f;
}

void CTransformation::SetRotationY(float _fAngle)
{
    float c, s;
    CosSin(_fAngle, &c, &s);
    std::memset(m_afValues, 0, sizeof(m_afValues));
    m_afValues[5] = 1.0f;
    m_afValues[0] = c;
    // The sine signs sit opposite to those of the X rotation, so a quarter turn takes +z to +x.
    m_afValues[8] = s;
    m_afValues[2] = -s;
    m_afValues[10] = c;
    m_afValues[15] = 1.0f;
}

void CTransformation::SetRotationZ(float _fAngle)
{
    float c, s;
    CosSin(_fAngle, &c, &s);
    std::memset(m_afValues, 0, sizeof(m_afValues));
    m_afValues[10] = 1.0f;
    m_afValues[0] = c;
    // A quarter turn takes +x to +y.
    m_afValues[1] = s;
    m_afValues[4] = -s;
    m_afValues[5] = c;
    m_afValues[15] = 1.0f;
}

void CTransformation::Multiply(const CTransformation& _Other, CTransformation* _pResult) const
{
    // Summed in a local array because the result may be one of the operands: operator*= passes
    // this as both, and writing in place would change row elements still needed for the next
    // columns.
    float afResult[16];
    for (unsigned r = 0; r < 4; ++r)
    {
        for (unsigned c = 0; c < 4; ++c)
        {
            float fSum = 0.0f;
            for (unsigned k = 0; k < 4; ++k)
                fSum += m_afValues[r * 4 + k] * _Other.m_afValues[k * 4 + c];
            afResult[r * 4 + c] = fSum;
        }
    }
    std::memcpy(_pResult->m_afValues, afResult, sizeof(afResult));
}

CTransformation& CTransformation::operator*=(const CTransformation& _Other)
{
    Multiply(_Other, this);
    return *this;
}

void CTransformation::RotateX(float _fAngle)
{
    CTransformation Rotation;
    // Multiplied on the right, the rotation applies after what the matrix already does and so
    // turns its translation too. RotateY and RotateZ work alike: a translation of (1, 0, 0) turned
    // a quarter about Z becomes (0, 1, 0).
    Rotation.SetRotationX(_fAngle);
    *this *= Rotation;
}

void CTransformation::RotateY(float _fAngle)
{
    CTransformation Rotation;
    Rotation.SetRotationY(_fAngle);
    *this *= Rotation;
}

void CTransformation::RotateZ(float _fAngle)
{
    CTransformation Rotation;
    Rotation.SetRotationZ(_fAngle);
    *this *= Rotation;
}

void CTransformation::ScaleX(float _fScale)
{
    BASE_ASSERT(_fScale != 0.0f);
    m_afValues[0] *= _fScale;
}

void CTransformation::ScaleY(float _fScale)
{
    BASE_ASSERT(_fScale != 0.0f);
    m_afValues[5] *= _fScale;
}

void CTransformation::ScaleZ(float _fScale)
{
    ::Base::Assert(_fScale != 0.0f, "_fScale!= 0.0f", "", 0);
    m_afValues[10] *= _fScale;
}

void CTransformation::Translate(float _x, float _y, float _z)
{
    // Equals multiplying by a translation matrix on the right as long as the last column is 0, 0,
    // 0, 1; the offset is therefore not rotated or scaled by the matrix.
    m_afValues[12] += _x;
    m_afValues[13] += _y;
    m_afValues[14] += _z;
}

void CTransformation::ClearTranslation()
{
    m_afValues[12] = m_afValues[13] = m_afValues[14] = 0.0f;
    m_afValues[15] = 1.0f;
}

void CTransformation::TransformPoint(CFloat3* _pDest, const CFloat3& _src) const
{
    BASE_ASSERT_MSG(_pDest != &_src,
                    "Do not pass same source and destination, computation result will be wrong");
    // Computed into a local first, so even a shared source stays right.
    *_pDest = TransformedPoint(_src);
}

const CTransformation& CTransformation::Identity()
{
    static const CTransformation s_Value;
    return s_Value;
}
} // namespace Maths
