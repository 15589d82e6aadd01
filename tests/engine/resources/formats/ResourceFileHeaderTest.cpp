/*
 * Pins down the header that stands before a resource file's data, both as lines of text and as
 * binary fields at fixed offsets. A header is filled from a resource type's description, given the
 * length and CRC of its data, written to a buffer and read back. Writing also works out the
 * header's own CRC, which reading checks only if the header was constructed to do so. The tests
 * fix the exact bytes, the looser forms that still read, and the message thrown for damaged or
 * overlong input.
 */
#include "engine/resources/formats/ResourceFileHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceInfo.h"
#include "tests/support/TestSupport.h"

using Engine::CResourceFileHeader;

namespace
{
// Line by line: magic, signature, type name, major and minor version, flags, data length, data CRC
// and header CRC. The flags line is there even when no flag is set, as here.
const char kWorkedExample[] =
    "ZRA\r\nahs\r\nmaterial\r\n1 1\r\n\r\n3\r\n891568578\r\n955094974\r\n";

// The header is not const because writing stores the computed CRC in it; the worked example reads
// it back with GetHeaderCRC afterwards.
std::string Write(CResourceFileHeader& _Header)
{
    Base::CBuffer Buffer;
    {
        Base::CStreamWriter Writer(&Buffer);
        _Header.Write(Writer);
    }
    return std::string(reinterpret_cast<const char*>(Buffer.GetData()), Buffer.GetSize());
}

// Reads a header from the text and leaves the reader's position in _pPosition.
void Read(CResourceFileHeader& _Header, const std::string& _strBytes, uint32_t* _pPosition = nullptr)
{
    // The size is passed along, so a binary header keeps the bytes that follow its first zero.
    Base::CBuffer Buffer(_strBytes.data(), _strBytes.size());
    Base::CStreamReader Reader(&Buffer);
    _Header.Read(Reader);
    if (_pPosition != nullptr)
        *_pPosition = Reader.GetPosition();
}

// The message of the exception the read throws, or "" when it reads.
std::string ReadError(const std::string& _strBytes, bool _bCheckHeaderCRC = true)
{
    // Whether the header CRC is checked is settled at construction. It is checked by default here,
    // so a case that is wrong only in that CRC has to pass false to be read.
    CResourceFileHeader Header(_bCheckHeaderCRC);
    try
    {
        Read(Header, _strBytes);
    }
    catch (const Base::CException& Exception)
    {
        return Exception.GetMessage();
    }
    return "";
}

// _Version ends up as the header's minor version: the round trip that passes 2 reads back major 1
// and minor 2.
Engine::CResourceInfo MakeInfo(Engine::ResourceEncoding::Type _Encoding, const char* _szFormat,
                               const char* _szType, uint16_t _Version)
{
    return Engine::CResourceInfo(_Encoding, _szFormat, _szType, _Version, true, nullptr, nullptr);
}

CResourceFileHeader MaterialHeader()
{
    CResourceFileHeader Header(false);
    Header.SetFromInfo(MakeInfo(Engine::ResourceEncoding::Ascii, "ahs", "material", 1));
    Header.SetDataLength(3);
    // Length and CRC both describe the three bytes "abc", though no data is written with the
    // header.
    Header.SetDataCRC(Base::CCRC32("abc", 3));
    return Header;
}
} // namespace

TEST(ResourceFileHeaderTest, WorkedExampleIsWrittenAndReadExactly)
{
    CResourceFileHeader Header = MaterialHeader();
    EXPECT_EQ(Header.GetDataCRC().GetValue(), 891568578u);
    EXPECT_EQ(Header.ComputeHeaderCRC().GetValue(), 955094974u);
    EXPECT_EQ(Write(Header), kWorkedExample);
    EXPECT_EQ(Header.GetHeaderCRC().GetValue(), 955094974u);

    // The data starts right after the last line end.
    CResourceFileHeader Back(true);
    uint32_t uPosition = 0;
    Read(Back, std::string(kWorkedExample) + "abc", &uPosition);
    // The reader must stop on the first byte of "abc". The 1 taken off is the array's closing
    // zero, which is not part of the file.
    EXPECT_EQ(uPosition, sizeof(kWorkedExample) - 1);
    EXPECT_TRUE(Back.IsAscii());
    EXPECT_EQ(Back.GetExtension(), "ahsmaterial");
    EXPECT_EQ(Back.GetMajorVersion(), 1u);
    EXPECT_EQ(Back.GetMinorVersion(), 1u);
    EXPECT_EQ(Back.GetDataLength(), 3u);
    EXPECT_EQ(Back.GetDataCRC().GetValue(), 891568578u);
    EXPECT_EQ(Back.GetFlags(), 0u);
}

TEST(ResourceFileHeaderTest, BinaryFormHasItsFixedLayoutAndTheSameCrc)
{
    CResourceFileHeader Header(false);
    Header.SetFromInfo(MakeInfo(Engine::ResourceEncoding::Binary, "bhs", "masterfile", 2));
    Header.SetDataLength(0x01020304);
    Header.SetDataCRC(Base::CCRC32(0xA1B2C3D4));
    const std::string strBytes = Write(Header);
    ASSERT_EQ(strBytes.size(), CResourceFileHeader::BinarySize);
    // The offsets are magic 0, signature 3, type name 7, version 39, flags 43, data length 47,
    // data CRC 51 and header CRC 55, 59 bytes in all. Numbers are little-endian, so the length
    // 0x01020304 appears as 04 03 02 01.
    EXPECT_EQ(strBytes.substr(0, 3), "ZRB");
    EXPECT_EQ(strBytes.substr(3, 4), std::string("bhs\0", 4));
    EXPECT_EQ(strBytes.substr(7, 32), std::string("masterfile") + std::string(22, '\0'));
    // The minor version comes first here, 2 and then 1, while the text form puts the major version
    // first.
    EXPECT_EQ(strBytes.substr(39, 4), std::string("\x02\x00\x01\x00", 4));
    EXPECT_EQ(strBytes.substr(43, 4), std::string(4, '\0'));
    EXPECT_EQ(strBytes.substr(47, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(strBytes.substr(51, 4), "\xD4\xC3\xB2\xA1");
    const uint32_t uCrc = Header.ComputeHeaderCRC().GetValue();
    // Takes the CRC in the machine's own byte order, so this agrees with the file only on a
    // little-endian machine.
    EXPECT_EQ(strBytes.substr(55, 4), std::string(reinterpret_cast<const char*>(&uCrc), 4));

    // Only the third magic byte distinguishes the two encodings' CRCs.
    CResourceFileHeader Text(false);
    Text.SetFromInfo(MakeInfo(Engine::ResourceEncoding::Ascii, "bhs", "masterfile", 2));
    Text.SetDataLength(0x01020304);
    Text.SetDataCRC(Base::CCRC32(0xA1B2C3D4));
    EXPECT_NE(Text.ComputeHeaderCRC().GetValue(), uCrc);
}

TEST(ResourceFileHeaderTest, BothFormsRoundTripToTheSameBytes)
{
    for (auto Encoding : {Engine::ResourceEncoding::Ascii, Engine::ResourceEncoding::Binary})
    {
        SCOPED_TRACE(Encoding);
        CResourceFileHeader Header(false);
        Header.SetFromInfo(MakeInfo(Encoding, "bhs", "styxsave", 2));
        Header.SetDataLength(123456);
        // The largest 32-bit value. The text form spells it 4294967295, which is beyond a signed
        // 32-bit number and must still come back whole.
        Header.SetDataCRC(Base::CCRC32(0xFFFFFFFF));
        const std::string strBytes = Write(Header);

        CResourceFileHeader Back(true);
        Read(Back, strBytes);
        EXPECT_EQ(Back.IsBinary(), Encoding == Engine::ResourceEncoding::Binary);
        EXPECT_EQ(Back.GetExtension(), "bhsstyxsave");
        EXPECT_EQ(Back.GetMajorVersion(), 1u);
        EXPECT_EQ(Back.GetMinorVersion(), 2u);
        EXPECT_EQ(Back.GetDataLength(), 123456u);
        EXPECT_EQ(Back.GetDataCRC().GetValue(), 0xFFFFFFFFu);
        EXPECT_EQ(Write(Back), strBytes);
    }
}

TEST(ResourceFileHeaderTest, SetFromInfoKeepsTheFieldsWithinTheirRoom)
{
    CResourceFileHeader Header(false);
    Header.SetFromInfo(MakeInfo(Engine::ResourceEncoding::Binary, "bhsx",
                                "a-type-name-that-is-far-longer-than-31", 1));
    // Filling from an info keeps one byte of each field for a closing zero: 3 of the signature's 4
    // bytes and 31 of the name's 32. Reading text is wider and accepts a signature of 4 characters
    // and a name of 32.
    EXPECT_EQ(Header.GetSignature(), "bhs");
    EXPECT_EQ(Header.GetFormatName(), "a-type-name-that-is-far-longer-");
    EXPECT_TRUE(Header.IsBinary());
    EXPECT_FALSE(Header.IsAscii());
}

// Text headers that read, and what they read as.
TEST(ResourceFileHeaderTest, TextFormAcceptsTheLenientForms)
{
    TestSupport::CAssertionRecorder Reports;
    CResourceFileHeader Header(false);

    // Lower-case magic, LF line ends, a four-letter signature, a trailing
    // blank after the version, both flags, a wrong header CRC (check off).
    Read(Header, "zra\nabcd\nname\n7 9 \nCheckDataLength|CompressedData\n5\n6\n7\n");
    EXPECT_TRUE(Header.IsAscii());
    EXPECT_EQ(Header.GetSignature(), "abcd");
    EXPECT_EQ(Header.GetExtension(), "abcdname");
    EXPECT_EQ(Header.GetMajorVersion(), 7u);
    EXPECT_EQ(Header.GetMinorVersion(), 9u);
    // CheckDataLength is 2 and CompressedData is 4, together 6.
    EXPECT_EQ(Header.GetFlags(), 6u);
    EXPECT_EQ(Header.GetDataLength(), 5u);
    EXPECT_EQ(Header.GetDataCRC().GetValue(), 6u);
    // The stored value is kept as it was read, even though no CRC was worked out for this text.
    EXPECT_EQ(Header.GetHeaderCRC().GetValue(), 7u);

    // A version part beyond 16 bits keeps its low bits.
    Read(Header, "ZRA\r\nahs\r\nx\r\n65537 65538\r\n\r\n0\r\n0\r\n0\r\n");
    // 65537 is 65536 + 1 and 65538 is 65536 + 2, so 16 bits leave 1 and 2.
    EXPECT_EQ(Header.GetMajorVersion(), 1u);
    EXPECT_EQ(Header.GetMinorVersion(), 2u);
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(ResourceFileHeaderTest, FlagTextsAndValues)
{
    TestSupport::CAssertionRecorder Reports;
    // The order of the words does not matter, and neither an empty text nor a bar at the end
    // counts as an unknown flag.
    const struct
    {
        const char* m_szText;
        uint32_t m_uFlags;
    } kCases[] = {
        {"CheckDataLength|CompressedData", 6},
        {"CompressedData|CheckDataLength", 6},
        {"", 0},
        {"CompressedData|", 4},
        {"CheckDataLength", 2},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(Engine::ConvertStringToZrfFlags(Case.m_szText), Case.m_uFlags) << Case.m_szText;
    EXPECT_EQ(Reports.GetCount(), 0u);

    // An unknown word is reported and skipped, and the known one beside it still counts.
    EXPECT_EQ(Engine::ConvertStringToZrfFlags("Bogus|CompressedData"), 4u);
    EXPECT_TRUE(Reports.Contains("Bogus : unknown ZrfFlag"));

    EXPECT_EQ(Engine::ConvertZrfFlagsToString(6), "CheckDataLength|CompressedData");
    EXPECT_EQ(Engine::ConvertZrfFlagsToString(4), "CompressedData");
    EXPECT_EQ(Engine::ConvertZrfFlagsToString(0), "");
    EXPECT_EQ(Engine::ConvertValueToZrfFlags(0xFFFFFFFF), 6u);
    EXPECT_EQ(Engine::ConvertValueToZrfFlags(1), 0u);
}

TEST(ResourceFileHeaderTest, DamagedHeadersThrowCatchableExceptions)
{
    TestSupport::CAssertionRecorder Reports;
    const std::string strGood = kWorkedExample;
    // The first eight texts stop at or just after the line they break, so the message shows which
    // line was refused. The last two are whole headers that differ from the worked example in one
    // digit: a data length of 4 for 3, and a header CRC ending in 5 for 4.
    const struct
    {
        const char* m_szName;
        std::string m_strBytes;
        const char* m_szMessage;
    } kCases[] = {
        {"magic", "ZXA\r\n", "Invalid file signature"},
        {"encoding", "ZRC\r\n", "Invalid file signature"},
        {"empty", "", "Invalid file signature"},
        {"text after magic", "ZRA ahs\r\nahs\r\n", "Invalid file signature"},
        {"signature of five", "ZRA\r\nahsxy\r\n", "Invalid data format"},
        {"name of 33", "ZRA\r\nahs\r\n" + std::string(33, 'n') + "\r\n", "Invalid data length"},
        {"version with two blanks", "ZRA\r\nahs\r\nm\r\n1  1\r\n", "Invalid file version"},
        {"version of one part", "ZRA\r\nahs\r\nm\r\n1\r\n", "Invalid file version"},
        {"changed data length", "ZRA\r\nahs\r\nmaterial\r\n1 1\r\n\r\n4\r\n891568578\r\n955094974\r\n",
         "Header CRC does not match"},
        {"changed header crc", strGood.substr(0, strGood.size() - 3) + "5\r\n",
         "Header CRC does not match"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        EXPECT_EQ(ReadError(Case.m_strBytes), Case.m_szMessage);
    }
    // Constructing the exception logged it, with the expression.
    EXPECT_TRUE(Reports.Contains("!m_bCheckHeaderCRC || m_HeaderCRC == ComputeHeaderCRC()"));

    // Without the check a wrong header CRC reads, and the 32-character name
    // fills its field.
    EXPECT_EQ(ReadError(strGood.substr(0, strGood.size() - 3) + "5\r\n", false), "");
    // One character fewer than the name refused above. The check is off because the text simply
    // gives 0 as its header CRC.
    EXPECT_EQ(ReadError("ZRA\r\nahs\r\n" + std::string(32, 'n') + "\r\n1 1\r\n\r\n0\r\n0\r\n0\r\n", false),
              "");
}

// A text header is a few short lines: a file whose line runs on (a large
// file without line ends) is refused after a short read, not read whole.
TEST(ResourceFileHeaderTest, ALineLongerThanAnyHeaderLineIsRefusedEarly)
{
    TestSupport::CAssertionRecorder Reports;
    // If the flags line were split before its length was checked, these bars would give over a
    // million empty words.
    const std::string strRun(1u << 20, '|');
    const struct
    {
        const char* m_szName;
        std::string m_strBytes;
        const char* m_szMessage;
    } kCases[] = {
        {"first line", "ZRA" + strRun, "Invalid file signature"},
        {"signature", "ZRA\r\n" + strRun, "Invalid data format"},
        {"flags", "ZRA\r\nahs\r\nm\r\n1 1\r\n" + strRun + "\r\n0\r\n0\r\n0\r\n", "Header line too long"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        // The recorder is shared by all the cases, so it is emptied to make the count of 1 below
        // hold for each.
        Reports.Clear();
        Base::CBuffer Buffer(Case.m_strBytes.data(), Case.m_strBytes.size());
        Base::CStreamReader Reader(&Buffer);
        CResourceFileHeader Header(false);
        try
        {
            Header.Read(Reader);
            ADD_FAILURE() << "read";
        }
        catch (const Base::CException& Exception)
        {
            EXPECT_EQ(Exception.GetMessage(), Case.m_szMessage);
        }
        // The lines before the long one take only a few bytes, so this bounds how much of the
        // megabyte was read.
        EXPECT_LT(Reader.GetPosition(), 1024u);
        // The refusal alone is told, not each "|" as an unknown flag.
        EXPECT_EQ(Reports.GetCount(), 1u);
    }
}

TEST(ResourceFileHeaderTest, BinaryBitFlipsAreCaughtByTheHeaderCrc)
{
    CResourceFileHeader Header(false);
    Header.SetFromInfo(MakeInfo(Engine::ResourceEncoding::Binary, "bhs", "masterfile", 1));
    Header.SetDataLength(16);
    Header.SetDataCRC(Base::CCRC32(0x1234));
    const std::string strBytes = Write(Header);

    TestSupport::CAssertionRecorder Reports;
    // Every byte after the magic is covered (flags bits outside 2 and 4 are
    // dropped on reading, so they read as the same header).
    for (size_t i = 3; i < strBytes.size(); ++i)
    {
        // Bytes 43 to 46 hold the flags, all 0 here. The flip would set a bit that reading drops,
        // and the CRC would still match.
        if (i >= 43 && i < 47)
            continue;
        std::string strDamaged = strBytes;
        // At byte 6, for example, the zero after "bhs" becomes '@' and makes the signature four
        // characters long. From byte 55 on it is the stored CRC that changes, not the fields it
        // covers.
        strDamaged[i] ^= 0x40;
        EXPECT_EQ(ReadError(strDamaged), "Header CRC does not match") << "byte " << i;
    }
    // A header cut short reads zeros for the missing bytes and fails its CRC.
    EXPECT_EQ(ReadError(strBytes.substr(0, 30)), "Header CRC does not match");
}
