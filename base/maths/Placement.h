// Position, rotations and scales of an object with the matrix they make,
// cached until a setter changes one of them.
#pragma once

#include "base/maths/Transformation.h"
#include "base/maths/Vector3.h"

namespace Maths
{
class CPlacement
{
public:
    CPlacement() : m_Scale(1.0f, 1.0f, 1.0f) {}

    void SetPosition(const CFloat3& _Position);
    // Angles in radians about the x, y and z axes.
    void SetRotationX(float _fAngle);
    void SetRotationY(float _fAngle);
    void SetRotationZ(float _fAngle);
    void SetScaleX(float _fScale);
    void SetScaleY(float _fScale);
    void SetScaleZ(float _fScale);

    const CFloat3& GetPosition() const { return m_Position; }
    const CFloat3& GetRotation() const { return m_Rotation; }
    const CFloat3& GetScale() const { return m_Scale; }

    // Rotations about x, y, z in that order, then the scales, then the position.
    const CTransformation& GetMatrix() const;

private:
    CFloat3 m_Position;
    CFloat3 m_Rotation;
    CFloat3 m_Scale;
    mutable CTransformation m_Matrix;
    mutable bool m_bMatrixValid = false;
};
} // namespace Maths
