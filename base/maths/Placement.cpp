/*
 * Stores position, angles and scales separately and builds the matrix from them only when it is
 * asked for. Each setter just clears m_bMatrixValid, so several changes in a row cost one rebuild
 * in GetMatrix(). Any new setter must clear the flag too, or callers would keep getting the old
 * matrix.
 */
#include "base/maths/Placement.h"

#include "base/Assert.h"

namespace Maths
{
void CPlacement::SetPosition(const CFloat3& _Position)
{
    m_Position = _Position;
    m_bMatrixValid = false;
}

void CPlacement::SetRotationX(float _fAngle)
{
    m_Rotation.x = _fAngle;
    m_bMatrixValid = false;
}

void CPlacement::SetRotationY(float _fAngle)
{
    m_Rotation.y = _fAngle;
    m_bMatrixValid = false;
}

void CPlacement::SetRotationZ(float _fAngle)
{
    m_Rotation.z = _fAngle;
    m_bMatrixValid = false;
}

void CPlacement::SetScaleX(float _fScale)
{
    // A zero scale would flatten the object along this axis and leave a matrix without an inverse.
    BASE_ASSERT(_fScale != 0.0f);
    m_Scale.x = _fScale;
    m_bMatrixValid = false;
}

void CPlacement::SetScaleY(float _fScale)
{
    BASE_ASSERT(_fScale != 0.0f);
    m_Scale.y = _fScale;
    m_bMatrixValid = false;
}

void CPlacement::SetScaleZ(float _fScale)
{
    BASE_ASSERT(_fScale != 0.0f);
    m_Scale.z = _fScale;
    m_bMatrixValid = false;
}

const CTransformation& CPlacement::GetMatrix() const
{
    if (!m_bMatrixValid)
    {
        // Starts afresh, as the calls below build on what the matrix already holds.
        m_Matrix.SetIdentity();
        m_Matrix.RotateX(m_Rotation.x);
        m_Matrix.RotateY(m_Rotation.y);
        m_Matrix.RotateZ(m_Rotation.z);
        m_Matrix.ScaleX(m_Scale.x);
        m_Matrix.ScaleY(m_Scale.y);
        m_Matrix.ScaleZ(m_Scale.z);
        m_Matrix.Translate(m_Position.x, m_Position.y, m_Position.z);
        m_bMatrixValid = true;
    }
    return m_Matrix;
}
} // namespace Maths
