/*
 * Checks that a joint skeleton loads from AHS text, saves back to the same tree, and that a
 * refused save does no harm to an existing file. Loaded skeletons are turned into one string by
 * DescribeJoints, while saved text is compared as a described tree. The last test writes to a
 * temporary directory, because it is about the file on disk and not only the text.
 */
#include "engine/resources/data/CompositeControllerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Exception.h"
#include "base/FileName.h"
#include "base/maths/MathsText.h"
#include "engine/resources/ResourceInfo.h"
#include "tests/engine/resources/ManagerFixtures.h"
#include "tests/engine/resources/ResourceDataFixtures.h"

using Engine::CCompositeControllerData;
using Engine::CJoint;
using Engine::CTypedResourceHandle;

namespace
{
// "name[children]" for the joint tree, so shape and order compare at once.
std::string DescribeJoints(const CJoint& _Joint)
{
    // Joint names are full paths, so a child repeats its parent's name, as in
    // "Body[Body/Head,Body/Tail]". A joint without children gives its name alone, which ends the
    // recursion.
    std::string strText = _Joint.GetName().GetName();
    if (_Joint.GetFirstChild() == nullptr)
        return strText;
    strText += "[";
    // Follows the sibling links in order, so two trees that differ only in the order of children
    // give different strings.
    for (const CJoint* pChild = _Joint.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        strText += (pChild == _Joint.GetFirstChild() ? "" : ",") + DescribeJoints(*pChild);
    return strText + "]";
}

class CompositeControllerDataTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    CTypedResourceHandle<CCompositeControllerData> Load(const std::string& _strBody)
    {
        // Adds the root block only to bodies that do not already start with one; the fixture
        // brings its own.
        const std::string strBody = _strBody.rfind("ROOT", 0) == 0 ? _strBody : "ROOT\n{\n" + _strBody + "}\n";
        return LoadBody("ahscompositecontroller", "Data/Cow.ahscompositecontroller", strBody);
    }
};

TEST_F(CompositeControllerDataTest, FixtureLoadsTheSkeletonAndSavesBackTheSameTree)
{
    const std::string strBody = ResourceDataFixtures::ReadFixture("Cow.compositecontroller.ahs");
    CTypedResourceHandle<CCompositeControllerData> Data = Load(strBody);
    ASSERT_NE(Data.Get(), nullptr);
    const CJoint* pRoot = Data->GetSkeleton()->GetRoot();
    EXPECT_EQ(DescribeJoints(*pRoot), "Body[Body/Head[Body/Head/Ear],Body/Tail]");
    EXPECT_EQ(Base::ConvertToString(pRoot->GetLocalTransformation()), "1 0 0 0 0 1 0 0 0 0 1 0 10 20 0 1");
    // The path starts with the name of the root itself, although the search begins at that root.
    const CJoint* pEar = pRoot->FindJointByPath(Base::CHierarchicalName("Body/Head/Ear"));
    ASSERT_NE(pEar, nullptr);
    EXPECT_EQ(Base::ConvertToString(pEar->GetLocalTransformation()), "0.5 0 0 0 0 0.5 0 0 0 0 1 0 1 1 0 1");

    const std::string strSaved = SaveBody("ahscompositecontroller", Data);
    EXPECT_EQ(ResourceDataFixtures::DescribeBody(strSaved), ResourceDataFixtures::DescribeBody(strBody));
}

TEST_F(CompositeControllerDataTest, NewDataHasARootAndOneJointSavesAsOneNode)
{
    // Data that was never loaded already has a root joint, named ROOT and without children.
    CCompositeControllerData Fresh;
    EXPECT_EQ(DescribeJoints(*Fresh.GetSkeleton()->GetRoot()), "ROOT");

    // Two joints at the top level: only the first becomes the root. The second is not kept, so the
    // saved text below has just one node.
    CTypedResourceHandle<CCompositeControllerData> Data =
        Load("Skeleton\n{\n Only 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n Second 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n");
    EXPECT_EQ(DescribeJoints(*Data->GetSkeleton()->GetRoot()), "Only");
    EXPECT_EQ(ResourceDataFixtures::DescribeBody(SaveBody("ahscompositecontroller", Data)),
              "ROOT = \n Skeleton = \n  Only = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n");
}

TEST_F(CompositeControllerDataTest, MissingSkeletonIsRefused)
{
    // No Skeleton node, one without a block, and one with an empty block: none supplies a root
    // joint. Loading must throw instead of keeping the default ROOT joint.
    for (const char* szBody : {"Other 1\n", "Skeleton\n", "Skeleton\n{\n}\n"})
    {
        SCOPED_TRACE(szBody);
        EXPECT_THROW(Load(szBody), Base::CException);
    }
}
// A joint name the text cannot hold (a blank would split it into name and
// value) fails the save, and the file saved before stays whole and loads.
TEST_F(CompositeControllerDataTest, AJointNameTheTextCannotHoldFailsTheSaveAndKeepsTheOldFile)
{
    TestSupport::CTempDir Dir;
    const std::string strPath = Dir.Join("Cow.ahscompositecontroller");
    const Base::CFileName FileName(strPath);
    Engine::CResourceInfo* pInfo = m_Savers.FindInfo(Base::CCRCString("ahscompositecontroller"));
    ASSERT_NE(pInfo, nullptr);
    CTypedResourceHandle<CCompositeControllerData> Data =
        Load("Skeleton\n{\n Body 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n");
    // This good save creates the file that the refused ones must leave alone.
    pInfo->m_pSaver->SaveFile(Data, FileName, *pInfo);
    const std::string strGood = ManagerFixtures::ReadWholeFile(strPath);
    // An empty read would make the later comparisons pass without proving anything.
    ASSERT_FALSE(strGood.empty());

    // Braces mark blocks in the text and an empty name leaves nothing to write, so these fail like
    // the blank does.
    for (const char* szName : {"Left Ear", "Ear{1}", ""})
    {
        SCOPED_TRACE(szName);
        Data->GetSkeleton()->GetRoot()->SetName(Base::CHierarchicalName(szName));
        TestSupport::CAssertionRecorder Reports;
        EXPECT_THROW(pInfo->m_pSaver->SaveFile(Data, FileName, *pInfo), Base::CFileException);
        EXPECT_TRUE(Reports.Contains("IsWritableName(strName)"));
        EXPECT_EQ(ManagerFixtures::ReadWholeFile(strPath), strGood);
        // Exactly one entry may remain in the directory, so a refused save must not leave a partly
        // written file beside the old one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.GetPath()), {}), 1);
    }
    // Loaded under another name because Data still carries the last refused name; "Body" can then
    // come only from the saved text.
    CTypedResourceHandle<CCompositeControllerData> Again =
        LoadFile("ahscompositecontroller", "Data/Again.ahscompositecontroller", strGood);
    EXPECT_EQ(DescribeJoints(*Again->GetSkeleton()->GetRoot()), "Body");
}
} // namespace
