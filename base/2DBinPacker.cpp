/*
 * Places rectangles by cutting free tree leaves until one matches the padded element, then stores
 * the element's own rectangle by id. Nodes summarise the free room below them, so a search skips
 * branches that cannot hold the element; marking or cutting a leaf must therefore refresh the
 * summaries up the tree. Leaf counts tell when a part has grown too deep and needs regrouping. The
 * packer tries its existing bins first, then grows the newest one or adds another. Growing inserts
 * the elements again in leaf order and restores the old layout if one fails to fit.
 */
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

// Saturates instead of wrapping: 0x80000000 would wrap to 0 but gives 0xFFFFFFFF, which then
// doubles to itself. C2DBinPacker::Insert takes an unchanged size as a sign that the bin cannot
// grow.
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

// Takes ownership and accepts null, which occurs on the first ResetTree and in slots whose leaves
// Rebalance has moved out. Both children are detached before pNode dies at the end of a pass, so
// its destructor finds none.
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
            Pending.push_back(std::move(pNode->m_pLeft));
        if (pNode && pNode->m_pRight)
            Pending.push_back(std::move(pNode->m_pRight));
    }
}

// Builds the root from m_Size, so a new size must be set before the call. m_Elements is left
// alone.
void C2DBin::ResetTree()
{
    DeleteTree(std::move(m_pRoot));
    m_pRoot = std::make_unique<SNode>();
    m_pRoot->m_Rect = C2DBinRect(0, 0, m_Size.m_uWidth, m_Size.m_uHeight);
    m_pRoot->m_uEdges = EDGE_ALL;
    RefreshFreeSizes(m_pRoot.get());
}

// One room must satisfy both sides. With rooms 10x2 and 4x8, a 6x5 element is refused although 10
// is wide enough and 8 is tall enough.
bool C2DBin::SRooms::CanHold(uint64_t _uWidth, uint64_t _uHeight) const
{
    for (uint32_t i = 0; i < m_uCount; ++i)
    {
        if (m_Rooms[i].m_uWidth >= _uWidth && m_Rooms[i].m_uHeight >= _uHeight)
            return true;
    }
    return false;
}

bool C2DBin::SRooms::operator==(const SRooms& _Other) const
{
    return m_uCount == _Other.m_uCount && std::equal(m_Rooms, m_Rooms + m_uCount, _Other.m_Rooms);
}

void C2DBin::MergeRooms(const SRooms& _Left, const SRooms& _Right, SRooms& _Merged)
{
    SRoom All[2 * SRooms::CAPACITY];
    SRoom* pEnd = std::copy(_Left.m_Rooms, _Left.m_Rooms + _Left.m_uCount, All);
    pEnd = std::copy(_Right.m_Rooms, _Right.m_Rooms + _Right.m_uCount, pEnd);
    // At equal width the taller room comes first, so the filter below drops the shorter one. Rooms
    // 10x2, 8x5, 8x3 and 4x4 are reduced to 10x2 and 8x5.
    std::sort(All, pEnd, [](const SRoom& _A, const SRoom& _B) {
        return _A.m_uWidth != _B.m_uWidth ? _A.m_uWidth > _B.m_uWidth : _A.m_uHeight > _B.m_uHeight;
    });
    // Widest first, each kept only when taller than every wider one.
    uint32_t uCount = 0;
    for (const SRoom* pRoom = All; pRoom != pEnd; ++pRoom)
    {
        // Filtering in place works because uCount never passes the position of pRoom, so no unread
        // room is overwritten.
        if (uCount == 0 || pRoom->m_uHeight > All[uCount - 1].m_uHeight)
            All[uCount++] = *pRoom;
    }
    // Too many: merge the neighbours whose merged room claims the least
    // space that neither has.
    while (uCount > SRooms::CAPACITY)
    {
        uint32_t uBest = 0;
        uint64_t uBestWaste = UINT64_MAX;
        for (uint32_t i = 0; i + 1 < uCount; ++i)
        {
            // Widths now strictly fall and heights strictly rise, so neither difference can wrap.
            // Merging 10x2 with 8x5 gives 10x5, which claims 2 * 3 = 6 units that neither room
            // covers.
            const uint64_t uWaste = uint64_t(All[i].m_uWidth - All[i + 1].m_uWidth) *
                                    (All[i + 1].m_uHeight - All[i].m_uHeight);
            if (uWaste < uBestWaste)
            {
                uBestWaste = uWaste;
                uBest = i;
            }
        }
        // The entry keeps its own width and takes its neighbour's height, then the tail closes the
        // gap. The order of widths and heights survives, as the next pass needs.
        All[uBest].m_uHeight = All[uBest + 1].m_uHeight;
        std::copy(All + uBest + 2, All + uCount, All + uBest + 1);
        --uCount;
    }
    std::copy(All, All + uCount, _Merged.m_Rooms);
    _Merged.m_uCount = uCount;
}

// Recomputes the rooms of a node and then of its ancestors, stopping at the first one whose rooms
// did not change. A used leaf, or one smaller than its padding, ends up with no rooms. Parent
// links must be set before the call.
void C2DBin::RefreshFreeSizes(SNode* _pNode) const
{
    for (SNode* pNode = _pNode; pNode != nullptr; pNode = pNode->m_pParent)
    {
        SRooms Rooms;
        if (pNode->m_pLeft)
        {
            MergeRooms(pNode->m_pLeft->m_Free, pNode->m_pRight->m_Free, Rooms);
        }
        else if (pNode->m_ID == FREE_ID)
        {
            const SPadding Padding = GetPadding(pNode->m_uEdges);
            const uint64_t uWidth = pNode->m_Rect.GetWidth();
            const uint64_t uHeight = pNode->m_Rect.GetHeight();
            const uint64_t uPadWidth = uint64_t(Padding.m_uLeft) + Padding.m_uRight;
            const uint64_t uPadHeight = uint64_t(Padding.m_uTop) + Padding.m_uBottom;
            if (uPadWidth <= uWidth && uPadHeight <= uHeight)
            {
                Rooms.m_Rooms[0] = {static_cast<uint32_t>(uWidth - uPadWidth),
                                    static_cast<uint32_t>(uHeight - uPadHeight)};
                Rooms.m_uCount = 1;
            }
        }
        // Every node above was kept in step with this one's old rooms.
        if (Rooms == pNode->m_Free)
            return;
        pNode->m_Free = Rooms;
    }
}

// Padding depends on which bin sides the leaf touches. With a horizontal padding of 2 and two
// elements 10 wide filling a row, PADDING_BETWEEN needs 12 + 10 = 22, while PADDING_EVERYWHERE
// needs 14 + 12 = 26: the second element relies on the first one's right padding as its left gap.
// An unknown mode gives no padding.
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

// Finds the first leaf in order that can hold the element, cuts it down to the padded size and
// marks it with _id. At most two cuts are needed, one per side. Returns null, with the tree
// unchanged, when nothing fits.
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

    // Depth first, left before right, without recursion.
    std::vector<std::pair<SNode*, uint32_t>> Stack{{m_pRoot.get(), 0u}};
    while (!Stack.empty())
    {
        // Copied rather than referenced, since pop_back destroys the stack entry.
        const auto [pNode, uDepth] = Stack.back();
        Stack.pop_back();
        ++m_uNodesVisited;
        // No free leaf below is large enough.
        if (!pNode->m_Free.CanHold(_Size.m_uWidth, _Size.m_uHeight))
            continue;
        if (pNode->m_pLeft)
        {
            // The right child goes on the stack first so that the left one is taken first.
            Stack.emplace_back(pNode->m_pRight.get(), uDepth + 1);
            Stack.emplace_back(pNode->m_pLeft.get(), uDepth + 1);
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
        // Example for the rule below: with PADDING_BETWEEN, a padding of 2 and a node 100 wide at
        // the bin's right edge, an element 99 wide leaves 1. Cut off, it would need 99 + 2 = 101,
        // past the node, so dw becomes 0 and no cut is made across the width.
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
            // The id must be set before the refresh, which otherwise would still count this leaf
            // as free.
            pNode->m_ID = _id;
            RefreshFreeSizes(pNode);
            Rebalance(pNode, uDepth);
            return pNode;
        }

        pNode->m_pLeft = std::make_unique<SNode>();
        pNode->m_pRight = std::make_unique<SNode>();
        SNode& Left = *pNode->m_pLeft;
        SNode& Right = *pNode->m_pRight;
        Left.m_Rect = Right.m_Rect = Rect;
        // The side with more left over is cut first, which keeps the larger remainder in one
        // piece. Without padding, a 30x60 element in a 100x100 leaf leaves 70 and 40: the cut at x
        // = 30 splits off a free 70x100, and the next one at y = 60 a free 30x40. Ties cut the
        // height.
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
        // One leaf became two, so the count rises by one in this node and in each ancestor.
        for (SNode* pAbove = pNode; pAbove != nullptr; pAbove = pAbove->m_pParent)
            ++pAbove->m_uLeaves;
        RefreshFreeSizes(&Left);
        RefreshFreeSizes(&Right);
        // The left part is cut to the element's size, so the search ends
        // there whatever it finds.
        Stack.emplace_back(&Left, uDepth + 1);
    }
    return nullptr;
}

// Looks upward from the new leaf for the lowest ancestor that is too high for its leaf count, and
// rebuilds only that part. Leaf nodes are moved, not recreated, so the pointer FindNode returns
// stays valid.
void C2DBin::Rebalance(SNode* _pLeaf, uint32_t _uDepth)
{
    // Only the order of the leaves decides where elements go; the nodes above
    // them merely group them. Rows of small elements cut off one after the
    // other make chains as long as the row, so a part whose height outgrows
    // its leaves is regrouped into a balanced one (leaves kept, in order).
    const auto HeightLimit = [](uint32_t _uLeaves) {
        uint32_t uLimit = 0;
        // The spans run 1, 2, 4, 7, 11, so the limit grows with the logarithm of the leaf count.
        // Eight leaves give 4, and with the slack of one below, a leaf at depth 6 is the first to
        // trigger regrouping.
        for (uint64_t uSpan = 1; uSpan < _uLeaves; uSpan = uSpan * 3 / 2 + 1)
            ++uLimit;
        return uLimit;
    };
    if (_uDepth <= HeightLimit(m_pRoot->m_uLeaves) + 1)
        return;
    // The parent exists: a leaf that is the root has depth 0 and has already returned above. The
    // climb stops at the root at the latest.
    SNode* pTop = _pLeaf->m_pParent;
    uint32_t uHeight = 1;
    while (pTop->m_pParent != nullptr && uHeight <= HeightLimit(pTop->m_uLeaves) + 1)
    {
        pTop = pTop->m_pParent;
        ++uHeight;
    }

    // The leaves in order, taken out of the part.
    std::unique_ptr<SNode>& TopSlot = pTop->m_pParent == nullptr              ? m_pRoot
                                      : pTop->m_pParent->m_pLeft.get() == pTop ? pTop->m_pParent->m_pLeft
                                                                               : pTop->m_pParent->m_pRight;
    // Read now because pTop is freed before the rebuilt part is linked in.
    SNode* const pAbove = pTop->m_pParent;
    std::vector<std::unique_ptr<SNode>> Leaves;
    Leaves.reserve(pTop->m_uLeaves);
    std::vector<std::unique_ptr<SNode>*> Pending{&TopSlot};
    while (!Pending.empty())
    {
        std::unique_ptr<SNode>* pSlot = Pending.back();
        Pending.pop_back();
        if ((*pSlot)->m_pLeft)
        {
            Pending.push_back(&(*pSlot)->m_pRight);
            Pending.push_back(&(*pSlot)->m_pLeft);
        }
        else
        {
            Leaves.push_back(std::move(*pSlot));
        }
    }
    // Frees just the grouping nodes, as their leaf slots are empty by now. TopSlot itself lies
    // outside the part and stays valid.
    DeleteTree(std::move(TopSlot));
    TopSlot = Regroup(Leaves, 0, Leaves.size(), pAbove);
}

// Builds a tree over the leaves from _Begin up to, but not including, _End. The range must not be
// empty, or the recursion would not end. Halving keeps the recursion shallow: five leaves split
// into two and three.
std::unique_ptr<C2DBin::SNode> C2DBin::Regroup(std::vector<std::unique_ptr<SNode>>& _Leaves, size_t _Begin,
                                               size_t _End, SNode* _pParent)
{
    if (_End - _Begin == 1)
    {
        std::unique_ptr<SNode> pLeaf = std::move(_Leaves[_Begin]);
        pLeaf->m_pParent = _pParent;
        return pLeaf;
    }
    auto pNode = std::make_unique<SNode>();
    pNode->m_pParent = _pParent;
    const size_t Middle = _Begin + (_End - _Begin) / 2;
    pNode->m_pLeft = Regroup(_Leaves, _Begin, Middle, pNode.get());
    pNode->m_pRight = Regroup(_Leaves, Middle, _End, pNode.get());
    pNode->m_uLeaves = static_cast<uint32_t>(_End - _Begin);
    MergeRooms(pNode->m_pLeft->m_Free, pNode->m_pRight->m_Free, pNode->m_Free);
    const C2DBinRect& Left = pNode->m_pLeft->m_Rect;
    const C2DBinRect& Right = pNode->m_pRight->m_Rect;
    // This is a bounding box and may cover area belonging to leaves elsewhere, since neighbours in
    // order need not form a rectangle. Placement reads the rectangles of leaves alone.
    pNode->m_Rect = C2DBinRect(std::min(Left.m_uX0, Right.m_uX0), std::min(Left.m_uY0, Right.m_uY0),
                               std::max(Left.m_uX1, Right.m_uX1), std::max(Left.m_uY1, Right.m_uY1));
    return pNode;
}

// Stores the element without its padding. With PADDING_EVERYWHERE and a padding of 2 on both axes,
// a 10x10 element in an empty, larger bin occupies a 14x14 leaf at the origin and is recorded from
// (2, 2) to (12, 12).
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

// An empty bin has no layout to preserve, so a width step returns to the initial height and tries
// a flatter shape. Starting from 64x64, an empty bin goes through 128x64, 128x128 and then 256x64.
C2DBinSize C2DBin::GetNextSize() const
{
    if (m_bGrowWidthNext)
        return {Double(m_Size.m_uWidth), m_Elements.empty() ? m_InitialSize.m_uHeight : m_Size.m_uHeight};
    return {m_Size.m_uWidth, Double(m_Size.m_uHeight)};
}

// Elements may move, so rectangles read earlier are out of date after a success. Sizes are
// collected without padding, because an element may touch different bin edges in the new layout.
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

    // The old tree and rectangles are kept aside until the last element is placed, so that a
    // failure can put them back.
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

// With a null _pRect this is a plain test for presence. An unknown id leaves *_pRect untouched.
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

// The packer owns the result and deletes it in Clear, so an override must return an object made
// with new.
C2DBin* C2DBinPacker::CreateBin()
{
    return new C2DBin(m_InitialBinSize, m_Padding, m_uPaddingMode);
}

void C2DBinPacker::SetMaxBinCount(uint32_t _count)
{
    BASE_ASSERT(_count > 0);
    m_uMaxBinCount = _count;
}

// Applies to bins created from now on; existing ones keep the padding they were built with.
void C2DBinPacker::SetPadding(uint32_t _uMode, uint32_t _uWidth, uint32_t _uHeight)
{
    m_uPaddingMode = _uMode;
    m_Padding = {_uWidth, _uHeight};
}

// The new bin becomes the current one, the only one Insert grows. The flag is only ever raised
// here; Insert lowers it at the start.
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

    // Sums are 64-bit so that a side near the 32-bit limit cannot wrap and look small. This early
    // test counts the padding once per axis, whatever the mode.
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
    // Older bins come first, so gaps left in them are filled before anything grows.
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
        // A failed Grow leaves the bin as it was, and the element goes to a new bin instead. That
        // one starts at the initial size and may grow in later passes: with 64x64 bins and a
        // 128x128 maximum, a 100x100 element fits after two steps, 128x64 and 128x128.
        if (!bCanGrow || !m_pCurrentBin->Grow())
        {
            // A new bin would end where this empty one is: the element needs
            // more than the padding counted once, and it will never fit.
            if (m_pCurrentBin->GetElementCount() == 0)
            {
                // Reached, for instance, with PADDING_EVERYWHERE, a padding of 2 and a maximum of
                // 64: an element 61 wide passes the early test with 63 but really needs 65.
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

// The packer keeps ownership, and the pointer is valid until Clear or the packer's destruction.
C2DBin* C2DBinPacker::GetBin(uint32_t _uIndex) const
{
    return m_Bins[_uIndex];
}

// The current bin must be reset too: Insert creates the first bin when it is null, and would
// otherwise use a deleted one.
void C2DBinPacker::Clear()
{
    for (C2DBin* pBin : m_Bins)
        delete pBin;
    m_Bins.Clear();
    m_pCurrentBin = nullptr;
}
} // namespace Base
