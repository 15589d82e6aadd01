// What the loaders share, with one policy: the empty resource a loader makes
// is created through the running manager by one template, and a body that
// cannot be trusted refuses the file with Base::CException. The manager then
// leaves the resource unloaded; nothing is ever loaded empty from damaged
// text.
#pragma once

#include <cstdint>

#include "base/FileName.h"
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
} // namespace Engine
