// Values by ranges of unsigned indices (character codes of a font, runs of
// coloured characters in a text), with a default for indices outside them.
// Intervals are kept sorted by their low bound and never overlap.
#pragma once

#include <algorithm>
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

    // A binary search: a drawn text asks once per character.
    const V& GetValue(uint32_t _uIndex) const
    {
        auto oIter = std::upper_bound(m_Entries.begin(), m_Entries.end(), _uIndex,
                                      [](uint32_t _uValue, const SEntry& _Entry) { return _uValue < _Entry.m_Low; });
        if (oIter == m_Entries.begin())
            return m_DefaultValue;
        --oIter;
        return _uIndex <= oIter->m_High ? oIter->m_Value : m_DefaultValue;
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

    // Many intervals at once, as Insert one after the other would leave them,
    // in one pass over both lists. _Runs must be sorted, disjoint and each
    // in order (low <= high).
    void InsertSorted(const CArray<SEntry>& _Runs)
    {
        CArray<SEntry> Result;
        Result.Reserve(m_Entries.GetSize() + 2 * _Runs.GetSize());
        size_t j = 0;
        // The last run added, which may reach over the next older intervals.
        bool bHaveRun = false;
        uint64_t uRunHigh = 0;
        auto AddRun = [&](const SEntry& _Run)
        {
            Result.Add(_Run);
            bHaveRun = true;
            uRunHigh = _Run.m_High;
        };
        for (const SEntry& Entry : m_Entries)
        {
            while (j < _Runs.GetSize() && _Runs[j].m_High < Entry.m_Low)
                AddRun(_Runs[j++]);
            uint64_t uFrom = Entry.m_Low;
            if (bHaveRun && uRunHigh >= Entry.m_Low)
                uFrom = uRunHigh + 1;
            while (j < _Runs.GetSize() && _Runs[j].m_Low <= Entry.m_High)
            {
                if (_Runs[j].m_Low > uFrom)
                    Result.Add(SEntry{uint32_t(uFrom), _Runs[j].m_Low - 1, Entry.m_Value});
                AddRun(_Runs[j]);
                uFrom = std::max<uint64_t>(uFrom, uint64_t(_Runs[j].m_High) + 1);
                ++j;
            }
            if (uFrom <= Entry.m_High)
                Result.Add(SEntry{uint32_t(uFrom), Entry.m_High, Entry.m_Value});
        }
        while (j < _Runs.GetSize())
            Result.Add(_Runs[j++]);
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
