#include "base/Actor.h"

namespace Base
{
CActor::CActor() : m_pNode(new CActorNode())
{
    m_pNode->m_Data = this;
}

CActor::~CActor()
{
    ReleaseHandleId();
    CActor* pParent = GetParentActor();
    if (pParent != nullptr)
    {
        AssertMsg(false, "GetParentActor() == NULL", "Deleting an actor that still has a parent",
                  "", 0);
        pParent->m_ChildrenToRemove.Remove(this);
        pParent->m_pNode->RemoveChild(m_pNode);
    }
    // Not running any more: every child goes at once.
    m_bUpdatingChildren = false;
    DestroyAllChildActors();
    m_pNode->m_Data = nullptr;
    delete m_pNode;
}

CActor* CActor::GetParentActor() const
{
    const CActorNode* pParent = m_pNode->GetParent();
    return pParent != nullptr ? pParent->m_Data : nullptr;
}

bool CActor::IsChild(const CActor* _pChild, bool _bReport) const
{
    if (_pChild != nullptr && _pChild->m_pNode->GetParent() == m_pNode)
        return true;
    if (_bReport)
    {
        AssertMsg(false, "_pChild->m_pParent == this",
                  "Removing a child that does not belong to current hierarchy", "", 0);
    }
    return false;
}

void CActor::AddChildActor(CActor* _pChild)
{
    if (_pChild == nullptr)
    {
        AssertMsg(false, "_pChild != NULL", "Can't add NULL child", "", 0);
        return;
    }
    CActor* pPreviousParent = _pChild->GetParentActor();
    const uint32_t uCount = m_pNode->GetChildCount();
    m_pNode->AddChildOnEnd(_pChild->m_pNode);
    // The node refuses a child that still has a parent (it reports why).
    if (m_pNode->GetChildCount() == uCount)
        return;
    _pChild->OnParentChanged(pPreviousParent);
    OnChildAdded(_pChild);
}

void CActor::RemoveChildActor(CActor* _pChild)
{
    if (_pChild == nullptr)
        return;
    // Refused for an actor of another parent: queuing it here would switch
    // off, and possibly delete, an actor this one does not own.
    if (!IsChild(_pChild, true))
        return;
    if (m_bUpdatingChildren)
    {
        _pChild->Deactivate();
        bool bQueued = false;
        for (CActor* pQueued : m_ChildrenToRemove)
            bQueued = bQueued || pQueued == _pChild;
        if (!bQueued)
            m_ChildrenToRemove.Add(_pChild);
    }
    else
    {
        m_pNode->RemoveChild(_pChild->m_pNode);
    }
    _pChild->OnParentChanged(this);
    OnChildRemoved(_pChild);
}

void CActor::DestroyChildActor(CActor* _pChild)
{
    if (_pChild == nullptr || !IsChild(_pChild, true))
        return;
    RemoveChildActor(_pChild);
    _pChild->DestroyAllChildActors();
    if (m_bUpdatingChildren)
    {
        _pChild->PopAllStates();
        _pChild->Deactivate();
        _pChild->m_bToDelete = true;
        return;
    }
    delete _pChild;
}

void CActor::DestroyAllChildActors()
{
    if (m_bUpdatingChildren)
    {
        // The children stay linked until the update ends: walk a copy.
        CArray<CActor*> Children;
        for (CActorNode* pNode = m_pNode->GetFirstChild(); pNode != nullptr;
             pNode = pNode->GetNextSibling())
            Children.Add(pNode->m_Data);
        for (CActor* pChild : Children)
            DestroyChildActor(pChild);
        return;
    }
    while (m_pNode->GetFirstChild() != nullptr)
        DestroyChildActor(m_pNode->GetFirstChild()->m_Data);
}

bool CActor::Update(float _fDeltaTime)
{
    if (!CStateMachine::Update(_fDeltaTime))
        return false;
    m_bUpdatingChildren = true;
    for (CActorNode* pNode = m_pNode->GetFirstChild(); pNode != nullptr;)
    {
        pNode->m_Data->Update(_fDeltaTime);
        // Read after the update: the child may have appended siblings.
        pNode = pNode->GetNextSibling();
    }
    m_bUpdatingChildren = false;
    ApplyDeferredRemovals();
    return true;
}

void CActor::ApplyDeferredRemovals()
{
    // The hooks may queue more removals: the count is read at every step.
    for (size_t i = 0; i < m_ChildrenToRemove.GetSize(); ++i)
    {
        CActor* pChild = m_ChildrenToRemove[i];
        m_pNode->RemoveChild(pChild->m_pNode);
        pChild->OnParentChanged(this);
        OnChildRemoved(pChild);
        if (pChild->m_bToDelete)
        {
            pChild->DestroyAllChildActors();
            delete pChild;
        }
    }
    m_ChildrenToRemove.Clear();
}
} // namespace Base
