// The header in front of every ahs and bhs resource file: format family and
// type name (together the extension), version, flags, the length and CRC-32
// of the data that follows, and a CRC of the header itself. It is written as
// text ("ZRA", in front of ahs bodies) or binary ("ZRB", 59 bytes).
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "base/String.h"

namespace Base
{
class CStreamReader;
class CStreamWriter;
} // namespace Base

namespace Engine
{
class CResourceInfo;

namespace ZrfFlag
{
enum Type : uint32_t
{
    None = 0,
    CheckDataLength = 2,
    CompressedData = 4,
};
} // namespace ZrfFlag

// The set flags' names joined by "|", CheckDataLength first; empty for none.
Base::CString ConvertZrfFlagsToString(uint32_t _uFlags);
// Splits on "|" and adds each known name; an unknown one is reported and skipped.
uint32_t ConvertStringToZrfFlags(const Base::CString& _strFlags);
// Keeps only the bits of known flags.
uint32_t ConvertValueToZrfFlags(uint32_t _uValue);

class CResourceFileHeader
{
public:
    static constexpr uint32_t SignatureSize = 4;
    static constexpr uint32_t FormatNameSize = 32;
    static constexpr uint32_t BinarySize = 59;

    // With _bCheckHeaderCRC set, Read refuses a header whose own CRC is wrong.
    explicit CResourceFileHeader(bool _bCheckHeaderCRC);

    // Reads the magic, then the text or binary body it names. A damaged header
    // throws Base::CException (logged when made): "Invalid file signature",
    // "Invalid data format", "Invalid data length", "Invalid file version" or
    // "Header CRC does not match". Callers decide whether that ends anything.
    void Read(Base::CStreamReader& _Reader);
    // The text body for the magic 'A' or 'a', otherwise the binary one; the
    // header CRC is computed, kept and written.
    void Write(Base::CStreamWriter& _Writer);
    Base::CCRC32 ComputeHeaderCRC() const;

    // Magic from the encoding, signature from the format (3 characters at
    // most), format name from the type name (31 at most), minor version from
    // the type's version.
    void SetFromInfo(const CResourceInfo& _Info);

    uint32_t GetDataLength() const { return m_uDataLength; }
    void SetDataLength(uint32_t _uLength) { m_uDataLength = _uLength; }
    const Base::CCRC32& GetDataCRC() const { return m_DataCRC; }
    void SetDataCRC(const Base::CCRC32& _Crc) { m_DataCRC = _Crc; }
    const Base::CCRC32& GetHeaderCRC() const { return m_HeaderCRC; }
    uint32_t GetMinorVersion() const { return m_uVersion & 0xFFFF; }
    uint32_t GetMajorVersion() const { return m_uVersion >> 16; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool IsAscii() const { return m_Magic[2] == 'A' || m_Magic[2] == 'a'; }
    bool IsBinary() const { return m_Magic[2] == 'B' || m_Magic[2] == 'b'; }
    Base::CString GetSignature() const;
    Base::CString GetFormatName() const;
    // Signature followed by format name: "ahs" + "material".
    Base::CString GetExtension() const;

private:
    void ReadText(Base::CStreamReader& _Reader);
    void ReadBinary(Base::CStreamReader& _Reader);
    void WriteText(Base::CStreamWriter& _Writer);
    void WriteBinary(Base::CStreamWriter& _Writer);

    char m_Magic[3] = {'Z', 'R', 0};
    char m_Signature[SignatureSize] = {};
    char m_FormatName[FormatNameSize] = {};
    uint32_t m_uVersion = 1u << 16;
    uint32_t m_uFlags = ZrfFlag::None;
    uint32_t m_uDataLength = 0;
    Base::CCRC32 m_DataCRC;
    Base::CCRC32 m_HeaderCRC;
    bool m_bCheckHeaderCRC;
};
} // namespace Engine
