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

private:
    CJoint* m_pRoot;
};
} // namespace Engine
