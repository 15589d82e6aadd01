/*
 * Turns a loader's CException into a log entry and a default handle, so that widgets can test
 * IsValidHandle instead of catching, and keep their present image on failure.
 */
#include "gui/widgets/NamedResource.h"

#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/resources/ResourceManager.h"

namespace GUI
{
Engine::CResourceHandle LoadNamedResource(const Base::CFileName& _FileName)
{
    try
    {
        return Engine::GetResourceManager().LoadResource(_FileName);
    }
    catch (const Base::CException& Failure)
    {
        Base::CLogger::GetInstance().Log("Cannot load " + _FileName.GetShownName() + ": " + Failure.GetMessage(),
                                         Base::LogLevel::Error);
        return Engine::CResourceHandle();
    }
}
} // namespace GUI
