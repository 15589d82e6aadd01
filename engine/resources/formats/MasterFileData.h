// The master file's table: for every data file of the game the CRC-32 of its
// data, keyed by the CRC-32 of the file's full name. The resource manager
// checks loaded files against it and records the CRC of every file it saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "base/Array.h"
#include "base/CRC32.h"
#include "base/FileName.h"
#include "engine/resources/Resource.h"

namespace Engine
{
// The chunks below the root of a master file (bhs ids, see MakeChunkID).
namespace MasterFileChunk
{
// Pairs of uint32: name key, data CRC.
constexpr uint32_t CRCs = 0x43524353;  // "CRCS"
// Full file names, each ended by a zero byte, in entry order.
constexpr uint32_t Names = 0x4E4D4553; // "NMES"
} // namespace MasterFileChunk

class CMasterFileData : public IResource
{
    BASE_DECLARE_TYPE(CMasterFileData, IResource)
public:
    CMasterFileData() = default;
    ~CMasterFileData() override = default;

    // The key of a file: the CRC-32 of its full name exactly as the file name
    // renders it (no case folding).
    static Base::CCRC32 GetNameKey(const Base::CFileName& _FileName);

    // The recorded CRC of the file, or the null CRC when it has no entry.
    const Base::CCRC32& GetCRC(const Base::CFileName& _FileName) const;
    // Replaces the file's CRC, or appends an entry for it. The names are not
    // touched, so a table grown this way is saved without them.
    void SetCRC(const Base::CFileName& _FileName, const Base::CCRC32& _Crc);

    // For the loader, which fills the table from a file.
    void AddEntry(const Base::CCRC32& _NameKey, const Base::CCRC32& _Crc);
    void AddName(const Base::CFileName& _Name) { m_Names.Add(_Name); }

    size_t GetEntryCount() const { return m_NameKeys.GetSize(); }
    const Base::CCRC32& GetNameKey(size_t _index) const { return m_NameKeys[_index]; }
    const Base::CCRC32& GetEntryCRC(size_t _index) const { return m_CRCs[_index]; }
    // Names belong to the entries only when there is one per entry.
    bool HasNames() const { return m_Names.GetSize() == m_NameKeys.GetSize(); }
    const Base::CArray<Base::CFileName>& GetNames() const { return m_Names; }

private:
    Base::CArray<Base::CCRC32> m_NameKeys;
    Base::CArray<Base::CFileName> m_Names;
    Base::CArray<Base::CCRC32> m_CRCs;
    // The first entry of each name key: every file loaded looks its key up.
    std::unordered_map<uint32_t, size_t> m_EntryOfKey;
};
} // namespace Engine
