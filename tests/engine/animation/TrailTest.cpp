/*
 * Checks a trail that collects timed samples, ages them and draws them fading out. Each test
 * writes a small trail resource, loads it through the fixture, then alternates updates, which age
 * and drop samples, with additions. Two tests also draw into a software frame and read the pixels
 * back, which needs the frame begun before the trail renders and ended before any pixel is looked
 * at.
 */
#include "engine/animation/Trail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/animation/PlayersFixture.h"
#include "tests/engine/animation/SoftwareFrame.h"

using AnimationTest::CSoftwareFrame;
using Engine::CTrail;
using Engine::CTrailData;
using Engine::CTypedResourceHandle;

namespace
{
class TrailTest : public AnimationTest::PlayersFixture
{
protected:
    TrailTest() { m_App.SetRenderer(&m_Frame.GetRenderer()); }

    void SetUp() override
    {
        PlayersFixture::SetUp();
        // Plain white, so a drawn pixel's brightness shows the sample's fade alone.
        WritePng("Data/Fx/White.png", 255, 255, 255);
        WriteResource("Data/Fx/White.ahsmaterial", "ROOT\n{\nDiffuse Data/Fx/White.png\nUV 0 0 1 1\n}\n");
    }
    // The destructor of m_Frame calls Release too, so the renderer has to accept a second call.
    void ReleaseResources() override { m_Frame.GetRenderer().Release(); }

    CTypedResourceHandle<CTrailData> Load(const std::string& _strName, const std::string& _strBody)
    {
        // The body is pasted in unchanged, so its last line must end with a newline or
        // SampleMaterial would run into it.
        WriteResource(_strName, "ROOT\n{\n" + _strBody + "SampleMaterial Data/Fx/White.ahsmaterial\n}\n");
        return Manager().LoadResource(Base::CFileName(_strName));
    }

    CSoftwareFrame m_Frame;
};

TEST_F(TrailTest, SampledAtSixtyFramesASecondItAddsOneSampleATenthAndKeepsTen)
{
    CTrail Trail(Load("Data/Fx/Smoke.ahstrail", "SampleLifeTime 1.0\nMaxSampleCount 10\nSampleSize 8 4\n"));
    const float fFrame = 1.0f / 60.0f;
    std::vector<int> AddedAt;
    size_t uMost = 0;
    for (int iFrame = 1; iFrame <= 180; ++iFrame)
    {
        const size_t uBefore = Trail.GetSampleCount();
        Trail.Update(fFrame);
        const bool bDropped = Trail.GetSampleCount() < uBefore;
        Trail.AddSample(CFloat2(float(iFrame), 10.0f));
        // An update may drop an old sample in the frame that gains a new one: 10 falls to 9 and
        // returns to 10, so the count is compared with 9.
        if (Trail.GetSampleCount() > uBefore - (bDropped ? 1 : 0))
            AddedAt.push_back(iFrame);
        uMost = std::max(uMost, Trail.GetSampleCount());
    }
    EXPECT_EQ(uMost, 10u);
    ASSERT_GE(AddedAt.size(), 20u);
    // Every tenth of a second: six frames apart, give or take the rounding
    // of the summed frame times.
    for (size_t i = 1; i < AddedAt.size(); ++i)
        EXPECT_NEAR(AddedAt[i] - AddedAt[i - 1], 6, 1) << i;
    // A sample is centred on its position.
    const CTrail::CSample& Newest = Trail.GetSample(Trail.GetSampleCount() - 1);
    EXPECT_EQ(Newest.m_Rect.m_Min, CFloat2(float(AddedAt.back()) - 4.0f, 8.0f));
    EXPECT_EQ(Newest.m_Rect.m_Max, CFloat2(float(AddedAt.back()) + 4.0f, 12.0f));

    // Without new samples the trail is empty after one life time of updates.
    for (int iFrame = 0; iFrame < 61; ++iFrame)
        Trail.Update(fFrame);
    // 61 frames rather than 60, so rounding in the summed times cannot leave the last sample
    // alive.
    EXPECT_EQ(Trail.GetSampleCount(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(TrailTest, SamplesFadeFromOpaqueToClearOverTheirLife)
{
    CTrail Trail(Load("Data/Fx/Dots.ahstrail", "SampleLifeTime 1.0\nMaxSampleCount 4\nSampleSize 8 8\n"));
    // One sample each quarter second, further right each time: lives of
    // 0.25, 0.5, 0.75 and 1 are left.
    for (int i = 0; i < 4; ++i)
    {
        // Ageing comes before adding, so the newest sample is still at full life when drawn; the
        // first has aged 0.75 by then.
        Trail.Update(0.25f);
        Trail.AddSample(CFloat2(8.0f + 16.0f * float(i), 24.0f));
    }
    ASSERT_EQ(Trail.GetSampleCount(), 4u);
    m_Frame.Begin();
    Engine::CRenderTarget* pTarget = m_Frame.Target();
    Trail.Render(pTarget);
    const std::vector<uint8_t> Frame = m_Frame.End();
    // Remaining life times 255, over black: 0.25 gives 63.75, hence 64.
    const int aiExpected[4] = {64, 128, 191, 255};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const size_t uAt = (size_t(24) * CSoftwareFrame::Width + size_t(8 + 16 * i)) * 4;
        EXPECT_LE(std::abs(int(Frame[uAt]) - aiExpected[i]), 1) << int(Frame[uAt]);
    }

    Trail.Clear();
    EXPECT_EQ(Trail.GetSampleCount(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(TrailTest, TrailWithoutSamplesOrLifeDrawsNothingWrong)
{
    // No count: never a sample. No life time: samples die at once and are
    // drawn clear, never with a division by zero.
    CTrail Empty(Load("Data/Fx/None.ahstrail", "SampleLifeTime 1.0\n"));
    // A full life time passes first, so only the missing count can explain the refusal.
    Empty.Update(1.0f);
    Empty.AddSample(CFloat2(0.0f, 0.0f));
    EXPECT_EQ(Empty.GetSampleCount(), 0u);

    CTrail Instant(Load("Data/Fx/Instant.ahstrail", "MaxSampleCount 3\nSampleSize 8 8\n"));
    Instant.AddSample(CFloat2(8.0f, 8.0f));
    ASSERT_EQ(Instant.GetSampleCount(), 1u);
    m_Frame.Begin();
    Engine::CRenderTarget* pTarget = m_Frame.Target();
    Instant.Render(pTarget);
    const std::vector<uint8_t> Frame = m_Frame.End();
    // Pixel 8, 8 is the centre of the sample, which spans 4 to 12 both ways.
    EXPECT_EQ(Frame[(size_t(8) * CSoftwareFrame::Width + 8) * 4], 0);
    Instant.Update(0.01f);
    EXPECT_EQ(Instant.GetSampleCount(), 0u);
}
} // namespace
