/*
 * Checks a path of straight segments that is queried by the distance travelled from its first
 * waypoint. The tests build a path, then ask for position, direction and waypoint index at a
 * distance, or for the distance of a given point. Much of the attention goes to distances that
 * fall exactly on a waypoint and to repeated waypoints, where the three answers may refer to
 * different segments. A recorder is kept next to the queries to show which of them raise
 * assertions.
 */
#include "base/maths/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/TestSupport.h"

using Maths::CLinearSpline;

namespace
{
// Adds the waypoints one at a time in list order, so a point listed twice really gives a segment
// of length 0.
CLinearSpline Path(std::initializer_list<CFloat2> _Waypoints)
{
    CLinearSpline Spline;
    for (const CFloat2& Waypoint : _Waypoints)
        Spline.AddWaypoint(Waypoint);
    return Spline;
}

// Compares with a tolerance of 1e-5 for each component; the text and the distance just label a
// failure.
void ExpectNear(const CFloat2& _Actual, const CFloat2& _Expected, const char* _szWhat, float _fAt)
{
    EXPECT_NEAR(_Actual.x, _Expected.x, 1e-5f) << _szWhat << " at " << _fAt;
    EXPECT_NEAR(_Actual.y, _Expected.y, 1e-5f) << _szWhat << " at " << _fAt;
}

TEST(CLinearSplineTest, PositionAndDirectionAlongThePath)
{
    TestSupport::CAssertionRecorder Recorder;
    // The middle segment appears twice: a segment of length 0 is stepped over.
    for (bool bRepeated : {false, true})
    {
        CLinearSpline Spline = bRepeated ? Path({{0, 0}, {3, 4}, {3, 4}, {3, 10}})
                                         : Path({{0, 0}, {3, 4}, {3, 10}});
        // The first segment is 5 long (3, 4, 5 triangle) and the second 6; the repeated waypoint
        // adds 0.
        EXPECT_FLOAT_EQ(Spline.GetLength(), 11.0f);
        struct SCase
        {
            float m_fDistance;
            CFloat2 m_Position;
            CFloat2 m_Direction;
            unsigned m_uIndex; // without the repeated waypoint
        };
        // Distance 2 is 2/5 of the first segment, hence (1.2, 1.6). At exactly 5 the direction is
        // already that of the second segment while the index is still 0. From 11 on, infinity
        // included, the position stays on the last waypoint, the direction is null and the index
        // is 2.
        const SCase Cases[] = {
            {0.0f, {0, 0}, {0.6f, 0.8f}, 0},   {2.0f, {1.2f, 1.6f}, {0.6f, 0.8f}, 0},
            {5.0f, {3, 4}, {0, 1}, 0},         {5.5f, {3, 4.5f}, {0, 1}, 1},
            {8.0f, {3, 7}, {0, 1}, 1},         {11.0f, {3, 10}, {0, 0}, 2},
            {20.0f, {3, 10}, {0, 0}, 2},
            {std::numeric_limits<float>::infinity(), {3, 10}, {0, 0}, 2},
        };
        for (const SCase& Case : Cases)
        {
            ExpectNear(Spline.GetPositionAtDistance(Case.m_fDistance), Case.m_Position, "position",
                       Case.m_fDistance);
            ExpectNear(Spline.GetDirectionAtDistance(Case.m_fDistance), Case.m_Direction, "direction",
                       Case.m_fDistance);
            // The repeated waypoint shifts the later indices by one, so the expected values hold
            // just for the plain path.
            if (!bRepeated)
            {
                EXPECT_EQ(Spline.GetIndexAtDistance(Case.m_fDistance), Case.m_uIndex) << Case.m_fDistance;
            }
        }
        EXPECT_EQ(Recorder.GetCount(), 0u);

        // A negative distance is reported and read as the start.
        ExpectNear(Spline.GetPositionAtDistance(-3.0f), {0, 0}, "position", -3.0f);
        ExpectNear(Spline.GetDirectionAtDistance(-3.0f), {0.6f, 0.8f}, "direction", -3.0f);
        // One report for the position and one for the direction. They are cleared because the
        // second pass expects to start from none.
        EXPECT_EQ(Recorder.GetCount(), 2u);
        Recorder.Clear();
    }
}

// Zero-length segments at the start, in the middle and at the end: a distance
// on a repeated waypoint places the creep at the end of the segment before
// it, but heads it along the segment after it; the index belongs to the
// first segment ending there.
TEST(CLinearSplineTest, RepeatedWaypointsChooseTheirSegments)
{
    TestSupport::CAssertionRecorder Recorder;
    struct SCase
    {
        float m_fDistance;
        CFloat2 m_Position;
        CFloat2 m_Direction;
        unsigned m_uIndex;
    };
    // The closest floats on either side of 2 show that the change of segment happens at exactly 2,
    // without a tolerance.
    const float fBelow2 = std::nextafter(2.0f, 0.0f);
    const float fAbove2 = std::nextafter(2.0f, 5.0f);
    // Distances 0, 0, 2, 2, 2, 5, 5.
    CLinearSpline Spline = Path({{0, 0}, {0, 0}, {0, 2}, {0, 2}, {0, 2}, {3, 2}, {3, 2}});
    EXPECT_FLOAT_EQ(Spline.GetLength(), 5.0f);
    // Three waypoints share distance 2. There the index is 1, since the segment from waypoint 1 is
    // the first to end at 2, but the direction is (1, 0), taken from waypoint 4 onwards. One float
    // higher, the index jumps to 4. At the end of the path the index is the last waypoint, 6, and
    // not the segment that ends there.
    const SCase Cases[] = {
        {0.0f, {0, 0}, {0, 1}, 0},      {1.0f, {0, 1}, {0, 1}, 1},
        {fBelow2, {0, 2}, {0, 1}, 1},   {2.0f, {0, 2}, {1, 0}, 1},
        {fAbove2, {0, 2}, {1, 0}, 4},   {3.5f, {1.5f, 2}, {1, 0}, 4},
        {std::nextafter(5.0f, 0.0f), {3, 2}, {1, 0}, 4},
        {5.0f, {3, 2}, {0, 0}, 6},      {7.0f, {3, 2}, {0, 0}, 6},
    };
    // Walked forwards, as creeps do, then backwards and by jumps: the answer
    // of one lookup must not leak into the next.
    const size_t Orders[][9] = {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {4, 0, 8, 2, 6, 1, 7, 3, 5}};
    for (const auto& Order : Orders)
    {
        for (size_t uCase : Order)
        {
            const SCase& Case = Cases[uCase];
            ExpectNear(Spline.GetPositionAtDistance(Case.m_fDistance), Case.m_Position, "position",
                       Case.m_fDistance);
            ExpectNear(Spline.GetDirectionAtDistance(Case.m_fDistance), Case.m_Direction, "direction",
                       Case.m_fDistance);
            EXPECT_EQ(Spline.GetIndexAtDistance(Case.m_fDistance), Case.m_uIndex) << Case.m_fDistance;
        }
    }
    // A shorter path given to the same spline after a lookup near the end.
    Spline = Path({{0, 0}, {0, 4}});
    // The previous lookups ended far along a list of seven waypoints. With just two left, a
    // remembered segment would lie outside the new list.
    ExpectNear(Spline.GetPositionAtDistance(1.0f), {0, 1}, "position", 1.0f);
    ExpectNear(Spline.GetDirectionAtDistance(1.0f), {0, 1}, "direction", 1.0f);
    EXPECT_EQ(Spline.GetIndexAtDistance(1.0f), 0u);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(CLinearSplineTest, DistanceOfPointsOnAndOffThePath)
{
    CLinearSpline Spline = Path({{0, 0}, {3, 4}, {3, 10}});
    struct SCase
    {
        CFloat2 m_Point;
        float m_fDistance;
    };
    // (3, 7) lies 3 into the second segment, so 5 + 3 = 8. The points that give -1 lie beside the
    // path at (4, 7), on the extension of the first segment at (6, 8) and (-3, -4), or past the
    // end at (3, 11): being on the line of a segment is not enough.
    const SCase Cases[] = {
        {{0, 0}, 0.0f},   {{1.5f, 2}, 2.5f}, {{3, 4}, 5.0f},   {{3, 7}, 8.0f},
        {{3, 10}, 11.0f}, {{4, 7}, -1.0f},   {{6, 8}, -1.0f},  {{3, 11}, -1.0f},
        {{-3, -4}, -1.0f},
    };
    for (const SCase& Case : Cases)
        EXPECT_NEAR(Spline.GetDistanceAtPosition(Case.m_Point), Case.m_fDistance, 1e-5f)
            << Case.m_Point.x << ", " << Case.m_Point.y;
    // Without waypoints no point is on the path, not even the origin.
    EXPECT_FLOAT_EQ(CLinearSpline().GetDistanceAtPosition({0, 0}), -1.0f);
}

TEST(CLinearSplineTest, ChangesRecomputeTheLength)
{
    CLinearSpline Spline = Path({{0, 0}, {3, 4}});
    EXPECT_FLOAT_EQ(Spline.GetLength(), 5.0f);
    Spline.AddWaypoint({3, 10});
    EXPECT_FLOAT_EQ(Spline.GetLength(), 11.0f);
    // The appended path has no length of its own; the 2 added to 11 come from the new segment
    // joining (3, 10) to (3, 12).
    Spline.AddWaypoints(Path({{3, 12}}));
    EXPECT_FLOAT_EQ(Spline.GetLength(), 13.0f);
    // Source and destination are the same object. Its 4 waypoints must be added just once, giving
    // 8; reading up to an end that moves with each addition would not stop.
    Spline.AddWaypoints(Spline);
    EXPECT_EQ(Spline.GetWaypointCount(), 8u);

    CLinearSpline Copy(Spline);
    EXPECT_EQ(Copy.GetWaypointCount(), 8u);
    // Assignment replaces the 8 copied waypoints: the length is 1, with nothing left over from the
    // old path.
    Copy = Path({{1, 1}, {1, 2}});
    EXPECT_FLOAT_EQ(Copy.GetLength(), 1.0f);
    ExpectNear(Copy.GetPositionAtDistance(0.5f), {1, 1.5f}, "position", 0.5f);
    EXPECT_TRUE(Copy.IsTypeOf(Maths::CSpline::GetStaticType()));
    Copy.Clear();
    EXPECT_EQ(Copy.GetWaypointCount(), 0u);
}

// Fewer than two waypoints: answers stay inside the list.
TEST(CLinearSplineTest, ShortPaths)
{
    TestSupport::CAssertionRecorder Recorder;
    CLinearSpline Single = Path({{2, 3}});
    EXPECT_FLOAT_EQ(Single.GetLength(), 0.0f);
    ExpectNear(Single.GetPositionAtDistance(0.0f), {2, 3}, "position", 0.0f);
    ExpectNear(Single.GetPositionAtDistance(4.0f), {2, 3}, "position", 4.0f);
    EXPECT_EQ(Single.GetIndexAtDistance(1.0f), 0u);
    EXPECT_FLOAT_EQ(Single.GetDistanceAtPosition({2, 3}), 0.0f);
    EXPECT_FLOAT_EQ(Single.GetDistanceAtPosition({2, 4}), -1.0f);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    // A direction needs two waypoints, so this query reports on a single one, whereas the
    // position, index and distance queries above did not.
    ExpectNear(Single.GetDirectionAtDistance(0.0f), {0, 0}, "direction", 0.0f);
    EXPECT_EQ(Recorder.GetCount(), 1u);

    Recorder.Clear();
    CLinearSpline Empty;
    EXPECT_FLOAT_EQ(Empty.GetLength(), 0.0f);
    EXPECT_EQ(Empty.GetIndexAtDistance(1.0f), 0u);
    ExpectNear(Empty.GetPositionAtDistance(1.0f), {0, 0}, "position", 1.0f);
    ExpectNear(Empty.GetDirectionAtDistance(1.0f), {0, 0}, "direction", 1.0f);
    // The total for all four queries on the empty spline, each of which still returns zero.
    EXPECT_EQ(Recorder.GetCount(), 2u);

    // Every waypoint in one place: a path of length 0.
    CLinearSpline Point = Path({{1, 1}, {1, 1}, {1, 1}});
    // Drops the reports of the empty spline, so that the last check counts this path alone.
    Recorder.Clear();
    ExpectNear(Point.GetPositionAtDistance(0.0f), {1, 1}, "position", 0.0f);
    // With three waypoints the list is long enough to raise no report, but there is no segment
    // with a length to head along, so the direction is null.
    ExpectNear(Point.GetDirectionAtDistance(0.0f), {0, 0}, "direction", 0.0f);
    EXPECT_FLOAT_EQ(Point.GetDistanceAtPosition({1, 1}), 0.0f);
    EXPECT_FLOAT_EQ(Point.GetDistanceAtPosition({1, 2}), -1.0f);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}
} // namespace
