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
    const Base::CCRC32 Key = GetNameKey(_FileName);
    for (size_t i = 0; i < m_NameKeys.GetSize(); ++i)
    {
        if (m_NameKeys[i] == Key)
            return m_CRCs[i];
    }
    return Base::CCRC32::Null();
}

void CMasterFileData::SetCRC(const Base::CFileName& _FileName, const Base::CCRC32& _Crc)
{
    const Base::CCRC32 Key = GetNameKey(_FileName);
    for (size_t i = 0; i < m_NameKeys.GetSize(); ++i)
    {
        if (m_NameKeys[i] == Key)
        {
            m_CRCs[i] = _Crc;
            return;
        }
    }
    AddEntry(Key, _Crc);
}

void CMasterFileData::AddEntry(const Base::CCRC32& _NameKey, const Base::CCRC32& _Crc)
{
    m_NameKeys.Add(_NameKey);
    m_CRCs.Add(_Crc);
}
} // namespace Engine
