// The 4 x 4 transformation matrix, stored row by row. Points are row vectors
// multiplied on the left, so the translation sits in elements 12 to 14 and a
// product A x B applies A first, then B.
#pragma once

#include "base/maths/Vector3.h"

namespace Maths
{
class CTransformation
{
public:
    // A new matrix is the identity (nothing reads an unset matrix).
    CTransformation() { SetIdentity(); }
    explicit CTransformation(const float _afValues[16]);

    // An index past 15 wraps rather than leave the storage.
    float& operator[](unsigned _uIndex) { return m_afValues[_uIndex & 15u]; }
    float operator[](unsigned _uIndex) const { return m_afValues[_uIndex & 15u]; }
    // Element of row _uRow and column _uColumn.
    float Get(unsigned _uRow, unsigned _uColumn) const
    {
        return m_afValues[(_uRow * 4u + _uColumn) & 15u];
    }
    const float* GetData() const { return m_afValues; }

    void SetIdentity();
    void SetTranslationMatrix(const CFloat3& _Translation);
    // 2 / width, 2 / height, 1 / (far - near) on the diagonal and the depth
    // offset near / (near - far).
    void SetOrthographic(float _fWidth, float _fHeight, float _fNear, float _fFar);
    void SetOrthographicMatrix(float _fWidth, float _fHeight, float _fNear, float _fFar)
    {
        SetOrthographic(_fWidth, _fHeight, _fNear, _fFar);
    }
    void SetRotationX(float _fAngle);
    void SetRotationY(float _fAngle);
    void SetRotationZ(float _fAngle);

    // _pResult = this x _Other; either operand may be the result.
    void Multiply(const CTransformation& _Other, CTransformation* _pResult) const;
    CTransformation& operator*=(const CTransformation& _Other);

    void RotateX(float _fAngle);
    void RotateY(float _fAngle);
    void RotateZ(float _fAngle);
    // Each scales only its own diagonal element.
    void ScaleX(float _fScale);
    void ScaleY(float _fScale);
    void ScaleZ(float _fScale);
    void FlipX() { m_afValues[0] = -m_afValues[0]; }
    void Translate(float _x, float _y, float _z);
    CFloat3 GetTranslation() const
    {
        return CFloat3(m_afValues[12], m_afValues[13], m_afValues[14]);
    }
    void ClearTranslation();

    void TransformPoint(CFloat3* _pDest, const CFloat3& _src) const;
    // The same, returned: for loops that know their points apart.
    CFloat3 TransformedPoint(const CFloat3& _src) const
    {
        const float* m = m_afValues;
        return CFloat3(_src.x * m[0] + _src.y * m[4] + _src.z * m[8] + m[12],
                       _src.x * m[1] + _src.y * m[5] + _src.z * m[9] + m[13],
                       _src.x * m[2] + _src.y * m[6] + _src.z * m[10] + m[14]);
    }

    static const CTransformation& Identity();

private:
    float m_afValues[16];
};
} // namespace Maths
