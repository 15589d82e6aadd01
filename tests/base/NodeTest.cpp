/*
 * Exercises a tree of linked nodes through a node type that writes what its hooks saw into one
 * shared log. The links are checked by walking a parent's children, the hooks by comparing the
 * log, which is emptied when the fixture is built and again after setup that should not count. The
 * fixture's nodes are plain members, so the tree must not delete them: a test unlinks nested ones
 * itself, and the fixture unlinks what is left directly under its two roots. Destruction and
 * structure copying work on heap nodes, which the tree deletes.
 */
#include "base/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataNode.h"
#include "tests/support/TestSupport.h"

namespace
{
// One log for all nodes, so events of different nodes keep their relative order. Being a
// function-local static, it outlives each fixture, and nodes destroyed at the end of a test can
// still write to it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

// A node that names itself and records what its hooks saw.
class CNamedNode : public Base::CNode<CNamedNode>
{
public:
    explicit CNamedNode(std::string _strName = "") : m_strName(std::move(_strName)) {}
    // Written for every destroyed node, members and locals included, not just for those the tree
    // deletes.
    ~CNamedNode() override { Events().push_back("delete " + m_strName); }

    std::string m_strName;

protected:
    // The count is read inside the hook to show that the child is already part of the list: the
    // first child added reports 1, not 0.
    void OnChildAdded(CNamedNode* _pChild) override
    {
        Events().push_back(m_strName + " added " + _pChild->m_strName + " count " +
                           std::to_string(GetChildCount()));
    }
    // Tells whether the child still points at this parent, since the hook has to run before the
    // links are cut.
    void OnChildRemoved(CNamedNode* _pChild) override
    {
        Events().push_back(m_strName + " removing " + _pChild->m_strName + " linked " +
                           (_pChild->GetParent() == this ? "yes" : "no"));
    }
    // Runs on both adding and removing. An added node had no parent and reports null; a removed
    // one reports the parent it just lost.
    void OnParentChanged(CNamedNode* _pPrevious) override
    {
        Events().push_back(m_strName + " parent was " + (_pPrevious ? _pPrevious->m_strName : "null"));
    }
};

// The child names in list order, checking every link invariant on the way
// (the backward links too).
std::string Children(const CNamedNode& _Parent)
{
    std::string strNames;
    unsigned uCount = 0;
    const CNamedNode* pLast = nullptr;
    for (CNamedNode* pChild = _Parent.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        // EXPECT rather than ASSERT, so one bad link is reported with the child's name and the
        // walk still returns the whole order.
        EXPECT_EQ(pChild->GetParent(), &_Parent) << pChild->m_strName;
        EXPECT_EQ(pChild->GetPreviousSibling(), pLast) << pChild->m_strName;
        strNames += pChild->m_strName;
        pLast = pChild;
        ++uCount;
    }
    // For a childless parent the loop does not run, so this demands a count of 0 and a null last
    // child.
    EXPECT_EQ(uCount, _Parent.GetChildCount());
    EXPECT_EQ(pLast, _Parent.GetLastChild());
    return strNames;
}

class NodeTest : public testing::Test
{
public:
    // Needed because the nodes of the previous test logged their deletion after that test had
    // ended.
    NodeTest() { Events().clear(); }
    ~NodeTest() override
    {
        // Unlinks the direct children of R and O before the members are destroyed, m_Nodes first
        // as the last declared. Deeper levels are not reached, so a test that hangs a node under
        // one of m_Nodes has to take it off itself.
        for (CNamedNode* pNode : {&m_Root, &m_Other})
        {
            while (pNode->GetFirstChild() != nullptr)
                pNode->RemoveChild(pNode->GetFirstChild());
        }
    }

    // Public so the table-driven cases can reach them.
    CNamedNode m_Root{"R"};
    CNamedNode m_Other{"O"};
    // The elements are built in place from these expressions, so no node is copied and no
    // temporary logs a deletion. The names follow the index, which lets the mixed test turn a
    // letter into a position.
    CNamedNode m_Nodes[5]{CNamedNode("a"), CNamedNode("b"), CNamedNode("c"), CNamedNode("d"),
                          CNamedNode("e")};
};

TEST_F(NodeTest, AddKeepsOrderAndLinks)
{
    struct SCase
    {
        const char* m_szOps; // 'F' adds the next node on the front, 'E' at the end
        const char* m_szOrder;
    };
    // "EFEF" goes a, ba, bac, dbac: a and c join at the end, b and d at the front.
    const SCase Cases[] = {{"F", "a"}, {"E", "a"}, {"EEE", "abc"}, {"FFF", "cba"}, {"EFEF", "dbac"}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szOps);
        // Made anew for each case. Declared before the nodes, the root is also destroyed after
        // them, which is why it is emptied at the end of the loop.
        CNamedNode Root("R");
        CNamedNode Nodes[4]{CNamedNode("a"), CNamedNode("b"), CNamedNode("c"), CNamedNode("d")};
        // The operation at position i takes node i, so a case can hold at most four letters.
        for (size_t i = 0; Case.m_szOps[i] != 0; ++i)
        {
            if (Case.m_szOps[i] == 'F')
                Root.AddChildOnFront(&Nodes[i]);
            else
                Root.AddChildOnEnd(&Nodes[i]);
        }
        EXPECT_EQ(Children(Root), Case.m_szOrder);
        while (Root.GetFirstChild() != nullptr)
            Root.RemoveChild(Root.GetFirstChild());
    }
}

TEST_F(NodeTest, HooksSeeTheTreeAtTheRightMoment)
{
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Root.AddChildOnFront(&m_Nodes[1]);
    m_Root.RemoveChild(&m_Nodes[0]);
    // On adding, the child hears of its new parent before the parent hears of the child. On
    // removing, the parent comes first, while the link is still there, and the child second.
    const std::vector<std::string> Expected{
        "a parent was null",   "R added a count 1", "b parent was null",
        "R added b count 2",   "R removing a linked yes", "a parent was R",
    };
    EXPECT_EQ(Events(), Expected);
}

TEST_F(NodeTest, RemoveRelinksNeighbours)
{
    struct SCase
    {
        unsigned m_uCount;
        unsigned m_uRemoved;
        const char* m_szLeft;
    };
    // The sole child, then the first, middle and last of three. Taking b out of the middle must
    // join a and c in both directions, which the walk in Children checks.
    const SCase Cases[] = {{1, 0, ""}, {3, 0, "bc"}, {3, 1, "ac"}, {3, 2, "ab"}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.m_uCount) + " remove " + std::to_string(Case.m_uRemoved));
        for (unsigned i = 0; i < Case.m_uCount; ++i)
            m_Root.AddChildOnEnd(&m_Nodes[i]);
        CNamedNode& Removed = m_Nodes[Case.m_uRemoved];
        // Node e is free for this, since the cases add at most three nodes to the root.
        Removed.AddChildOnEnd(&m_Nodes[4]);

        m_Root.RemoveChild(&Removed);
        EXPECT_EQ(Children(m_Root), Case.m_szLeft);
        EXPECT_EQ(Removed.GetParent(), nullptr);
        EXPECT_EQ(Removed.GetNextSibling(), nullptr);
        EXPECT_EQ(Removed.GetPreviousSibling(), nullptr);
        EXPECT_EQ(Children(Removed), "e"); // its own children stay attached

        // Without this e would still have a parent in the next case, and adding it again would be
        // refused.
        Removed.RemoveChild(&m_Nodes[4]);
        while (m_Root.GetFirstChild() != nullptr)
            m_Root.RemoveChild(m_Root.GetFirstChild());
    }
}

// Removals anywhere in the list mixed with additions at both ends, nodes
// coming back after a removal: the links stay sound both ways.
TEST_F(NodeTest, MixedAddsAndRemovesKeepTheLinks)
{
    struct SCase
    {
        // '>' adds the node named next at the end, '<' on the front, '-' removes it.
        const char* m_szOps;
        const char* m_szOrder;
    };
    // The sixth case goes abcd, acd, ad, adb, cadb, so b and c return at other places than they
    // left. The last one empties the list from its tail.
    const SCase Cases[] = {
        {">a>b>c-b", "ac"},          {">a>b>c-c>d", "abd"},       {">a>b>c-a<d", "dbc"},
        {">a-a>a", "a"},             {">a>b-a-b<c", "c"},         {">a>b>c>d-b-c>b<c", "cadb"},
        {"<a<b<c-b>b-a", "cb"},      {">a>b>c>d>e-e-d-c-b-a", ""},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szOps);
        // Each operation is two characters, the action and the node's letter.
        for (size_t i = 0; Case.m_szOps[i] != 0; i += 2)
        {
            CNamedNode* pNode = &m_Nodes[Case.m_szOps[i + 1] - 'a'];
            if (Case.m_szOps[i] == '>')
                m_Root.AddChildOnEnd(pNode);
            else if (Case.m_szOps[i] == '<')
                m_Root.AddChildOnFront(pNode);
            else
            {
                m_Root.RemoveChild(pNode);
                // A removed node must not keep old neighbours, or they would come back with it
                // when it is added again.
                EXPECT_EQ(pNode->GetPreviousSibling(), nullptr);
                EXPECT_EQ(pNode->GetNextSibling(), nullptr);
            }
            // Called for its link checks alone; the order is compared once the whole sequence has
            // run.
            Children(m_Root);
        }
        EXPECT_EQ(Children(m_Root), Case.m_szOrder);
        while (m_Root.GetFirstChild() != nullptr)
            m_Root.RemoveChild(m_Root.GetFirstChild());
    }
}

TEST_F(NodeTest, ReparentThroughRemoveAndAdd)
{
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Root.AddChildOnEnd(&m_Nodes[1]);
    // Gives b a child, to show that a subtree moves along with its root.
    m_Nodes[1].AddChildOnEnd(&m_Nodes[2]);
    Events().clear();

    // Removing comes first because a node that still has a parent is refused by the add methods.
    m_Root.RemoveChild(&m_Nodes[1]);
    m_Other.AddChildOnFront(&m_Nodes[1]);
    EXPECT_EQ(Children(m_Root), "a");
    EXPECT_EQ(Children(m_Other), "b");
    EXPECT_EQ(m_Nodes[2].GetParent(), &m_Nodes[1]);
    // The move is two separate steps to b: it loses R and reports R, then gains O and reports
    // null.
    const std::vector<std::string> Expected{"R removing b linked yes", "b parent was R",
                                            "b parent was null", "O added b count 1"};
    EXPECT_EQ(Events(), Expected);
    m_Nodes[1].RemoveChild(&m_Nodes[2]);
}

TEST_F(NodeTest, BrokenPreconditionsAreReportedAndRefused)
{
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Other.AddChildOnEnd(&m_Nodes[1]);
    struct SCase
    {
        const char* m_szName;
        // Lambdas without captures convert to a plain function pointer, so the fixture is handed
        // in as an argument.
        void (*m_pAction)(NodeTest&);
        const char* m_szReport;
    };
    // One report per case also fixes the order of the checks. Node a, already under R, fails the
    // check for this parent before the one for another parent. R itself has no parent, so it
    // passes both and is stopped by the identity or the ancestor check.
    const SCase Cases[] = {
        {"add null", [](NodeTest& T) { T.m_Root.AddChildOnEnd(nullptr); },
         "_pChild != NULL failed\n Can't add NULL child \nin  at line 0"},
        {"add own child", [](NodeTest& T) { T.m_Root.AddChildOnFront(&T.m_Nodes[0]); },
         "_pChild->m_pParent != this failed\n Add a child that already belong to hierarchy \nin  at line 0"},
        {"add other's child", [](NodeTest& T) { T.m_Root.AddChildOnEnd(&T.m_Nodes[1]); },
         "_pChild->m_pParent == NULL failed\n Add a child that already belong to another hierarchy \nin  at line 0"},
        {"add itself", [](NodeTest& T) { T.m_Root.AddChildOnEnd(&T.m_Root); },
         "_pChild != this failed\n  \nin  at line 0"},
        {"add own parent", [](NodeTest& T) { T.m_Nodes[0].AddChildOnFront(&T.m_Root); },
         "!_pChild->IsAncestorOf(this) failed\n Add a child that is an ancestor of the node \nin  at line 0"},
        {"remove null", [](NodeTest& T) { T.m_Root.RemoveChild(nullptr); },
         "_pChild != NULL failed\n Can't remove NULL child \nin  at line 0"},
        {"remove other's child", [](NodeTest& T) { T.m_Root.RemoveChild(&T.m_Nodes[1]); },
         "_pChild->m_pParent == this failed\n Removing a child that does not belong to current hierarchy \nin  at line 0"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        Events().clear();
        Case.m_pAction(*this);
        // ASSERT, because the next line reads the first report.
        ASSERT_EQ(Recorder.GetCount(), 1u);
        EXPECT_EQ(Recorder.GetReports()[0], Case.m_szReport);
        // A refused call must not run a hook, and the lists and R's missing parent below must be
        // as they were.
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(Children(m_Root), "a");
        EXPECT_EQ(Children(m_Other), "b");
        EXPECT_EQ(m_Root.GetParent(), nullptr);
    }
}

// A root handed to a node deep in its own tree would close a loop: the two
// would be each other's ancestors, out of every tree, never freed.
TEST_F(NodeTest, AnAncestorIsRefusedAtAnyDepth)
{
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Nodes[0].AddChildOnEnd(&m_Nodes[1]);
    m_Nodes[1].AddChildOnEnd(&m_Nodes[2]);
    Events().clear();
    TestSupport::CAssertionRecorder Recorder;
    // R is three levels above c and two above b, so looking at the direct parent alone would miss
    // both.
    m_Nodes[2].AddChildOnEnd(&m_Root);
    m_Nodes[1].AddChildOnFront(&m_Root);
    EXPECT_EQ(Recorder.GetCount(), 2u);
    EXPECT_TRUE(Recorder.Contains("Add a child that is an ancestor of the node"));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_Root.GetParent(), nullptr);
    EXPECT_EQ(Children(m_Nodes[2]), "");
    EXPECT_EQ(Children(m_Nodes[1]), "c");
    // Taken out of the root's tree, b is no longer below it.
    m_Nodes[0].RemoveChild(&m_Nodes[1]);
    // Allowed although R was above b before: the check goes by the present links, and b comes back
    // with c still below it.
    m_Root.AddChildOnEnd(&m_Nodes[1]);
    EXPECT_EQ(Children(m_Root), "ab");
    // Restore plain links before the fixture unwinds.
    if (m_Root.GetParent() != nullptr)
        m_Root.GetParent()->RemoveChild(&m_Root);
    // c hangs under b, out of the fixture's reach; a and b are direct children of R.
    m_Nodes[1].RemoveChild(&m_Nodes[2]);
}

TEST_F(NodeTest, GetChildByPosition)
{
    for (int i = 0; i < 3; ++i)
        m_Root.AddChildOnEnd(&m_Nodes[i]);
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_EQ(m_Root.GetChild(0), &m_Nodes[0]);
    EXPECT_EQ(m_Root.GetChild(2), &m_Nodes[2]);
    EXPECT_EQ(Recorder.GetCount(), 0u);

    // Index 3 is the first one past three children. The bounds report does not end the call: the
    // null child it arrives at is reported too, and null is returned.
    EXPECT_EQ(m_Root.GetChild(3), nullptr);
    const std::vector<std::string> Expected{"_index < m_ChildCount failed\n Index out of bounds \nin  at line 0",
                                            "pChild failed\n  \nin  at line 0"};
    EXPECT_EQ(Recorder.GetReports(), Expected);
}

TEST_F(NodeTest, DestroyChildDeletesDeepestFirst)
{
    // On the heap, since DestroyChild deletes what it is given together with everything below it.
    auto* pA = new CNamedNode("a");
    auto* pB = new CNamedNode("b");
    m_Root.AddChildOnEnd(pA);
    m_Root.AddChildOnEnd(pB);
    pA->AddChildOnEnd(new CNamedNode("a1"));
    pA->AddChildOnEnd(new CNamedNode("a2"));
    pA->GetFirstChild()->AddChildOnEnd(new CNamedNode("a11"));

    // Null comes before the log is cleared, so only the destruction of a is compared.
    m_Root.DestroyChild(nullptr);
    Events().clear();
    m_Root.DestroyChild(pA);
    std::vector<std::string> Deleted;
    for (const std::string& strEvent : Events())
    {
        // rfind from position 0 is a prefix test. It leaves out the hook events in between, and 7
        // is the length of the prefix.
        if (strEvent.rfind("delete ", 0) == 0)
            Deleted.push_back(strEvent.substr(7));
    }
    // Children go before their parent and siblings in list order: a11 before a1, then a2, and a
    // last.
    EXPECT_EQ(Deleted, (std::vector<std::string>{"a11", "a1", "a2", "a"}));
    EXPECT_EQ(Children(m_Root), "b");

    // b is a heap node as well, and the fixture would merely unlink it.
    m_Root.DestroyChildren();
    EXPECT_EQ(Children(m_Root), "");
}

TEST_F(NodeTest, PreOrderWalk)
{
    // R(a(c, d(e)), b) walked from R, then from a alone.
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Root.AddChildOnEnd(&m_Nodes[1]);
    m_Nodes[0].AddChildOnEnd(&m_Nodes[2]);
    m_Nodes[0].AddChildOnEnd(&m_Nodes[3]);
    m_Nodes[3].AddChildOnEnd(&m_Nodes[4]);

    // Returns the names in visiting order, with "!" added when the visitor ended the walk by
    // returning false.
    auto Walk = [](CNamedNode& _Start, const std::string& _strStopAt) {
        std::string strSeen;
        bool bComplete = _Start.VisitPreOrder([&](CNamedNode* _pNode) {
            strSeen += _pNode->m_strName;
            return _pNode->m_strName != _strStopAt;
        });
        return strSeen + (bComplete ? "" : "!");
    };
    EXPECT_EQ(Walk(m_Root, ""), "Racdeb");
    // The walk must stay below its start: going up from e it ends at a and does not step to a's
    // sibling b.
    EXPECT_EQ(Walk(m_Nodes[0], ""), "acde");
    EXPECT_EQ(Walk(m_Nodes[4], ""), "e");
    // The node that stops the walk has been visited itself; e and b after it have not.
    EXPECT_EQ(Walk(m_Root, "d"), "Racd!");

    m_Nodes[3].RemoveChild(&m_Nodes[4]);
    m_Nodes[0].RemoveChild(&m_Nodes[2]);
    m_Nodes[0].RemoveChild(&m_Nodes[3]);
}

using CNameNode = Base::CDataNode<std::string>;

// "R(a(c,d),b)"-style text of a data-node tree.
std::string Shape(const CNameNode& _Node)
{
    // A leaf gives just its text; brackets appear only around children, so the string shows the
    // depth of each node.
    std::string strText = _Node.m_Data;
    if (_Node.GetFirstChild() == nullptr)
        return strText;
    strText += "(";
    for (CNameNode* pChild = _Node.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        strText += Shape(*pChild) + (pChild->GetNextSibling() ? "," : "");
    return strText + ")";
}

TEST_F(NodeTest, CopyStructureConvertsIntoAnotherNodeType)
{
    m_Root.AddChildOnEnd(&m_Nodes[0]);
    m_Root.AddChildOnEnd(&m_Nodes[1]);
    m_Nodes[0].AddChildOnEnd(&m_Nodes[2]);
    m_Nodes[1].AddChildOnEnd(&m_Nodes[3]);

    std::vector<std::string> Visits;
    auto Step = [&](CNameNode* _pDest, const CNamedNode* _pSource) {
        _pDest->m_Data = _pSource->m_strName;
        Visits.push_back(_pSource->m_strName);
    };
    CNameNode Dest;
    m_Root.CopyStructureTo(&Dest, Step);
    EXPECT_EQ(Shape(Dest), "R(a(c),b(d))");
    // R, then its children a and b, then c and d one level down; a depth-first copy would give R,
    // a, c, b, d.
    EXPECT_EQ(Visits, (std::vector<std::string>{"R", "a", "b", "c", "d"})); // breadth first

    // Same shape again: nodes are reused, only the step runs.
    CNameNode* pFirst = Dest.GetFirstChild();
    m_Nodes[2].m_strName = "x";
    m_Root.CopyStructureTo(&Dest, Step);
    EXPECT_EQ(Shape(Dest), "R(a(x),b(d))");
    // The same address shows that the node was kept, not deleted and made again.
    EXPECT_EQ(Dest.GetFirstChild(), pFirst);
    // Dest is a local, but the nodes below it were created by the copy and have to be deleted.
    Dest.DestroyChildren();

    m_Nodes[1].RemoveChild(&m_Nodes[3]);
    m_Nodes[0].RemoveChild(&m_Nodes[2]);
}

TEST_F(NodeTest, CopyStructureKeepsExtraDestinationNodes)
{
    CNameNode Source("s");
    Source.AddChildOnEnd(new CNameNode("s1"));
    CNameNode Dest("d");
    Dest.AddChildOnEnd(new CNameNode("d1"));
    Dest.AddChildOnEnd(new CNameNode("d2"));
    Dest.GetFirstChild()->AddChildOnEnd(new CNameNode("d11"));

    // The source has one child and the destination two, one with a child of its own; nothing is
    // removed and no text changes.
    Source.CopyStructureTo(&Dest); // shape only, no step
    EXPECT_EQ(Shape(Dest), "d(d1(d11),d2)");

    Source.GetFirstChild()->AddChildOnEnd(new CNameNode("s11"));
    Source.GetFirstChild()->AddChildOnEnd(new CNameNode("s12"));
    Source.CopyStructureTo(&Dest);
    // s11 pairs with the d11 already there, so only s12 lacks a counterpart.
    EXPECT_EQ(Shape(Dest), "d(d1(d11,),d2)"); // one default node created for s12

    TestSupport::CAssertionRecorder Recorder;
    Source.CopyStructureTo(&Source);
    // The destination type is spelled out because it cannot be deduced from nullptr.
    Source.CopyStructureTo<CNameNode>(nullptr);
    EXPECT_EQ(Recorder.GetReports(),
              (std::vector<std::string>{
                  "reinterpret_cast<size_t>(_pDestRoot) != reinterpret_cast<size_t>(this) failed\n  \nin  at line 0",
                  "_pDestRoot != NULL failed\n  \nin  at line 0"}));
    Source.DestroyChildren();
    Dest.DestroyChildren();
}

TEST(DataNodeTest, DefaultsAndIdentity)
{
    Base::CDataNode<int*> PointerNode;
    EXPECT_EQ(PointerNode.m_Data, nullptr);
    Base::CDataNode<std::string> ValueNode;
    EXPECT_EQ(ValueNode.m_Data, "");

    using CIntNode = Base::CDataNode<int*>;
    EXPECT_TRUE(PointerNode.IsTypeOf(CIntNode::GetStaticType()));
    EXPECT_TRUE(PointerNode.IsTypeOf(Base::CNode<CIntNode>::GetStaticType()));
    EXPECT_TRUE(PointerNode.IsTypeOf(Base::IUncopyable::GetStaticType()));
    // Each data type makes a type of its own, for the node and for its CNode base alike, though
    // both come from the same templates.
    EXPECT_FALSE(PointerNode.IsTypeOf(CNameNode::GetStaticType()));
    EXPECT_FALSE(PointerNode.IsTypeOf(Base::CNode<CNameNode>::GetStaticType()));
    // Goes down again from the shared base and must arrive at the same object.
    EXPECT_EQ(Base::DynamicCast<CIntNode>(static_cast<Base::IUncopyable*>(&PointerNode)), &PointerNode);
}
} // namespace
