// Memory for the nodes one ahs document parses: taken from large blocks in
// order and given back all at once with the document, so a parse costs a few
// allocations instead of one per node, and freeing a tree does not hand the
// heap's pages back to the system node by node. The document's node names are
// kept here too, each distinct name once with its key: a file repeats a few
// names many times, and a shared name costs neither a copy nor a CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/String.h"

namespace Engine
{
class CAhsNode;

namespace AhsHash
{
inline uint64_t Load64(const char* _p)
{
    uint64_t Value;
    std::memcpy(&Value, _p, sizeof(Value));
    return Value;
}

inline uint32_t Load32(const char* _p)
{
    uint32_t Value;
    std::memcpy(&Value, _p, sizeof(Value));
    return Value;
}

inline uint64_t Mix(uint64_t _Hash, uint64_t _Value)
{
    const unsigned __int128 Product =
        static_cast<unsigned __int128>(_Hash ^ _Value) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint64_t>(Product) ^ static_cast<uint64_t>(Product >> 64);
}
} // namespace AhsHash

class CAhsArena
{
public:
    CAhsArena() = default;
    ~CAhsArena();
    CAhsArena(const CAhsArena&) = delete;
    CAhsArena& operator=(const CAhsArena&) = delete;

    // Aligned for any object of the tree; valid until the arena goes.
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

    // A name held by the arena, equal to _Name, and its key; _Hash is
    // HashName(_Name). Equal names share one text while the arena has room in
    // its table for them; past that (or when too many names look alike to
    // the table), each gets a text of its own, so no input makes a lookup
    // slow.
    const Base::CString* GetName(std::string_view _Name, uint32_t _Hash, uint32_t* _pKey);
    // A value held by the arena, equal to _Value. Long values (paths, mostly)
    // are shared as names are: each shared one saves a heap allocation.
    const Base::CString* GetValue(std::string_view _Value);

    // Reads every byte, so texts that differ anywhere spread over the table;
    // a text of up to 16 bytes costs two products.
    static uint32_t HashName(std::string_view _Name)
    {
        using namespace AhsHash;
        const char* p = _Name.data();
        size_t Length = _Name.size();
        uint64_t Hash = 0x243F6A8885A308D3ull ^ Length;
        if (Length >= 8)
        {
            for (; Length > 8; p += 8, Length -= 8)
                Hash = Mix(Hash, Load64(p));
            // The last 8 bytes, overlapping what came before.
            Hash = Mix(Hash, Load64(p + Length - 8));
        }
        else if (Length >= 4)
            Hash = Mix(Hash, (uint64_t(Load32(p)) << 32) | Load32(p + Length - 4));
        else if (Length > 0)
            Hash = Mix(Hash, uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[Length / 2])) << 8 |
                                 uint64_t(uint8_t(p[Length - 1])) << 16);
        return static_cast<uint32_t>(Hash ^ (Hash >> 32));
    }
    // Asks for the table's place for a name ahead of GetName, so the wait for
    // memory overlaps other work.
    void PrefetchName(uint32_t _Hash) const
    {
        if (!m_Names.m_Places.empty())
            __builtin_prefetch(&m_Names.m_Places[_Hash & (m_Names.m_Places.size() - 1)]);
    }

    // Whether the tree changed after the parse: then the document assumes
    // nothing and walks the whole tree before letting it go.
    void NoteTreeChanged() { m_bTreeChanged = true; }
    bool HasTreeChanged() const { return m_bTreeChanged; }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    // What a node needs: its size is a multiple of it, so nodes lie end to
    // end.
    static constexpr size_t kAlignment = alignof(void*);
    // At most this many distinct texts of a kind are shared, and a lookup
    // tries at most kMostProbes places in the table.
    static constexpr size_t kMostShared = 4096;
    static constexpr size_t kMostProbes = 16;

    // A short text's bytes are in the table too, so a lookup does not reach
    // for the text, which lies far away among the nodes.
    static constexpr size_t kShort = 15;
    struct SPlace
    {
        const Base::CString* m_pText;
        uint32_t m_Key;
        uint32_t m_Hash;
        uint8_t m_Length;
        char m_Short[kShort];
    };
    // Open addressing; a null text marks a free place.
    struct STable
    {
        std::vector<SPlace> m_Places;
        size_t m_Count = 0;
    };

    // Starts a new block and takes _Size (already aligned) from it.
    void* AllocateBlock(size_t _Size);
    // A new text in the arena, noted for destruction when it holds memory.
    const Base::CString* MakeText(std::string_view _Text);
    // The shared text equal to _Text, or a new one; *_pKey (when asked for)
    // is the text's CRC-32.
    const Base::CString* Share(STable& _Table, std::string_view _Text, uint32_t _Hash,
                               uint32_t* _pKey);
    static void Grow(STable& _Table);

    std::vector<void*> m_Blocks;
    char* m_pNext = nullptr;
    size_t m_Left = 0;
    STable m_Names;
    STable m_Values;
    // The arena's texts that were too long to be held in place.
    std::vector<Base::CString*> m_LongTexts;
    bool m_bTreeChanged = false;
};
} // namespace Engine
