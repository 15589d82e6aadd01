#include "base/maths/Spline.h"

#include <algorithm>
#include <cmath>

namespace Maths
{
CSpline& CSpline::operator=(const CSpline& _Other)
{
    if (this != &_Other)
    {
        m_Waypoints = _Other.m_Waypoints;
        m_DistancesFromStart.Clear();
        m_fLength = -1.0f;
    }
    return *this;
}

void CSpline::AddWaypoint(const CFloat2& _Waypoint)
{
    m_Waypoints.Add(_Waypoint);
    m_fLength = -1.0f;
}

void CSpline::AddWaypoints(const CSpline& _Other)
{
    // A copy first: the other spline may be this one.
    const Base::CArray<CFloat2> Waypoints = _Other.m_Waypoints;
    for (const CFloat2& Waypoint : Waypoints)
        m_Waypoints.Add(Waypoint);
    m_fLength = -1.0f;
}

void CSpline::Clear()
{
    m_Waypoints.Clear();
    m_DistancesFromStart.Clear();
    m_fLength = -1.0f;
}

float CSpline::GetLength()
{
    if (m_fLength == -1.0f)
        m_fLength = ComputeLength();
    return m_fLength;
}

size_t CSpline::FindDistance(size_t _First, size_t _Last, float _fDistance, bool _bStrict) const
{
    // Valid as the distances never decrease, and none is NaN once the length
    // is known to lie beyond the distance.
    const auto First = m_DistancesFromStart.begin() + static_cast<std::ptrdiff_t>(_First);
    const auto Last = m_DistancesFromStart.begin() + static_cast<std::ptrdiff_t>(_Last);
    const auto Found = _bStrict ? std::upper_bound(First, Last, _fDistance) : std::lower_bound(First, Last, _fDistance);
    return static_cast<size_t>(Found - m_DistancesFromStart.begin());
}

unsigned CSpline::GetIndexAtDistance(float _fDistanceFromStart)
{
    const unsigned uCount = GetWaypointCount();
    if (uCount == 0)
        return 0;
    if (!(GetLength() > _fDistanceFromStart))
        return uCount - 1;
    if (uCount == 1)
        return 0;
    // The first inner waypoint at or beyond the distance ends the segment;
    // none does on the last segment.
    return static_cast<unsigned>(FindDistance(1, uCount - 1, _fDistanceFromStart, false)) - 1;
}

float CLinearSpline::ComputeLength()
{
    m_DistancesFromStart.Clear();
    // No waypoint, no distances: the path has no length to measure.
    if (m_Waypoints.IsEmpty())
        return 0.0f;
    m_DistancesFromStart.Reserve(m_Waypoints.GetSize());
    m_DistancesFromStart.Add(0.0f);
    float fSum = 0.0f;
    for (size_t i = 1; i < m_Waypoints.GetSize(); ++i)
    {
        fSum += (m_Waypoints[i] - m_Waypoints[i - 1]).GetNorm();
        m_DistancesFromStart.Add(fSum);
    }
    return fSum;
}

CFloat2 CLinearSpline::GetPositionAtDistance(float _fDistanceFromStart)
{
    BASE_ASSERT(m_Waypoints.GetSize());
    BASE_ASSERT(_fDistanceFromStart >= 0.0f);
    if (m_Waypoints.IsEmpty())
        return CFloat2();
    // A distance before the start is taken as the start.
    const float d = _fDistanceFromStart >= 0.0f ? _fDistanceFromStart : 0.0f;
    if (!(GetLength() > d))
        return m_Waypoints[m_Waypoints.GetSize() - 1];
    if (d == 0.0f)
        return m_Waypoints[0];
    // The first waypoint at or beyond the distance ends its segment.
    const size_t i = FindDistance(1, m_DistancesFromStart.GetSize(), d, false);
    BASE_ASSERT(i < m_DistancesFromStart.GetSize());
    BASE_ASSERT(i > 0);
    if (i >= m_DistancesFromStart.GetSize())
        return m_Waypoints[m_Waypoints.GetSize() - 1];
    // Measured back from the end of the segment.
    CFloat2 Direction = m_Waypoints[i] - m_Waypoints[i - 1];
    Direction.Normalize();
    return m_Waypoints[i] + Direction * (d - m_DistancesFromStart[i]);
}

CFloat2 CLinearSpline::GetDirectionAtDistance(float _fDistanceFromStart)
{
    BASE_ASSERT(m_Waypoints.GetSize() > 1);
    BASE_ASSERT(_fDistanceFromStart >= 0.0f);
    if (m_Waypoints.GetSize() < 2)
        return CFloat2();
    const float d = _fDistanceFromStart >= 0.0f ? _fDistanceFromStart : 0.0f;
    if (!(GetLength() > d))
        return CFloat2();
    // Unlike the position, a distance exactly on a waypoint takes the
    // segment that starts there: the first waypoint strictly beyond it.
    const size_t i = FindDistance(0, m_DistancesFromStart.GetSize(), d, true);
    BASE_ASSERT(i < m_DistancesFromStart.GetSize());
    if (i == 0 || i >= m_DistancesFromStart.GetSize())
        return CFloat2();
    CFloat2 Direction = m_Waypoints[i] - m_Waypoints[i - 1];
    Direction.Normalize();
    return Direction;
}

float CLinearSpline::GetDistanceAtPosition(const CFloat2& _Position)
{
    if (m_Waypoints.IsEmpty())
        return -1.0f;
    if (_Position == m_Waypoints[0])
        return 0.0f;
    GetLength();
    for (size_t i = 1; i < m_Waypoints.GetSize(); ++i)
    {
        const CFloat2 a = m_Waypoints[i - 1] - _Position;
        const CFloat2 b = m_Waypoints[i] - _Position;
        const bool bAZero = a == CFloat2::GetZero();
        if (bAZero || b == CFloat2::GetZero())
            return m_DistancesFromStart[bAZero ? i - 1 : i];
        CFloat2 na = a;
        CFloat2 nb = b;
        na.Normalize();
        nb.Normalize();
        const float fSegment2 = (m_Waypoints[i] - m_Waypoints[i - 1]).GetNorm2();
        if (std::fabs(std::fabs(na * nb) - 1.0f) < 0.000001f && a.GetNorm2() <= fSegment2 &&
            b.GetNorm2() <= fSegment2)
            return m_DistancesFromStart[i - 1] + a.GetNorm();
    }
    return -1.0f;
}
} // namespace Maths
