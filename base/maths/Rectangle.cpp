/*
 * Tests overlaps in the screen plane by comparing bounds, with inclusive comparisons throughout so
 * that touching edges count.
 */
#include "base/maths/Rectangle.h"

#include <algorithm>

namespace Maths
{
bool Intersect(const CRectangle& _A, const CRectangle& _B, CRectangle* _pIntersect)
{
    BASE_ASSERT(_pIntersect);
    // The rectangles overlap only if their intervals meet on both axes.
    const bool bOverlap = _B.m_Max.x >= _A.m_Min.x && _B.m_Min.x <= _A.m_Max.x &&
                          _B.m_Max.y >= _A.m_Min.y && _B.m_Min.y <= _A.m_Max.y;
    if (!bOverlap)
        return false;
    if (_pIntersect != nullptr)
    {
        // The larger minimum and the smaller maximum bound the overlap: x ranges 0..5 and 3..8
        // give 3..5, and 0..5 with 5..8 gives zero width.
        _pIntersect->m_Min =
            CFloat2(std::max(_A.m_Min.x, _B.m_Min.x), std::max(_A.m_Min.y, _B.m_Min.y));
        _pIntersect->m_Max =
            CFloat2(std::min(_A.m_Max.x, _B.m_Max.x), std::min(_A.m_Max.y, _B.m_Max.y));
    }
    return true;
}

bool CircleIntersectsRectangle(const CCircle& _Circle, const CRectangle& _Rectangle)
{
    // Clamping the centre to the rectangle gives its nearest point, which is the centre itself
    // when it lies inside.
    CFloat2 Closest = _Circle.m_Center;
    if (Closest.x < _Rectangle.m_Min.x)
        Closest.x = _Rectangle.m_Min.x;
    else if (Closest.x > _Rectangle.m_Max.x)
        Closest.x = _Rectangle.m_Max.x;
    if (Closest.y < _Rectangle.m_Min.y)
        Closest.y = _Rectangle.m_Min.y;
    else if (Closest.y > _Rectangle.m_Max.y)
        Closest.y = _Rectangle.m_Max.y;
    const CFloat2 Offset = Closest - _Circle.m_Center;
    // Squared lengths avoid a root: an offset of (3, 4) gives 25, which a radius of 5 just
    // reaches.
    return Offset.GetNorm2() <= _Circle.m_fRadius * _Circle.m_fRadius;
}
} // namespace Maths
