#include "base/Actor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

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

// Actors are updated on the game thread only. Serials of walks handed out so
// far, and the walk under way (0: none).
uint64_t g_uWalkCount = 0;
uint64_t g_uCurrentWalk = 0;
uint64_t g_uRemovalsLookedAt = 0;

// An update not called by a parent's walk starts a walk of its own, and the
// walk around it goes on once it returns.
class CWalkScope
{
public:
    explicit CWalkScope(bool _bOwnWalk) : m_bOwnWalk(_bOwnWalk)
    {
        if (m_bOwnWalk)
        {
            m_uOuterWalk = g_uCurrentWalk;
            g_uCurrentWalk = ++g_uWalkCount;
        }
    }
    ~CWalkScope()
    {
        if (m_bOwnWalk)
            g_uCurrentWalk = m_uOuterWalk;
    }
    CWalkScope(const CWalkScope&) = delete;
    CWalkScope& operator=(const CWalkScope&) = delete;

private:
    bool m_bOwnWalk;
    uint64_t m_uOuterWalk = 0;
};
} // namespace

CActor::CActor()
{
    m_Node.m_Data = this;
}

CActor::~CActor()
{
    ReleaseHandleId();
    if (m_pParentActor != nullptr)
    {
        AssertMsg(false, "GetParentActor() == NULL", "Deleting an actor that still has a parent", "", 0);
        CActor* pParent = m_pParentActor;
        m_pParentActor = nullptr;
        pParent->RemoveArriving(this);
    }
    // Still in a walk's list: handed back by a removal during that walk, its
    // new owner may delete it before the walk is over.
    if (CActorNode* pListNode = m_Node.GetParent(); pListNode != nullptr)
    {
        // Its entry stays as a hole, skipped when the removals are applied:
        // the other entries keep their places.
        if (SRemoval* pRemoval = pListNode->m_Data->FindRemoval(this))
            pRemoval->m_pChild = nullptr;
        pListNode->RemoveChild(&m_Node);
    }
    // Not running any more: the children that left go where they were
    // handed, every other one goes now.
    m_bUpdatingChildren = false;
    ApplyDeferredRemovals();
    DestroyAllChildActors();
    // Whoever deletes an actor directly answers for what still runs below it.
    while (m_pPending != nullptr && !m_pPending->m_Retired.empty())
    {
        CActor* pRetired = m_pPending->m_Retired.back();
        m_pPending->m_Retired.pop_back();
        delete pRetired;
    }
    m_Node.m_Data = nullptr;
}

bool CActor::IsLeaving(const CActor* _pChild) const
{
    return _pChild != nullptr && _pChild->m_pParentActor == nullptr && _pChild->m_Node.GetParent() == &m_Node;
}

uint64_t CActor::GetRemovalsLookedAt()
{
    return g_uRemovalsLookedAt;
}

CActor::SRemoval* CActor::FindRemoval(const CActor* _pChild)
{
    // A child's slot is where it was queued last; the entry there is its own
    // only while it waits in this list.
    ++g_uRemovalsLookedAt;
    const size_t uSlot = _pChild->m_uRemovalSlot;
    if (uSlot < m_ChildrenToRemove.GetSize() && m_ChildrenToRemove[uSlot].m_pChild == _pChild)
        return &m_ChildrenToRemove[uSlot];
    return nullptr;
}

bool CActor::IsAncestorOrSelf(const CActor* _pActor) const
{
    for (const CActor* pActor = this; pActor != nullptr; pActor = pActor->m_pParentActor)
    {
        if (pActor == _pActor)
            return true;
    }
    // The owners alone: a walk's list still holding one that left is let go
    // when that walk ends, before any walk around it moves what it holds.
    return false;
}

CActor::SPending& CActor::Pending()
{
    if (m_pPending == nullptr)
        m_pPending = std::make_unique<SPending>();
    return *m_pPending;
}

bool CActor::RemoveArriving(CActor* _pChild)
{
    if (m_pPending == nullptr)
        return false;
    std::vector<CActor*>& Arriving = m_pPending->m_Arriving;
    const auto oIter = std::find(Arriving.begin(), Arriving.end(), _pChild);
    if (oIter == Arriving.end())
        return false;
    Arriving.erase(oIter);
    return true;
}

bool CActor::IsRunning() const
{
    bool bRunning = false;
    m_Node.VisitPreOrder(
        [&bRunning](CActorNode* _pNode)
        {
            const CActor* pActor = _pNode->m_Data;
            bRunning = pActor->m_uRunDepth != 0 || pActor->IsInTransition();
            if (!bRunning && pActor->m_pPending != nullptr)
            {
                for (const CActor* pRetired : pActor->m_pPending->m_Retired)
                {
                    if (pRetired->IsRunning())
                    {
                        bRunning = true;
                        break;
                    }
                }
            }
            return !bRunning;
        });
    return bRunning;
}

CActor* CActor::AddChildActor(std::unique_ptr<CActor> _pChild)
{
    if (_pChild == nullptr)
    {
        AssertMsg(false, "_pChild != NULL", "Can't add NULL child", "", 0);
        return nullptr;
    }
    // Refused: let go rather than deleted, as it is someone else's, or above
    // this actor (deleting it would free this one).
    CActor* pChild = _pChild.release();
    if (pChild->m_pParentActor == this)
    {
        AssertMsg(false, "_pChild->m_pParentActor != this", "Add a child that already belong to hierarchy", "", 0);
        return nullptr;
    }
    CActorNode* pListNode = pChild->m_Node.GetParent();
    // One still in a walk's list is someone's unless that walk's removal
    // handed it back.
    if (pChild->m_pParentActor != nullptr ||
        (pListNode != nullptr && pListNode->m_Data->FindRemoval(pChild) == nullptr))
    {
        AssertMsg(false, "_pChild->m_pParentActor == NULL", "Add a child that already belong to another hierarchy",
                  "", 0);
        return nullptr;
    }
    if (pChild == this)
    {
        Assert(false, "_pChild != this", "", 0);
        return nullptr;
    }
    if (IsAncestorOrSelf(pChild))
    {
        AssertMsg(false, "!_pChild->IsAncestorOf(this)", "Add a child that is an ancestor of the node", "", 0);
        return nullptr;
    }
    if (pChild->m_bToDelete)
    {
        AssertMsg(false, "!_pChild->m_bToDelete", "Add a child that is being destroyed", "", 0);
        return nullptr;
    }
    pChild->m_pParentActor = this;
    bool bRestart = false;
    if (pListNode != nullptr)
    {
        // Its old parent's walk moves it here when it ends; it is this
        // actor's meanwhile, running again if it ran before the removal.
        Pending().m_Arriving.push_back(pChild);
        bRestart = pListNode->m_Data->FindRemoval(pChild)->m_bWasActive;
    }
    else
    {
        m_Node.AddChildOnEnd(&pChild->m_Node);
    }
    pChild->OnParentChanged(nullptr);
    OnChildAdded(pChild);
    // Last: switching it on may enter its state, whose handlers may act on
    // it at once.
    if (bRestart)
        pChild->Activate();
    return pChild;
}

void CActor::Unlink(CActor* _pChild)
{
    if (RemoveArriving(_pChild))
    {
        // Still in another walk's list, which lets it go when it ends.
        if (m_bUpdatingChildren)
            _pChild->Deactivate();
        return;
    }
    if (!m_bUpdatingChildren)
    {
        m_Node.RemoveChild(&_pChild->m_Node);
        return;
    }
    if (FindRemoval(_pChild) == nullptr)
    {
        _pChild->m_uRemovalSlot = static_cast<uint32_t>(m_ChildrenToRemove.GetSize());
        m_ChildrenToRemove.Add(SRemoval{_pChild, _pChild->IsActive()});
    }
    _pChild->Deactivate();
}

std::unique_ptr<CActor> CActor::RemoveChildActor(CActor* _pChild)
{
    if (_pChild == nullptr)
        return nullptr;
    if (!IsChild(_pChild))
    {
        // Asked again in the same update: handed back once only.
        if (IsLeaving(_pChild))
        {
            _pChild->OnParentChanged(this);
            OnChildRemoved(_pChild);
            return nullptr;
        }
        // Refused for an actor of another parent: switching it off, or
        // handing it out, would act on an actor this one does not own.
        AssertMsg(false, "_pChild->m_pParentActor == this",
                  "Removing a child that does not belong to current hierarchy", "", 0);
        return nullptr;
    }
    _pChild->m_pParentActor = nullptr;
    Unlink(_pChild);
    _pChild->OnParentChanged(this);
    OnChildRemoved(_pChild);
    return std::unique_ptr<CActor>(_pChild);
}

void CActor::DestroyChildActor(CActor* _pChild)
{
    if (_pChild == nullptr)
        return;
    if (!IsChild(_pChild))
    {
        if (!IsLeaving(_pChild))
        {
            AssertMsg(false, "_pChild->m_pParentActor == this",
                      "Removing a child that does not belong to current hierarchy", "", 0);
        }
        else if (!_pChild->m_bToDelete)
        {
            // Handed to the caller of an earlier removal, who deletes it:
            // deleting it here too would free it twice.
            AssertMsg(false, "!IsQueuedForRemoval(_pChild)", "Destroying a child that a removal has handed back",
                      "", 0);
        }
        return;
    }
    // Marked first: a hook run by the removal cannot hand it on meanwhile.
    _pChild->m_bToDelete = true;
    static_cast<void>(RemoveChildActor(_pChild).release());
    _pChild->DestroyAllChildActors();
    if (_pChild->m_Node.GetParent() != nullptr)
    {
        // Still in a walk's list (this actor's, or the one it was handed
        // over from): that walk frees it when it ends.
        _pChild->PopAllStates();
        _pChild->Deactivate();
        return;
    }
    DestroyOrRetire(_pChild);
}

void CActor::DestroyOrRetire(CActor* _pChild)
{
    if (!_pChild->IsRunning())
    {
        delete _pChild;
        return;
    }
    _pChild->PopAllStates();
    _pChild->Deactivate();
    Pending().m_Retired.push_back(_pChild);
}

void CActor::DestroyIdleRetired()
{
    if (m_pPending == nullptr || m_pPending->m_Retired.empty())
        return;
    std::vector<CActor*> Retired;
    Retired.swap(m_pPending->m_Retired);
    for (CActor* pRetired : Retired)
    {
        if (pRetired->IsRunning())
            m_pPending->m_Retired.push_back(pRetired);
        else
            delete pRetired;
    }
}

void CActor::DestroyAllChildActors()
{
    if (m_bUpdatingChildren)
    {
        // The children stay in the walk's list until it ends, and none is
        // freed before then: a copy is walked.
        CArray<CActor*> Children;
        for (CActorNode* pNode = m_Node.GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
        {
            if (IsChild(pNode->m_Data))
                Children.Add(pNode->m_Data);
        }
        if (m_pPending != nullptr)
        {
            for (CActor* pChild : m_pPending->m_Arriving)
                Children.Add(pChild);
        }
        for (CActor* pChild : Children)
        {
            if (IsChild(pChild))
                DestroyChildActor(pChild);
        }
        return;
    }
    // One at a time from the first: freeing one may free its siblings (an
    // actor taking along what it carries), and the hooks may add more.
    for (;;)
    {
        CActor* pChild = nullptr;
        for (CActorNode* pNode = m_Node.GetFirstChild(); pNode != nullptr && pChild == nullptr;
             pNode = pNode->GetNextSibling())
        {
            if (IsChild(pNode->m_Data))
                pChild = pNode->m_Data;
        }
        if (pChild == nullptr && m_pPending != nullptr && !m_pPending->m_Arriving.empty())
            pChild = m_pPending->m_Arriving.front();
        if (pChild == nullptr)
            break;
        DestroyChildActor(pChild);
    }
    DestroyIdleRetired();
}

void CActor::UpdateInWalk(CActor* _pChild, float _fDeltaTime, uint64_t _uWalk)
{
    if (_pChild->m_uWalkSerial == _uWalk)
        return;
    _pChild->m_uWalkSerial = _uWalk;
    _pChild->m_bCalledByWalk = true;
    _pChild->Update(_fDeltaTime);
    // Not freed meanwhile: it was running. Cleared here too for an update
    // that never reached this class's.
    _pChild->m_bCalledByWalk = false;
}

void CActor::UpdateArriving(float _fDeltaTime, uint64_t _uWalk)
{
    // Handed here from a walk still under way, and not updated in this walk
    // yet: not in this list until that walk ends, but this actor's to update.
    // Each update may hand more over, or take them away: looked for anew.
    for (;;)
    {
        const std::vector<CActor*>& Arriving = m_pPending->m_Arriving;
        const auto oIter = std::find_if(Arriving.begin(), Arriving.end(),
                                        [_uWalk](const CActor* _pChild) { return _pChild->m_uWalkSerial != _uWalk; });
        if (oIter == Arriving.end())
            return;
        UpdateInWalk(*oIter, _fDeltaTime, _uWalk);
    }
}

bool CActor::Update(float _fDeltaTime)
{
    const CRunScope Running(*this);
    const CWalkScope Walk(!std::exchange(m_bCalledByWalk, false));
    // Retired since the last update, perhaps from inside their own states.
    DestroyIdleRetired();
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
    const uint64_t uWalk = g_uCurrentWalk;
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
        // One that left the list's owner (removed, destroyed or handed on)
        // is not this walk's to update any more; one handed here after its
        // update in this walk has had it.
        CActor* pChild = pNode->m_Data;
        if (pChild->m_pParentActor == this)
            UpdateInWalk(pChild, _fDeltaTime, uWalk);
        // Read after the update: the child may have appended siblings.
        pNode = pNode->GetNextSibling();
    }
    if (m_pPending != nullptr)
        UpdateArriving(_fDeltaTime, uWalk);
    m_bUpdatingChildren = false;
    ApplyDeferredRemovals();
    DestroyIdleRetired();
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
        // Deleted while it waited.
        if (pChild == nullptr)
            continue;
        m_Node.RemoveChild(&pChild->m_Node);
        pChild->OnParentChanged(this);
        OnChildRemoved(pChild);
        if (pChild->m_bToDelete)
        {
            DestroyOrRetire(pChild);
            continue;
        }
        // Handed over meanwhile: its new parent's list takes it now.
        CActor* pNewParent = pChild->m_pParentActor;
        if (pNewParent == nullptr)
            continue;
        pNewParent->RemoveArriving(pChild);
        pNewParent->m_Node.AddChildOnEnd(&pChild->m_Node);
    }
    m_ChildrenToRemove.Clear();
}
} // namespace Base
