// Steps shared by the ahs loaders of the animation, skeleton, skin, material
// and cut-scene data: the manager that owns what they create, the parse of a
// body, and the lookup of entries a file cannot do without.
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

// The running application's manager; null (reported) without one.
CResourceManager* GetLoadingManager();
// Damaged text refuses the file with Base::CException.
void ParseBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength);
// The first node of that name below _Parent (depth first); a missing one
// refuses the file with Base::CException carrying the expression and message.
const CAhsNode& RequireNode(const CAhsNode& _Parent, const char* _szName, const char* _szExpression,
                            const char* _szMessage);
} // namespace Engine
