// Vertical sync for a display that does not block: frames are held back to
// the refresh grid of the display, so a program that asks for vertical sync
// sleeps between frames instead of spinning.
#pragma once

#include <chrono>

namespace Platform::D3D9
{
// The refresh grid of a display: a frame shown at some moment waits for the
// first refresh strictly after it, as a flip on a real display does.
class CFramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    // The first refresh after _Now on a grid that started at _Origin.
    static Clock::time_point NextRefresh(Clock::time_point _Origin, Clock::duration _Period, Clock::time_point _Now);

    // Sleeps until the next refresh at _fRefreshHz (60 when 0 or unknown).
    void Wait(double _fRefreshHz);

private:
    bool m_bStarted = false;
    Clock::time_point m_Origin;
};
} // namespace Platform::D3D9
