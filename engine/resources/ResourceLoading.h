// What the loaders share, with one policy: the empty resource a loader makes
// is created through the running manager by one template, and a body that
// cannot be trusted refuses the file with Base::CException. The manager then
// leaves the resource unloaded; nothing is ever loaded empty from damaged
// text.
#pragma once

#include <cstdint>

#include "base/FileName.h"
#include "base/NumberText.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "base/maths/Vector3.h"
#include "engine/resources/ResourceManager.h"

namespace Base
{
class CStreamReader;
} // namespace Base

namespace Engine
{
class CAhsDocument;
class CAhsNode;

// The resource of type T under the name, or a new empty one.
template <class T>
CTypedResourceHandle<T> CreateNamedResource(const Base::CString& _strName)
{
    return GetResourceManager().GetNamedResource<T>(_strName);
}

// Damaged text refuses the file with Base::CException.
void ParseBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength);
// The first node of that name below _Parent (depth first); a missing one
// refuses the file with Base::CException carrying the expression and message.
const CAhsNode& RequireNode(const CAhsNode& _Parent, const char* _szName, const char* _szExpression,
                            const char* _szMessage);

// The numbers of the engine's files, and of the GUI's and the game layer's,
// read as Base::ConvertToFloat and Base::ConvertToUInt read them (the number
// at the start of the text, 0 when it starts with none), except that a text
// that reads as no finite number, a hexadecimal one, or a value outside the
// key's type or span refuses the file: Base::CException naming the key, to
// which the resource loader adds the file (Base::NumberText).
namespace DataNumber
{
float ReadFloat(const char* _szKey, const Base::CString& _strText,
                Base::NumberText::SSpan _Span = Base::NumberText::kAnyFloat);
uint32_t ReadUnsigned(const char* _szKey, const Base::CString& _strText, uint32_t _uMost = UINT32_MAX);
int32_t ReadSigned(const char* _szKey, const Base::CString& _strText);
// The text forms of Base::ConvertToFloat3 and its kin (words split at single
// blanks, another count reported, missing words 0), each word read as
// ReadFloat reads it.
CFloat2 ReadFloat2(const char* _szKey, const Base::CString& _strText);
CFloat3 ReadFloat3(const char* _szKey, const Base::CString& _strText);
CColor ReadColor(const char* _szKey, const Base::CString& _strText);
Maths::CTransformation ReadTransformation(const char* _szKey, const Base::CString& _strText);
} // namespace DataNumber
} // namespace Engine
