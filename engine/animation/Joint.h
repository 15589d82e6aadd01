// One joint of a skeleton: its full path name, its transformation relative
// to its parent and its colour. Animation keys set both; skin vertices and
// tracks find joints by name below a joint they hold.
#pragma once

#include "base/HierarchicalName.h"
#include "base/Node.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"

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
    void SetName(const Base::CHierarchicalName& _Name) { m_Name = _Name; }

    const Maths::CTransformation& GetLocalTransformation() const { return m_LocalTransformation; }
    void SetLocalTransformation(const Maths::CTransformation& _Transformation)
    {
        m_LocalTransformation = _Transformation;
    }

    const CColor& GetColor() const { return m_Color; }
    // Equal colours are ignored.
    void SetColor(const CColor& _Color);

    // Appended as the last child.
    CJoint* CreateChild();
    // The first descendant (depth first, this joint not tested) whose full
    // name equals _Name; null when none.
    CJoint* FindJointByPath(const Base::CHierarchicalName& _Name) const;

private:
    Base::CHierarchicalName m_Name;
    Maths::CTransformation m_LocalTransformation;
    CColor m_Color;
};
} // namespace Engine
