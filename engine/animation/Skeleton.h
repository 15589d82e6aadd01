// The joint tree that animations move: a root joint named "ROOT" at first,
// owned by the skeleton, with the joints below it.
#pragma once

#include "engine/animation/Joint.h"

namespace Engine
{
class CSkeleton
{
public:
    CSkeleton();
    ~CSkeleton();
    CSkeleton(const CSkeleton&) = delete;
    CSkeleton& operator=(const CSkeleton&) = delete;

    CJoint* GetRoot() { return m_pRoot; }
    const CJoint* GetRoot() const { return m_pRoot; }

    // Gives this skeleton the source's shape, names and local
    // transformations; joints already in place are reused by position.
    void Copy(const CSkeleton& _Source);
    // The same from any source joint into any other destination joint.
    static void CopyJoints(const CJoint* _pSourceRoot, CJoint* _pDestRoot);

private:
    CJoint* m_pRoot;
};
} // namespace Engine
