// Memory for the nodes one ahs document parses: taken from large blocks in
// order and given back all at once with the document, so a parse costs a few
// allocations instead of one per node, and freeing a tree does not hand the
// heap's pages back to the system node by node.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine
{
class CAhsNode;

class CAhsArena
{
public:
    CAhsArena() = default;
    ~CAhsArena();
    CAhsArena(const CAhsArena&) = delete;
    CAhsArena& operator=(const CAhsArena&) = delete;

    // Aligned for any object; valid until the arena goes.
    void* Allocate(size_t _Size)
    {
        _Size = (_Size + kAlignment - 1) & ~(kAlignment - 1);
        if (_Size > m_Left)
            return AllocateBlock(_Size);
        void* pResult = m_pNext;
        m_pNext += _Size;
        m_Left -= _Size;
        return pResult;
    }

    // What the document needs to let its parsed nodes go without destroying
    // them one by one: the nodes whose texts were too long to be held in
    // place (their memory must be freed), and whether the tree changed after
    // the parse (then nothing is assumed and the whole tree is walked).
    void NoteOutsideTexts(CAhsNode* _pNode) { m_TextOwners.push_back(_pNode); }
    const std::vector<CAhsNode*>& GetTextOwners() const { return m_TextOwners; }
    void NoteTreeChanged() { m_bTreeChanged = true; }
    bool HasTreeChanged() const { return m_bTreeChanged; }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr size_t kAlignment = alignof(std::max_align_t);

    // Starts a new block and takes _Size (already aligned) from it.
    void* AllocateBlock(size_t _Size);

    std::vector<void*> m_Blocks;
    char* m_pNext = nullptr;
    size_t m_Left = 0;
    std::vector<CAhsNode*> m_TextOwners;
    bool m_bTreeChanged = false;
};
} // namespace Engine
