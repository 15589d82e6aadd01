#include "game/DataFileRequest.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "scripting/ScriptArguments.h"

namespace Game
{
namespace
{
void ReportRefused(const char* _szWhat, const Base::CString& _strProblem, const char* _szExpression)
{
    Base::CString strMessage = Base::CString(_szWhat) + ": " + _strProblem;
    if (Scripting::IsScriptCalling())
        strMessage += " (called from " + Scripting::GetScriptCaller() + ")";
    Base::AssertMsg(false, _szExpression, strMessage.c_str(), "", 0);
}
} // namespace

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
    // Refused here, where the asker is known: a queued request for a file
    // that is not there would only fail a frame later, with nobody to name.
    const Base::CString strProblem = Engine::HasResourceManager()
                                         ? Engine::GetResourceManager().GetRequestProblem(_FileName, Base::CTypeID())
                                         : Base::CString("no resource manager runs");
    if (!strProblem.empty())
    {
        ReportRefused(_szWhat, _FileName.GetFullFileName() + " refused: " + strProblem, "GetRequestProblem(_FileName)");
        return Engine::CResourceHandle();
    }
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    try
    {
        return Manager.LoadResource(_FileName);
    }
    catch (const Base::CException& Exception)
    {
        // A load at once that fails (a damaged file) is the caller's bad
        // name, not the end of the frame.
        ReportRefused(_szWhat, Exception.GetMessage(), Exception.GetExpression().c_str());
        return Engine::CResourceHandle();
    }
}
} // namespace Game
