/*
 * Owns a controller's skeleton and converts skeletons to and from document nodes. ReadSkeleton and
 * WriteSkeleton mirror each other: both copy one tree's shape onto the other and use a callback to
 * fill each joint or node. They work on any parent node, which lets the skin files embed a
 * skeleton as well.
 */
#include "engine/resources/data/CompositeControllerData.h"

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsNode.h"

namespace Engine
{
CCompositeControllerData::CCompositeControllerData() : m_pSkeleton(new CSkeleton()) {}

CCompositeControllerData::~CCompositeControllerData()
{
    // Pointers handed out by GetSkeleton end with this object.
    delete m_pSkeleton;
}

void ReadSkeleton(const CAhsNode& _Parent, CSkeleton& _Skeleton)
{
    const CAhsNode* pSkeletonNode = _Parent.FindNode("Skeleton");
    if (pSkeletonNode == nullptr)
        throw Base::CException("pSkeletonNode", "Cannot find the Skeleton node");
    const CAhsNode* pRootNode = pSkeletonNode->GetFirstChild();
    if (pRootNode == nullptr)
        throw Base::CException("pSkeletonNode->GetFirstChild()", "The Skeleton node has no root joint");

    // The copy starts at the existing root joint, so its "ROOT" name gives way to the one in the
    // file. Both checks above come before the skeleton is touched.
    pRootNode->CopyStructureTo(_Skeleton.GetRoot(), [](CJoint* _pJoint, const CAhsNode* _pNode) {
        _pJoint->SetName(Base::CHierarchicalName(_pNode->GetName()));
        _pJoint->SetLocalTransformation(
            DataNumber::ReadTransformation(_pNode->GetName().c_str(), _pNode->GetValue()));
    });
}

void WriteSkeleton(CAhsNode& _Parent, const CSkeleton& _Skeleton)
{
    // The root node starts without a name because the callback names it.
    CAhsNode* pRootNode = _Parent.AddChild("Skeleton")->AddChild("");
    _Skeleton.GetRoot()->CopyStructureTo(pRootNode, [](CAhsNode* _pNode, const CJoint* _pJoint) {
        _pNode->SetName(_pJoint->GetName().GetName());
        _pNode->SetValue(Base::ConvertToString(_pJoint->GetLocalTransformation()));
    });
}
} // namespace Engine
