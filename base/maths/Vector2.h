// Two-component vector of the screen plane (x to the right, y downwards, so
// "up" is (0, -1)): positions, sizes, directions and texture coordinates.
// CFloat2 is the float form that data files, scripts and geometry use.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/Assert.h"

namespace Base
{
class CString;
}

namespace Maths
{
template <class T> class C2DVector
{
public:
    T x;
    T y;

    C2DVector() : x(), y() {}
    C2DVector(T _x, T _y) : x(_x), y(_y) {}

    C2DVector operator+(const C2DVector& _v) const { return C2DVector(x + _v.x, y + _v.y); }
    C2DVector operator-(const C2DVector& _v) const { return C2DVector(x - _v.x, y - _v.y); }
    C2DVector operator-() const { return C2DVector(-x, -y); }
    C2DVector& operator+=(const C2DVector& _v)
    {
        x += _v.x;
        y += _v.y;
        return *this;
    }
    C2DVector& operator-=(const C2DVector& _v)
    {
        x -= _v.x;
        y -= _v.y;
        return *this;
    }
    C2DVector operator*(float _f) const { return C2DVector(T(x * _f), T(y * _f)); }
    C2DVector& operator*=(float _f)
    {
        x = T(x * _f);
        y = T(y * _f);
        return *this;
    }
    // Floats multiply by the single-precision reciprocal; integers divide.
    C2DVector operator/(T _f) const
    {
        C2DVector Result(*this);
        Result /= _f;
        return Result;
    }
    C2DVector& operator/=(T _f)
    {
        BASE_ASSERT(_f != 0);
        if constexpr (std::is_floating_point_v<T>)
        {
            const float fInverse = 1.0f / _f;
            x = T(x * fInverse);
            y = T(y * fInverse);
        }
        else if (_f != 0)
        {
            x /= _f;
            y /= _f;
        }
        return *this;
    }

    // The dot product.
    T operator*(const C2DVector& _v) const { return x * _v.x + y * _v.y; }
    T Dot(const C2DVector& _v) const { return *this * _v; }

    // Float components within 0.000001 of each other count as equal.
    bool operator==(const C2DVector& _v) const
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::fabs(x - _v.x) < T(0.000001) && std::fabs(y - _v.y) < T(0.000001);
        else
            return x == _v.x && y == _v.y;
    }
    bool operator!=(const C2DVector& _v) const { return !(*this == _v); }

    T GetNorm2() const { return x * x + y * y; }
    float GetNorm() const { return std::sqrt(static_cast<float>(GetNorm2())); }

    // A null vector is reported and left as it is.
    C2DVector& Normalize()
    {
        const float norm2 = static_cast<float>(GetNorm2());
        if (!(norm2 > 0.0f))
        {
            BASE_ASSERT_MSG(norm2 > 0.0f, "Normalizing a null vector");
            return *this;
        }
        const float fInverse = 1.0f / std::sqrt(norm2);
        x = T(x * fInverse);
        y = T(y * fInverse);
        return *this;
    }

    // The text form "x y"; defined for the float form only (MathsText.cpp).
    static C2DVector FromString(const Base::CString& _strText);

    static const C2DVector& GetZero()
    {
        static const C2DVector s_Value(T(0), T(0));
        return s_Value;
    }
};

template <> C2DVector<float> C2DVector<float>::FromString(const Base::CString& _strText);

template <class T> C2DVector<T> operator*(float _f, const C2DVector<T>& _v)
{
    return _v * _f;
}
} // namespace Maths

using CFloat2 = Maths::C2DVector<float>;

// The shared vectors, built on first use. Scripts see them by these names
// and may assign to them, so the objects themselves are not const.
const CFloat2& float2_Null();
const CFloat2& float2_XAxis();
const CFloat2& float2_YAxis();
const CFloat2& float2_Right();
const CFloat2& float2_Left();
const CFloat2& float2_Down();
const CFloat2& float2_Up();
