#include "engine/animation/Joint.h"

namespace Engine
{
namespace
{
Base::CString LastComponent(const Base::CHierarchicalName& _Name)
{
    const uint32_t uCount = _Name.GetComponentCount();
    return uCount == 0 ? Base::CString() : _Name.GetComponent(uCount - 1);
}
} // namespace

CJoint::CJoint() : m_Color(1.0f, 1.0f, 1.0f, 1.0f) {}

CJoint::~CJoint()
{
    DestroyChildren();
}

void CJoint::SetLocalTransformation(const Maths::CTransformation& _Transformation)
{
    m_LocalTransformation = _Transformation;
    m_Position = m_LocalTransformation.GetTranslation();
    InvalidateWorldTransformation();
}

void CJoint::SetPosition(float _x, float _y, float _z)
{
    m_Position = CFloat3(_x, _y, _z);
    m_LocalTransformation.ClearTranslation();
    m_LocalTransformation.Translate(_x, _y, _z);
    InvalidateWorldTransformation();
}

void CJoint::Translate(float _x, float _y, float _z)
{
    m_Position = CFloat3(m_Position.x + _x, m_Position.y + _y, m_Position.z + _z);
    m_LocalTransformation.Translate(_x, _y, _z);
    InvalidateWorldTransformation();
}

const Maths::CTransformation& CJoint::GetWorldTransformation()
{
    if (!m_bWorldTransformationValid)
    {
        if (CJoint* pParent = GetParent())
            m_LocalTransformation.Multiply(pParent->GetWorldTransformation(), &m_WorldTransformation);
        else
            m_WorldTransformation = m_LocalTransformation;
        m_bWorldTransformationValid = true;
    }
    return m_WorldTransformation;
}

void CJoint::SetColor(const CColor& _Color)
{
    if (_Color == m_Color)
        return;
    m_Color = _Color;
    InvalidateWorldColor();
}

const CColor& CJoint::GetWorldColor()
{
    if (!m_bWorldColorValid)
    {
        CJoint* pParent = GetParent();
        m_WorldColor = pParent != nullptr ? Modulate(m_Color, pParent->GetWorldColor()) : m_Color;
        m_bWorldColorValid = true;
    }
    return m_WorldColor;
}

void CJoint::InvalidateWorldTransformation()
{
    VisitPreOrder([](CJoint* _pJoint) {
        if (_pJoint->GetParent() == nullptr)
        {
            _pJoint->m_WorldTransformation = _pJoint->m_LocalTransformation;
            _pJoint->m_bWorldTransformationValid = true;
            return true;
        }
        _pJoint->m_bWorldTransformationValid = false;
        return true;
    });
}

void CJoint::InvalidateWorldColor()
{
    VisitPreOrder([](CJoint* _pJoint) {
        if (_pJoint->GetParent() == nullptr)
        {
            _pJoint->m_WorldColor = _pJoint->m_Color;
            _pJoint->m_bWorldColorValid = true;
            return true;
        }
        _pJoint->m_bWorldColorValid = false;
        return true;
    });
}

void CJoint::OnChildAdded(CJoint* _pChild)
{
    _pChild->InvalidateWorldTransformation();
    _pChild->InvalidateWorldColor();
}

CJoint* CJoint::CreateChild()
{
    CJoint* pChild = new CJoint();
    AddChildOnEnd(pChild);
    return pChild;
}

CJoint* CJoint::FindJointByPath(const Base::CHierarchicalName& _Name) const
{
    CJoint* pFound = nullptr;
    for (CJoint* pChild = GetFirstChild(); pChild != nullptr && pFound == nullptr; pChild = pChild->GetNextSibling())
    {
        pChild->VisitPreOrder([&](CJoint* _pJoint) {
            if (_pJoint->GetName() != _Name)
                return true;
            pFound = _pJoint;
            return false;
        });
    }
    return pFound;
}

CJoint* CJoint::FindJointByName(const Base::CString& _strName) const
{
    CJoint* pFound = nullptr;
    for (CJoint* pChild = GetFirstChild(); pChild != nullptr && pFound == nullptr; pChild = pChild->GetNextSibling())
    {
        pChild->VisitPreOrder([&](CJoint* _pJoint) {
            if (LastComponent(_pJoint->GetName()) != _strName)
                return true;
            pFound = _pJoint;
            return false;
        });
    }
    return pFound;
}
} // namespace Engine
