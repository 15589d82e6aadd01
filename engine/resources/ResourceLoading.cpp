/*
 * Shared helpers that let loaders parse text and numbers from data files and refuse bad input by
 * throwing Base::CException. The scalar readers turn a refusal from Base::NumberText into an
 * exception naming the key, and the vector, colour and transformation readers build on ReadFloat
 * through ReadFloats, so a bad word anywhere refuses the whole value.
 */
#include "engine/resources/ResourceLoading.h"

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
void ParseBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    if (!_Document.Parse(_Reader, _uLength))
        throw Base::CException("Document.Parse(_Reader, _uLength)",
                               "The ahs text is damaged: " + _Document.GetParseError());
}

const CAhsNode& RequireNode(const CAhsNode& _Parent, const char* _szName, const char* _szExpression,
                            const char* _szMessage)
{
    const CAhsNode* pNode = _Parent.FindNode(_szName);
    if (pNode == nullptr)
        throw Base::CException(_szExpression, _szMessage);
    // The reference points to the node found, not to a copy, so it must not be used once that node
    // is gone.
    return *pNode;
}

namespace DataNumber
{
namespace
{
[[noreturn]] void Refuse(const char* _szKey, const Base::CString& _strProblem)
{
    // The key serves as the expression and also opens the message: for the key Size the text
    // starts with "Size" in quotes, followed by the problem.
    throw Base::CException(_szKey, "\"" + Base::CString(_szKey) + "\" " + _strProblem);
}

template <size_t Count>
void ReadFloats(const char* _szKey, const Base::CString& _strText, float (&_afValues)[Count])
{
    // Count is deduced from the caller's array. For three values, the text "1 2" gives 1, 2 and 0,
    // and words beyond Count are not read.
    const Base::CArray<Base::CString> Words = Base::SplitTextForm(_strText, Count);
    for (size_t i = 0; i < Count; ++i)
        _afValues[i] = i < Words.GetSize() ? ReadFloat(_szKey, Words[i]) : 0.0f;
}
} // namespace

float ReadFloat(const char* _szKey, const Base::CString& _strText, Base::NumberText::SSpan _Span)
{
    const std::optional<float> Value =
        Base::NumberText::ReadFloat(_strText, Base::NumberText::EReading::Leading, _Span);
    // Refuse never returns, so Value holds a number when it is dereferenced below.
    if (!Value)
        Refuse(_szKey, Base::NumberText::DescribeFloatRefusal(_strText, _Span));
    return *Value;
}

uint32_t ReadUnsigned(const char* _szKey, const Base::CString& _strText, uint32_t _uMost)
{
    const std::optional<int64_t> Value =
        Base::NumberText::ReadWholeNumber(_strText, Base::NumberText::EReading::Leading, 0, _uMost);
    if (!Value)
        Refuse(_szKey, Base::NumberText::DescribeWholeRefusal(_strText, 0, _uMost));
    // The cast loses nothing: the value was read as 64 bits and held between 0 and _uMost, so even
    // 4294967295 fits.
    return static_cast<uint32_t>(*Value);
}

int32_t ReadSigned(const char* _szKey, const Base::CString& _strText)
{
    // Reading in 64 bits lets a text such as 2147483648 be recognised as out of range instead of
    // wrapping to a negative number.
    const std::optional<int64_t> Value =
        Base::NumberText::ReadWholeNumber(_strText, Base::NumberText::EReading::Leading, INT32_MIN, INT32_MAX);
    if (!Value)
        Refuse(_szKey, Base::NumberText::DescribeWholeRefusal(_strText, INT32_MIN, INT32_MAX));
    return static_cast<int32_t>(*Value);
}

CFloat2 ReadFloat2(const char* _szKey, const Base::CString& _strText)
{
    float afValues[2];
    ReadFloats(_szKey, _strText, afValues);
    return CFloat2(afValues[0], afValues[1]);
}

CFloat3 ReadFloat3(const char* _szKey, const Base::CString& _strText)
{
    float afValues[3];
    ReadFloats(_szKey, _strText, afValues);
    return CFloat3(afValues[0], afValues[1], afValues[2]);
}

CColor ReadColor(const char* _szKey, const Base::CString& _strText)
{
    float afValues[4];
    ReadFloats(_szKey, _strText, afValues);
    // A colour given with three words gets 0 as its fourth value, not 1.
    return CColor(afValues[0], afValues[1], afValues[2], afValues[3]);
}

Maths::CTransformation ReadTransformation(const char* _szKey, const Base::CString& _strText)
{
    // Sixteen words fill the array in the order of the text; a shorter text leaves zeros at the
    // end, not the values of an identity matrix.
    float afValues[16];
    ReadFloats(_szKey, _strText, afValues);
    return Maths::CTransformation(afValues);
}
} // namespace DataNumber
} // namespace Engine
