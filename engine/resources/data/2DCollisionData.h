// The solid shape of an actor: axis-aligned rectangles and disks in the
// actor's own coordinates, each list kept in the order it was filled. Actor
// templates hold one; the loader and the skin importer fill it.
#pragma once

#include <cstddef>

#include "base/Array.h"
#include "base/maths/Rectangle.h"
#include "engine/resources/Resource.h"

namespace Engine
{
class C2DCollisionData : public IResource
{
    BASE_DECLARE_TYPE(C2DCollisionData, IResource)
public:
    static C2DCollisionData* Create() { return new C2DCollisionData(); }

    // Appending makes the cached bounds out of date.
    void AddRect(const Maths::CRectangle& _Rect);
    void AddDisk(const Maths::CCircle& _Disk);
    // The boxes go, for a file whose boxes are given again; its disks
    // (which nothing gives again) stay.
    void ClearRects();

    size_t GetRectCount() const { return m_Rects.GetSize(); }
    const Maths::CRectangle& GetRect(size_t _index) const { return m_Rects[_index]; }
    size_t GetDiskCount() const { return m_Disks.GetSize(); }
    const Maths::CCircle& GetDisk(size_t _index) const { return m_Disks[_index]; }
    size_t GetShapeCount() const { return m_Disks.GetSize() + m_Rects.GetSize(); }

    const Maths::CRectangle& GetBoundingRectangle() const;

    // Edges count: a point on a rectangle's side or a disk's circle is inside,
    // and shapes that only touch intersect.
    bool ContainsPoint(const CFloat2& _Point) const;
    bool IntersectsRect(const Maths::CRectangle& _Rect) const;
    bool IntersectsDisk(const Maths::CCircle& _Disk) const;

    // The first rectangle sets the start whatever its size; later ones of
    // zero area (lines, points) do not widen it. (0, 0)-(0, 0) when empty.
    static Maths::CRectangle GetBounds(const Maths::CRectangle* _pRects, size_t _count);

protected:
    void UpdateBounds() const;

    Base::CArray<Maths::CRectangle> m_Rects;
    Base::CArray<Maths::CCircle> m_Disks;
    // Kept for the shape tests, which compute it when it is out of date.
    mutable Maths::CRectangle m_BoundingRect;
    mutable bool m_bBoundsValid = false;
};
} // namespace Engine
