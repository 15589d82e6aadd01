#include "engine/render/DisplayTree.h"

namespace Engine
{
namespace
{
CRenderTarget* s_pCurrentTarget = nullptr;
} // namespace

CDisplayTree::CDisplayTree() : m_pRoot(new CDisplayNode())
{
}

CDisplayTree::~CDisplayTree()
{
    // A node left under the root would otherwise keep a parent link to freed
    // memory, and its owner's later removal would write through it.
    while (m_pRoot->GetFirstChild() != nullptr)
        m_pRoot->RemoveChild(m_pRoot->GetFirstChild());
    delete m_pRoot;
}

void CDisplayTree::Render(CRenderTarget*& _pTarget)
{
    s_pCurrentTarget = _pTarget;
    if (m_pRoot->m_Data != nullptr)
        m_pRoot->m_Data->Render(_pTarget);
    for (CDisplayNode* pChild = m_pRoot->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
    {
        pChild->VisitPreOrder([&_pTarget](CDisplayNode* _pNode) {
            if (_pNode->m_Data != nullptr)
                _pNode->m_Data->Render(_pTarget);
            return true;
        });
    }
}

CRenderTarget* CDisplayTree::GetCurrentTarget()
{
    return s_pCurrentTarget;
}
} // namespace Engine
