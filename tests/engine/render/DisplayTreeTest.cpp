/*
 * Checks the order in which a display tree draws its nodes, and who owns them. The fixture builds
 * nodes that point at named renderables, and these write their names to a shared log as they are
 * drawn. Rendering walks the tree depth first, so the log holds the draw order. The tree does not
 * delete nodes left under its root, so each test destroys them itself.
 */
#include "engine/render/DisplayTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/render/CameraFixture.h"

namespace
{
using ::testing::ElementsAre;
using CameraTest::CNamedRenderable;
using CDisplayNode = Engine::CDisplayTree::CDisplayNode;

class DisplayTreeTest : public CameraTest::CameraFixture
{
protected:
    // A node drawing a renderable named _strName, or nothing when the name is
    // empty, added last under _pParent.
    CDisplayNode* Add(CDisplayNode* _pParent, const std::string& _strName)
    {
        auto* pNode = new CDisplayNode();
        if (!_strName.empty())
        {
            m_Renderables.push_back(std::make_unique<CNamedRenderable>(_strName, &m_Log));
            // The node gets a plain pointer. m_Renderables keeps the object alive, and growth of
            // the vector moves the unique_ptr but not the renderable.
            pNode->m_Data = m_Renderables.back().get();
        }
        _pParent->AddChildOnEnd(pNode);
        return pNode;
    }

    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<CNamedRenderable>> m_Renderables;
    // Declared last and so destroyed first, while the log and the renderables still exist.
    Engine::CDisplayTree m_Tree;
};

TEST_F(DisplayTreeTest, ParentsDrawBeforeChildrenAndEarlierSiblingsFirst)
{
    CDisplayNode* pRoot = m_Tree.GetRoot();
    CNamedRenderable Level("level", &m_Log);
    pRoot->m_Data = &Level;
    CDisplayNode* pShip = Add(pRoot, "ship");
    // Add returns the new node, so nesting the calls goes one level deeper: flag hangs under hull,
    // while sail below is a sibling of hull.
    Add(Add(pShip, "hull"), "flag");
    Add(pShip, "sail");
    CDisplayNode* pMap = Add(pRoot, "map");
    // A node without a renderable still leads to its children.
    Add(Add(pMap, ""), "tower");
    Add(pRoot, "cursor");

    Engine::CRenderTarget* pTarget = m_Renderer.GetDefaultTarget();
    m_Tree.Render(pTarget);
    EXPECT_THAT(m_Log, ElementsAre("level", "ship", "hull", "flag", "sail", "map", "tower", "cursor"));
    EXPECT_EQ(Engine::CDisplayTree::GetCurrentTarget(), pTarget);
    for (const auto& pRenderable : m_Renderables)
        EXPECT_EQ(pRenderable->m_pTarget, pTarget) << pRenderable->m_strName;
    // Deletes the nodes made by Add. The renderables belong to the fixture.
    m_Tree.GetRoot()->DestroyChildren();
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(DisplayTreeTest, RootWithoutRenderableStillDrawsItsChildren)
{
    EXPECT_EQ(m_Tree.GetRoot()->m_Data, nullptr);
    // A null target is enough here, since the log is all that is examined.
    Engine::CRenderTarget* pTarget = nullptr;
    m_Tree.Render(pTarget);
    EXPECT_TRUE(m_Log.empty());

    Add(m_Tree.GetRoot(), "a");
    Add(m_Tree.GetRoot(), "b");
    m_Tree.Render(pTarget);
    EXPECT_THAT(m_Log, ElementsAre("a", "b"));
    m_Tree.GetRoot()->DestroyChildren();
}

TEST_F(DisplayTreeTest, NodesLeftUnderTheRootOutliveTheTree)
{
    auto pTree = std::make_unique<Engine::CDisplayTree>();
    CDisplayNode* pNode = Add(pTree->GetRoot(), "cut-scene");
    CDisplayNode* pChild = Add(pNode, "actor");
    pTree.reset();
    // The maker still owns its node, now a root that keeps its children.
    EXPECT_EQ(pNode->GetParent(), nullptr);
    EXPECT_EQ(pNode->GetFirstChild(), pChild);
    // The children go first, while pNode can still reach them.
    pNode->DestroyChildren();
    delete pNode;
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}
} // namespace
