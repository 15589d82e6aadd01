// Memory for the nodes one ahs document parses: taken from large blocks in
// order and given back all at once with the document, so a parse costs a few
// allocations instead of one per node, and freeing a tree does not hand the
// heap's pages back to the system node by node.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine
{
class CAhsArena
{
public:
    CAhsArena() = default;
    ~CAhsArena();
    CAhsArena(const CAhsArena&) = delete;
    CAhsArena& operator=(const CAhsArena&) = delete;

    // Aligned for any object; valid until the arena goes.
    void* Allocate(size_t _Size);

private:
    static constexpr size_t kBlockSize = 64 * 1024;

    std::vector<void*> m_Blocks;
    char* m_pNext = nullptr;
    size_t m_Left = 0;
};
} // namespace Engine
