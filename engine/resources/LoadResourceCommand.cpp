#include "engine/resources/LoadResourceCommand.h"

#include "base/Assert.h"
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
    m_Handle = GetResourceManager().LoadResource(m_FileName);
    return m_Handle.IsValidHandle();
}
} // namespace Engine
