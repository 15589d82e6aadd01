#include "game/DataFileRequest.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"

namespace Game
{
bool HasLoaderFor(const Base::CFileName& _FileName)
{
    if (!Engine::HasResourceManager())
        return false;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Engine::CResourceInfo* pInfo =
        Manager.GetLoaderManager() != nullptr ? Manager.GetLoaderManager()->FindInfo(Manager.MapToDataFolder(_FileName))
                                              : nullptr;
    return pInfo != nullptr && pInfo->m_pLoader != nullptr;
}

Engine::CResourceHandle RequestDataFile(const Base::CFileName& _FileName, const char* _szWhat)
{
    if (!_FileName.IsValid())
        return Engine::CResourceHandle();
    if (!HasLoaderFor(_FileName))
    {
        Base::AssertMsg(false, "HasLoaderFor(_FileName)",
                        (Base::CString(_szWhat) + ": " + _FileName.GetFullFileName() + " is a file of no known type")
                            .c_str(),
                        "", 0);
        return Engine::CResourceHandle();
    }
    try
    {
        return Engine::GetResourceManager().LoadResource(_FileName);
    }
    catch (const Base::CException& Exception)
    {
        // A load at once that fails (a missing or damaged file) is the
        // caller's bad name, not the end of the frame.
        Base::AssertMsg(false, Exception.GetExpression().c_str(),
                        (Base::CString(_szWhat) + ": " + Exception.GetMessage()).c_str(), "", 0);
        return Engine::CResourceHandle();
    }
}
} // namespace Game
