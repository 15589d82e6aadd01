/*
 * Runs short scripts of setter calls on a fresh sound, then checks how many bytes it ends up
 * holding and which assertion, if any, was raised on the way.
 */
#include "engine/sound/Sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "tests/support/TestSupport.h"

namespace
{
enum class EStep
{
    Bytes,
    NoBytes,
    Stream,
    NoStream
};

// A sound is held in memory or streamed, never both: whichever is given
// second with something in it is reported (and kept); giving nothing is not.
TEST(SoundTest, HoldsItsBytesOrAStreamAndReportsBeingGivenBoth)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<EStep> m_Steps;
        // Text of the one expected assertion, or null when the steps must raise none.
        const char* m_szReport;
        // Size of the buffer after the last step: 4 once acBytes was given, 0 when only a stream
        // was.
        size_t m_uBytes;
    };
    const SCase aCases[] = {
        {"bytes alone", {EStep::Bytes, EStep::NoStream}, nullptr, 4},
        {"a stream alone", {EStep::Stream, EStep::NoBytes}, nullptr, 0},
        {"bytes, then a stream", {EStep::Bytes, EStep::Stream}, "m_Buffer.IsEmpty() || !_pStream", 4},
        {"a stream, then bytes", {EStep::Stream, EStep::Bytes}, "!m_pStream || _buffer.IsEmpty()", 4},
    };
    const char acBytes[] = {'R', 'I', 'F', 'F'};
    for (const SCase& Case : aCases)
    {
        TestSupport::CAssertionRecorder Reports;
        // Declared before the sound, which keeps its address, so that the sound is destroyed
        // first.
        Base::CMemoryStream Stream;
        Engine::CSound Sound;
        for (EStep Step : Case.m_Steps)
        {
            switch (Step)
            {
            case EStep::Bytes: Sound.SetBuffer(Base::CBuffer(acBytes, sizeof(acBytes))); break;
            case EStep::NoBytes: Sound.SetBuffer(Base::CBuffer()); break;
            case EStep::Stream: Sound.SetStream(&Stream); break;
            case EStep::NoStream: Sound.SetStream(nullptr); break;
            }
        }
        EXPECT_EQ(Sound.GetBuffer().GetSize(), Case.m_uBytes) << Case.m_szName;
        // The exact count also catches a report raised by a step that gives nothing.
        EXPECT_EQ(Reports.GetCount(), Case.m_szReport != nullptr ? 1u : 0u) << Case.m_szName;
        if (Case.m_szReport != nullptr)
        {
            EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Case.m_szName;
        }
        // Detached before the stream goes.
        Sound.SetStream(nullptr);
    }
}
} // namespace
