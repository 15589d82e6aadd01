// Three-component float vector (CFloat3): positions and scales of placements,
// translations of matrices, skin vertices. Unlike CFloat2 it has no equality.
#pragma once

namespace Maths
{
class C3DVector
{
public:
    float x;
    float y;
    float z;

    C3DVector() : x(0.0f), y(0.0f), z(0.0f) {}
    C3DVector(float _x, float _y, float _z) : x(_x), y(_y), z(_z) {}

    C3DVector operator+(const C3DVector& _v) const
    {
        return C3DVector(x + _v.x, y + _v.y, z + _v.z);
    }
    C3DVector operator-(const C3DVector& _v) const
    {
        return C3DVector(x - _v.x, y - _v.y, z - _v.z);
    }
    C3DVector operator-() const { return C3DVector(-x, -y, -z); }
    C3DVector& operator+=(const C3DVector& _v);
    C3DVector& operator-=(const C3DVector& _v);
    C3DVector operator*(float _f) const { return C3DVector(x * _f, y * _f, z * _f); }
    C3DVector& operator*=(float _f);
    C3DVector operator/(float _f) const;
    C3DVector& operator/=(float _f);
    // The dot product.
    float operator*(const C3DVector& _v) const { return x * _v.x + y * _v.y + z * _v.z; }
    float Dot(const C3DVector& _v) const { return *this * _v; }

    float GetNorm2() const { return x * x + y * y + z * z; }
    float GetNorm() const;
    // A null vector is reported and left as it is.
    C3DVector& Normalize();
    bool IsNull() const { return GetNorm2() == 0.0f; }
};
} // namespace Maths

using CFloat3 = Maths::C3DVector;

const CFloat3& float3_Null();
