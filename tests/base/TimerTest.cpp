/*
 * Checks the conversion of a raw counter and its frequency into nanoseconds, microseconds and
 * milliseconds. The fixture puts a fake clock in place of the real one, so a test sets the two
 * static values and then asks for the time; a test outside the fixture reads the real clock.
 */
#include "base/Timer.h"

#include <gtest/gtest.h>

namespace
{
uint64_t s_FakeCounter = 0;
uint64_t s_FakeFrequency = 0;

void ReadFakeClock(uint64_t* _pCounter, uint64_t* _pFrequency)
{
    *_pCounter = s_FakeCounter;
    *_pFrequency = s_FakeFrequency;
}

// The previous source is kept and put back after each test. Otherwise the tests that follow,
// MonotonicReadings among them, would go on reading the fake values.
class TimerTest : public testing::Test
{
protected:
    void SetUp() override { m_pPrevious = Base::SetTimerCounterSource(&ReadFakeClock); }
    void TearDown() override { Base::SetTimerCounterSource(m_pPrevious); }

private:
    Base::TimerCounterSource m_pPrevious = nullptr;
};

TEST_F(TimerTest, ConversionsOfTheCounter)
{
    struct Case
    {
        uint64_t m_Counter;
        uint64_t m_Frequency;
        uint64_t m_Nanoseconds;
        uint64_t m_Microseconds;
        uint64_t m_Milliseconds;
    };
    const Case Cases[] = {
        {25000000, 10000000, 2500000000, 2500000, 2500},
        // About 116 days at 10 MHz: counter x 10^9 alone would overflow.
        {100000000000000, 10000000, 10000000000000000, 10000000000000, 10000000000},
        // Rounded down, so the coarser units are the finer ones divided.
        {12345679, 3000000, 4115226333, 4115226, 4115},
        {0, 10000000, 0, 0, 0},
        // A counter at its limit on a nanosecond clock.
        {UINT64_MAX, 1000000000, UINT64_MAX, UINT64_MAX / 1000, UINT64_MAX / 1000000},
        // No frequency: no division by zero.
        {1000, 0, 0, 0, 0},
    };
    for (const Case& c : Cases)
    {
        // Both values must be set before the three calls, which read them through ReadFakeClock.
        // For the first case 25000000 ticks at 10000000 per second are 2.5 seconds.
        s_FakeCounter = c.m_Counter;
        s_FakeFrequency = c.m_Frequency;
        EXPECT_EQ(Base::GetTimeInNanoseconds(), c.m_Nanoseconds) << c.m_Counter;
        EXPECT_EQ(Base::GetTimeInMicroseconds(), c.m_Microseconds) << c.m_Counter;
        EXPECT_EQ(Base::GetTimeInMilliseconds(), c.m_Milliseconds) << c.m_Counter;
    }
}

TEST(TimerClockTest, MonotonicReadings)
{
    uint64_t Previous = Base::GetTimeInNanoseconds();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t Now = Base::GetTimeInNanoseconds();
        // Equal readings are allowed, as two calls may fall within the same tick.
        ASSERT_GE(Now, Previous);
        Previous = Now;
    }
    const uint64_t Micro = Base::GetTimeInMicroseconds();
    // Read after Micro on purpose: time only moves on between the two, so the milliseconds cannot
    // be less than the earlier microseconds divided by 1000.
    const uint64_t Milli = Base::GetTimeInMilliseconds();
    EXPECT_GE(Milli, Micro / 1000);
    EXPECT_GT(Micro, 0u);
}
} // namespace
