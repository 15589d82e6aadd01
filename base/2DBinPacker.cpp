#include "base/2DBinPacker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Assert.h"

namespace Base
{
namespace
{
const char* const NEVER_FITS = "Bin's maximum size is smaller than element, we will never be able to fit this in";

uint32_t Double(uint32_t _uValue)
{
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(_uValue) * 2u, 0xFFFFFFFFu));
}
} // namespace

// ---------------------------------------------------------------------------
// C2DBin

C2DBin::C2DBin(const C2DBinSize& _Size, const C2DBinSize& _Padding, uint32_t _uPaddingMode)
    : m_Size(_Size), m_Padding(_Padding), m_InitialSize(_Size), m_uPaddingMode(_uPaddingMode)
{
    ResetTree();
}

C2DBin::~C2DBin()
{
    DeleteTree(std::move(m_pRoot));
}

void C2DBin::DeleteTree(std::unique_ptr<SNode> _pRoot)
{
    // Unlinked node by node: a deep tree must not recurse in the destructors.
    std::vector<std::unique_ptr<SNode>> Pending;
    Pending.push_back(std::move(_pRoot));
    while (!Pending.empty())
    {
        std::unique_ptr<SNode> pNode = std::move(Pending.back());
        Pending.pop_back();
        if (pNode && pNode->m_pLeft)
        {
            Pending.push_back(std::move(pNode->m_pLeft));
            Pending.push_back(std::move(pNode->m_pRight));
        }
    }
}

void C2DBin::ResetTree()
{
    DeleteTree(std::move(m_pRoot));
    m_pRoot = std::make_unique<SNode>();
    m_pRoot->m_Rect = C2DBinRect(0, 0, m_Size.m_uWidth, m_Size.m_uHeight);
    m_pRoot->m_uEdges = EDGE_ALL;
    RefreshFreeSizes(m_pRoot.get());
}

void C2DBin::RefreshFreeSizes(SNode* _pNode)
{
    for (SNode* pNode = _pNode; pNode != nullptr; pNode = pNode->m_pParent)
    {
        if (pNode->m_pLeft)
        {
            pNode->m_uFreeWidth = std::max(pNode->m_pLeft->m_uFreeWidth, pNode->m_pRight->m_uFreeWidth);
            pNode->m_uFreeHeight = std::max(pNode->m_pLeft->m_uFreeHeight, pNode->m_pRight->m_uFreeHeight);
        }
        else if (pNode->m_ID == FREE_ID)
        {
            pNode->m_uFreeWidth = pNode->m_Rect.GetWidth();
            pNode->m_uFreeHeight = pNode->m_Rect.GetHeight();
        }
        else
        {
            pNode->m_uFreeWidth = 0;
            pNode->m_uFreeHeight = 0;
        }
    }
}

C2DBin::SPadding C2DBin::GetPadding(uint32_t _uEdges) const
{
    const uint32_t px = m_Padding.m_uWidth;
    const uint32_t py = m_Padding.m_uHeight;
    SPadding Padding;
    switch (m_uPaddingMode)
    {
    case PADDING_OUTER_EDGES:
        Padding.m_uLeft = (_uEdges & EDGE_LEFT) ? px : 0;
        Padding.m_uRight = (_uEdges & EDGE_RIGHT) ? px : 0;
        Padding.m_uTop = (_uEdges & EDGE_TOP) ? py : 0;
        Padding.m_uBottom = (_uEdges & EDGE_BOTTOM) ? py : 0;
        break;
    case PADDING_BETWEEN:
        Padding.m_uRight = (_uEdges & EDGE_RIGHT) ? 0 : px;
        Padding.m_uBottom = (_uEdges & EDGE_BOTTOM) ? 0 : py;
        break;
    case PADDING_EVERYWHERE:
        Padding.m_uLeft = (_uEdges & EDGE_LEFT) ? px : 0;
        Padding.m_uRight = px;
        Padding.m_uTop = (_uEdges & EDGE_TOP) ? py : 0;
        Padding.m_uBottom = py;
        break;
    default:
        break;
    }
    return Padding;
}

C2DBin::SNode* C2DBin::FindNode(int32_t _id, const C2DBinSize& _Size)
{
    const auto PaddedWidth = [&](uint32_t _uEdges) {
        const SPadding Padding = GetPadding(_uEdges);
        return uint64_t(Padding.m_uLeft) + _Size.m_uWidth + Padding.m_uRight;
    };
    const auto PaddedHeight = [&](uint32_t _uEdges) {
        const SPadding Padding = GetPadding(_uEdges);
        return uint64_t(Padding.m_uTop) + _Size.m_uHeight + Padding.m_uBottom;
    };

    // The least room the element needs, whatever sides a leaf touches.
    uint64_t uLeastWidth = PaddedWidth(0);
    uint64_t uLeastHeight = PaddedHeight(0);
    for (uint32_t uEdges = 1; uEdges <= EDGE_ALL; ++uEdges)
    {
        uLeastWidth = std::min(uLeastWidth, PaddedWidth(uEdges));
        uLeastHeight = std::min(uLeastHeight, PaddedHeight(uEdges));
    }

    // Depth first, left before right, without recursion: a large bin can
    // hold a very deep tree.
    std::vector<SNode*> Stack{m_pRoot.get()};
    while (!Stack.empty())
    {
        SNode* pNode = Stack.back();
        Stack.pop_back();
        ++m_uNodesVisited;
        // No free leaf below is large enough.
        if (uLeastWidth > pNode->m_uFreeWidth || uLeastHeight > pNode->m_uFreeHeight)
            continue;
        if (pNode->m_pLeft)
        {
            Stack.push_back(pNode->m_pRight.get());
            Stack.push_back(pNode->m_pLeft.get());
            continue;
        }
        if (pNode->m_ID != FREE_ID)
            continue;

        const C2DBinRect& Rect = pNode->m_Rect;
        const uint64_t uWidth = Rect.GetWidth();
        const uint64_t uHeight = Rect.GetHeight();
        const uint64_t uPaddedWidth = PaddedWidth(pNode->m_uEdges);
        const uint64_t uPaddedHeight = PaddedHeight(pNode->m_uEdges);
        if (uPaddedWidth > uWidth || uPaddedHeight > uHeight)
            continue;
        uint64_t dw = uWidth - uPaddedWidth;
        uint64_t dh = uHeight - uPaddedHeight;
        // Padding kept only between elements would make the part cut off at a
        // bin's edge reach past the node when the room left there is narrower
        // than the padding; nothing could use that room, so it counts as a
        // match along that side.
        if (dw > 0 && PaddedWidth(pNode->m_uEdges & ~EDGE_RIGHT) >= uWidth)
            dw = 0;
        if (dh > 0 && PaddedHeight(pNode->m_uEdges & ~EDGE_BOTTOM) >= uHeight)
            dh = 0;
        if (dw == 0 && dh == 0)
        {
            pNode->m_ID = _id;
            RefreshFreeSizes(pNode);
            return pNode;
        }

        pNode->m_pLeft = std::make_unique<SNode>();
        pNode->m_pRight = std::make_unique<SNode>();
        SNode& Left = *pNode->m_pLeft;
        SNode& Right = *pNode->m_pRight;
        Left.m_Rect = Right.m_Rect = Rect;
        if (dh < dw)
        {
            Left.m_uEdges = pNode->m_uEdges & ~EDGE_RIGHT;
            Right.m_uEdges = pNode->m_uEdges & ~EDGE_LEFT;
            const uint32_t uCut = Rect.m_uX0 + static_cast<uint32_t>(PaddedWidth(Left.m_uEdges));
            Left.m_Rect.m_uX1 = uCut;
            Right.m_Rect.m_uX0 = uCut;
        }
        else
        {
            Left.m_uEdges = pNode->m_uEdges & ~EDGE_BOTTOM;
            Right.m_uEdges = pNode->m_uEdges & ~EDGE_TOP;
            const uint32_t uCut = Rect.m_uY0 + static_cast<uint32_t>(PaddedHeight(Left.m_uEdges));
            Left.m_Rect.m_uY1 = uCut;
            Right.m_Rect.m_uY0 = uCut;
        }
        Left.m_pParent = Right.m_pParent = pNode;
        RefreshFreeSizes(&Left);
        RefreshFreeSizes(&Right);
        // The left part is cut to the element's size, so the search ends
        // there whatever it finds.
        Stack.push_back(&Left);
    }
    return nullptr;
}

bool C2DBin::Insert(int32_t _id, const C2DBinSize& _Size)
{
    SNode* pNode = FindNode(_id, _Size);
    if (pNode == nullptr)
        return false;
    BASE_ASSERT(pNode->m_ID == _id);
    const SPadding Padding = GetPadding(pNode->m_uEdges);
    const uint32_t uX0 = pNode->m_Rect.m_uX0 + Padding.m_uLeft;
    const uint32_t uY0 = pNode->m_Rect.m_uY0 + Padding.m_uTop;
    m_Elements[_id] = C2DBinRect(uX0, uY0, uX0 + _Size.m_uWidth, uY0 + _Size.m_uHeight);
    return true;
}

C2DBinSize C2DBin::GetNextSize() const
{
    if (m_bGrowWidthNext)
        return {Double(m_Size.m_uWidth), m_Elements.empty() ? m_InitialSize.m_uHeight : m_Size.m_uHeight};
    return {m_Size.m_uWidth, Double(m_Size.m_uHeight)};
}

bool C2DBin::Grow()
{
    // The used leaves in depth-first, left-first order.
    std::vector<std::pair<int32_t, C2DBinSize>> Placed;
    std::vector<const SNode*> Stack{m_pRoot.get()};
    while (!Stack.empty())
    {
        const SNode* pNode = Stack.back();
        Stack.pop_back();
        if (pNode->m_pLeft)
        {
            Stack.push_back(pNode->m_pRight.get());
            Stack.push_back(pNode->m_pLeft.get());
        }
        else if (pNode->m_ID != FREE_ID)
        {
            const C2DBinRect& Rect = m_Elements[pNode->m_ID];
            Placed.emplace_back(pNode->m_ID, C2DBinSize(Rect.GetWidth(), Rect.GetHeight()));
        }
    }

    std::unique_ptr<SNode> pOldRoot = std::move(m_pRoot);
    std::map<int32_t, C2DBinRect> OldElements = std::move(m_Elements);
    const C2DBinSize OldSize = m_Size;
    const bool bOldGrowWidthNext = m_bGrowWidthNext;

    m_Size = GetNextSize();
    if (m_bGrowWidthNext)
        m_bGrowWidthNext = false;
    else if (m_Size.m_uWidth == m_Size.m_uHeight)
        m_bGrowWidthNext = true;

    m_Elements.clear();
    ResetTree();
    for (const auto& [id, Size] : Placed)
    {
        if (!Insert(id, Size))
        {
            // The greedy cuts of a larger bin do not always hold what the
            // smaller one held: keep the old layout rather than lose elements.
            DeleteTree(std::move(m_pRoot));
            m_pRoot = std::move(pOldRoot);
            m_Elements = std::move(OldElements);
            m_Size = OldSize;
            m_bGrowWidthNext = bOldGrowWidthNext;
            return false;
        }
    }
    DeleteTree(std::move(pOldRoot));
    return true;
}

bool C2DBin::GetElementRect(int32_t _id, C2DBinRect* _pRect) const
{
    const auto It = m_Elements.find(_id);
    if (It == m_Elements.end())
        return false;
    if (_pRect != nullptr)
        *_pRect = It->second;
    return true;
}

// ---------------------------------------------------------------------------
// C2DBinPacker

C2DBinPacker::C2DBinPacker(uint32_t _uWidth, uint32_t _uHeight) : m_InitialBinSize(_uWidth, _uHeight) {}

C2DBinPacker::~C2DBinPacker()
{
    Clear();
}

C2DBin* C2DBinPacker::CreateBin()
{
    return new C2DBin(m_InitialBinSize, m_Padding, m_uPaddingMode);
}

void C2DBinPacker::SetMaxBinCount(uint32_t _count)
{
    BASE_ASSERT(_count > 0);
    m_uMaxBinCount = _count;
}

void C2DBinPacker::SetPadding(uint32_t _uMode, uint32_t _uWidth, uint32_t _uHeight)
{
    m_uPaddingMode = _uMode;
    m_Padding = {_uWidth, _uHeight};
}

void C2DBinPacker::AddBin(bool* _pbBinCreated)
{
    m_pCurrentBin = CreateBin();
    m_Bins.Add(m_pCurrentBin);
    if (_pbBinCreated != nullptr)
        *_pbBinCreated = true;
}

bool C2DBinPacker::Insert(int32_t _id, uint32_t _uWidth, uint32_t _uHeight, bool* _pbBinCreated)
{
    if (_pbBinCreated != nullptr)
        *_pbBinCreated = false;
    // -1 marks a free node, and an empty element would take any node.
    if (_id < 0 || _uWidth == 0 || _uHeight == 0)
    {
        BASE_ASSERT_MSG(false, "Element ids must not be negative and elements must not be empty");
        return false;
    }
    if (m_pCurrentBin == nullptr)
        AddBin(_pbBinCreated);

    const uint64_t uPaddedWidth = uint64_t(_uWidth) + m_Padding.m_uWidth;
    const uint64_t uPaddedHeight = uint64_t(_uHeight) + m_Padding.m_uHeight;
    const C2DBinSize& CurrentSize = m_pCurrentBin->GetSize();
    if (uPaddedWidth > CurrentSize.m_uWidth || uPaddedHeight > CurrentSize.m_uHeight)
    {
        // The size comes from data (images of a skin or a movie): refused, not fatal.
        if (!m_bGrowthAllowed || uPaddedWidth > m_MaxBinSize.m_uWidth || uPaddedHeight > m_MaxBinSize.m_uHeight)
        {
            ReportAssertion(false, "0", NEVER_FITS, "", 0);
            return false;
        }
    }

    const C2DBinSize Size(_uWidth, _uHeight);
    for (C2DBin* pBin : m_Bins)
    {
        if (pBin->Insert(_id, Size))
            return true;
    }

    while (m_Bins.GetSize() < m_uMaxBinCount)
    {
        const C2DBinSize NextSize = m_pCurrentBin->GetNextSize();
        const bool bCanGrow = m_bGrowthAllowed && !(NextSize == m_pCurrentBin->GetSize()) &&
                              NextSize.m_uWidth <= m_MaxBinSize.m_uWidth &&
                              NextSize.m_uHeight <= m_MaxBinSize.m_uHeight;
        if (!bCanGrow || !m_pCurrentBin->Grow())
        {
            // A new bin would end where this empty one is: the element needs
            // more than the padding counted once, and it will never fit.
            if (m_pCurrentBin->GetElementCount() == 0)
            {
                ReportAssertion(false, "0", NEVER_FITS, "", 0);
                return false;
            }
            AddBin(_pbBinCreated);
        }
        if (m_pCurrentBin->Insert(_id, Size))
            return true;
    }
    return false;
}

C2DBin* C2DBinPacker::GetBin(uint32_t _uIndex) const
{
    return m_Bins[_uIndex];
}

void C2DBinPacker::Clear()
{
    for (C2DBin* pBin : m_Bins)
        delete pBin;
    m_Bins.Clear();
    m_pCurrentBin = nullptr;
}
} // namespace Base
