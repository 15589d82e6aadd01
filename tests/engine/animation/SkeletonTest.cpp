#include "engine/animation/Skeleton.h"

#include <gtest/gtest.h>

#include "tests/engine/animation/AnimationFixture.h"
#include "tests/support/TestSupport.h"

using AnimationTest::QuarterTurn;
using AnimationTest::Translation;
using Engine::CJoint;
using Engine::CSkeleton;

namespace
{
CFloat3 WorldPosition(CJoint* _pJoint)
{
    return _pJoint->GetWorldTransformation().GetTranslation();
}

void ExpectPosition(const CFloat3& _Actual, float _x, float _y)
{
    EXPECT_FLOAT_EQ(_Actual.x, _x);
    EXPECT_FLOAT_EQ(_Actual.y, _y);
}

// ROOT -> Body (turned a quarter, at 10, 0) -> Body/Arm (at 5, 0 in Body's frame).
class JointTreeTest : public ::testing::Test
{
protected:
    JointTreeTest()
    {
        AnimationTest::BuildSkeleton(m_Skeleton, {{"Body", QuarterTurn(10, 0)}, {"Body/Arm", Translation(5, 0)}});
        m_pBody = m_Skeleton.GetRoot()->GetFirstChild();
        m_pArm = m_pBody->GetFirstChild();
    }

    CSkeleton m_Skeleton;
    CJoint* m_pBody;
    CJoint* m_pArm;
};

TEST_F(JointTreeTest, WorldTransformationsFollowEveryChangeAbove)
{
    // The arm's offset goes through the body's turn first: (5, 0) -> (0, 5).
    ExpectPosition(WorldPosition(m_pArm), 10, 5);

    // Each change of an ancestor reaches the cached descendant.
    m_Skeleton.GetRoot()->SetPosition(100, 0, 0);
    ExpectPosition(WorldPosition(m_pArm), 110, 5);
    m_pBody->Translate(0, 1, 0);
    ExpectPosition(WorldPosition(m_pArm), 110, 6);
    EXPECT_FLOAT_EQ(m_pBody->GetPosition().y, 1.0f);
    m_pBody->SetPosition(0, 0, 0);
    ExpectPosition(WorldPosition(m_pArm), 100, 5);
    // SetPosition keeps the turn and replaces only the translation.
    EXPECT_FLOAT_EQ(m_pBody->GetLocalTransformation().Get(0, 1), 1.0f);
    m_pBody->SetLocalTransformation(Translation(1, 2));
    ExpectPosition(WorldPosition(m_pArm), 106, 2);
    ExpectPosition(m_pBody->GetPosition(), 1, 2);
}

TEST_F(JointTreeTest, WorldColoursMultiplyDownThePath)
{
    m_pBody->SetColor(CColor(0.5f, 1.0f, 1.0f, 0.5f));
    m_pArm->SetColor(CColor(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(m_pArm->GetWorldColor(), CColor(0.25f, 0.25f, 1.0f, 0.5f));
    m_Skeleton.GetRoot()->SetColor(CColor(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_pArm->GetWorldColor(), CColor(0.25f, 0.25f, 0.0f, 0.5f));
    EXPECT_EQ(m_Skeleton.GetRoot()->GetWorldColor(), CColor(1.0f, 1.0f, 0.0f, 1.0f));
}

// A skeleton plugged under a joint of another follows it from then on, both
// in place and in colour, although its joints were computed before.
TEST_F(JointTreeTest, PluggedSkeletonFollowsItsNewParent)
{
    CSkeleton Hat;
    AnimationTest::BuildSkeleton(Hat, {{"Brim", Translation(1, 0)}});
    CJoint* pBrim = Hat.GetRoot()->GetFirstChild();
    ExpectPosition(WorldPosition(pBrim), 1, 0);
    EXPECT_EQ(pBrim->GetWorldColor(), CColor(1.0f, 1.0f, 1.0f, 1.0f));

    m_pArm->SetColor(CColor(0.0f, 1.0f, 0.0f, 1.0f));
    m_pArm->AddChildOnEnd(Hat.GetRoot());
    // (1, 0) in the arm's frame, which the body turns a quarter.
    ExpectPosition(WorldPosition(pBrim), 10, 6);
    EXPECT_EQ(pBrim->GetWorldColor(), CColor(0.0f, 1.0f, 0.0f, 1.0f));
    m_pArm->RemoveChild(Hat.GetRoot());
}

TEST_F(JointTreeTest, FindByNameComparesTheLastPartOnly)
{
    CJoint* pRoot = m_Skeleton.GetRoot();
    EXPECT_EQ(pRoot->FindJointByName("Arm"), m_pArm);
    EXPECT_EQ(pRoot->FindJointByName("Body"), m_pBody);
    EXPECT_EQ(pRoot->FindJointByName("Body/Arm"), nullptr);
    EXPECT_EQ(pRoot->FindJointByName("ROOT"), nullptr);
    EXPECT_EQ(m_pBody->FindJointByName("Body"), nullptr);
}

// A joint whose cache is already stale is not walked again when it changes;
// what hangs below it must still follow every later change above.
TEST_F(JointTreeTest, StaleJointsFollowLaterChangesAbove)
{
    CJoint* pRoot = m_Skeleton.GetRoot();
    m_pBody->SetLocalTransformation(Translation(1, 0));
    m_pBody->SetLocalTransformation(Translation(2, 0));
    pRoot->SetPosition(100, 0, 0);
    m_pArm->SetLocalTransformation(Translation(0, 3));
    ExpectPosition(WorldPosition(m_pArm), 102, 3);

    m_pBody->SetColor(CColor(0.5f, 1.0f, 1.0f, 1.0f));
    m_pBody->SetColor(CColor(0.25f, 1.0f, 1.0f, 1.0f));
    pRoot->SetColor(CColor(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(m_pArm->GetWorldColor(), CColor(0.25f, 0.5f, 1.0f, 1.0f));

    // Taken out while stale, the body is a root of its own; plugged in again
    // stale, it follows its new parent.
    m_pBody->SetLocalTransformation(Translation(5, 0));
    pRoot->RemoveChild(m_pBody);
    ExpectPosition(WorldPosition(m_pArm), 5, 3);
    m_pBody->SetLocalTransformation(Translation(6, 0));
    CJoint* pHolder = pRoot->CreateChild();
    pHolder->SetPosition(0, 10, 0);
    pHolder->AddChildOnEnd(m_pBody);
    ExpectPosition(WorldPosition(m_pArm), 106, 13);
    EXPECT_EQ(m_pArm->GetWorldColor(), CColor(0.25f, 0.5f, 1.0f, 1.0f));
}

// The shape version tells a holder of found joints when to search again:
// it must change on the joint and every ancestor for any change of the
// joints below or of their names, and only then.
TEST_F(JointTreeTest, ShapeVersionChangesWithWhatTheSearchesSee)
{
    struct SCase
    {
        const char* m_szChange;
        void (*m_Change)(CJoint* _pBody, CJoint* _pArm);
        bool m_bRootChanges;
        bool m_bBodyChanges;
        bool m_bArmChanges;
    };
    const SCase kCases[] = {
        {"arm moved", [](CJoint*, CJoint* _pArm) { _pArm->SetLocalTransformation(Translation(1, 1)); }, false, false,
         false},
        {"arm coloured", [](CJoint*, CJoint* _pArm) { _pArm->SetColor(CColor(0, 0, 0, 1)); }, false, false, false},
        {"body translated", [](CJoint* _pBody, CJoint*) { _pBody->Translate(1, 0, 0); }, false, false, false},
        {"arm renamed", [](CJoint*, CJoint* _pArm) { _pArm->SetName(Base::CHierarchicalName("Body/Hand")); }, true,
         true, true},
        {"joint added below the arm", [](CJoint*, CJoint* _pArm) { _pArm->CreateChild(); }, true, true, true},
        {"joint added beside the body", [](CJoint* _pBody, CJoint*) { _pBody->GetParent()->CreateChild(); }, true,
         false, false},
        {"arm taken out", [](CJoint* _pBody, CJoint* _pArm) { _pBody->RemoveChild(_pArm); }, true, true, false},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szChange);
        CSkeleton Skeleton;
        AnimationTest::BuildSkeleton(Skeleton, {{"Body", Translation(0, 0)}, {"Body/Arm", Translation(5, 0)}});
        CJoint* pRoot = Skeleton.GetRoot();
        CJoint* pBody = pRoot->GetFirstChild();
        CJoint* pArm = pBody->GetFirstChild();
        const uint32_t uRoot = pRoot->GetShapeVersion();
        const uint32_t uBody = pBody->GetShapeVersion();
        const uint32_t uArm = pArm->GetShapeVersion();
        Case.m_Change(pBody, pArm);
        EXPECT_EQ(pRoot->GetShapeVersion() != uRoot, Case.m_bRootChanges);
        EXPECT_EQ(pBody->GetShapeVersion() != uBody, Case.m_bBodyChanges);
        EXPECT_EQ(pArm->GetShapeVersion() != uArm, Case.m_bArmChanges);
        if (pArm->GetParent() == nullptr)
            pBody->AddChildOnEnd(pArm);
    }
}

TEST(JointTest, FindByNameReadsThePartAfterTheLastSeparator)
{
    CJoint Root;
    CJoint* pHand = Root.CreateChild()->CreateChild();
    pHand->SetName(Base::CHierarchicalName("Body/Arm/Hand"));
    Root.CreateChild(); // unnamed as well, later in the walk
    CJoint* pTop = Root.CreateChild();
    pTop->SetName(Base::CHierarchicalName("Top"));
    const struct
    {
        const char* m_szName;
        CJoint* m_pFound;
    } kCases[] = {
        {"Hand", pHand}, {"Arm/Hand", nullptr}, {"Arm", nullptr}, {"Top", pTop}, {"To", nullptr},
        // A joint never named has the empty name: the first one found is
        // the parent of the hand.
        {"", Root.GetFirstChild()},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(Root.FindJointByName(Case.m_szName), Case.m_pFound) << '"' << Case.m_szName << '"';
}

TEST(SkeletonTest, CopyBuildsTheShapeOnceAndThenOnlyOverwrites)
{
    CSkeleton Source;
    AnimationTest::BuildSkeleton(Source, {{"A", Translation(1, 0)}, {"B", Translation(2, 0)}, {"A/C", Translation(3, 0)}});
    Source.GetRoot()->SetName(Base::CHierarchicalName("Top"));

    CSkeleton Copy;
    Copy.Copy(Source);
    CJoint* pA = Copy.GetRoot()->GetFirstChild();
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(Copy.GetRoot()->GetName().GetName(), "Top");
    EXPECT_EQ(Copy.GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(Copy.GetRoot()->FindJointByPath(Base::CHierarchicalName("A/C"))->GetParent(), pA);
    ExpectPosition(WorldPosition(Copy.GetRoot()->FindJointByPath(Base::CHierarchicalName("A/C"))), 4, 0);

    // The same shape again: the joints stay, names and places are replaced.
    Source.GetRoot()->GetFirstChild()->SetLocalTransformation(Translation(7, 0));
    Source.GetRoot()->GetFirstChild()->SetName(Base::CHierarchicalName("Z"));
    Copy.Copy(Source);
    EXPECT_EQ(Copy.GetRoot()->GetFirstChild(), pA);
    EXPECT_EQ(pA->GetName().GetName(), "Z");
    ExpectPosition(WorldPosition(pA->GetFirstChild()), 10, 0);
    EXPECT_EQ(Copy.GetRoot()->GetChildCount(), 2u);

    TestSupport::CAssertionRecorder Reports;
    CSkeleton::CopyJoints(Copy.GetRoot(), Copy.GetRoot());
    EXPECT_TRUE(Reports.Contains("reinterpret_cast<size_t>(_pDestRoot) != reinterpret_cast<size_t>(this)"));
}
} // namespace
