/*
 * Checks the stream side that readers and writers build on. The first test follows the attach
 * count as readers and a writer come and go, the second reads and writes a CMemoryStream directly,
 * and the third asks for run-time types through base interfaces.
 */
#include "base/Stream.h"

#include <gtest/gtest.h>

#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "tests/base/StreamFixtures.h"
#include "tests/support/TestSupport.h"

using Base::CBuffer;
using Base::CMemoryStream;

namespace
{
TEST(StreamTest, CountsAttachedReadersAndWriters)
{
    TestSupport::CAssertionRecorder Recorder;
    {
        CMemoryStream Stream(StreamFixtures::Pattern(10));
        {
            Base::CStreamReader First(&Stream);
            Base::CStreamReader Second(&Stream);
            Base::CStreamWriter Writer(&Stream);
            EXPECT_EQ(Stream.GetRefCount(), 3u);
            EXPECT_TRUE(Stream.IsStillUsed());
        }
        // Each of the three detaches in its destructor, so the stream may go in its turn without a
        // report.
        EXPECT_EQ(Stream.GetRefCount(), 0u);
    }
    EXPECT_EQ(Recorder.GetCount(), 0u);

    auto* pStream = new CMemoryStream();
    // Attach counts even without an object. Nothing detaches here, so deleting the stream trips
    // its check.
    pStream->Attach(nullptr);
    delete pStream;
    EXPECT_TRUE(Recorder.Contains("!IsStillUsed() failed"));
}

TEST(StreamTest, MemoryStreamReadsAnywhereAndWritesAtItsPosition)
{
    CMemoryStream Stream;
    EXPECT_EQ(Stream.Write(StreamFixtures::Bytes({1, 2, 3, 4})), 4u);
    EXPECT_EQ(Stream.GetPosition(), 4u);
    Stream.SetPosition(1);
    EXPECT_EQ(Stream.GetPosition(), 1u);
    Stream.Write(StreamFixtures::Bytes({9}));
    // Writing at position 1 replaces the 2 and keeps the bytes after it.
    EXPECT_EQ(Stream.GetBuffer(), StreamFixtures::Bytes({1, 9, 3, 4}));

    CBuffer Block;
    // Read takes its own start position; from 2 only two of the 4096 bytes exist.
    EXPECT_EQ(Stream.Read(&Block, 2, 4096), 2u);
    EXPECT_EQ(Block, StreamFixtures::Bytes({3, 4}));
    EXPECT_FALSE(Stream.IsDataAvailable());
    EXPECT_EQ(Stream.Read(&Block, 4, 4096), 0u);
    // A read at the end also empties the block left from the call before.
    EXPECT_TRUE(Block.IsEmpty());
    Stream.SetPosition(100); // records any position, whatever the size
    EXPECT_EQ(Stream.GetPosition(), 100u);
}

TEST(StreamTest, IdentityOfStreamsReadersAndWriters)
{
    CMemoryStream Stream;
    EXPECT_TRUE(Stream.IsTypeOf(Base::CStream::GetStaticType()));
    EXPECT_FALSE(Stream.IsTypeOf(Base::IManaged::GetStaticType()));
    CBuffer Memory;
    Base::CStreamReader Reader(&Memory);
    Base::IBinaryStreamReader* pBinary = &Reader;
    EXPECT_EQ(Base::DynamicCast<Base::CStreamReader>(pBinary), &Reader);
    EXPECT_TRUE(pBinary->IsTypeOf(Base::IAsciiStreamReader::GetStaticType()));
    EXPECT_TRUE(pBinary->IsTypeOf(Base::IStreamAttachable::GetStaticType()));
    Base::CStreamWriter Writer(&Memory);
    Base::IAsciiStreamWriter* pAscii = &Writer;
    // Seen through an interface, the object still reports its concrete type.
    EXPECT_EQ(pAscii->GetType(), Base::CStreamWriter::GetStaticType());
    EXPECT_TRUE(pAscii->IsTypeOf(Base::IBinaryStreamWriter::GetStaticType()));
    EXPECT_FALSE(pAscii->IsTypeOf(Base::IBinaryStreamReader::GetStaticType()));
}
} // namespace
