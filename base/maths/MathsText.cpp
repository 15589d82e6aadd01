#include "base/maths/MathsText.h"

namespace Base
{
namespace
{
CString JoinFloats(const float* _pfValues, size_t _Count)
{
    CString strResult;
    for (size_t i = 0; i < _Count; ++i)
    {
        if (i != 0)
            strResult += ' ';
        strResult += ConvertToString(_pfValues[i]);
    }
    return strResult;
}

// Fills _Count values from the words of the text; the count check is the
// caller's (its expression text is part of the report). Words that are
// missing leave their value at 0.
void ReadFloats(const CArray<CString>& _Words, float* _pfValues, size_t _Count)
{
    for (size_t i = 0; i < _Count; ++i)
        _pfValues[i] = i < _Words.GetSize() ? ConvertToFloat(_Words[i]) : 0.0f;
}
} // namespace

CString ConvertToString(const CFloat2& _Vector)
{
    const float afValues[2] = {_Vector.x, _Vector.y};
    return JoinFloats(afValues, 2);
}

CString ConvertToString(const CFloat3& _Vector)
{
    const float afValues[3] = {_Vector.x, _Vector.y, _Vector.z};
    return JoinFloats(afValues, 3);
}

CString ConvertToString(const CColor& _Color)
{
    const float afValues[4] = {_Color.r, _Color.g, _Color.b, _Color.a};
    return JoinFloats(afValues, 4);
}

CString ConvertToString(const Maths::CTransformation& _Matrix)
{
    return JoinFloats(_Matrix.GetData(), 16);
}

CFloat3 ConvertToFloat3(const CString& _strText)
{
    CArray<CString> params;
    _strText.Split(" ", params);
    BASE_ASSERT(params.GetSize() == 3);
    float afValues[3];
    ReadFloats(params, afValues, 3);
    return CFloat3(afValues[0], afValues[1], afValues[2]);
}

CColor ConvertToColor(const CString& _strText)
{
    CArray<CString> params;
    _strText.Split(" ", params);
    BASE_ASSERT(params.GetSize() == 4);
    float afValues[4];
    ReadFloats(params, afValues, 4);
    return CColor(afValues[0], afValues[1], afValues[2], afValues[3]);
}

Maths::CTransformation ConvertToTransformation(const CString& _strText)
{
    CArray<CString> params;
    _strText.Split(" ", params);
    BASE_ASSERT(params.GetSize() == 16);
    float afValues[16];
    ReadFloats(params, afValues, 16);
    return Maths::CTransformation(afValues);
}
} // namespace Base

namespace Maths
{
template <> C2DVector<float> C2DVector<float>::FromString(const Base::CString& _strText)
{
    Base::CArray<Base::CString> params;
    _strText.Split(" ", params);
    BASE_ASSERT(params.GetSize() == 2);
    float afValues[2];
    Base::ReadFloats(params, afValues, 2);
    return C2DVector<float>(afValues[0], afValues[1]);
}
} // namespace Maths
