/*
 * Converts maths types to and from text through one pair of helpers: each writer copies its
 * components into an array for JoinFloats, and each reader takes them back from ReadFloats in the
 * same order. ReadFloats gets its words from SplitTextForm, which reports a wrong count but still
 * returns what it found. A change to the component order must therefore be made in both
 * directions.
 */
#include "base/maths/MathsText.h"

#include "base/Assert.h"

namespace Base
{
namespace
{
CString JoinFloats(const float* _pfValues, size_t _Count)
{
    CString strResult;
    for (size_t i = 0; i < _Count; ++i)
    {
        // The blank goes before each value but the first, so none leads or trails the text.
        if (i != 0)
            strResult += ' ';
        strResult += ConvertToString(_pfValues[i]);
    }
    return strResult;
}

// Fills _Count values from the words of the text; words that are missing
// leave their value at 0.
void ReadFloats(const CString& _strText, float* _pfValues, size_t _Count)
{
    // For three values, "1 2" is reported and read as 1, 2, 0; with "1 2 3 4" the loop stops
    // before the 4.
    const CArray<CString> Words = SplitTextForm(_strText, _Count);
    for (size_t i = 0; i < _Count; ++i)
        _pfValues[i] = i < Words.GetSize() ? ConvertToFloat(Words[i]) : 0.0f;
}
} // namespace

CArray<CString> SplitTextForm(const CString& _strText, size_t _Count)
{
    CArray<CString> params;
    _strText.Split(" ", params);
    if (params.GetSize() != _Count)
    {
        // The expected count is known only at run time, so the expression text is built here.
        const CString strExpression = "params.GetSize() == " + ConvertToString(static_cast<uint64_t>(_Count));
        Assert(false, strExpression.c_str(), "", 0);
    }
    // The words are returned even when the count is wrong, so callers must check the size before
    // indexing.
    return params;
}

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
    float afValues[3];
    ReadFloats(_strText, afValues, 3);
    return CFloat3(afValues[0], afValues[1], afValues[2]);
}

CColor ConvertToColor(const CString& _strText)
{
    float afValues[4];
    ReadFloats(_strText, afValues, 4);
    return CColor(afValues[0], afValues[1], afValues[2], afValues[3]);
}

Maths::CTransformation ConvertToTransformation(const CString& _strText)
{
    // Left uninitialised because ReadFloats writes all 16 elements, whatever the text holds.
    float afValues[16];
    ReadFloats(_strText, afValues, 16);
    return Maths::CTransformation(afValues);
}
} // namespace Base

namespace Maths
{
template <> C2DVector<float> C2DVector<float>::FromString(const Base::CString& _strText)
{
    float afValues[2];
    Base::ReadFloats(_strText, afValues, 2);
    return C2DVector<float>(afValues[0], afValues[1]);
}
} // namespace Maths
