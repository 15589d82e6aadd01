// The unit of the frame update: a state machine with a place in a tree of
// actors. Updating an actor runs its own state machine, then each child in
// order; children removed or destroyed meanwhile are detached afterwards.
// The tree owns what it updates: a parent deletes its children.
#pragma once

#include <memory>
#include <utility>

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
    bool Update(float _fDeltaTime) override;

    CActorNode* GetNode() const { return &m_Node; }
    CActor* GetParentActor() const;

    // Appended at once, even during an update: a child added while this actor
    // updates its children is updated in the same pass. Returns the child, or
    // null when the tree refuses it (reported): an actor that still has a
    // parent stays that parent's, so a refused one is let go, never deleted.
    // One handed back by a removal during its parent's update, and still
    // linked there, comes here when that update ends, as active as it was
    // before the removal: the hand-over made just after the update.
    // Meanwhile this actor owns it (destroyed, it takes the child along).
    CActor* AddChildActor(std::unique_ptr<CActor> _pChild);
    template <class T>
    T* AddChildActor(std::unique_ptr<T> _pChild)
    {
        T* pChild = _pChild.get();
        return AddChildActor(std::unique_ptr<CActor>(std::move(_pChild))) != nullptr ? pChild : nullptr;
    }
    // Hands the child back to the caller. During this actor's update the
    // child is switched off at once and unlinked after the last child has been
    // updated; it may be deleted meanwhile. A child already removed in this
    // update, or not this actor's (reported), gives null.
    [[nodiscard]] std::unique_ptr<CActor> RemoveChildActor(CActor* _pChild);
    // Detaches the child and deletes it with its whole subtree; the deletion
    // waits for the end of the update when one is running.
    void DestroyChildActor(CActor* _pChild);
    void DestroyAllChildActors();

protected:
    // Called on a child after it was attached to, or removed from, a parent.
    virtual void OnParentChanged(CActor* /*_pPreviousParent*/) {}
    // Called on the parent after a child was attached.
    virtual void OnChildAdded(CActor* /*_pChild*/) {}
    // Called on the parent after a child was removed.
    virtual void OnChildRemoved(CActor* /*_pChild*/) {}

private:
    // A child removed during the update, and where it goes once unlinked.
    struct SRemoval
    {
        CActor* m_pChild;
        // Set when it was handed to another parent meanwhile; a new parent
        // gone by then leaves it to be deleted.
        CHandle<CActor> m_NewParent;
        bool m_bWasActive;
    };

    bool IsChild(const CActor* _pChild, bool _bReport) const;
    SRemoval* FindRemoval(const CActor* _pChild);
    bool IsQueuedForRemoval(const CActor* _pChild) const;
    void ApplyDeferredRemovals();

    // Inside the actor rather than allocated apart: the parent's update walks
    // its children through their nodes, and a separate node was one more
    // cache miss per child per frame. Mutable as the tree's links change
    // through const actors' nodes (GetNode is const).
    mutable CActorNode m_Node;
    CArray<SRemoval> m_ChildrenToRemove;
    bool m_bToDelete = false;
    bool m_bUpdatingChildren = false;
};
} // namespace Base
