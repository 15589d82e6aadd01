/*
 * Reads and writes the header in front of resource data, in a text and a binary form that fill the
 * same fields. Read takes three magic bytes, lets the third choose the form, and can then compare
 * the stored header CRC with one computed from the fields. Write mirrors this and computes the
 * header CRC just before putting it out, so the data length and data CRC have to be set before the
 * call.
 */
#include "engine/resources/formats/ResourceFileHeader.h"

#include <algorithm>
#include <cstring>

#include "base/Array.h"
#include "base/Assert.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceInfo.h"

namespace Engine
{
namespace
{
struct CFlagName
{
    uint32_t m_uFlag;
    const char* m_szName;
};

// In the order the text form lists them.
constexpr CFlagName kFlagNames[] = {
    {ZrfFlag::CheckDataLength, "CheckDataLength"},
    {ZrfFlag::CompressedData, "CompressedData"},
};

[[noreturn]] void ThrowFormatError(const char* _szMessage)
{
    throw Base::CException("0", _szMessage);
}

// The bytes up to the first zero, at most _Size of them.
Base::CString FixedText(const char* _pText, size_t _Size)
{
    // A text may fill its field to the last byte with no closing zero, so the search for the end
    // is bounded by the field size.
    return Base::CString(_pText, strnlen(_pText, _Size));
}

// The whole field is zeroed first because the header CRC covers all its bytes, including those
// behind the text. _MaxLength must not exceed _FieldSize; one less than the field size guarantees
// a closing zero.
void SetFixedText(char* _pField, size_t _FieldSize, const Base::CString& _strText, size_t _MaxLength)
{
    std::memset(_pField, 0, _FieldSize);
    std::memcpy(_pField, _strText.data(), std::min(_strText.size(), _MaxLength));
}

// Longer than any line a header holds: the longest, the format name, has 32
// characters.
constexpr size_t kMostLineLength = 256;

// A line of the text form as it stands (CR dropped, as a line read drops
// it). False for a line longer than any header line: the rest of the file
// (a large one without line ends) is not read as one line.
bool ReadRawLine(Base::CStreamReader& _Reader, Base::CString& _strLine)
{
    _strLine.clear();
    // The end of the stream ends a line just as '\n' does, so a header cut short yields empty
    // lines here and is judged by the callers.
    while (!_Reader.EndOfStream())
    {
        // Reading single characters leaves the stream right behind the line end, where the next
        // line or the resource's data begins.
        const char c = _Reader.ReadChar();
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        // A line of exactly 256 characters passes; the 257th makes it fail.
        if (_strLine.size() == kMostLineLength)
            return false;
        _strLine += c;
    }
    return true;
}

// A line of the text form; a zero byte ends its text. A line too long is
// refused with _szTooLong.
Base::CString ReadTextLine(Base::CStreamReader& _Reader, const char* _szTooLong)
{
    Base::CString strLine;
    if (!ReadRawLine(_Reader, strLine))
        ThrowFormatError(_szTooLong);
    const size_t Zero = strLine.find('\0');
    if (Zero != Base::CString::npos)
        strLine.resize(Zero);
    return strLine;
}

uint32_t ChainCRC(uint32_t _uCrc, const void* _pData, size_t _Length)
{
    // Each piece starts its register from the previous result itself, not from
    // its inversion: in zlib's terms that is crc32(~previous, piece).
    return Base::CCRC32::Update(~_uCrc, _pData, _Length);
}

// Feeds the value low byte first whatever the host's byte order: 0x00010002 goes in as 02 00 01
// 00.
uint32_t ChainCRC(uint32_t _uCrc, uint32_t _uValue)
{
    const uint8_t Bytes[4] = {static_cast<uint8_t>(_uValue), static_cast<uint8_t>(_uValue >> 8),
                              static_cast<uint8_t>(_uValue >> 16), static_cast<uint8_t>(_uValue >> 24)};
    return ChainCRC(_uCrc, Bytes, sizeof(Bytes));
}
} // namespace

Base::CString ConvertZrfFlagsToString(uint32_t _uFlags)
{
    Base::CString strText;
    for (const CFlagName& Flag : kFlagNames)
    {
        if ((_uFlags & Flag.m_uFlag) == 0)
            continue;
        // The separator goes in front of every name but the first, so flags 6 give
        // "CheckDataLength|CompressedData" and flags 4 give "CompressedData" alone.
        if (!strText.empty())
            strText += "|";
        strText += Flag.m_szName;
    }
    return strText;
}

uint32_t ConvertStringToZrfFlags(const Base::CString& _strFlags)
{
    Base::CArray<Base::CString> Names;
    _strFlags.Split("|", Names);
    uint32_t uFlags = ZrfFlag::None;
    for (const Base::CString& strName : Names)
    {
        bool bKnown = false;
        for (const CFlagName& Flag : kFlagNames)
        {
            if (strName == Flag.m_szName)
            {
                // Bits are combined with OR, so a name listed twice does no harm.
                uFlags |= Flag.m_uFlag;
                bKnown = true;
            }
        }
        if (!bKnown)
            Base::AssertMsg(false, "0", (strName + " : unknown ZrfFlag").c_str(), "", 0);
    }
    return uFlags;
}

uint32_t ConvertValueToZrfFlags(uint32_t _uValue)
{
    // The mask is 2 | 4 = 6, so 0x0F becomes 0x06. ReadBinary stores this result, and
    // ComputeHeaderCRC works on it rather than on the word as read.
    return _uValue & (ZrfFlag::CheckDataLength | ZrfFlag::CompressedData);
}

CResourceFileHeader::CResourceFileHeader(bool _bCheckHeaderCRC) : m_bCheckHeaderCRC(_bCheckHeaderCRC)
{
}

void CResourceFileHeader::Read(Base::CStreamReader& _Reader)
{
    for (char& c : m_Magic)
        c = _Reader.ReadChar();
    if ((m_Magic[0] != 'Z' && m_Magic[0] != 'z') || (m_Magic[1] != 'R' && m_Magic[1] != 'r'))
        ThrowFormatError("Invalid file signature");
    if (IsAscii())
        ReadText(_Reader);
    else if (IsBinary())
        ReadBinary(_Reader);
    else
        ThrowFormatError("Invalid file signature");

    // Comes last because the computation needs every field, the magic included, in place.
    if (m_bCheckHeaderCRC && m_HeaderCRC != ComputeHeaderCRC())
        throw Base::CException("!m_bCheckHeaderCRC || m_HeaderCRC == ComputeHeaderCRC()",
                               "Header CRC does not match");
}

void CResourceFileHeader::ReadText(Base::CStreamReader& _Reader)
{
    // The magic stands alone on the first line.
    Base::CString strFirst;
    // Reads what is left of the line after the three magic bytes: "ZRA" followed by LF or CR LF
    // passes, "ZRAx" is refused.
    if (!ReadRawLine(_Reader, strFirst) || !strFirst.empty())
        ThrowFormatError("Invalid file signature");

    const Base::CString strSignature = ReadTextLine(_Reader, "Invalid data format");
    // Four characters are accepted here and fill the field completely, whereas SetFromInfo stores
    // at most three.
    if (strSignature.size() > SignatureSize)
        ThrowFormatError("Invalid data format");
    SetFixedText(m_Signature, SignatureSize, strSignature, SignatureSize);

    const Base::CString strFormatName = ReadTextLine(_Reader, "Invalid data length");
    if (strFormatName.size() > FormatNameSize)
        ThrowFormatError("Invalid data length");
    SetFixedText(m_FormatName, FormatNameSize, strFormatName, FormatNameSize);

    Base::CArray<Base::CString> Version;
    ReadTextLine(_Reader, "Invalid file version").Split(" ", Version);
    if (Version.GetSize() != 2)
        ThrowFormatError("Invalid file version");
    // Major version in the high half, minor in the low half: "1 5" becomes 0x00010005. The masks
    // keep an oversized number out of the other half, so a minor version of 65537 counts as 1.
    m_uVersion = (Base::ConvertToUInt(Version[0]) & 0xFFFF) << 16 |
                 (Base::ConvertToUInt(Version[1]) & 0xFFFF);

    constexpr const char* kTooLong = "Header line too long";
    // The remaining lines have no labels; only their order tells them apart, and it has to stay
    // the same as in WriteText.
    m_uFlags = ConvertStringToZrfFlags(ReadTextLine(_Reader, kTooLong));
    m_uDataLength = Base::ConvertToUInt(ReadTextLine(_Reader, kTooLong));
    m_DataCRC = Base::CCRC32(Base::ConvertToUInt(ReadTextLine(_Reader, kTooLong)));
    m_HeaderCRC = Base::CCRC32(Base::ConvertToUInt(ReadTextLine(_Reader, kTooLong)));
}

void CResourceFileHeader::ReadBinary(Base::CStreamReader& _Reader)
{
    _Reader.ReadBytes(m_Signature, SignatureSize);
    _Reader.ReadBytes(m_FormatName, FormatNameSize);
    uint32_t uFlags = 0;
    uint32_t uDataCRC = 0;
    uint32_t uHeaderCRC = 0;
    // These five words take 20 bytes; with the 3 of the magic, 4 of the signature and 32 of the
    // format name they make up BinarySize, 59.
    _Reader.Read(m_uVersion).Read(uFlags).Read(m_uDataLength).Read(uDataCRC).Read(uHeaderCRC);
    m_uFlags = ConvertValueToZrfFlags(uFlags);
    m_DataCRC = Base::CCRC32(uDataCRC);
    m_HeaderCRC = Base::CCRC32(uHeaderCRC);
}

void CResourceFileHeader::Write(Base::CStreamWriter& _Writer)
{
    // The magic's third byte starts as 0, which Read refuses, so SetFromInfo or a successful Read
    // has to come before this.
    for (char c : m_Magic)
        _Writer.WriteChar(c);
    if (IsAscii())
        WriteText(_Writer);
    else
        WriteBinary(_Writer);
}

void CResourceFileHeader::WriteText(Base::CStreamWriter& _Writer)
{
    // Ends the line on which Write has already put the magic.
    _Writer.WriteLine("");
    _Writer.WriteLine(GetSignature());
    _Writer.WriteLine(GetFormatName());
    _Writer.WriteLine(Base::ConvertToString(GetMajorVersion()) + " " +
                      Base::ConvertToString(GetMinorVersion()));
    _Writer.WriteLine(ConvertZrfFlagsToString(m_uFlags));
    _Writer.WriteLine(Base::ConvertToString(m_uDataLength));
    _Writer.WriteLine(Base::ConvertToString(m_DataCRC.GetValue()));
    m_HeaderCRC = ComputeHeaderCRC();
    _Writer.WriteLine(Base::ConvertToString(m_HeaderCRC.GetValue()));
}

void CResourceFileHeader::WriteBinary(Base::CStreamWriter& _Writer)
{
    _Writer.WriteBytes(m_Signature, SignatureSize);
    _Writer.WriteBytes(m_FormatName, FormatNameSize);
    // Computed before any of the words go out, since it is the last of them and covers the others.
    m_HeaderCRC = ComputeHeaderCRC();
    _Writer.Write(m_uVersion)
        .Write(m_uFlags)
        .Write(m_uDataLength)
        .Write(m_DataCRC.GetValue())
        .Write(m_HeaderCRC.GetValue());
}

// Runs over the fields in their binary order and leaves out m_HeaderCRC, which could not cover
// itself. Since it uses the fields and not the bytes of the file, the text and binary forms of one
// header differ only through the magic.
Base::CCRC32 CResourceFileHeader::ComputeHeaderCRC() const
{
    // ChainCRC inverts this to 0, so the magic is summed as the start of an ordinary CRC-32.
    uint32_t uCrc = 0xFFFFFFFFu;
    uCrc = ChainCRC(uCrc, m_Magic, sizeof(m_Magic));
    uCrc = ChainCRC(uCrc, m_Signature, sizeof(m_Signature));
    uCrc = ChainCRC(uCrc, m_FormatName, sizeof(m_FormatName));
    uCrc = ChainCRC(uCrc, m_uVersion);
    uCrc = ChainCRC(uCrc, m_uFlags);
    uCrc = ChainCRC(uCrc, m_uDataLength);
    uCrc = ChainCRC(uCrc, m_DataCRC.GetValue());
    return Base::CCRC32(uCrc);
}

void CResourceFileHeader::SetFromInfo(const CResourceInfo& _Info)
{
    m_Magic[2] = _Info.m_Encoding == ResourceEncoding::Binary ? 'B' : 'A';
    SetFixedText(m_Signature, SignatureSize, _Info.m_strFormat, SignatureSize - 1);
    SetFixedText(m_FormatName, FormatNameSize, _Info.m_strType, FormatNameSize - 1);
    // Replaces the minor half and keeps the major one: 0x00010000 with version 5 gives 0x00010005.
    // The version is not masked, so it must fit in 16 bits.
    m_uVersion = (m_uVersion & 0xFFFF0000u) | _Info.m_Version;
}

Base::CString CResourceFileHeader::GetSignature() const
{
    return FixedText(m_Signature, SignatureSize);
}

Base::CString CResourceFileHeader::GetFormatName() const
{
    return FixedText(m_FormatName, FormatNameSize);
}

Base::CString CResourceFileHeader::GetExtension() const
{
    return GetSignature() + GetFormatName();
}
} // namespace Engine
