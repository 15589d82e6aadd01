#include "engine/resources/LoadResourceCommand.h"

#include "base/Assert.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
void CLoadResourceCommand::SetParams(const Base::CArray<Base::CString>& _Params)
{
    if (_Params.GetSize() == 0)
    {
        // Nothing to load: Execute then fails.
        Base::AssertMsg(false, "_Params.GetSize() >= 1", "LoadResource needs a file name", "", 0);
        m_FileName = Base::CFileName();
        return;
    }
    m_FileName = Base::CFileName(_Params[0]);
}

bool CLoadResourceCommand::Execute()
{
    CResourceManager& Manager = GetResourceManager();
    // A name typed at the console is refused when no loader reads it, rather
    // than ending the program as a missing loader in the code does.
    const CResourceInfo* pInfo =
        Manager.GetLoaderManager() != nullptr ? Manager.GetLoaderManager()->FindInfo(m_FileName) : nullptr;
    if (m_FileName.IsValid() && (pInfo == nullptr || pInfo->m_pLoader == nullptr))
    {
        Base::AssertMsg(false, "pInfo && pInfo->m_pLoader",
                        ("LoadResource: no loader for " + m_FileName.GetFullFileName()).c_str(), "", 0);
        return false;
    }
    m_Handle = Manager.LoadResource(m_FileName);
    return m_Handle.IsValidHandle();
}
} // namespace Engine
