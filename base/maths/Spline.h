// Paths through 2-D waypoints, measured by the distance travelled from the
// first waypoint: the creeps' route on a map is a linear spline.
#pragma once

#include <cstddef>

#include "base/Array.h"
#include "base/TypeInfo.h"
#include "base/maths/Vector2.h"

namespace Maths
{
class CSpline
{
    BASE_DECLARE_ROOT_TYPE(CSpline)
public:
    CSpline() = default;
    CSpline(const CSpline& _Other) = default;
    // The length of the new waypoints is computed on the next request.
    CSpline& operator=(const CSpline& _Other);
    virtual ~CSpline() = default;

    // The distance along the path of a point lying on it, or -1.
    virtual float GetDistanceAtPosition(const CFloat2& _Position) = 0;
    virtual CFloat2 GetPositionAtDistance(float _fDistanceFromStart) = 0;
    // A unit vector, or (0, 0) at and beyond the end.
    virtual CFloat2 GetDirectionAtDistance(float _fDistanceFromStart) = 0;
    // Fills the distances of the waypoints and returns the total length.
    virtual float ComputeLength() = 0;

    void AddWaypoint(const CFloat2& _Waypoint);
    void AddWaypoints(const CSpline& _Other);
    void Clear();
    unsigned GetWaypointCount() const { return static_cast<unsigned>(m_Waypoints.GetSize()); }
    const CFloat2& GetWaypoint(unsigned _uIndex) const { return m_Waypoints[_uIndex]; }
    float GetLength();
    // The index of the waypoint that starts the segment holding the distance;
    // a distance exactly on a waypoint belongs to the segment ending there.
    unsigned GetIndexAtDistance(float _fDistanceFromStart);

protected:
    // The first index in [_First, _Last) whose distance is at or above the
    // distance (above it when _bStrict), _Last when there is none. The
    // distances must be up to date and the length beyond the distance.
    size_t FindDistance(size_t _First, size_t _Last, float _fDistance, bool _bStrict) const;

    Base::CArray<CFloat2> m_Waypoints;
    Base::CArray<float> m_DistancesFromStart;
    float m_fLength = -1.0f;
};

// Straight segments between consecutive waypoints.
class CLinearSpline : public CSpline
{
    BASE_DECLARE_TYPE(CLinearSpline, CSpline)
public:
    CLinearSpline() = default;
    CLinearSpline(const CLinearSpline& _Other) = default;
    CLinearSpline& operator=(const CLinearSpline& _Other) = default;

    float GetDistanceAtPosition(const CFloat2& _Position) override;
    CFloat2 GetPositionAtDistance(float _fDistanceFromStart) override;
    CFloat2 GetDirectionAtDistance(float _fDistanceFromStart) override;
    float ComputeLength() override;
};
} // namespace Maths
