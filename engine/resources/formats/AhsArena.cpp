#include "engine/resources/formats/AhsArena.h"

#include <cstdlib>
#include <new>

namespace Engine
{
namespace
{
// Blocks a finished document leaves for the next one on the same thread:
// loading parses many documents in a row, and reusing their memory keeps the
// heap from being trimmed and refilled between them (fresh pages cost more
// than the parse itself). Up to 64 MiB stay, the nodes of a 7 MB body or so;
// the game's own files need a few blocks.
// A document destroyed after the thread's cache (a static one at exit) frees
// its blocks instead.
thread_local bool t_bCacheAlive = false;
struct CBlockCache
{
    static constexpr size_t kMostBlocks = 1024;
    std::vector<void*> m_Blocks;
    CBlockCache() { t_bCacheAlive = true; }
    ~CBlockCache()
    {
        t_bCacheAlive = false;
        for (void* pBlock : m_Blocks)
            std::free(pBlock);
    }
};
thread_local CBlockCache t_Cache;
} // namespace

CAhsArena::~CAhsArena()
{
    for (void* pBlock : m_Blocks)
    {
        if (t_bCacheAlive && t_Cache.m_Blocks.size() < CBlockCache::kMostBlocks)
            t_Cache.m_Blocks.push_back(pBlock);
        else
            std::free(pBlock);
    }
}

void* CAhsArena::AllocateBlock(size_t _Size)
{
    {
        // Objects larger than a block get a block of their own.
        const size_t BlockSize = _Size > kBlockSize ? _Size : kBlockSize;
        void* pBlock = nullptr;
        if (BlockSize == kBlockSize && !t_Cache.m_Blocks.empty())
        {
            pBlock = t_Cache.m_Blocks.back();
            t_Cache.m_Blocks.pop_back();
        }
        else
            pBlock = std::malloc(BlockSize);
        if (pBlock == nullptr)
            throw std::bad_alloc();
        m_Blocks.push_back(pBlock);
        if (BlockSize != kBlockSize)
            return pBlock;
        m_pNext = static_cast<char*>(pBlock);
        m_Left = kBlockSize;
    }
    void* pResult = m_pNext;
    m_pNext += _Size;
    m_Left -= _Size;
    return pResult;
}
} // namespace Engine
