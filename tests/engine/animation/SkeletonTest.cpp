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
