/*
 * Stores rectangles and disks and answers whether a point, a rectangle or a disk meets one of
 * them. Each test first asks the bounding rectangle, which is computed on demand and cached, and
 * goes through the single shapes only when that does not rule out a hit. Adding or clearing shapes
 * just marks the cache as out of date, so filling a long list costs no recomputation.
 */
#include "engine/resources/data/2DCollisionData.h"

#include <algorithm>

namespace Engine
{
void C2DCollisionData::AddRect(const Maths::CRectangle& _Rect)
{
    m_Rects.Add(_Rect);
    // Whatever changes either list has to reset this flag, or the shape tests reject against old
    // bounds.
    m_bBoundsValid = false;
}

void C2DCollisionData::ClearRects()
{
    m_Rects.Clear();
    m_bBoundsValid = false;
}

void C2DCollisionData::AddDisk(const Maths::CCircle& _Disk)
{
    m_Disks.Add(_Disk);
    m_bBoundsValid = false;
}

Maths::CRectangle C2DCollisionData::GetBounds(const Maths::CRectangle* _pRects, size_t _count)
{
    if (_count == 0)
        return Maths::CRectangle();
    Maths::CRectangle Bounds = _pRects[0];
    for (size_t i = 1; i < _count; ++i)
    {
        const Maths::CRectangle& Rect = _pRects[i];
        const CFloat2 Size = Rect.GetSize();
        // With (2, 2)-(4, 4) first, a later line (5, 0)-(5, 9) has size 0 by 9 and leaves the
        // bounds as they are.
        if (Size.x * Size.y == 0.0f)
            continue;
        Bounds.m_Min.x = std::min(Bounds.m_Min.x, Rect.m_Min.x);
        Bounds.m_Min.y = std::min(Bounds.m_Min.y, Rect.m_Min.y);
        Bounds.m_Max.x = std::max(Bounds.m_Max.x, Rect.m_Max.x);
        Bounds.m_Max.y = std::max(Bounds.m_Max.y, Rect.m_Max.y);
    }
    return Bounds;
}

// Const, yet it writes the mutable cache: the first test after a change is a write when threads
// share the data.
void C2DCollisionData::UpdateBounds() const
{
    // The rectangles' bounds go first even when there are none, so a data of
    // disks only is bounded together with the origin; the disks' part drops
    // out when it has no area (no disks, or radii of 0).
    Base::CArray<Maths::CRectangle> Squares;
    Squares.Reserve(m_Disks.GetSize());
    for (const Maths::CCircle& Disk : m_Disks)
    {
        const CFloat2 Half(Disk.m_fRadius, Disk.m_fRadius);
        Squares.Add(Maths::CRectangle(Disk.m_Center - Half, Disk.m_Center + Half));
    }
    const Maths::CRectangle Parts[2] = {GetBounds(m_Rects.GetData(), m_Rects.GetSize()),
                                        GetBounds(Squares.GetData(), Squares.GetSize())};
    // One disk at (10, 10) with radius 2 gives the parts (0, 0)-(0, 0) and (8, 8)-(12, 12), hence
    // bounds of (0, 0)-(12, 12).
    m_BoundingRect = GetBounds(Parts, 2);
    m_bBoundsValid = true;
}

const Maths::CRectangle& C2DCollisionData::GetBoundingRectangle() const
{
    if (!m_bBoundsValid)
        UpdateBounds();
    return m_BoundingRect;
}

namespace
{
bool RectContains(const Maths::CRectangle& _Rect, const CFloat2& _Point)
{
    return _Rect.m_Min.x <= _Point.x && _Point.x <= _Rect.m_Max.x && _Rect.m_Min.y <= _Point.y &&
           _Point.y <= _Rect.m_Max.y;
}

bool RectsOverlap(const Maths::CRectangle& _A, const Maths::CRectangle& _B)
{
    // Needed only as the output of Intersect; the tests use just the yes or no.
    Maths::CRectangle Overlap;
    return Maths::Intersect(_A, _B, &Overlap);
}
} // namespace

bool C2DCollisionData::ContainsPoint(const CFloat2& _Point) const
{
    if (!RectContains(GetBoundingRectangle(), _Point))
        return false;
    for (const Maths::CCircle& Disk : m_Disks)
    {
        // Squared values are compared, which saves the square root: with radius 5 around the
        // origin, the point (3, 4) gives 25 <= 25 and is inside.
        if ((_Point - Disk.m_Center).GetNorm2() <= Disk.m_fRadius * Disk.m_fRadius)
            return true;
    }
    for (const Maths::CRectangle& Rect : m_Rects)
    {
        if (RectContains(Rect, _Point))
            return true;
    }
    // Reached, for example, by a point in the gap between two shapes, which the bounds alone would
    // accept.
    return false;
}

bool C2DCollisionData::IntersectsRect(const Maths::CRectangle& _Rect) const
{
    if (!RectsOverlap(GetBoundingRectangle(), _Rect))
        return false;
    for (const Maths::CCircle& Disk : m_Disks)
    {
        if (Maths::CircleIntersectsRectangle(Disk, _Rect))
            return true;
    }
    for (const Maths::CRectangle& Rect : m_Rects)
    {
        if (RectsOverlap(Rect, _Rect))
            return true;
    }
    return false;
}

bool C2DCollisionData::IntersectsDisk(const Maths::CCircle& _Disk) const
{
    if (!Maths::CircleIntersectsRectangle(_Disk, GetBoundingRectangle()))
        return false;
    for (const Maths::CCircle& Disk : m_Disks)
    {
        // Disks meet when their centres are no farther apart than both radii together: radii 2 and
        // 3 with centres (0, 0) and (3, 4) just touch.
        const float fReach = _Disk.m_fRadius + Disk.m_fRadius;
        if ((_Disk.m_Center - Disk.m_Center).GetNorm2() <= fReach * fReach)
            return true;
    }
    for (const Maths::CRectangle& Rect : m_Rects)
    {
        if (Maths::CircleIntersectsRectangle(_Disk, Rect))
            return true;
    }
    return false;
}
} // namespace Engine
