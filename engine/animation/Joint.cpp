/*
 * Keeps each joint's world transformation and colour lazily. Setters change the local value and
 * mark the caches below stale, while the world getters climb to the parents and rebuild only what
 * is stale. The two directions rely on one rule: below a joint with a parent, a stale cache never
 * has an up-to-date one under it. Naming, adding and removing joints also raise a version count up
 * to the root, which tells holders of search results when to search again.
 */
#include "engine/animation/Joint.h"

#include <string_view>

namespace Engine
{
namespace
{
// The text after the last separator, read in place: the searches by name
// run every frame and must not copy every name they pass.
std::string_view LastComponent(const Base::CHierarchicalName& _Name)
{
    // "Body/Arm/Pivot" gives "Pivot"; a name without separator is returned whole. The view points
    // into _Name and must not outlive it.
    const std::string_view Name = _Name.GetName();
    const size_t Separator = Name.rfind('/');
    return Separator == std::string_view::npos ? Name : Name.substr(Separator + 1);
}
} // namespace

CJoint::CJoint() : m_Color(1.0f, 1.0f, 1.0f, 1.0f) {}

CJoint::~CJoint()
{
    DestroyChildren();
}

void CJoint::SetName(const Base::CHierarchicalName& _Name)
{
    m_Name = _Name;
    OnShapeChanged();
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
    // Translate adds to what the matrix already holds, so the old translation is cleared first:
    // from x = 5, SetPosition(2, 0, 0) would otherwise end at 7 while m_Position says 2.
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
        // The recursion validates every ancestor before this joint, which is what lets
        // InvalidateWorldTransformation stop at a stale joint.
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
        // A red of 0.5 under a parent whose world red is 0.5 gives 0.25.
        m_WorldColor = pParent != nullptr ? Modulate(m_Color, pParent->GetWorldColor()) : m_Color;
        m_bWorldColorValid = true;
    }
    return m_WorldColor;
}

void CJoint::InvalidateWorldTransformation()
{
    // A stale joint's descendants are all stale already: a cache is only
    // brought up to date after its parent's, and marking a joint stale
    // marks everything below it. Walking them again would change nothing.
    if (!m_bWorldTransformationValid && GetParent() != nullptr)
        return;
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
    // As for the transformation.
    if (!m_bWorldColorValid && GetParent() != nullptr)
        return;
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
    // A joint that was a root may hold caches marked valid that equal its local values; without
    // this it would ignore its new parent.
    _pChild->InvalidateWorldTransformation();
    _pChild->InvalidateWorldColor();
    OnShapeChanged();
}

void CJoint::OnChildRemoved(CJoint* /*_pChild*/)
{
    OnShapeChanged();
}

void CJoint::OnShapeChanged()
{
    // The climb includes the root, so a result cached at any ancestor notices a change made far
    // below it.
    for (CJoint* pJoint = this; pJoint != nullptr; pJoint = pJoint->GetParent())
        ++pJoint->m_uShapeVersion;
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
    // Starting at the children leaves this joint out; when names repeat, the first match ends the
    // loop over siblings.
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
    // Compared with a last component, which holds no separator: "Pivot" can match
    // "Body/Arm/Pivot", but "Arm/Pivot" finds nothing.
    const std::string_view Name = _strName;
    CJoint* pFound = nullptr;
    for (CJoint* pChild = GetFirstChild(); pChild != nullptr && pFound == nullptr; pChild = pChild->GetNextSibling())
    {
        pChild->VisitPreOrder([&](CJoint* _pJoint) {
            if (LastComponent(_pJoint->GetName()) != Name)
                return true;
            pFound = _pJoint;
            return false;
        });
    }
    return pFound;
}
} // namespace Engine
