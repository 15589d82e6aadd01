/*
 * Compares the CRC-32 code with zlib as an independent reference, and the processor-specific paths
 * with the plain table. Buffers are filled from generators with fixed seeds, so a failing offset
 * and length can be reproduced. The string key tests then build on the same checksum: a key is the
 * CRC of the name, which fixes how keys compare, sort and count as null.
 */
#include "base/CRC32.h"

#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/Buffer.h"
#include "base/CRC32Paths.h"
#include "base/String.h"

using Base::CCRC32;
using Base::CCRCString;
using Base::HasCRC32Path;
using Base::UpdateCRC32On;

namespace
{
// Starts from 0, zlib's initial value. The length is narrowed to uInt, so it must fit that type.
uint32_t ZlibCrc(const void* _pData, size_t _Length)
{
    return static_cast<uint32_t>(
        crc32(0, static_cast<const Bytef*>(_pData), static_cast<uInt>(_Length)));
}

TEST(CRC32Test, KnownValues)
{
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(CCRC32("123456789", 9).GetValue(), 0xCBF43926u);
    // No bytes give 0, the same value that counts as null.
    EXPECT_EQ(CCRC32("", 0).GetValue(), 0u);
    EXPECT_EQ(CCRC32(Base::CBuffer()).GetValue(), 0u);
    EXPECT_TRUE(CCRC32::Null().IsNull());
}

TEST(CRC32Test, EqualsZlibOnRandomBuffersOfEveryLength)
{
    std::mt19937 Random(1234);
    // The 16 spare bytes leave room for the largest offset, 3, in front of the longest run of
    // 4096.
    std::vector<uint8_t> Bytes(4096 + 16);
    for (uint8_t& b : Bytes)
        b = static_cast<uint8_t>(Random());
    // Every length from 0 to 4096, at a few misalignments.
    for (size_t Offset = 0; Offset < 4; ++Offset)
    {
        for (size_t Length = 0; Length <= 4096; ++Length)
        {
            ASSERT_EQ(CCRC32::Compute(Bytes.data() + Offset, Length),
                      ZlibCrc(Bytes.data() + Offset, Length))
                << "offset " << Offset << " length " << Length;
        }
    }
}

TEST(CRC32Test, UpdateContinuesAcrossPieces)
{
    std::vector<uint8_t> Bytes(1000);
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = static_cast<uint8_t>(i * 7);
    uint32_t uCrc = 0;
    // The pieces start at 0, 333, 666 and 999, so the last one is a single byte; the min keeps it
    // from reading past the 1000 bytes. Passing the previous result back in must equal one pass
    // over everything.
    for (size_t i = 0; i < Bytes.size(); i += 333)
        uCrc = CCRC32::Update(uCrc, Bytes.data() + i, std::min<size_t>(333, Bytes.size() - i));
    EXPECT_EQ(uCrc, ZlibCrc(Bytes.data(), Bytes.size()));
    Base::CBuffer Buffer(Bytes.data(), Bytes.size());
    CCRC32 Crc;
    Crc.Compute(Buffer);
    EXPECT_EQ(Crc.GetValue(), uCrc);
}

// Every path the processor has against the plain table, at random lengths up
// to past the widest path's step and at every alignment within 64 bytes,
// continuing from random registers so the seed's entry is checked too.
TEST(CRC32Test, EveryAvailablePathEqualsTheTable)
{
    using EPath = Base::ECRC32Path;
    std::mt19937 Random(4711);
    // Large enough for the worst case below: offset 63 plus length 69935 ends at 69998.
    std::vector<uint8_t> Bytes(70000);
    for (uint8_t& b : Bytes)
        b = static_cast<uint8_t>(Random());
    int Tested = 0;
    for (const EPath Path : {EPath::Clmul128, EPath::Clmul512})
    {
        // Skipped here because without support the call falls back to the table, which would only
        // compare the table with itself.
        if (!HasCRC32Path(Path))
            continue;
        ++Tested;
        for (int i = 0; i < 3000; ++i)
        {
            const size_t Offset = Random() % 64;
            // Mostly around the step sizes, sometimes long.
            const size_t Length = i % 10 == 0 ? Random() % (Bytes.size() - 64) : Random() % 1200;
            const uint32_t uSeed = i % 2 == 0 ? 0u : static_cast<uint32_t>(Random());
            ASSERT_EQ(UpdateCRC32On(Path, uSeed, Bytes.data() + Offset, Length),
                      UpdateCRC32On(EPath::Table, uSeed, Bytes.data() + Offset, Length))
                << "path " << static_cast<int>(Path) << " offset " << Offset << " length "
                << Length;
        }
        // Exact multiples of the steps and one byte either side.
        for (const size_t Length : {size_t(63), size_t(64), size_t(65), size_t(255), size_t(256),
                                    size_t(257), size_t(320), size_t(512), size_t(65536)})
            EXPECT_EQ(UpdateCRC32On(Path, 0, Bytes.data(), Length), ZlibCrc(Bytes.data(), Length))
                << "path " << static_cast<int>(Path) << " length " << Length;
    }
    EXPECT_TRUE(HasCRC32Path(EPath::Table));
    // A path the processor lacks still answers, through the table.
    for (const EPath Path : {EPath::Clmul128, EPath::Clmul512})
        EXPECT_EQ(UpdateCRC32On(Path, 0, "123456789", 9), 0xCBF43926u);
    // Stored with the test result, so a run on a machine with neither path shows 0 and is not
    // mistaken for a full check.
    RecordProperty("PathsTested", Tested);
}

TEST(CRCStringTest, KeysFromEveryFormAreEqual)
{
    const Base::CString strName("Resources");
    CCRCString Assigned;
    Assigned = strName;
    EXPECT_EQ(CCRCString(strName), CCRCString("Resources"));
    EXPECT_EQ(Assigned, CCRCString("Resources"));
    EXPECT_EQ(CCRCString("Resources").GetValue(), ZlibCrc("Resources", 9));
    EXPECT_NE(CCRCString("Data"), CCRCString("data")); // no case folding
    // Follows from the CRC of no bytes being 0: an empty name cannot be told apart from a key that
    // was never set.
    EXPECT_EQ(CCRCString(""), CCRCString::Null());
    EXPECT_EQ(CCRCString(), CCRCString::Null());
    EXPECT_TRUE(CCRCString("").IsNull());
}

TEST(CRCStringTest, OrderingIsUnsigned)
{
    // Find two names whose keys straddle the sign bit.
    CCRCString Low;
    CCRCString High;
    // Runs until both are found, relying on default keys being null. Compared as signed numbers, a
    // key from 0x80000000 up would be negative and sort before Low, so the pair exposes a signed
    // comparison.
    for (int i = 0; Low.IsNull() || High.IsNull(); ++i)
    {
        CCRCString Key(Base::ConvertToString(int32_t(i)));
        if (Key.GetValue() < 0x10000000u)
            Low = Key;
        if (Key.GetValue() >= 0x80000000u)
            High = Key;
    }
    EXPECT_TRUE(Low < High);
    EXPECT_FALSE(High < Low);

    std::map<CCRCString, int> Registry;
    Registry[High] = 2;
    Registry[Low] = 1;
    // The map orders by the same operator, so Low's entry comes first although High was inserted
    // before it.
    EXPECT_EQ(Registry.begin()->second, 1);
}
} // namespace
