// The unit of the frame update: a state machine with a place in a tree of
// actors. Updating an actor runs its own state machine, then each child in
// order; children removed or destroyed meanwhile leave the walk's list
// afterwards. The tree owns what it updates: a parent deletes its children.
//
// Every change of ownership is complete when the call returns, whatever runs
// at the time: the child names its new parent (or none), and its new parent
// may destroy, remove or hand it on at once. Only the walk's own list keeps
// a departing child linked until the walk is over. An actor is never freed
// while one of its methods runs or a machine of its subtree is in a
// transition: destroying it then retires it (off the tree, switched off,
// without states) and its former parent frees it at the first safe point,
// the start or the end of one of the parent's updates.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/Array.h"
#include "base/DataNode.h"
#include "base/Handle.h"
#include "base/StateMachine.h"

namespace Base
{
class CActor : public CStateMachine, public CHandled<CActor>
{
    BASE_DECLARE_TYPE(CActor, CStateMachine)
public:
    using CActorNode = CDataNode<CActor*>;

    // A new actor is inactive, without parent or children.
    CActor();
    // Actors are destroyed by their parent's DestroyChildActor, by whoever a
    // removal handed them to, or are roots. One deleted otherwise is still
    // detached from its parent (reported) and takes its children with it, so
    // no node is left pointing at freed memory. Its handle (CHandle<CActor>)
    // stops resolving as the destruction starts.
    ~CActor() override;

    // False when inactive (the children are then not updated either).
    // Called by anyone but its parent's walk, it starts a walk of its own,
    // in which no actor is updated twice, whatever is handed where meanwhile:
    // one handed on ahead of the walk after its update is not updated again,
    // one handed on before its update is updated by its new parent's walk,
    // and one handed to a parent the walk has passed waits for the next.
    bool Update(float _fDeltaTime) override;

    // The walk's list: a child that left during its parent's update stays
    // in it, switched off, until that update ends.
    CActorNode* GetNode() const { return &m_Node; }
    // The owner, at once: the new parent as soon as a hand-over returns, null
    // as soon as a removal or destruction returns.
    CActor* GetParentActor() const { return m_pParentActor; }

    // Appended at once, even during an update: a child added while this actor
    // updates its children is updated in the same pass. Returns the child, or
    // null when it is refused (reported): an actor that still has a parent
    // stays that parent's, and one that is this actor or an ancestor of it
    // would close a loop; either way it is let go, never deleted.
    // One handed back by a removal during its old parent's update is this
    // actor's at once, as active as it was before the removal; it leaves the
    // old parent's list for this one when that update ends.
    CActor* AddChildActor(std::unique_ptr<CActor> _pChild);
    template <class T>
    T* AddChildActor(std::unique_ptr<T> _pChild)
    {
        T* pChild = _pChild.get();
        return AddChildActor(std::unique_ptr<CActor>(std::move(_pChild))) != nullptr ? pChild : nullptr;
    }
    // Hands the child back to the caller. During this actor's update the
    // child is switched off at once and leaves the list after the last child
    // has been updated; it may be deleted meanwhile. A child not this actor's
    // gives null (reported, unless this update's removal already handed it
    // back).
    [[nodiscard]] std::unique_ptr<CActor> RemoveChildActor(CActor* _pChild);
    // Detaches the child and deletes it with its whole subtree; a child that
    // is running (IsRunning) is retired instead and freed once it is not.
    void DestroyChildActor(CActor* _pChild);
    void DestroyAllChildActors();

    // True while one of the methods of this actor or of an actor below it
    // runs (an update, or one a derived class marks with CRunScope), or the
    // machine of one of them is in a transition: deleting it now would free
    // what is running.
    bool IsRunning() const;

    // The entries of the lists of children waiting for their removal looked
    // at to find one, by every actor so far.
    static uint64_t GetRemovalsLookedAt();

protected:
    // Marks one of a derived actor's own methods as running (one that raises
    // events whose handlers may destroy the actor).
    class CRunScope
    {
    public:
        explicit CRunScope(CActor& _Actor) : m_Actor(_Actor) { ++m_Actor.m_uRunDepth; }
        ~CRunScope() { --m_Actor.m_uRunDepth; }
        CRunScope(const CRunScope&) = delete;
        CRunScope& operator=(const CRunScope&) = delete;

    private:
        CActor& m_Actor;
    };

    // Called on a child after it was attached to, or removed from, a parent.
    virtual void OnParentChanged(CActor* /*_pPreviousParent*/) {}
    // Called on the parent after a child was attached.
    virtual void OnChildAdded(CActor* /*_pChild*/) {}
    // Called on the parent after a child was removed.
    virtual void OnChildRemoved(CActor* /*_pChild*/) {}

private:
    // A child that left during the update, still in the walk's list.
    struct SRemoval
    {
        CActor* m_pChild;
        bool m_bWasActive;
    };
    // Made when first needed: few actors ever adopt a child from another
    // walk or retire one.
    struct SPending
    {
        // This actor's children still in another actor's walk list.
        std::vector<CActor*> m_Arriving;
        // Destroyed while running: owned here until they are not.
        std::vector<CActor*> m_Retired;
    };

    bool IsChild(const CActor* _pChild) const { return _pChild != nullptr && _pChild->m_pParentActor == this; }
    // A child this update's removal handed back or destroyed, not since
    // adopted: still in the list, no longer this actor's.
    bool IsLeaving(const CActor* _pChild) const;
    SRemoval* FindRemoval(const CActor* _pChild);
    bool IsAncestorOrSelf(const CActor* _pActor) const;
    SPending& Pending();
    bool RemoveArriving(CActor* _pChild);
    // Out of the walk's list now, or queued when this actor is walking it.
    void Unlink(CActor* _pChild);
    void DestroyOrRetire(CActor* _pChild);
    void DestroyIdleRetired();
    void ApplyDeferredRemovals();
    // The walk's step for one child: updated unless this walk already did.
    static void UpdateInWalk(CActor* _pChild, float _fDeltaTime, uint64_t _uWalk);
    void UpdateArriving(float _fDeltaTime, uint64_t _uWalk);

    // Inside the actor rather than allocated apart: the parent's update walks
    // its children through their nodes, and a separate node was one more
    // cache miss per child per frame. Mutable as the tree's links change
    // through const actors' nodes (GetNode is const).
    mutable CActorNode m_Node;
    CActor* m_pParentActor = nullptr;
    CArray<SRemoval> m_ChildrenToRemove;
    std::unique_ptr<SPending> m_pPending;
    // The walk in which a parent's walk last updated this actor (0: none):
    // one handed during a walk to a parent that walk has yet to reach has
    // had its update of the frame.
    uint64_t m_uWalkSerial = 0;
    uint32_t m_uRunDepth = 0;
    // Where this actor's entry sits in its list parent's m_ChildrenToRemove
    // while it waits there.
    uint32_t m_uRemovalSlot = 0;
    bool m_bToDelete = false;
    bool m_bUpdatingChildren = false;
    // Set by the parent's walk for the call it makes: the update goes on
    // with that walk instead of starting one.
    bool m_bCalledByWalk = false;
};
} // namespace Base
