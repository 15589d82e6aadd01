// One joint of a skeleton: its full path name, its transformation relative
// to its parent and its colour. Animation keys set both; skin vertices and
// tracks find joints by name below a joint they hold. World transformation
// and colour are products along the path from the root, cached until a
// change above makes them stale.
#pragma once

#include "base/HierarchicalName.h"
#include "base/Node.h"
#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector3.h"

namespace Engine
{
class CJoint : public Base::CNode<CJoint>
{
    BASE_DECLARE_TYPE(CJoint, Base::CNode<CJoint>)
public:
    CJoint();
    // A joint owns its children.
    ~CJoint() override;

    const Base::CHierarchicalName& GetName() const { return m_Name; }
    void SetName(const Base::CHierarchicalName& _Name);

    const CFloat3& GetPosition() const { return m_Position; }
    const Maths::CTransformation& GetLocalTransformation() const { return m_LocalTransformation; }
    // The position follows the matrix's translation.
    void SetLocalTransformation(const Maths::CTransformation& _Transformation);
    // Replaces the translation only; rotation and scale stay.
    void SetPosition(float _x, float _y, float _z);
    void Translate(float _x, float _y, float _z);
    // Local x parent's world (a point goes through the local matrix first).
    const Maths::CTransformation& GetWorldTransformation();

    const CColor& GetColor() const { return m_Color; }
    // Equal colours are ignored.
    void SetColor(const CColor& _Color);
    // The componentwise product of this joint's colour and its ancestors'.
    const CColor& GetWorldColor();

    // The first descendant (depth first, this joint not tested) whose full
    // name equals _Name; null when none.
    CJoint* FindJointByPath(const Base::CHierarchicalName& _Name) const;
    // The same walk, comparing the last part of each full name.
    CJoint* FindJointByName(const Base::CString& _strName) const;
    // Changes whenever a joint is added below this one, taken out from below
    // it or renamed at or below it: what the two searches find from here
    // stays the same as long as this number does.
    uint32_t GetShapeVersion() const { return m_uShapeVersion; }

    // Appended as the last child.
    CJoint* CreateChild();
    void DestroyChild(CJoint* _pChild) { Base::CNode<CJoint>::DestroyChild(_pChild); }
    void DestroyAllChildren() { DestroyChildren(); }

protected:
    // A joint plugged under another follows its new parent from now on.
    void OnChildAdded(CJoint* _pChild) override;
    void OnChildRemoved(CJoint* _pChild) override;

private:
    // Marks the caches of this joint and those below it stale; a joint
    // without parent has nothing to wait for and is brought up to date.
    void InvalidateWorldTransformation();
    void InvalidateWorldColor();
    // Bumps the shape version of this joint and of every ancestor.
    void OnShapeChanged();

    // What playing a key touches comes first, next to the tree's links, so
    // that a key costs as few cache lines as possible; the world caches and
    // the name, read when drawing or searching, come after.
    uint32_t m_uShapeVersion = 0;
    bool m_bWorldTransformationValid = false;
    bool m_bWorldColorValid = false;
    CFloat3 m_Position;
    CColor m_Color;
    Maths::CTransformation m_LocalTransformation;
    Maths::CTransformation m_WorldTransformation;
    CColor m_WorldColor;
    Base::CHierarchicalName m_Name;
};
} // namespace Engine
