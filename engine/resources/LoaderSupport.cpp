/*
 * Reaches the resource manager through the global application, asserting when either is absent,
 * and hands a body to the document's own parser, whose result it passes back.
 */
#include "engine/resources/LoaderSupport.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
CResourceManager* GetRunningResourceManager()
{
    CApplication* pApplication = GetApplication();
    CResourceManager* pManager = pApplication != nullptr ? pApplication->GetResourceManager() : nullptr;
    BASE_ASSERT(pManager != nullptr);
    return pManager;
}

bool ParseDataBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    return _Document.Parse(_Reader, _uLength);
}
} // namespace Engine
