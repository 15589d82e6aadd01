// Text forms of the maths types as data files store them: the components in
// the float text of ConvertToString(float), joined by single blanks. Readers
// split at single blanks, report a wrong word count, ignore extra words and
// read missing ones as 0.
#pragma once

#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "base/maths/Vector3.h"

namespace Base
{
CString ConvertToString(const CFloat2& _Vector);
CString ConvertToString(const CFloat3& _Vector);
CString ConvertToString(const CColor& _Color);
CString ConvertToString(const Maths::CTransformation& _Matrix);

CFloat3 ConvertToFloat3(const CString& _strText);
CColor ConvertToColor(const CString& _strText);
Maths::CTransformation ConvertToTransformation(const CString& _strText);

// The words of a text form of _Count numbers, split as the readers above
// split them; another count is reported as they report it
// ("params.GetSize() == 3"). Loaders that check each number read the words
// themselves.
CArray<CString> SplitTextForm(const CString& _strText, size_t _Count);
} // namespace Base
