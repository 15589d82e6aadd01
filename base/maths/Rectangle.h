// Axis-aligned rectangles and circles of the screen plane with the overlap
// tests that picking, collision shapes and range checks use. Edges that only
// touch count as overlapping.
#pragma once

#include "base/maths/Vector2.h"

namespace Maths
{
class CRectangle
{
public:
    CFloat2 m_Min;
    CFloat2 m_Max;

    CRectangle() = default;
    CRectangle(const CFloat2& _Min, const CFloat2& _Max) : m_Min(_Min), m_Max(_Max) {}

    CFloat2 GetSize() const { return m_Max - m_Min; }
    void Translate(const CFloat2& _Offset)
    {
        m_Min += _Offset;
        m_Max += _Offset;
    }
};

class CCircle
{
public:
    CFloat2 m_Center;
    float m_fRadius = 0.0f;

    CCircle() = default;
    CCircle(const CFloat2& _Center, float _fRadius) : m_Center(_Center), m_fRadius(_fRadius) {}
    void Translate(const CFloat2& _Offset) { m_Center += _Offset; }
};

// True when the rectangles overlap; the overlap is then written to _pIntersect,
// which is left untouched otherwise.
bool Intersect(const CRectangle& _A, const CRectangle& _B, CRectangle* _pIntersect);
bool CircleIntersectsRectangle(const CCircle& _Circle, const CRectangle& _Rectangle);
} // namespace Maths
