// The data of a composite controller: a skeleton, owned, created with its
// "ROOT" joint. Skin data derives from it, so wherever a composite controller
// is named a skin may be given too.
#pragma once

#include "engine/animation/Skeleton.h"
#include "engine/resources/Resource.h"

namespace Engine
{
class CAhsNode;

class CCompositeControllerData : public IResource
{
    BASE_DECLARE_TYPE(CCompositeControllerData, IResource)
public:
    CCompositeControllerData();
    ~CCompositeControllerData() override;

    CSkeleton* GetSkeleton() { return m_pSkeleton; }
    const CSkeleton* GetSkeleton() const { return m_pSkeleton; }

private:
    CSkeleton* m_pSkeleton;
};

// The skeleton's text form: a "Skeleton" node whose one child is the root
// joint, each node named after its joint's full name with the joint's local
// transformation as its value. Reading takes the first child only and throws
// Base::CException when there is no "Skeleton" node or it has no child.
void ReadSkeleton(const CAhsNode& _Parent, CSkeleton& _Skeleton);
void WriteSkeleton(CAhsNode& _Parent, const CSkeleton& _Skeleton);
} // namespace Engine
