// The tree of scene renderables the application draws into the scene target
// each frame: a parent draws before its children and earlier siblings before
// later ones, so later nodes end up on top. Game code hangs its nodes under
// the root; the nodes belong to whoever made them.
#pragma once

#include "base/DataNode.h"
#include "engine/render/Renderable.h"

namespace Engine
{
class CDisplayTree : public IRenderable
{
    BASE_DECLARE_TYPE(CDisplayTree, IRenderable)
public:
    using CDisplayNode = Base::CDataNode<IRenderable*>;

    // The root starts without a renderable.
    CDisplayTree();
    // Deletes the root only: nodes still under it are unlinked, not deleted,
    // since their makers own them.
    ~CDisplayTree() override;
    CDisplayTree(const CDisplayTree&) = delete;
    CDisplayTree& operator=(const CDisplayTree&) = delete;

    CDisplayNode* GetRoot() const { return m_pRoot; }

    // Depth first, pre-order; nodes without a renderable are passed through.
    void Render(CRenderTarget*& _pTarget) override;

    // The target of the display tree's render under way (or of the last one),
    // for renderables that need it beside the one they are handed.
    static CRenderTarget* GetCurrentTarget();

private:
    CDisplayNode* m_pRoot;
};
} // namespace Engine
