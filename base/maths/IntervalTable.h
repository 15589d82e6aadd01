// Values by ranges of unsigned indices (character codes of a font, runs of
// coloured characters in a text), with a default for indices outside them.
// Intervals are kept sorted by their low bound and never overlap.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/Assert.h"
#include "base/maths/Range.h"

namespace Base
{
template <class V> class CIntervalTable
{
public:
    struct SEntry
    {
        uint32_t m_Low = 0;
        uint32_t m_High = 0;
        V m_Value = V();
    };

    void SetDefaultValue(const V& _Value) { m_DefaultValue = _Value; }
    const V& GetDefaultValue() const { return m_DefaultValue; }

    const V& GetValue(uint32_t _uIndex) const
    {
        for (const SEntry& Entry : m_Entries)
        {
            if (Entry.m_Low > _uIndex)
                break;
            if (_uIndex <= Entry.m_High)
                return Entry.m_Value;
        }
        return m_DefaultValue;
    }

    // The new interval wins over the parts of older ones it covers; what is
    // left of them on either side is kept.
    void Insert(uint32_t _lowBound, uint32_t _highBound, const V& _Value)
    {
        BASE_ASSERT(_lowBound <= _highBound);
        if (_lowBound > _highBound)
            return;
        CArray<SEntry> Result;
        bool bInserted = false;
        for (const SEntry& Entry : m_Entries)
        {
            if (Entry.m_High < _lowBound || Entry.m_Low > _highBound)
            {
                if (!bInserted && Entry.m_Low > _highBound)
                {
                    Result.Add(SEntry{_lowBound, _highBound, _Value});
                    bInserted = true;
                }
                Result.Add(Entry);
                continue;
            }
            if (Entry.m_Low < _lowBound)
                Result.Add(SEntry{Entry.m_Low, _lowBound - 1, Entry.m_Value});
            if (!bInserted)
            {
                Result.Add(SEntry{_lowBound, _highBound, _Value});
                bInserted = true;
            }
            if (Entry.m_High > _highBound)
                Result.Add(SEntry{_highBound + 1, Entry.m_High, Entry.m_Value});
        }
        if (!bInserted)
            Result.Add(SEntry{_lowBound, _highBound, _Value});
        m_Entries = std::move(Result);
    }

    // The range has checked its own order when it was built.
    void Insert(const Maths::CRange<uint32_t>& _Range, const V& _Value)
    {
        Insert(_Range.GetLowBound(), _Range.GetHighBound(), _Value);
    }

    void Clear() { m_Entries.Clear(); }
    const CArray<SEntry>& GetEntries() const { return m_Entries; }

private:
    CArray<SEntry> m_Entries;
    V m_DefaultValue = V();
};
} // namespace Base
