/*
 * Keeps name keys and CRCs in two parallel arrays, with a hash map from key to index so that a
 * lookup needs no scan.
 */
#include "engine/resources/formats/MasterFileData.h"

namespace Engine
{
Base::CCRC32 CMasterFileData::GetNameKey(const Base::CFileName& _FileName)
{
    Base::CCRC32 Key;
    Key.Compute(_FileName.GetFullFileName());
    return Key;
}

const Base::CCRC32& CMasterFileData::GetCRC(const Base::CFileName& _FileName) const
{
    const auto oEntry = m_EntryOfKey.find(GetNameKey(_FileName).GetValue());
    return oEntry != m_EntryOfKey.end() ? m_CRCs[oEntry->second] : Base::CCRC32::Null();
}

void CMasterFileData::SetCRC(const Base::CFileName& _FileName, const Base::CCRC32& _Crc)
{
    const Base::CCRC32 Key = GetNameKey(_FileName);
    if (const auto oEntry = m_EntryOfKey.find(Key.GetValue()); oEntry != m_EntryOfKey.end())
    {
        m_CRCs[oEntry->second] = _Crc;
        return;
    }
    AddEntry(Key, _Crc);
}

void CMasterFileData::AddEntry(const Base::CCRC32& _NameKey, const Base::CCRC32& _Crc)
{
    // Runs before the arrays grow, because their current size is the new entry's index. A repeated
    // key is still appended, but try_emplace keeps the first index for lookups.
    m_EntryOfKey.try_emplace(_NameKey.GetValue(), m_NameKeys.GetSize());
    m_NameKeys.Add(_NameKey);
    m_CRCs.Add(_Crc);
}
} // namespace Engine
