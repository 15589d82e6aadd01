// Small helpers the ahs data loaders and savers share: reaching the running
// application's resource manager, and parsing a body that refuses damaged text.
#pragma once

#include <cstdint>

#include "engine/resources/ResourceManager.h"

namespace Base
{
class CStreamReader;
} // namespace Base

namespace Engine
{
class CAhsDocument;

// Null, after a report, when no application or manager runs.
CResourceManager* GetRunningResourceManager();

// The resource of type T under the name, made empty when the manager has none.
template <class T>
CResourceHandle CreateNamedResource(const Base::CString& _strName)
{
    CResourceManager* pManager = GetRunningResourceManager();
    if (pManager == nullptr)
        return CResourceHandle();
    return pManager->GetNamedResource<T>(_strName);
}

// False when the text was damaged: the parser has reported it, and the loader
// then keeps nothing of a body it cannot trust.
bool ParseDataBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength);
} // namespace Engine
