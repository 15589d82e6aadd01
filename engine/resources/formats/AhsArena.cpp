#include "engine/resources/formats/AhsArena.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/CRC32.h"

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

// For names of up to 16 bytes, without a call.
bool SameShort(const char* _pA, const char* _pB, size_t _Length)
{
    if (_Length >= 8)
        return AhsHash::Load64(_pA) == AhsHash::Load64(_pB) &&
               AhsHash::Load64(_pA + _Length - 8) == AhsHash::Load64(_pB + _Length - 8);
    if (_Length >= 4)
        return AhsHash::Load32(_pA) == AhsHash::Load32(_pB) &&
               AhsHash::Load32(_pA + _Length - 4) == AhsHash::Load32(_pB + _Length - 4);
    for (size_t i = 0; i < _Length; ++i)
    {
        if (_pA[i] != _pB[i])
            return false;
    }
    return true;
}
} // namespace

CAhsArena::~CAhsArena()
{
    for (Base::CString* pText : m_LongTexts)
        pText->~CString();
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

namespace Engine
{
const Base::CString* CAhsArena::MakeText(std::string_view _Text)
{
    Base::CString* pText = new (Allocate(sizeof(Base::CString))) Base::CString(_Text);
    if (_Text.size() > Base::CString().capacity())
        m_LongTexts.push_back(pText);
    return pText;
}

const Base::CString* CAhsArena::GetName(std::string_view _Name, uint32_t _Hash, uint32_t* _pKey)
{
    return Share(m_Names, _Name, _Hash, _pKey);
}

const Base::CString* CAhsArena::GetValue(std::string_view _Value)
{
    if (_Value.empty())
        return &Base::CString::GetEmpty();
    if (_Value.size() <= Base::CString().capacity())
        return MakeText(_Value);
    return Share(m_Values, _Value, HashName(_Value), nullptr);
}

const Base::CString* CAhsArena::Share(STable& _Table, std::string_view _Text, uint32_t _Hash,
                                      uint32_t* _pKey)
{
    if (_Table.m_Places.empty())
        _Table.m_Places.resize(64, SPlace{});
    const size_t Mask = _Table.m_Places.size() - 1;
    size_t Index = _Hash & Mask;
    for (size_t Probe = 0; Probe < kMostProbes; ++Probe, Index = (Index + 1) & Mask)
    {
        SPlace& Place = _Table.m_Places[Index];
        if (Place.m_pText == nullptr)
        {
            const Base::CString* pText = MakeText(_Text);
            const uint32_t Key =
                _pKey != nullptr ? Base::CCRC32::Compute(_Text.data(), _Text.size()) : 0;
            if (_pKey != nullptr)
                *_pKey = Key;
            if (_Table.m_Count < kMostShared)
            {
                Place = SPlace{pText, Key, _Hash, 0, {}};
                if (_Text.size() <= kShort)
                {
                    Place.m_Length = static_cast<uint8_t>(_Text.size());
                    std::memcpy(Place.m_Short, _Text.data(), _Text.size());
                }
                // At most half full, so most lookups end at the first place.
                if (++_Table.m_Count * 2 > _Table.m_Places.size())
                    Grow(_Table);
            }
            return pText;
        }
        if (Place.m_Hash != _Hash)
            continue;
        const bool bSame = _Text.size() <= kShort
                               ? Place.m_Length == _Text.size() &&
                                     SameShort(Place.m_Short, _Text.data(), _Text.size())
                               : Place.m_pText->size() == _Text.size() &&
                                     std::memcmp(Place.m_pText->data(), _Text.data(),
                                                 _Text.size()) == 0;
        if (bSame)
        {
            if (_pKey != nullptr)
                *_pKey = Place.m_Key;
            return Place.m_pText;
        }
    }
    if (_pKey != nullptr)
        *_pKey = Base::CCRC32::Compute(_Text.data(), _Text.size());
    return MakeText(_Text);
}

void CAhsArena::Grow(STable& _Table)
{
    std::vector<SPlace> Old(_Table.m_Places.size() * 2, SPlace{});
    Old.swap(_Table.m_Places);
    const size_t Mask = _Table.m_Places.size() - 1;
    for (const SPlace& Place : Old)
    {
        if (Place.m_pText == nullptr)
            continue;
        size_t Index = Place.m_Hash & Mask;
        while (_Table.m_Places[Index].m_pText != nullptr)
            Index = (Index + 1) & Mask;
        _Table.m_Places[Index] = Place;
    }
}
} // namespace Engine
