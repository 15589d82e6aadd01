/*
 * Exercises the byte buffer and the two array types, mainly at their edges. Ordinary use is
 * compared by content, while out-of-range use runs under a recorder, which counts the reports and
 * lets the test carry on to check that the container is unchanged and that reads give a zero or
 * empty value.
 */
#include "base/Buffer.h"

#include <gtest/gtest.h>

#include "base/Array.h"
#include "base/String.h"
#include "tests/support/TestSupport.h"

namespace
{
TEST(BufferTest, ConstructionAndContent)
{
    EXPECT_EQ(Base::CBuffer().GetData(), nullptr);
    EXPECT_EQ(Base::CBuffer().GetCapacity(), 0u);
    EXPECT_EQ(Base::CBuffer(3), Base::CBuffer("\0\0\0", 3));
    // A null source wins over the length given with it: no five zero bytes are made.
    EXPECT_TRUE(Base::CBuffer(nullptr, 5).IsEmpty());

    Base::CBuffer Buffer("abc", 3);
    Buffer.Append("de", 2);
    Buffer.Append(uint8_t('f'));
    Buffer.Append(nullptr, 4);
    EXPECT_EQ(Buffer, Base::CBuffer("abcdef", 6));
    Base::CBuffer Copy(Buffer);
    Copy[0] = 'X';
    EXPECT_EQ(Buffer[0], 'a');
    EXPECT_NE(Copy, Buffer);

    Buffer.Assign(nullptr, 3); // keeps the old bytes
    EXPECT_EQ(Buffer.GetSize(), 6u);
    Buffer.Assign("xy", 2);
    EXPECT_EQ(Buffer, Base::CBuffer("xy", 2));

    // Clear drops the content but keeps the storage, so refilling a buffer need not allocate
    // again.
    Buffer.Reserve(100);
    const size_t Capacity = Buffer.GetCapacity();
    Buffer.Clear();
    EXPECT_TRUE(Buffer.IsEmpty());
    EXPECT_EQ(Buffer.GetCapacity(), Capacity);
    // The storage held "xy" before Clear, so this also checks that growing writes zeros and does
    // not bring old bytes back.
    Buffer.Resize(2);
    EXPECT_EQ(Buffer, Base::CBuffer(2));
}

TEST(BufferTest, OutOfRangeAccessIsReportedAndStaysInside)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CBuffer Buffer("abcd", 4);
    char Out[8] = {};
    Buffer.CopyTo(Out, 1, 2);
    EXPECT_STREQ(Out, "bc");
    Buffer.CopyTo(Out, 2, 100); // only the bytes present
    EXPECT_EQ(Out[0], 'c');
    EXPECT_EQ(Out[1], 'd');
    Buffer.CopyTo(Out, 9, 1);
    EXPECT_EQ(Buffer[10], 0);
    Buffer[10] = 5;
    EXPECT_EQ(Buffer.GetSize(), 4u);
    // The four calls after the first copy each went out of range: the copy of 100 bytes from
    // offset 2, the copy from offset 9, the read and the write at index 10.
    EXPECT_EQ(Recorder.GetCount(), 4u);
}

TEST(ArrayTest, RemoveAtAndRemove)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CArray<int> Array{1, 2, 3, 2};
    Array.RemoveAt(3);
    EXPECT_EQ(Array, (Base::CArray<int>{1, 2, 3}));
    Array.Add(2);
    Array.Remove(2); // only the first
    EXPECT_EQ(Array, (Base::CArray<int>{1, 3, 2}));
    // Removing a value that is not there is no error, unlike removing at a bad index, so the count
    // is still zero below.
    Array.Remove(9);
    EXPECT_EQ(Array.GetSize(), 3u);
    EXPECT_EQ(Recorder.GetCount(), 0u);

    Array.RemoveAt(3);
    EXPECT_TRUE(Recorder.Contains("_index < size"));
    Base::CArray<Base::CString> Empty;
    Empty.RemoveAt(0);
    EXPECT_EQ(Empty[0], "");
    // Index 3 of a three-element array, then the removal and the read on the empty one.
    EXPECT_EQ(Recorder.GetCount(), 3u);
}

TEST(FixedArrayTest, BoundsAreReported)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CFixedArray<int, 2> Array;
    Array.Add(1);
    Array.Add(2);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    Array.Add(3);
    EXPECT_TRUE(Recorder.Contains("m_Size < Size"));
    EXPECT_EQ(Array.GetSize(), 2u);

    Recorder.Clear();
    Base::CFixedArray<int, 4> States;
    States[3] = 7; // writing by index checks only the capacity
    EXPECT_EQ(Recorder.GetCount(), 0u);
    // Reading through a const reference selects the const operator, which checks against the
    // filled size. Writing States[3] left that size at 0, so the read is reported, yet it still
    // returns the 7 because index 3 is within the capacity of 4.
    const auto& ReadOnly = States;
    EXPECT_EQ(ReadOnly[3], 7);
    EXPECT_TRUE(Recorder.Contains("_index < m_Size failed\n Reading out of initialized array"));
    Recorder.Clear();
    EXPECT_EQ(ReadOnly[4], 0);
    States[9] = 1;
    EXPECT_EQ(Recorder.GetCount(), 2u);
    EXPECT_TRUE(Recorder.Contains("_index < Size"));
}
} // namespace
