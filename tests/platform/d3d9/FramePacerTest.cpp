#include "platform/d3d9/FramePacer.h"

#include <gtest/gtest.h>

#include "tests/platform/d3d9/DeviceFixture.h"

namespace D3D9Test
{
namespace
{
using Platform::D3D9::CFramePacer;
using std::chrono::milliseconds;

TEST(FramePacer, AFrameWaitsForTheFirstRefreshAfterIt)
{
    const CFramePacer::Clock::time_point Origin{milliseconds(1000)};
    const struct
    {
        int m_Now, m_Expected; // milliseconds after the origin, 10 ms refreshes
    } Cases[] = {
        {0, 10},   // shown at a refresh: waits for the next one
        {3, 10},
        {10, 20},
        {19, 20},
        {47, 50},  // refreshes missed while drawing are not caught up
        {-5, 0},   // a clock behind the grid waits for its start
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CFramePacer::NextRefresh(Origin, milliseconds(10), Origin + milliseconds(Case.m_Now)),
                  Origin + milliseconds(Case.m_Expected))
            << Case.m_Now;
}

class DevicePacing : public CDeviceFixture
{
};

TEST_F(DevicePacing, PresentWithIntervalOneWaitsForTheRefresh)
{
    // Without a window the display is taken to refresh 60 times a second.
    CPresentParams Params = m_pDevice->GetPresentParams();
    Params.m_PresentationInterval = PresentInterval::One;
    ASSERT_EQ(m_pDevice->Reset(Params), Results::Ok);
    const auto Start = CFramePacer::Clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pDevice->Present(), Results::Ok);
    EXPECT_GE(CFramePacer::Clock::now() - Start, milliseconds(60));
}
} // namespace
} // namespace D3D9Test
