#include "base/Actor.h"

#include <cstddef>

namespace Base
{
namespace
{
// The lines of a child's own actor fields (its vtable pointer, state machine
// and node), which every child's update reads first.
void PrefetchActorFields(const char* _pActor)
{
    constexpr size_t LineSize = 64;
    for (size_t Offset = 0; Offset < sizeof(CActor); Offset += LineSize)
        __builtin_prefetch(_pActor + Offset);
    __builtin_prefetch(_pActor + sizeof(CActor) - 1);
}
} // namespace

CActor::CActor()
{
    m_Node.m_Data = this;
}

CActor::~CActor()
{
    ReleaseHandleId();
    CActor* pParent = GetParentActor();
    if (pParent != nullptr)
    {
        // One handed back by a removal during its parent's update stays linked
        // until that update ends; its new owner may delete it before then.
        if (!pParent->IsQueuedForRemoval(this))
        {
            AssertMsg(false, "GetParentActor() == NULL", "Deleting an actor that still has a parent",
                      "", 0);
        }
        for (size_t i = 0; i < pParent->m_ChildrenToRemove.GetSize(); ++i)
        {
            if (pParent->m_ChildrenToRemove[i].m_pChild == this)
            {
                pParent->m_ChildrenToRemove.RemoveAt(i);
                break;
            }
        }
        pParent->m_Node.RemoveChild(&m_Node);
    }
    // Not running any more: every child goes at once, those handed back by a
    // removal excepted.
    m_bUpdatingChildren = false;
    ApplyDeferredRemovals();
    DestroyAllChildActors();
    m_Node.m_Data = nullptr;
}

CActor* CActor::GetParentActor() const
{
    const CActorNode* pParent = m_Node.GetParent();
    return pParent != nullptr ? pParent->m_Data : nullptr;
}

bool CActor::IsChild(const CActor* _pChild, bool _bReport) const
{
    if (_pChild != nullptr && _pChild->m_Node.GetParent() == &m_Node)
        return true;
    if (_bReport)
    {
        AssertMsg(false, "_pChild->m_pParent == this",
                  "Removing a child that does not belong to current hierarchy", "", 0);
    }
    return false;
}

CActor::SRemoval* CActor::FindRemoval(const CActor* _pChild)
{
    for (SRemoval& Removal : m_ChildrenToRemove)
    {
        if (Removal.m_pChild == _pChild)
            return &Removal;
    }
    return nullptr;
}

bool CActor::IsQueuedForRemoval(const CActor* _pChild) const
{
    for (const SRemoval& Removal : m_ChildrenToRemove)
    {
        if (Removal.m_pChild == _pChild)
            return true;
    }
    return false;
}

CActor* CActor::AddChildActor(std::unique_ptr<CActor> _pChild)
{
    if (_pChild == nullptr)
    {
        AssertMsg(false, "_pChild != NULL", "Can't add NULL child", "", 0);
        return nullptr;
    }
    CActor* pChild = _pChild.release();
    CActor* pPreviousParent = pChild->GetParentActor();
    // Handed back by a removal during its parent's update: still linked there
    // until that update ends, when the parent hands it on to this actor.
    if (pPreviousParent != nullptr && pChild != this && !pChild->m_bToDelete)
    {
        SRemoval* pRemoval = pPreviousParent->FindRemoval(pChild);
        if (pRemoval != nullptr && pRemoval->m_NewParent.IsNull())
        {
            pRemoval->m_NewParent = CHandle<CActor>(this);
            return pChild;
        }
    }
    const uint32_t uCount = m_Node.GetChildCount();
    m_Node.AddChildOnEnd(&pChild->m_Node);
    // The node refuses a child that still has a parent, or this actor itself
    // (it reports why): either way the actor is someone else's, so it is let
    // go rather than deleted.
    if (m_Node.GetChildCount() == uCount)
        return nullptr;
    pChild->OnParentChanged(pPreviousParent);
    OnChildAdded(pChild);
    return pChild;
}

std::unique_ptr<CActor> CActor::RemoveChildActor(CActor* _pChild)
{
    if (_pChild == nullptr)
        return nullptr;
    // Refused for an actor of another parent: queuing it here would switch
    // off, and possibly delete, an actor this one does not own.
    if (!IsChild(_pChild, true))
        return nullptr;
    bool bHandedBack = true;
    if (m_bUpdatingChildren)
    {
        // Queued already: it was handed back, or is being destroyed, before.
        if (IsQueuedForRemoval(_pChild))
            bHandedBack = false;
        else
            m_ChildrenToRemove.Add(SRemoval{_pChild, CHandle<CActor>(), _pChild->IsActive()});
        _pChild->Deactivate();
    }
    else
    {
        m_Node.RemoveChild(&_pChild->m_Node);
    }
    _pChild->OnParentChanged(this);
    OnChildRemoved(_pChild);
    return bHandedBack ? std::unique_ptr<CActor>(_pChild) : nullptr;
}

void CActor::DestroyChildActor(CActor* _pChild)
{
    if (_pChild == nullptr || !IsChild(_pChild, true))
        return;
    if (IsQueuedForRemoval(_pChild))
    {
        // Already on its way out, or handed to the caller of an earlier
        // removal, who deletes it: deleting it here too would free it twice.
        if (!_pChild->m_bToDelete)
        {
            AssertMsg(false, "!IsQueuedForRemoval(_pChild)",
                      "Destroying a child that a removal has handed back", "", 0);
        }
        return;
    }
    std::unique_ptr<CActor> pChild = RemoveChildActor(_pChild);
    pChild->DestroyAllChildActors();
    if (m_bUpdatingChildren)
    {
        pChild->PopAllStates();
        pChild->Deactivate();
        // The removals applied after the update delete it.
        pChild->m_bToDelete = true;
        static_cast<void>(pChild.release());
    }
}

void CActor::DestroyAllChildActors()
{
    if (m_bUpdatingChildren)
    {
        // The children stay linked until the update ends: walk a copy.
        // Those a removal handed back are their new owners' to delete.
        CArray<CActor*> Children;
        for (CActorNode* pNode = m_Node.GetFirstChild(); pNode != nullptr;
             pNode = pNode->GetNextSibling())
        {
            if (!IsQueuedForRemoval(pNode->m_Data))
                Children.Add(pNode->m_Data);
        }
        for (CActor* pChild : Children)
            DestroyChildActor(pChild);
        return;
    }
    while (m_Node.GetFirstChild() != nullptr)
        DestroyChildActor(m_Node.GetFirstChild()->m_Data);
}

bool CActor::Update(float _fDeltaTime)
{
    if (!CStateMachine::Update(_fDeltaTime))
        return false;
    m_bUpdatingChildren = true;
    // A level's children are thousands of actors scattered over the heap, and
    // each child's update begins with three reads that depend on each other:
    // the actor, the slot holding its top state, the state. Each is asked of
    // the memory ahead, one stage per child (the actor three children ahead,
    // the slot two, the state one), so that every stage reads only what the
    // previous one fetched during a whole child's update. Nothing is read
    // that the list does not hold at this moment.
    // The node sits at the same place in every actor: a child's start is
    // found without reading its node.
    const std::ptrdiff_t NodeOffset = reinterpret_cast<const char*>(&m_Node) - reinterpret_cast<const char*>(this);
    for (CActorNode* pNode = m_Node.GetFirstChild(); pNode != nullptr;)
    {
        const CActorNode* pNext = pNode->GetNextSibling();
        const CActorNode* pSecond = pNext != nullptr ? pNext->GetNextSibling() : nullptr;
        const CActorNode* pThird = pSecond != nullptr ? pSecond->GetNextSibling() : nullptr;
        if (pThird != nullptr)
            PrefetchActorFields(reinterpret_cast<const char*>(pThird) - NodeOffset);
        if (pSecond != nullptr)
        {
            if (CState* const* pSlot = pSecond->m_Data->GetTopStateSlot())
                __builtin_prefetch(pSlot);
        }
        if (pNext != nullptr)
        {
            if (CState* const* pSlot = pNext->m_Data->GetTopStateSlot())
                __builtin_prefetch(*pSlot);
        }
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
    // The hooks may queue more removals: the count is read at every step, and
    // the entry copied before they run.
    for (size_t i = 0; i < m_ChildrenToRemove.GetSize(); ++i)
    {
        const SRemoval Removal = m_ChildrenToRemove[i];
        CActor* pChild = Removal.m_pChild;
        m_Node.RemoveChild(&pChild->m_Node);
        pChild->OnParentChanged(this);
        OnChildRemoved(pChild);
        if (!pChild->m_bToDelete && Removal.m_NewParent.IsNull())
            continue;
        CActor* pNewParent = Removal.m_NewParent.Get();
        if (pChild->m_bToDelete || pNewParent == nullptr)
        {
            pChild->DestroyAllChildActors();
            delete pChild;
            continue;
        }
        if (Removal.m_bWasActive)
            pChild->Activate();
        static_cast<void>(pNewParent->AddChildActor(std::unique_ptr<CActor>(pChild)));
    }
    m_ChildrenToRemove.Clear();
}
} // namespace Base
