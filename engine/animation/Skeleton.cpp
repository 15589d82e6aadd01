/*
 * Owns a joint tree through its root and copies one tree's shape onto another, carrying names and
 * local transformations across.
 */
#include "engine/animation/Skeleton.h"

namespace Engine
{
CSkeleton::CSkeleton() : m_pRoot(new CJoint())
{
    m_pRoot->SetName(Base::CHierarchicalName("ROOT"));
}

CSkeleton::~CSkeleton()
{
    delete m_pRoot;
}

void CSkeleton::Copy(const CSkeleton& _Source)
{
    // Both roots exist from construction, so neither is null here.
    CopyJoints(_Source.GetRoot(), m_pRoot);
}

void CSkeleton::CopyJoints(const CJoint* _pSourceRoot, CJoint* _pDestRoot)
{
    _pSourceRoot->CopyStructureTo(_pDestRoot, [](CJoint* _pDest, const CJoint* _pSource) {
        _pDest->SetName(_pSource->GetName());
        _pDest->SetLocalTransformation(_pSource->GetLocalTransformation());
    });
}
} // namespace Engine
