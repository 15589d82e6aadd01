// The intrusive tree every hierarchy is built from: a class T derives from
// CNode<T> and its objects link to each other directly (parent, first and last
// child, next and previous sibling), with no container. Children keep the
// order of addition. Siblings link both ways so that taking a child out costs
// the same however many siblings it has: a level's actor list holds thousands
// of creeps and towers, and shots and effects leave it every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Assert.h"
#include "base/Uncopyable.h"

namespace Base
{
template <class T>
class CNode : public IUncopyable
{
    BASE_DECLARE_TYPE(CNode, IUncopyable)

public:
    CNode() = default;
    // Destroying a node neither unlinks it nor touches its children: owners
    // call DestroyChild/DestroyChildren, the only operations that delete.
    ~CNode() override = default;

    T* GetParent() const { return m_pParent; }
    T* GetFirstChild() const { return m_pFirstChild; }
    T* GetLastChild() const { return m_pLastChild; }
    T* GetNextSibling() const { return m_pNextSibling; }
    T* GetPreviousSibling() const { return m_pPreviousSibling; }
    uint32_t GetChildCount() const { return m_ChildCount; }

    // Walks the list from the first child: linear in the index.
    T* GetChild(uint32_t _index) const
    {
        AssertMsg(_index < m_ChildCount, "_index < m_ChildCount", "Index out of bounds", "", 0);
        T* pChild = m_pFirstChild;
        for (uint32_t i = 0; i < _index && pChild != nullptr; ++i)
            pChild = Node(pChild)->m_pNextSibling;
        Assert(pChild != nullptr, "pChild", "", 0);
        return pChild;
    }

    void AddChildOnFront(T* _pChild)
    {
        if (!CanAdd(_pChild))
            return;
        CNode* pChild = Node(_pChild);
        pChild->m_pNextSibling = m_pFirstChild;
        pChild->m_pPreviousSibling = nullptr;
        if (m_pFirstChild != nullptr)
            Node(m_pFirstChild)->m_pPreviousSibling = _pChild;
        m_pFirstChild = _pChild;
        T* pPreviousParent = pChild->m_pParent;
        pChild->m_pParent = Self();
        pChild->OnParentChanged(pPreviousParent);
        if (m_pLastChild == nullptr)
            m_pLastChild = _pChild;
        ++m_ChildCount;
        OnChildAdded(_pChild);
    }

    void AddChildOnEnd(T* _pChild)
    {
        if (!CanAdd(_pChild))
            return;
        CNode* pChild = Node(_pChild);
        if (m_pLastChild != nullptr)
            Node(m_pLastChild)->m_pNextSibling = _pChild;
        else
            m_pFirstChild = _pChild;
        pChild->m_pPreviousSibling = m_pLastChild;
        m_pLastChild = _pChild;
        T* pPreviousParent = pChild->m_pParent;
        pChild->m_pNextSibling = nullptr;
        pChild->m_pParent = Self();
        pChild->OnParentChanged(pPreviousParent);
        ++m_ChildCount;
        OnChildAdded(_pChild);
    }

    // The child becomes a root without siblings; its own children stay with it.
    void RemoveChild(T* _pChild)
    {
        if (_pChild == nullptr)
        {
            AssertMsg(false, "_pChild != NULL", "Can't remove NULL child", "", 0);
            return;
        }
        CNode* pChild = Node(_pChild);
        if (pChild->m_pParent != Self())
        {
            AssertMsg(false, "_pChild->m_pParent == this",
                      "Removing a child that does not belong to current hierarchy", "", 0);
            return;
        }
        if (pChild == this)
        {
            AssertMsg(false, "_pChild != this", "Can't remove itself", "", 0);
            return;
        }

        OnChildRemoved(_pChild);

        T* pPredecessor = pChild->m_pPreviousSibling;
        T* pSuccessor = pChild->m_pNextSibling;
        if (pPredecessor != nullptr)
            Node(pPredecessor)->m_pNextSibling = pSuccessor;
        else
            m_pFirstChild = pSuccessor;
        if (pSuccessor != nullptr)
            Node(pSuccessor)->m_pPreviousSibling = pPredecessor;
        else
            m_pLastChild = pPredecessor;

        pChild->m_pNextSibling = nullptr;
        pChild->m_pPreviousSibling = nullptr;
        T* pPreviousParent = pChild->m_pParent;
        pChild->m_pParent = nullptr;
        pChild->OnParentChanged(pPreviousParent);
        --m_ChildCount;
    }

    // Deepest nodes go first, each node's children from first to last.
    void DestroyChild(T* _pChild)
    {
        if (_pChild == nullptr)
            return;
        CNode* pChild = Node(_pChild);
        while (pChild->m_pFirstChild != nullptr)
            pChild->DestroyChild(pChild->m_pFirstChild);
        RemoveChild(_pChild);
        delete _pChild;
    }

    void DestroyChildren()
    {
        while (m_pFirstChild != nullptr)
            DestroyChild(m_pFirstChild);
    }

    // Gives the tree under _pDestRoot the shape of this tree, breadth first.
    // Existing destination children are reused by position, missing ones are
    // created as default TDest nodes. _Step(pDest, pSource) fills one node
    // (copies data or converts it); it also runs on the two roots.
    template <class TDest, class TStep>
    void CopyStructureTo(TDest* _pDestRoot, TStep&& _Step) const
    {
        const void* pThis = this;
        if (_pDestRoot == nullptr || static_cast<const void*>(_pDestRoot) == pThis)
        {
            Assert(static_cast<const void*>(_pDestRoot) != pThis,
                   "reinterpret_cast<size_t>(_pDestRoot) != reinterpret_cast<size_t>(this)", "", 0);
            Assert(_pDestRoot != nullptr, "_pDestRoot != NULL", "", 0);
            return;
        }
        std::vector<const T*> Sources{static_cast<const T*>(this)};
        std::vector<TDest*> Destinations{_pDestRoot};
        _Step(_pDestRoot, Sources[0]);
        for (size_t i = 0; i < Sources.size(); ++i)
        {
            TDest* pDest = Destinations[i]->GetFirstChild();
            for (const T* pSource = Sources[i]->GetFirstChild(); pSource != nullptr;
                 pSource = pSource->GetNextSibling())
            {
                if (pDest == nullptr)
                {
                    pDest = new TDest();
                    Destinations[i]->AddChildOnEnd(pDest);
                }
                _Step(pDest, pSource);
                Sources.push_back(pSource);
                Destinations.push_back(pDest);
                pDest = pDest->GetNextSibling();
            }
        }
    }

    template <class TDest>
    void CopyStructureTo(TDest* _pDestRoot) const
    {
        CopyStructureTo(_pDestRoot, [](TDest*, const T*) {});
    }

    // Pre-order, depth first from this node, without recursion so deep trees
    // cannot exhaust the stack. _Visit(T*) returning false stops the walk;
    // the result tells whether the walk went to the end.
    template <class TVisit>
    bool VisitPreOrder(TVisit&& _Visit)
    {
        T* pNode = Self();
        while (pNode != nullptr)
        {
            if (!_Visit(pNode))
                return false;
            if (Node(pNode)->m_pFirstChild != nullptr)
            {
                pNode = Node(pNode)->m_pFirstChild;
                continue;
            }
            while (pNode != Self() && Node(pNode)->m_pNextSibling == nullptr)
                pNode = Node(pNode)->m_pParent;
            pNode = pNode == Self() ? nullptr : Node(pNode)->m_pNextSibling;
        }
        return true;
    }

protected:
    // Hooks for derived trees (the GUI windows use them); empty here.
    virtual void OnChildAdded(T* /*_pChild*/) {}
    virtual void OnChildRemoved(T* /*_pChild*/) {}
    virtual void OnParentChanged(T* /*_pPreviousParent*/) {}

private:
    static CNode* Node(T* _pNode) { return _pNode; }
    T* Self() { return static_cast<T*>(this); }

    // After a failed precondition the add is refused, so the links stay sound.
    bool CanAdd(T* _pChild)
    {
        if (_pChild == nullptr)
        {
            AssertMsg(false, "_pChild != NULL", "Can't add NULL child", "", 0);
            return false;
        }
        CNode* pChild = Node(_pChild);
        bool bValid = true;
        if (pChild->m_pParent == Self())
        {
            AssertMsg(false, "_pChild->m_pParent != this",
                      "Add a child that already belong to hierarchy", "", 0);
            bValid = false;
        }
        else if (pChild->m_pParent != nullptr)
        {
            AssertMsg(false, "_pChild->m_pParent == NULL",
                      "Add a child that already belong to another hierarchy", "", 0);
            bValid = false;
        }
        if (pChild == this)
        {
            Assert(false, "_pChild != this", "", 0);
            bValid = false;
        }
        else if (bValid)
        {
            // A root handed to a node of its own tree would become its own
            // ancestor: a loop out of every tree, never freed.
            for (const CNode* pAncestor = m_pParent != nullptr ? Node(m_pParent) : nullptr; pAncestor != nullptr;
                 pAncestor = pAncestor->m_pParent != nullptr ? Node(pAncestor->m_pParent) : nullptr)
            {
                if (pAncestor == pChild)
                {
                    AssertMsg(false, "!_pChild->IsAncestorOf(this)", "Add a child that is an ancestor of the node",
                              "", 0);
                    bValid = false;
                    break;
                }
            }
        }
        return bValid;
    }

    T* m_pParent = nullptr;
    T* m_pNextSibling = nullptr;
    T* m_pPreviousSibling = nullptr;
    T* m_pFirstChild = nullptr;
    T* m_pLastChild = nullptr;
    uint32_t m_ChildCount = 0;
};
} // namespace Base
