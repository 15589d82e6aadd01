/*
 * Exercises CTextCoder, which spells bytes as text in an alphabet given by the caller and turns
 * such text back into bytes. SetTable has to come first, since it fixes how many bits a character
 * carries, and encoding, decoding and the size queries depend on that. The helpers supply sample
 * bytes, encode them into a buffer sized by the coder itself and give an independent Base64 text
 * to compare with. Refusals show in the return value and in the reports that a CAssertionRecorder
 * collects while it is in scope.
 */
#include "base/TextCoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Buffer.h"
#include "tests/support/TestSupport.h"

using Base::CTextCoder;

namespace
{
const std::string BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 83 characters that any file system accepts, in an order of our own.
const std::string FILE_SAFE =
    "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM0123456789-_()[]{}~!@#$%^&,;'+=";

// A plain Base64 encoder, the reference for 64-character tables.
std::string ReferenceBase64(const std::vector<uint8_t>& _Bytes)
{
    std::string strText;
    for (size_t i = 0; i < _Bytes.size(); i += 3)
    {
        const size_t Count = std::min<size_t>(3, _Bytes.size() - i);
        // Missing bytes count as zero, and a group of Count bytes yields Count + 1 letters before
        // the '='. The single byte 0x61 makes the group 0x610000, whose top indexes are 24 and 16,
        // so the text is "YQ==".
        uint32_t uGroup = 0;
        for (size_t j = 0; j < 3; ++j)
            uGroup = (uGroup << 8) | (j < Count ? _Bytes[i + j] : 0);
        for (size_t j = 0; j < 4; ++j)
            strText += j <= Count ? BASE64[(uGroup >> (18 - 6 * j)) & 63] : '=';
    }
    return strText;
}

// Relies on GetEncodedSize leaving room for the closing zero, because std::string reads up to it.
// A refused call returns null and becomes an empty string here, so a refusal and an empty text
// look alike.
std::string Encode(CTextCoder& _Coder, const std::vector<uint8_t>& _Bytes)
{
    std::vector<char> Text(_Coder.GetEncodedSize(1, static_cast<uint32_t>(_Bytes.size())));
    const char* szText = _Coder.Encode(Text.data(), static_cast<uint32_t>(Text.size()), _Bytes.data(),
                                       static_cast<uint32_t>(_Bytes.size()));
    return szText != nullptr ? std::string(szText) : std::string();
}

// No sample is empty, since Encode answers null for zero bytes. The lengths end both on and off a
// character boundary: 3 bytes fill four 6-bit characters exactly and 7 bytes fill eight 7-bit
// ones, while 1 and 2 bytes leave bits over in both widths.
std::vector<std::vector<uint8_t>> SampleInputs()
{
    std::vector<std::vector<uint8_t>> Inputs;
    for (size_t Length : {1, 2, 3, 7, 8, 255})
    {
        std::vector<uint8_t> Bytes(Length);
        for (size_t i = 0; i < Length; ++i)
            Bytes[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
        Inputs.push_back(Bytes);
    }
    std::vector<uint8_t> Every(256);
    for (size_t i = 0; i < Every.size(); ++i)
        Every[i] = static_cast<uint8_t>(i);
    Inputs.push_back(Every);
    Inputs.push_back({0x00});
    Inputs.push_back({0xFF, 0xFF});
    return Inputs;
}

TEST(CTextCoderTest, TableUsesTheLargestPowerOfTwoOfItsCharacters)
{
    struct SCase
    {
        size_t m_Length;
        uint32_t m_uSize;
        uint8_t m_Bits;
    };
    const std::string strLong(300, 'x');
    for (const SCase& Case : {SCase{83, 64, 6}, SCase{64, 64, 6}, SCase{33, 32, 5}, SCase{2, 2, 1},
                              SCase{127, 64, 6}, SCase{128, 128, 7}, SCase{300, 128, 7}})
    {
        TestSupport::CAssertionRecorder Recorder;
        CTextCoder Coder;
        // Lengths above 83 repeat characters, and the table is still accepted without a report. At
        // 300 the size stops at 128, so a character carries 7 bits at most.
        const std::string strTable = (FILE_SAFE + FILE_SAFE + strLong).substr(0, Case.m_Length);
        EXPECT_EQ(Coder.SetTable(strTable.c_str()), Case.m_uSize) << Case.m_Length;
        EXPECT_EQ(Coder.GetBitsPerCharacter(), Case.m_Bits) << Case.m_Length;
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }

    TestSupport::CAssertionRecorder Recorder;
    CTextCoder Coder;
    EXPECT_EQ(Coder.SetTable(nullptr), 0u);
    EXPECT_TRUE(Recorder.Contains("Invalid parameter: Codingtable is NULL"));
    ASSERT_EQ(Coder.SetTable("ab"), 2u);
    // A refused table must not disturb the one in use, so the coder still works with "ab"
    // afterwards. There a is 0 and b is 1, and 0x81, binary 10000001, is written from its highest
    // bit as "baaaaaab".
    EXPECT_EQ(Coder.SetTable("a"), 0u);
    EXPECT_TRUE(Recorder.Contains("Coding table is too short"));
    EXPECT_EQ(Coder.GetBitsPerCharacter(), 1u) << "the previous table stays";
    EXPECT_EQ(Encode(Coder, {0x81}), "baaaaaab");
}

TEST(CTextCoderTest, EncodedTextDecodesBackForEveryTable)
{
    // Distinct characters, bytes above 127 included.
    std::string strDistinct;
    for (int c = 33; c < 256; ++c)
        strDistinct += static_cast<char>(c);
    for (size_t TableLength : {2, 3, 16, 33, 64, 83, 128, 200})
    {
        CTextCoder Coder;
        const std::string strTable = strDistinct.substr(0, TableLength);
        ASSERT_GT(Coder.SetTable(strTable.c_str()), 0u);
        const uint32_t uBits = Coder.GetBitsPerCharacter();
        for (const std::vector<uint8_t>& Bytes : SampleInputs())
        {
            TestSupport::CAssertionRecorder Recorder;
            const std::string strText = Encode(Coder, Bytes);
            // The length is rounded up to whole characters: 255 bytes are 2040 bits, which take
            // 292 characters of 7 bits. The filling is at most 6 bits, too few for another byte,
            // so GetDecodedSize can find the exact byte count again.
            EXPECT_EQ(strText.size(), (8 * Bytes.size() + uBits - 1) / uBits);
            EXPECT_EQ(strText.find_first_not_of(strTable.substr(0, Coder.GetTableSize())), std::string::npos);
            Base::CBuffer Decoded;
            ASSERT_TRUE(Coder.Decode(&Decoded, strText.c_str()));
            ASSERT_EQ(Coder.GetDecodedSize(strText.c_str(), 1), Bytes.size());
            // The decoded buffer is longer than the data and its last byte is zero, so its size
            // must not be taken for the number of bytes; GetDecodedSize gives that.
            ASSERT_GT(Decoded.GetSize(), Bytes.size());
            EXPECT_EQ(std::vector<uint8_t>(Decoded.GetData(), Decoded.GetData() + Bytes.size()), Bytes)
                << "table " << TableLength << " length " << Bytes.size();
            EXPECT_EQ(Decoded[Decoded.GetSize() - 1], 0u);
            EXPECT_EQ(Recorder.GetCount(), 0u);
        }
    }
}

TEST(CTextCoderTest, SixtyFourCharactersGiveBase64WithoutPadding)
{
    // A table of its own order: the text is Base64 spelt in that alphabet.
    CTextCoder Coder;
    ASSERT_EQ(Coder.SetTable(FILE_SAFE.c_str()), 64u);
    for (const std::vector<uint8_t>& Bytes : SampleInputs())
    {
        std::string strExpected = ReferenceBase64(Bytes);
        // The padding has to go before the letters are translated: '=' is not in BASE64, so find
        // would return npos and the index would run out of FILE_SAFE.
        strExpected.erase(strExpected.find_last_not_of('=') + 1);
        for (char& c : strExpected)
            c = FILE_SAFE[BASE64.find(c)];
        EXPECT_EQ(Encode(Coder, Bytes), strExpected) << Bytes.size();
    }
    CTextCoder Plain;
    ASSERT_EQ(Plain.SetTable(BASE64.c_str()), 64u);
    EXPECT_EQ(Encode(Plain, {'a', 'b', 'c'}), "YWJj");
    EXPECT_EQ(Encode(Plain, {'a'}), "YQ");
    // The size is room enough rather than the exact need: "YWJj" and its zero take 5 characters,
    // yet 6 are asked for.
    EXPECT_EQ(Plain.GetEncodedSize(1, 1), 3u);
    EXPECT_EQ(Plain.GetEncodedSize(1, 3), 6u);

    // Zero bytes write nothing; an empty text decodes to two zero bytes.
    char Untouched[4] = {'x', 'x', 'x', 0};
    EXPECT_EQ(Plain.Encode(Untouched, sizeof(Untouched), "abc", 0), nullptr);
    EXPECT_STREQ(Untouched, "xxx");
    // Starts with 7 bytes to show that Decode does not keep the old size.
    Base::CBuffer Decoded(7);
    ASSERT_TRUE(Plain.Decode(&Decoded, ""));
    EXPECT_EQ(Decoded, Base::CBuffer(2));
    EXPECT_EQ(Plain.GetIndex('/'), 63u);
}

TEST(CTextCoderTest, RefusesWhatItCannotCode)
{
    TestSupport::CAssertionRecorder Recorder;
    CTextCoder Coder;
    char Text[16] = {};
    EXPECT_EQ(Coder.Encode(Text, sizeof(Text), "a", 1), nullptr);
    EXPECT_TRUE(Recorder.Contains("CodingTable Not set"));
    EXPECT_EQ(Coder.GetEncodedSize(1, 1), 0u);
    EXPECT_EQ(Coder.GetDecodedSize("abc", 1), 0u);
    EXPECT_TRUE(Recorder.Contains("Coding table not Set"));
    Base::CBuffer Decoded;
    EXPECT_FALSE(Coder.Decode(&Decoded, "abc"));

    // Of 33 characters the last one is not in the table.
    const std::string strTable = FILE_SAFE.substr(0, 33);
    ASSERT_EQ(Coder.SetTable(strTable.c_str()), 32u);
    Recorder.Clear();
    for (const char* szText : {"qwe\xC3\xA9", "q q", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\xFF", "M"})
    {
        // Filled again before each try, so that an empty buffer afterwards proves the failed
        // Decode emptied it.
        Decoded = Base::CBuffer(3);
        EXPECT_FALSE(Coder.Decode(&Decoded, szText)) << szText;
        EXPECT_TRUE(Decoded.IsEmpty());
    }
    // This is 'U' at index 32, one past the 32 characters in use.
    const char szLast[] = {strTable.back(), 0};
    EXPECT_FALSE(Coder.Decode(&Decoded, szLast));
    EXPECT_TRUE(Recorder.Contains("Character not found"));
    // The same report was made just above, so without clearing, the check after GetIndex would
    // pass by itself. GetIndex answers 0 for an unknown character, which is a valid index too;
    // only the report tells them apart.
    Recorder.Clear();
    EXPECT_EQ(Coder.GetIndex('\x80'), 0u);
    EXPECT_TRUE(Recorder.Contains("Character not found"));

    Recorder.Clear();
    EXPECT_EQ(Coder.Encode(nullptr, 16, "a", 1), nullptr);
    EXPECT_EQ(Coder.Encode(Text, sizeof(Text), nullptr, 1), nullptr);
    EXPECT_TRUE(Recorder.Contains("WrongParameters"));
    // The destination must hold the whole text: 3 bytes need 5 characters and a zero.
    EXPECT_EQ(Coder.Encode(Text, 5, "abc", 3), nullptr);
    EXPECT_NE(Coder.Encode(Text, 7, "abc", 3), nullptr);
    EXPECT_EQ(Coder.GetDecodedSize("abc", 0), 0u);
    EXPECT_TRUE(Recorder.Contains("Size Element of destination buffer can't be null"));
}
} // namespace
