// One chunk of a bhs tree: a four-character id, the CRC-32 recorded for its
// own data, and either own data (a leaf) or child chunks. Loaders read a
// leaf's values through GetReader, savers write them through GetWriter.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/Node.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"

namespace Engine
{
// Packs a four-character code with its first character in the most
// significant byte, as chunk ids are stored ("Root" -> 0x526F6F74).
constexpr uint32_t MakeChunkID(const char (&_szCode)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(_szCode[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(_szCode[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(_szCode[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(_szCode[3]));
}

class CBhsChunk : public Base::CNode<CBhsChunk>
{
    BASE_DECLARE_TYPE(CBhsChunk, Base::CNode<CBhsChunk>)
public:
    // Bytes of id, size, count and CRC in front of every chunk's content.
    static constexpr uint32_t HeaderSize = 16;

    // Valid exactly when the CRC is that of the empty data, 0.
    CBhsChunk(uint32_t _uID, const Base::CCRC32& _Crc);
    // Destroys the whole subtree.
    ~CBhsChunk() override;

    // Appended as the last child; savers pass the CRC 0.
    CBhsChunk* AddChild(uint32_t _uID, const Base::CCRC32& _Crc = Base::CCRC32());
    // The first direct child with the id, or null.
    CBhsChunk* FindChild(uint32_t _uID) const;

    uint32_t GetID() const { return m_uID; }
    Base::CStreamReader& GetReader() { return m_Reader; }
    Base::CStreamWriter& GetWriter() { return m_Writer; }
    const Base::CBuffer& GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_Data.GetSize()); }
    const Base::CCRC32& GetCRC() const { return m_CRC; }
    bool IsValid() const { return m_bValid; }

    // Own data, this chunk's header and every descendant, in bytes. Wider
    // than the file's 32-bit size field so damaged sizes cannot wrap.
    uint64_t GetTotalSize() const;
    // Records the CRC-32 of the own data, here and in every descendant.
    void UpdateCRC();
    // Valid when the recorded CRC and the data's CRC both equal _Crc and the
    // total size is _uSize plus the header; a failure is reported unless
    // the caller tells it itself.
    bool Validate(const Base::CCRC32& _Crc, uint32_t _uSize, bool _bReport = true);
    // For a chunk whose content could not be taken as it claims.
    void Invalidate() { m_bValid = false; }

private:
    uint32_t m_uID;
    Base::CCRC32 m_CRC;
    Base::CBuffer m_Data;
    Base::CStreamReader m_Reader;
    Base::CStreamWriter m_Writer;
    bool m_bValid;
};
} // namespace Engine
