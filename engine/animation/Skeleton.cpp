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
} // namespace Engine
