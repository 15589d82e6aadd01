// Rectangle packing for texture atlases and imported bitmaps: a bin places
// rectangles with a guillotine tree of free and used nodes, may grow by
// doubling one side, and the packer spreads elements over several bins.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/Array.h"
#include "base/Uncopyable.h"

namespace Base
{
class C2DBinSize
{
public:
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;

    C2DBinSize() = default;
    C2DBinSize(uint32_t _uWidth, uint32_t _uHeight) : m_uWidth(_uWidth), m_uHeight(_uHeight) {}
    bool operator==(const C2DBinSize& _Other) const = default;
};

// x1 and y1 are exclusive.
class C2DBinRect
{
public:
    uint32_t m_uX0 = 0;
    uint32_t m_uY0 = 0;
    uint32_t m_uX1 = 0;
    uint32_t m_uY1 = 0;

    C2DBinRect() = default;
    C2DBinRect(uint32_t _uX0, uint32_t _uY0, uint32_t _uX1, uint32_t _uY1)
        : m_uX0(_uX0), m_uY0(_uY0), m_uX1(_uX1), m_uY1(_uY1)
    {
    }
    uint32_t GetWidth() const { return m_uX1 - m_uX0; }
    uint32_t GetHeight() const { return m_uY1 - m_uY0; }
    bool operator==(const C2DBinRect& _Other) const = default;
};

// How padding is applied around an element.
enum E2DBinPadding : uint32_t
{
    PADDING_NONE = 0,
    PADDING_OUTER_EDGES = 1,
    PADDING_BETWEEN = 2,
    PADDING_EVERYWHERE = 3,
};

class C2DBin : public IUncopyable
{
    BASE_DECLARE_TYPE(C2DBin, IUncopyable)
public:
    static constexpr int32_t FREE_ID = -1;
    // Edge flags of a tree node: the bin sides it touches.
    static constexpr uint32_t EDGE_LEFT = 1;
    static constexpr uint32_t EDGE_TOP = 2;
    static constexpr uint32_t EDGE_RIGHT = 4;
    static constexpr uint32_t EDGE_BOTTOM = 8;
    static constexpr uint32_t EDGE_ALL = 15;

    C2DBin(const C2DBinSize& _Size, const C2DBinSize& _Padding, uint32_t _uPaddingMode);
    ~C2DBin() override;

    // True when the element was placed; positions of earlier elements stay.
    bool Insert(int32_t _id, const C2DBinSize& _Size);
    // Doubles one side and places every element again. False, with nothing
    // changed, when the new layout cannot hold them all.
    bool Grow();
    // The size Grow would give.
    C2DBinSize GetNextSize() const;

    bool GetElementRect(int32_t _id, C2DBinRect* _pRect = nullptr) const;
    size_t GetElementCount() const { return m_Elements.size(); }
    const std::map<int32_t, C2DBinRect>& GetElements() const { return m_Elements; }
    const C2DBinSize& GetSize() const { return m_Size; }
    const C2DBinSize& GetInitialSize() const { return m_InitialSize; }
    // Tree nodes looked at by the searches of this bin so far.
    uint64_t GetNodesVisited() const { return m_uNodesVisited; }

    bool m_bGrowWidthNext = true;

private:
    // The room a free leaf offers an element once its padding is taken off.
    struct SRoom
    {
        uint32_t m_uWidth = 0;
        uint32_t m_uHeight = 0;
        bool operator==(const SRoom& _Other) const = default;
    };
    // Rooms no other room below a node is both wider and taller than, widest
    // first. A free leaf's widest and tallest are seldom the same leaf: with
    // elements of mixed sizes a part of the tree full of thin strips would
    // look roomy while nothing in it fits. Past the capacity, neighbours are
    // merged into a room as wide as the one and as tall as the other, which
    // still holds every real room, so a search never skips a leaf that fits.
    struct SRooms
    {
        static constexpr uint32_t CAPACITY = 8;
        SRoom m_Rooms[CAPACITY];
        uint32_t m_uCount = 0;
        bool CanHold(uint64_t _uWidth, uint64_t _uHeight) const;
        bool operator==(const SRooms& _Other) const;
    };

    struct SNode
    {
        C2DBinRect m_Rect;
        int32_t m_ID = FREE_ID;
        uint32_t m_uEdges = 0;
        // What the free leaves below can hold: a search skips a part that
        // cannot hold the element.
        SRooms m_Free;
        // Leaves below (1 for a leaf).
        uint32_t m_uLeaves = 1;
        SNode* m_pParent = nullptr;
        std::unique_ptr<SNode> m_pLeft;
        std::unique_ptr<SNode> m_pRight;
    };

    // The padding on each side of an element in a node with these edge flags.
    struct SPadding
    {
        uint32_t m_uLeft = 0, m_uTop = 0, m_uRight = 0, m_uBottom = 0;
    };
    SPadding GetPadding(uint32_t _uEdges) const;
    static void DeleteTree(std::unique_ptr<SNode> _pRoot);
    SNode* FindNode(int32_t _id, const C2DBinSize& _Size);
    void ResetTree();
    void RefreshFreeSizes(SNode* _pNode) const;
    void Rebalance(SNode* _pLeaf, uint32_t _uDepth);
    static std::unique_ptr<SNode> Regroup(std::vector<std::unique_ptr<SNode>>& _Leaves, size_t _Begin, size_t _End,
                                          SNode* _pParent);
    static void MergeRooms(const SRooms& _Left, const SRooms& _Right, SRooms& _Merged);

    std::map<int32_t, C2DBinRect> m_Elements;
    C2DBinSize m_Size;
    C2DBinSize m_Padding;
    C2DBinSize m_InitialSize;
    uint32_t m_uPaddingMode;
    std::unique_ptr<SNode> m_pRoot;
    uint64_t m_uNodesVisited = 0;
};

class C2DBinPacker
{
    BASE_DECLARE_ROOT_TYPE(C2DBinPacker)
public:
    C2DBinPacker(uint32_t _uWidth, uint32_t _uHeight);
    virtual ~C2DBinPacker();
    C2DBinPacker(const C2DBinPacker&) = delete;
    C2DBinPacker& operator=(const C2DBinPacker&) = delete;

    virtual C2DBin* CreateBin();

    void SetMaxBinSize(uint32_t _uWidth, uint32_t _uHeight) { m_MaxBinSize = {_uWidth, _uHeight}; }
    void SetMaxBinCount(uint32_t _count);
    void SetPadding(uint32_t _uMode, uint32_t _uWidth, uint32_t _uHeight);
    void SetGrowthAllowed(bool _bAllowed) { m_bGrowthAllowed = _bAllowed; }

    // True when the element was placed. A zero-size element, a negative id and
    // an element that no allowed bin can ever hold are refused with a report.
    bool Insert(int32_t _id, uint32_t _uWidth, uint32_t _uHeight, bool* _pbBinCreated = nullptr);

    uint32_t GetBinCount() const { return static_cast<uint32_t>(m_Bins.GetSize()); }
    C2DBin* GetBin(uint32_t _uIndex) const;
    void Clear();

private:
    void AddBin(bool* _pbBinCreated);

    C2DBinSize m_InitialBinSize;
    C2DBinSize m_Padding;
    uint32_t m_uPaddingMode = PADDING_NONE;
    C2DBinSize m_MaxBinSize{1024, 1024};
    CArray<C2DBin*> m_Bins;
    C2DBin* m_pCurrentBin = nullptr;
    uint32_t m_uMaxBinCount = 0xFFFFFFFFu;
    bool m_bGrowthAllowed = true;
};
} // namespace Base
