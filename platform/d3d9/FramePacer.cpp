/*
 * Delays the caller until the next tick of a grid whose origin is the first Wait, so that first
 * call sleeps one full period.
 */
#include "platform/d3d9/FramePacer.h"

#include <thread>

namespace Platform::D3D9
{
CFramePacer::Clock::time_point CFramePacer::NextRefresh(Clock::time_point _Origin, Clock::duration _Period,
                                                        Clock::time_point _Now)
{
    if (_Period <= Clock::duration::zero() || _Now < _Origin)
        return _Origin;
    // With a period of 16, a time of 16 gives 32, not 16.
    return _Origin + (((_Now - _Origin) / _Period) + 1) * _Period;
}

void CFramePacer::Wait(double _fRefreshHz)
{
    // The negated range test also sends NaN to 60.
    if (!(_fRefreshHz >= 1.0 && _fRefreshHz <= 1000.0))
        _fRefreshHz = 60.0;
    const auto Period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _fRefreshHz));
    const Clock::time_point Now = Clock::now();
    if (!m_bStarted)
    {
        m_Origin = Now;
        m_bStarted = true;
    }
    std::this_thread::sleep_until(NextRefresh(m_Origin, Period, Now));
}
} // namespace Platform::D3D9
