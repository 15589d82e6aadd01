#include "engine/animation/Joint.h"

namespace Engine
{
CJoint::CJoint() : m_Color(1.0f, 1.0f, 1.0f, 1.0f) {}

CJoint::~CJoint()
{
    DestroyChildren();
}

void CJoint::SetColor(const CColor& _Color)
{
    if (_Color != m_Color)
        m_Color = _Color;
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
} // namespace Engine
