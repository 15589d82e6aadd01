#include "base/Actor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/State.h"
#include "tests/support/TestSupport.h"

using Base::CActor;

namespace
{
using CLog = std::vector<std::string>;

// A state that records its updates and may run one action from inside them.
class CScriptedState : public Base::CState
{
public:
    CScriptedState(CLog& _Log, const std::string& _strName) : m_Log(_Log), m_strName(_strName) {}
    bool Update(float _fDeltaTime) override
    {
        Base::CState::Update(_fDeltaTime);
        m_Log.push_back("update " + m_strName);
        if (m_Action)
        {
            // Runs once, so later passes only record.
            std::function<void()> Action = std::move(m_Action);
            m_Action = nullptr;
            Action();
        }
        return true;
    }

    std::function<void()> m_Action;

private:
    CLog& m_Log;
    std::string m_strName;
};

// A state that runs one action from inside its enter.
class CEnteringState : public Base::CState
{
public:
    explicit CEnteringState(std::function<void()> _Action) : m_Action(std::move(_Action)) {}
    void OnEnter(Base::CState* _pPrevious) override
    {
        Base::CState::OnEnter(_pPrevious);
        if (m_Action)
        {
            std::function<void()> Action = std::move(m_Action);
            m_Action = nullptr;
            Action();
        }
    }

private:
    std::function<void()> m_Action;
};

class CTestActor : public CActor
{
public:
    CTestActor(CLog& _Log, const std::string& _strName) : m_Log(_Log), m_strName(_strName)
    {
        m_pState = new CScriptedState(_Log, _strName);
        PushState(m_pState);
        Activate();
    }
    ~CTestActor() override { m_Log.push_back("delete " + m_strName); }

    // Lets a test run code inside this actor's next state update.
    void OnNextUpdate(std::function<void()> _Action) { m_pState->m_Action = std::move(_Action); }

    int m_iParentChanged = 0;
    int m_iChildAdded = 0;
    int m_iChildRemoved = 0;

protected:
    void OnParentChanged(CActor*) override { ++m_iParentChanged; }
    void OnChildAdded(CActor*) override { ++m_iChildAdded; }
    void OnChildRemoved(CActor*) override { ++m_iChildRemoved; }

private:
    CLog& m_Log;
    std::string m_strName;
    CScriptedState* m_pState;
};

// root
//   a
//     a1
//     a2
//   b
//     b1
//   c
class CTree
{
public:
    CTree()
    {
        m_pRoot = new CTestActor(m_Log, "root");
        m_pA = Add(m_pRoot, "a");
        m_pA1 = Add(m_pA, "a1");
        m_pA2 = Add(m_pA, "a2");
        m_pB = Add(m_pRoot, "b");
        m_pB1 = Add(m_pB, "b1");
        m_pC = Add(m_pRoot, "c");
    }
    ~CTree() { delete m_pRoot; }
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;

    CTestActor* Add(CTestActor* _pParent, const std::string& _strName)
    {
        return _pParent->AddChildActor(std::make_unique<CTestActor>(m_Log, _strName));
    }

    std::vector<std::string> Children(CActor* _pParent)
    {
        std::vector<std::string> Names;
        for (CActor::CActorNode* pNode = _pParent->GetNode()->GetFirstChild(); pNode != nullptr;
             pNode = pNode->GetNextSibling())
            Names.push_back(pNode->m_Data == m_pA   ? "a"
                            : pNode->m_Data == m_pB ? "b"
                            : pNode->m_Data == m_pC ? "c"
                                                    : "?");
        return Names;
    }

    CLog Update()
    {
        m_Log.clear();
        m_pRoot->Update(0.1f);
        return m_Log;
    }

    CLog m_Log;
    CTestActor* m_pRoot;
    CTestActor* m_pA;
    CTestActor* m_pA1;
    CTestActor* m_pA2;
    CTestActor* m_pB;
    CTestActor* m_pB1;
    CTestActor* m_pC;
};

class ActorTreeTest : public testing::Test, public CTree
{
};

TEST_F(ActorTreeTest, StateMachineFirstThenChildrenInOrder)
{
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update b",
                              "update b1", "update c"}));
    EXPECT_EQ(m_pA1->GetParentActor(), m_pA);
    EXPECT_EQ(m_pRoot->GetParentActor(), nullptr);
    EXPECT_EQ(m_pA->m_iChildAdded, 2);
    EXPECT_EQ(m_pA1->m_iParentChanged, 1);

    // An inactive actor stops the walk below it, even for active children.
    m_pA->Deactivate();
    EXPECT_FALSE(m_pA->Update(0.1f));
    EXPECT_EQ(Update(), (CLog{"update root", "update b", "update b1", "update c"}));
    m_pRoot->Deactivate();
    EXPECT_FALSE(m_pRoot->Update(0.1f));
    EXPECT_EQ(Update(), CLog{});
}

TEST_F(ActorTreeTest, ChildDestroyedDuringItsOwnUpdate)
{
    bool bChecked = false;
    m_pA->OnNextUpdate(
        [&]
        {
            m_pRoot->DestroyChildActor(m_pA);
            // Its children go at once; it is nobody's child any more, but stays
            // in the walk's list, switched off, without states.
            EXPECT_EQ(m_pA->GetParentActor(), nullptr);
            EXPECT_EQ(m_pA->GetNode()->GetParent(), m_pRoot->GetNode());
            EXPECT_EQ(m_pA->GetNode()->GetChildCount(), 0u);
            EXPECT_FALSE(m_pA->IsActive());
            EXPECT_EQ(m_pA->GetStateCount(), 0u);
            bChecked = true;
        });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "delete a1", "delete a2", "update b",
                              "update b1", "update c", "delete a"}));
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"b", "c"}));
    // Once when asked, once when the removal was applied.
    EXPECT_EQ(m_pRoot->m_iChildRemoved, 2);
    EXPECT_EQ(Update(), (CLog{"update root", "update b", "update b1", "update c"}));
}

TEST_F(ActorTreeTest, GrandchildDestroysItsParent)
{
    // a is updating its own children when it is destroyed: a2, switched off,
    // is skipped, and a's children go when a applies its removals, a itself
    // when the root applies its own.
    m_pA1->OnNextUpdate([&] { m_pRoot->DestroyChildActor(m_pA); });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "delete a1", "delete a2",
                              "update b", "update b1", "update c", "delete a"}));
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"b", "c"}));
}

TEST_F(ActorTreeTest, SiblingRemovedTwiceIsQueuedOnce)
{
    std::unique_ptr<CActor> pOwnedB;
    m_pA->OnNextUpdate(
        [&]
        {
            pOwnedB = m_pRoot->RemoveChildActor(m_pB);
            // Handed back once only.
            EXPECT_EQ(m_pRoot->RemoveChildActor(m_pB), nullptr);
            EXPECT_EQ(m_pB->GetParentActor(), nullptr);
        });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update c"}));
    EXPECT_EQ(m_pRoot->m_iChildRemoved, 3);
    EXPECT_EQ(m_pB->m_iParentChanged, 4);
    EXPECT_EQ(m_pB->GetParentActor(), nullptr);
    EXPECT_FALSE(m_pB->IsActive());
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"a", "c"}));
    // Removed, not destroyed: it belongs to the caller now.
    EXPECT_EQ(pOwnedB.get(), m_pB);
    EXPECT_EQ(m_pRoot->AddChildActor(std::move(pOwnedB)), m_pB);
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(ActorTreeTest, ChildHandedBackDuringAnUpdateIsItsNewOwners)
{
    TestSupport::CAssertionRecorder Recorder;
    std::unique_ptr<CActor> pOwnedC;
    m_pA->OnNextUpdate(
        [&]
        {
            // Dropped at once: still linked until the walk ends, gone with
            // its children without a report; the walk goes on past it.
            static_cast<void>(m_pRoot->RemoveChildActor(m_pB));
            EXPECT_EQ(m_Log.back(), "delete b1");
            pOwnedC = m_pRoot->RemoveChildActor(m_pC);
            // Its new owner's now: the parent neither destroys it ...
            m_pRoot->DestroyChildActor(m_pC);
            // ... nor takes it down with the others.
            m_pRoot->DestroyAllChildActors();
        });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "delete b", "delete b1", "delete a1",
                              "delete a2", "delete a"}));
    EXPECT_EQ(Recorder.GetCount(), 1u);
    EXPECT_TRUE(Recorder.Contains("Destroying a child that a removal has handed back"));
    EXPECT_EQ(m_pRoot->GetNode()->GetChildCount(), 0u);
    ASSERT_EQ(pOwnedC.get(), m_pC);
    EXPECT_EQ(m_pC->GetParentActor(), nullptr);
    EXPECT_FALSE(m_pC->IsActive());
}

// Handed to another parent during the walk, a child goes there once the walk
// is over, running again: the result of the same hand-over made just after
// the update. Its new parent owns it from then on, and updates it in this
// walk as it has yet to be.
TEST_F(ActorTreeTest, ChildHandedToAnotherParentDuringAnUpdate)
{
    TestSupport::CAssertionRecorder Recorder;
    m_pA->OnNextUpdate([&] { EXPECT_EQ(m_pB->AddChildActor(m_pRoot->RemoveChildActor(m_pC)), m_pC); });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update b", "update b1",
                              "update c"}));
    EXPECT_EQ(m_pC->GetParentActor(), m_pB);
    EXPECT_TRUE(m_pC->IsActive());
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m_pB->m_iChildAdded, 2);
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update b", "update b1",
                              "update c"}));
    EXPECT_EQ(Recorder.GetCount(), 0u);

    // A new parent destroyed before the walk ends takes the child with it,
    // whether it was destroyed after the hand-over or before.
    CTestActor* pD = Add(m_pRoot, "d");
    CTestActor* pE = Add(m_pRoot, "e");
    m_pA->OnNextUpdate(
        [&]
        {
            EXPECT_EQ(m_pA1->AddChildActor(m_pRoot->RemoveChildActor(pD)), pD);
            m_pA->DestroyChildActor(m_pA1);
            m_pRoot->DestroyChildActor(pE);
            EXPECT_EQ(pE->AddChildActor(m_pRoot->RemoveChildActor(m_pB)), m_pB);
        });
    const CLog Log = Update();
    for (const char* szDeleted : {"delete a1", "delete d", "delete e", "delete b", "delete b1", "delete c"})
        EXPECT_EQ(std::count(Log.begin(), Log.end(), szDeleted), 1) << szDeleted;
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"a"}));
    EXPECT_EQ(m_pA->GetNode()->GetChildCount(), 1u);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

// The walk looks a few children ahead of the one it updates: siblings there
// that leave and are freed meanwhile must never be read again.
TEST_F(ActorTreeTest, SiblingsAheadFreedDuringAnUpdate)
{
    CTestActor* pD = Add(m_pRoot, "d");
    CTestActor* pE = Add(m_pRoot, "e");
    Add(m_pRoot, "f");
    m_pB->OnNextUpdate(
        [&]
        {
            static_cast<void>(m_pRoot->RemoveChildActor(pE));
            static_cast<void>(m_pRoot->RemoveChildActor(pD));
        });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update b", "delete e",
                              "delete d", "update b1", "update c", "update f"}));
    EXPECT_EQ(m_pRoot->GetNode()->GetChildCount(), 4u);
}

TEST_F(ActorTreeTest, ActorsAddedDuringAnUpdate)
{
    m_pB->OnNextUpdate(
        [&]
        {
            Add(m_pRoot, "d");
            // a is behind the walk: its new child waits for the next pass.
            Add(m_pA, "a3");
        });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update b",
                              "update b1", "update c", "update d"}));
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a1", "update a2", "update a3",
                              "update b", "update b1", "update c", "update d"}));
}

TEST_F(ActorTreeTest, DestroyAllDuringAnUpdate)
{
    m_pB->OnNextUpdate([&] { m_pRoot->DestroyAllChildActors(); });
    const CLog Log = Update();
    EXPECT_EQ(Log,
              (CLog{"update root", "update a", "update a1", "update a2", "update b", "delete a1",
                    "delete a2", "delete b1", "delete a", "delete b", "delete c"}));
    EXPECT_EQ(m_pRoot->GetNode()->GetChildCount(), 0u);
}

TEST_F(ActorTreeTest, RemovalOutsideAnUpdate)
{
    const std::unique_ptr<CActor> pOwnedC = m_pRoot->RemoveChildActor(m_pC);
    EXPECT_EQ(pOwnedC.get(), m_pC);
    EXPECT_EQ(m_pC->GetParentActor(), nullptr);
    EXPECT_TRUE(m_pC->IsActive());
    EXPECT_EQ(m_pRoot->m_iChildRemoved, 1);
    EXPECT_EQ(m_pRoot->RemoveChildActor(nullptr), nullptr);
    EXPECT_EQ(m_pRoot->m_iChildRemoved, 1);

    m_pRoot->DestroyChildActor(m_pB);
    EXPECT_EQ(m_Log, (CLog{"delete b1", "delete b"}));
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"a"}));
}

TEST_F(ActorTreeTest, MisuseIsReportedAndRefused)
{
    TestSupport::CAssertionRecorder Recorder;
    // Not this actor's child: neither removed nor destroyed.
    m_pRoot->DestroyChildActor(m_pA1);
    EXPECT_EQ(m_pB->RemoveChildActor(m_pA1), nullptr);
    EXPECT_EQ(m_pA1->GetParentActor(), m_pA);
    EXPECT_TRUE(m_pA1->IsActive());
    EXPECT_EQ(Recorder.GetCount(), 2u);
    EXPECT_TRUE(Recorder.Contains("Removing a child that does not belong to current hierarchy"));

    // Still has a parent: refused by the tree, no hooks, and left to that
    // parent rather than deleted.
    EXPECT_EQ(m_pB->AddChildActor(std::unique_ptr<CActor>(m_pA1)), nullptr);
    EXPECT_EQ(m_pA1->GetParentActor(), m_pA);
    EXPECT_EQ(m_pB->m_iChildAdded, 1);
    EXPECT_TRUE(Recorder.Contains("Add a child that already belong to another hierarchy"));

    // Deleted while linked: reported, detached and freed with its children.
    Recorder.Clear();
    delete m_pA;
    EXPECT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"b", "c"}));
}

// Destroyed from inside a transition of its own machine, or of a machine
// below it, an actor leaves the tree at once and is freed once the
// transition is over, at its parent's next update: never inside the
// transition, which goes on writing into it.
TEST_F(ActorTreeTest, ActorDestroyedInsideItsOwnTransitionIsRetired)
{
    const struct
    {
        const char* m_szCase;
        const char* m_szEntering; // whose machine enters the acting state
        std::function<void(CTree&)> m_Act;
        std::vector<std::string> m_Gone;
        std::vector<std::string> m_Children; // the root's, just after
    } aCases[] = {
        {"itself, by its parent", "c", [](CTree& _T) { _T.m_pRoot->DestroyChildActor(_T.m_pC); }, {"c"},
         {"a", "b"}},
        {"its parent, by a child's enter", "b1", [](CTree& _T) { _T.m_pRoot->DestroyChildActor(_T.m_pB); },
         {"b", "b1"}, {"a", "c"}},
        {"every sibling, by one's enter", "a2", [](CTree& _T) { _T.m_pRoot->DestroyAllChildActors(); },
         {"a", "a1", "a2", "b", "b1", "c"}, {}},
        {"its grandparent, by its enter", "a1", [](CTree& _T) { _T.m_pRoot->DestroyChildActor(_T.m_pA); },
         {"a", "a1", "a2"}, {"b", "c"}},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        CTree Tree;
        TestSupport::CAssertionRecorder Recorder;
        const std::string strEntering = Case.m_szEntering;
        CTestActor* pEntering = strEntering == "c"    ? Tree.m_pC
                                : strEntering == "b1" ? Tree.m_pB1
                                : strEntering == "a1" ? Tree.m_pA1
                                                      : Tree.m_pA2;
        Tree.m_Log.clear();
        pEntering->PushState(new CEnteringState([&] { Case.m_Act(Tree); }));
        EXPECT_EQ(pEntering->GetParentActor(), nullptr);
        EXPECT_EQ(Tree.Children(Tree.m_pRoot), Case.m_Children);
        EXPECT_EQ(pEntering->GetNode()->GetParent(), nullptr);
        EXPECT_FALSE(pEntering->IsActive());
        CLog Freed = Tree.m_Log;
        EXPECT_EQ(std::count(Freed.begin(), Freed.end(), "delete " + strEntering), 0);
        const CLog Log = Tree.Update();
        Freed.insert(Freed.end(), Log.begin(), Log.end());
        for (const std::string& strGone : Case.m_Gone)
        {
            EXPECT_EQ(std::count(Log.begin(), Log.end(), "update " + strGone), 0) << strGone;
            EXPECT_EQ(std::count(Freed.begin(), Freed.end(), "delete " + strGone), 1) << strGone;
        }
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// Handed to a new parent during its old parent's update, a child is the new
// parent's when the hand-over returns: it names it, and the new parent
// destroys, removes or hands it on at once, as just after the update.
TEST_F(ActorTreeTest, HandOverDuringAnUpdateIsCompleteWhenItReturns)
{
    enum class EThen
    {
        Destroy,
        Remove,
        HandOn,
        DestroyNewParent,
    };
    const struct
    {
        const char* m_szCase;
        EThen m_Then;
    } aCases[] = {
        {"destroyed by the new parent", EThen::Destroy},
        {"removed by the new parent", EThen::Remove},
        {"handed on by the new parent", EThen::HandOn},
        {"the new parent destroyed", EThen::DestroyNewParent},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        CTree Tree;
        TestSupport::CAssertionRecorder Recorder;
        std::unique_ptr<CActor> pOwned;
        CTestActor* pC = Tree.m_pC;
        Tree.m_pA->OnNextUpdate(
            [&]
            {
                ASSERT_EQ(Tree.m_pB->AddChildActor(Tree.m_pRoot->RemoveChildActor(pC)), pC);
                EXPECT_EQ(pC->GetParentActor(), Tree.m_pB);
                EXPECT_TRUE(pC->IsActive());
                switch (Case.m_Then)
                {
                case EThen::Destroy:
                    Tree.m_pB->DestroyChildActor(pC);
                    break;
                case EThen::Remove:
                    pOwned = Tree.m_pB->RemoveChildActor(pC);
                    EXPECT_EQ(pOwned.get(), pC);
                    break;
                case EThen::HandOn:
                    EXPECT_EQ(Tree.m_pA1->AddChildActor(Tree.m_pB->RemoveChildActor(pC)), pC);
                    break;
                case EThen::DestroyNewParent:
                    Tree.m_pRoot->DestroyChildActor(Tree.m_pB);
                    break;
                }
                EXPECT_EQ(pC->GetParentActor(), Case.m_Then == EThen::HandOn ? Tree.m_pA1 : nullptr);
            });
        Tree.Update();
        EXPECT_EQ(Recorder.GetCount(), 0u);
        const long lFreed = std::count(Tree.m_Log.begin(), Tree.m_Log.end(), "delete c");
        EXPECT_EQ(lFreed, Case.m_Then == EThen::Destroy || Case.m_Then == EThen::DestroyNewParent ? 1 : 0);
        if (lFreed == 0)
        {
            EXPECT_EQ(pC->GetNode()->GetParent(), Case.m_Then == EThen::HandOn ? Tree.m_pA1->GetNode() : nullptr);
            EXPECT_EQ(pC->GetParentActor(), Case.m_Then == EThen::HandOn ? Tree.m_pA1 : nullptr);
        }
    }
}

// An actor handed to its own descendant is refused, whether it left its
// parent during an update or is a root.
TEST_F(ActorTreeTest, ActorHandedToItsOwnDescendantIsRefused)
{
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_EQ(m_pA1->AddChildActor(std::unique_ptr<CActor>(m_pRoot)), nullptr);
    EXPECT_EQ(m_pRoot->GetParentActor(), nullptr);
    EXPECT_EQ(m_pRoot->GetNode()->GetParent(), nullptr);
    EXPECT_TRUE(Recorder.Contains("Add a child that is an ancestor of the node"));

    Recorder.Clear();
    std::unique_ptr<CActor> pOwnedA;
    m_pB->OnNextUpdate(
        [&]
        {
            pOwnedA = m_pRoot->RemoveChildActor(m_pA);
            EXPECT_EQ(m_pA1->AddChildActor(std::move(pOwnedA)), nullptr);
        });
    Update();
    EXPECT_EQ(Recorder.GetCount(), 1u);
    EXPECT_TRUE(Recorder.Contains("Add a child that is an ancestor of the node"));
    EXPECT_EQ(m_pA->GetParentActor(), nullptr);
    EXPECT_EQ(m_pA->GetNode()->GetParent(), nullptr);
    EXPECT_EQ(m_pA1->GetNode()->GetParent(), m_pA->GetNode());
    EXPECT_EQ(Children(m_pRoot), (std::vector<std::string>{"b", "c"}));
    // Refused and so let go: the caller gave it away, and it is still whole.
    delete m_pA;
}

// An actor updated once in a walk is not updated again in it, wherever it is
// handed; one not yet updated is updated once, by the walk of its owner at
// the time. Each case against the same acts made just after the update.
TEST_F(ActorTreeTest, ActorHandedDuringAWalkIsUpdatedOncePerFrame)
{
    using CTreeAct = std::function<void(CTree&, std::unique_ptr<CActor>&)>;
    const struct
    {
        const char* m_szCase;
        // Whose update acts (in walk order: a, a1, b, c ...).
        CTestActor* CTree::*m_pActing;
        CTreeAct m_Act;
        const char* m_szWatched;
        long m_lThisFrame;
    } aCases[] = {
        // Walked, then handed to a parent the walk has yet to reach.
        {"handed ahead after its update", &CTree::m_pB,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         { EXPECT_EQ(_Tree.m_pRoot->AddChildActor(_Tree.m_pA->RemoveChildActor(_Tree.m_pA1)), _Tree.m_pA1); },
         "a1", 1},
        {"handing itself ahead", &CTree::m_pA1,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         { EXPECT_EQ(_Tree.m_pC->AddChildActor(_Tree.m_pA->RemoveChildActor(_Tree.m_pA1)), _Tree.m_pA1); },
         "a1", 1},
        {"removed during its parent's walk, added ahead after it", &CTree::m_pA2,
         [](CTree& _Tree, std::unique_ptr<CActor>& _pHeld) { _pHeld = _Tree.m_pA->RemoveChildActor(_Tree.m_pA1); },
         "a1", 1},
        // Not walked yet, handed to a parent the walk has passed: its turn
        // in this frame is gone, as the walk has.
        {"handed behind before its update", &CTree::m_pB,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         { EXPECT_EQ(_Tree.m_pA->AddChildActor(_Tree.m_pRoot->RemoveChildActor(_Tree.m_pC)), _Tree.m_pC); },
         "c", 0},
        // Not walked yet, handed ahead: still in its old parent's list until
        // that walk ends, updated by its new parent's.
        {"handed ahead before its update", &CTree::m_pA,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         { EXPECT_EQ(_Tree.m_pB->AddChildActor(_Tree.m_pRoot->RemoveChildActor(_Tree.m_pC)), _Tree.m_pC); },
         "c", 1},
        {"handed ahead out of a walk under way", &CTree::m_pA1,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         { EXPECT_EQ(_Tree.m_pB1->AddChildActor(_Tree.m_pA->RemoveChildActor(_Tree.m_pA2)), _Tree.m_pA2); },
         "a2", 1},
        {"handed ahead twice before its update", &CTree::m_pA,
         [](CTree& _Tree, std::unique_ptr<CActor>&)
         {
             EXPECT_EQ(_Tree.m_pB->AddChildActor(_Tree.m_pRoot->RemoveChildActor(_Tree.m_pC)), _Tree.m_pC);
             EXPECT_EQ(_Tree.m_pB1->AddChildActor(_Tree.m_pB->RemoveChildActor(_Tree.m_pC)), _Tree.m_pC);
         },
         "c", 1},
        // An update asked for by hand is a walk of its own, as it would be
        // just after this one.
        {"updated by hand after its update", &CTree::m_pB,
         [](CTree& _Tree, std::unique_ptr<CActor>&) { EXPECT_TRUE(_Tree.m_pA->Update(0.1f)); }, "a1", 2},
        {"updated by hand before its update", &CTree::m_pB,
         [](CTree& _Tree, std::unique_ptr<CActor>&) { EXPECT_TRUE(_Tree.m_pC->Update(0.1f)); }, "c", 2},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        CTree Tree;
        std::unique_ptr<CActor> pHeld;
        (Tree.*Case.m_pActing)->OnNextUpdate([&] { Case.m_Act(Tree, pHeld); });
        if (Case.m_pActing == &CTree::m_pA2)
        {
            // Switched off by the removal during the walk: switched on again.
            Tree.m_pB->OnNextUpdate(
                [&]
                {
                    EXPECT_EQ(Tree.m_pC->AddChildActor(std::move(pHeld)), Tree.m_pA1);
                    Tree.m_pA1->Activate();
                });
        }
        const std::string strUpdate = std::string("update ") + Case.m_szWatched;
        const CLog Log = Tree.Update();
        EXPECT_EQ(std::count(Log.begin(), Log.end(), strUpdate), Case.m_lThisFrame);
        // Every other actor once, as ever.
        for (const char* szName : {"root", "a", "a1", "a2", "b", "b1", "c"})
        {
            if (std::string(szName) != Case.m_szWatched && Case.m_lThisFrame != 2)
            {
                EXPECT_EQ(std::count(Log.begin(), Log.end(), std::string("update ") + szName), 1) << szName;
            }
        }
        // The next walk finds it where it was handed, once.
        const CLog Next = Tree.Update();
        EXPECT_EQ(std::count(Next.begin(), Next.end(), strUpdate), 1);
        EXPECT_EQ(Next.size(), 7u);
    }
}

// A frame is one walk from the top: a second update of the root is another
// walk, whoever was handed where in the first.
TEST_F(ActorTreeTest, EachUpdateOfTheRootIsAWalk)
{
    m_pB->OnNextUpdate([&] { EXPECT_EQ(m_pRoot->AddChildActor(m_pA->RemoveChildActor(m_pA1)), m_pA1); });
    Update();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a2", "update b", "update b1", "update c",
                                  "update a1"}));

    // A walk started by an actor's update, around a tree of its own, goes
    // on its own way: it is updated once per walk whatever the outer walk
    // did, and the outer walk goes on with its own.
    CLog Other;
    auto pOther = std::make_unique<CTestActor>(Other, "other");
    CTestActor* pOtherChild = pOther->AddChildActor(std::make_unique<CTestActor>(Other, "other child"));
    pOther->AddChildActor(std::make_unique<CTestActor>(Other, "other last"));
    m_pA->OnNextUpdate(
        [&]
        {
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(pOther->Update(0.1f));
        });
    pOtherChild->OnNextUpdate(
        [&] { EXPECT_EQ(pOther->AddChildActor(pOther->RemoveChildActor(pOtherChild)), pOtherChild); });
    EXPECT_EQ(Update(), (CLog{"update root", "update a", "update a2", "update b", "update b1", "update c",
                              "update a1"}));
    EXPECT_EQ(Other, (CLog{"update other", "update other child", "update other last", "update other",
                           "update other last", "update other child"}));
}

// A child's update may make its parent destroy every child at once: each
// removal queued during the walk is found without searching the whole queue.
TEST(ActorTest, ChildrenDestroyedDuringTheWalkAreQueuedWithoutSearchingTheQueue)
{
    constexpr size_t kChildren = 2000;
    CLog Log;
    CTestActor Root(Log, "root");
    std::vector<CTestActor*> Children;
    for (size_t i = 0; i < kChildren; ++i)
        Children.push_back(Root.AddChildActor(std::make_unique<CTestActor>(Log, "child")));
    Children.front()->OnNextUpdate([&] {
        for (CTestActor* pChild : Children)
            Root.DestroyChildActor(pChild);
    });
    const uint64_t uBefore = CActor::GetRemovalsLookedAt();
    EXPECT_TRUE(Root.Update(0.1f));
    EXPECT_LE(CActor::GetRemovalsLookedAt() - uBefore, uint64_t(4 * kChildren));
    EXPECT_EQ(Root.GetNode()->GetChildCount(), 0u);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "delete child"), static_cast<std::ptrdiff_t>(kChildren));
}

TEST(ActorTest, Identity)
{
    CActor Actor;
    EXPECT_TRUE(Actor.IsTypeOf(CActor::GetStaticType()));
    EXPECT_TRUE(Actor.IsTypeOf(Base::CStateMachine::GetStaticType()));
    EXPECT_FALSE(Actor.IsActive());
    EXPECT_EQ(Actor.GetNode()->m_Data, &Actor);
    EXPECT_EQ(Actor.GetNode()->GetParent(), nullptr);
    EXPECT_TRUE(Actor.Update(0.0f) == false);
}
} // namespace
