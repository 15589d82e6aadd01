/*
 * Checks the hand-made type information, the checked cast built on it and the user count of
 * IManaged. A small class tree with one branch, one sibling and one class that declares nothing is
 * asked for its ids through base pointers. A failed cast gives null, or ends in a fatal error when
 * the caller asks for an assertion; that error is seen once as an exception and once as the exit
 * of a child process.
 */
#include "base/TypeInfo.h"

#include <gtest/gtest.h>

#include "base/Uncopyable.h"
#include "tests/support/TestSupport.h"

namespace
{
class CRoot : public Base::IUncopyable
{
    BASE_DECLARE_ROOT_TYPE(CRoot)
};

class CMiddle : public CRoot
{
    BASE_DECLARE_TYPE(CMiddle, CRoot)
};

class CLeaf : public CMiddle
{
    BASE_DECLARE_TYPE(CLeaf, CMiddle)
};

// Declares nothing: answers as its nearest declaring base.
class CSilent : public CLeaf
{
};

// A sibling of CMiddle, so that ids and casts can be tried across branches that share only the
// root.
class COther : public CRoot
{
    BASE_DECLARE_TYPE(COther, CRoot)
};

TEST(TypeInfoTest, IsTypeOfAnswersOwnIdAndNamedAncestors)
{
    CRoot Root;
    CMiddle Middle;
    CLeaf Leaf;
    CSilent Silent;
    struct Case
    {
        const CRoot* m_pObject;
        bool m_bRoot, m_bMiddle, m_bLeaf, m_bOther, m_bUncopyable;
    };
    const Case Cases[] = {
        {&Root, true, false, false, false, false},
        {&Middle, true, true, false, false, false},
        {&Leaf, true, true, true, false, false},
        {&Silent, true, true, true, false, false},
    };
    for (const Case& c : Cases)
    {
        EXPECT_EQ(c.m_pObject->IsTypeOf(Base::CTypeInfo<CRoot>::GetID()), c.m_bRoot);
        EXPECT_EQ(c.m_pObject->IsTypeOf(Base::CTypeInfo<CMiddle>::GetID()), c.m_bMiddle);
        EXPECT_EQ(c.m_pObject->IsTypeOf(Base::CTypeInfo<CLeaf>::GetID()), c.m_bLeaf);
        EXPECT_EQ(c.m_pObject->IsTypeOf(Base::CTypeInfo<COther>::GetID()), c.m_bOther);
        // A root does not answer the id of IUncopyable, though it derives from it.
        EXPECT_EQ(c.m_pObject->IsTypeOf(Base::CTypeInfo<Base::IUncopyable>::GetID()),
                  c.m_bUncopyable);
    }
    // CSilent inherits the answer of CLeaf, so the two cannot be told apart by GetType.
    EXPECT_EQ(Silent.GetType(), CLeaf::GetStaticType());
    EXPECT_EQ(Leaf.GetType(), Base::CTypeInfo<CLeaf>::GetID());
    EXPECT_NE(CLeaf::GetStaticType(), CMiddle::GetStaticType());
}

TEST(TypeInfoTest, DynamicCast)
{
    CLeaf Leaf;
    CMiddle Middle;
    CRoot* pLeaf = &Leaf;
    CRoot* pMiddle = &Middle;
    EXPECT_EQ(Base::DynamicCast<CMiddle>(pLeaf), &Leaf);
    EXPECT_EQ(Base::DynamicCast<CLeaf>(pLeaf), &Leaf);
    EXPECT_EQ(Base::DynamicCast<CLeaf>(pMiddle), nullptr);
    EXPECT_EQ(Base::DynamicCast<COther>(pLeaf), nullptr);
    // A const pointer goes through the same cast and keeps its constness in the result.
    const CRoot* pConst = &Leaf;
    EXPECT_EQ(Base::DynamicCast<CLeaf>(pConst), &Leaf);

    // Null in, null out, without a report even when asked to assert.
    TestSupport::CAssertionRecorder Recorder;
    CRoot* pNull = nullptr;
    EXPECT_EQ(Base::DynamicCast<CLeaf>(pNull, true), nullptr);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(TypeInfoTest, FailedCheckedCastIsFatal)
{
    TestSupport::CAssertionRecorder Recorder;
    // While this object lives, a fatal error arrives as a CFatalThrown exception, which lets the
    // test read the report and carry on. The catch is needed because the cast does not return.
    TestSupport::CFatalThrows Throws;
    CMiddle Middle;
    CRoot* pMiddle = &Middle;
    try
    {
        Base::DynamicCast<CLeaf>(pMiddle, true);
        FAIL() << "the cast went on";
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        EXPECT_NE(Fatal.m_strReport.find("Bad cast, object type is not this one"), std::string::npos);
    }
    EXPECT_TRUE(Recorder.Contains("!_bAssertIfNULL || (_bAssertIfNULL && p) failed"));
}

// No CFatalThrows here, so the error takes its real course. EXPECT_EXIT runs the cast in a child
// process and compares its exit code and its error output, leaving the test program alive.
TEST(TypeInfoDeathTest, FailedCheckedCastEndsTheProcess)
{
    CMiddle Middle;
    CRoot* pMiddle = &Middle;
    EXPECT_EXIT(Base::DynamicCast<CLeaf>(pMiddle, true), testing::ExitedWithCode(255),
                "Bad cast, object type is not this one");
}

TEST(ManagedTest, CountsUsers)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::IManaged Object;
    EXPECT_FALSE(Object.IsStillUsed());
    Object.AddRef();
    Object.AddRef();
    Object.RemoveRef();
    EXPECT_EQ(Object.GetRefCount(), 1u);
    EXPECT_TRUE(Object.IsStillUsed());
    Object.RemoveRef();
    EXPECT_FALSE(Object.IsStillUsed());
    // Wrapping the count is reported.
    Object.RemoveRef();
    Object.AddRef();
    EXPECT_TRUE(Recorder.Contains("m_RefCounter > 0 failed\n RefCount pb \n"));
}
} // namespace
