/*
 * Deletes the console here, where its full type is known.
 */
#include "engine/app/System.h"

#include "engine/app/SysConsole.h"

namespace Engine
{
CSystem::~CSystem()
{
    delete m_pConsole;
}
} // namespace Engine
