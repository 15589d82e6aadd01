/*
 * Sets the loaded flag before calling subscribers, so their callbacks already see IsLoaded return
 * true.
 */
#include "engine/resources/Resource.h"

namespace Engine
{
void IResource::SetLoaded()
{
    m_bLoaded = true;
    m_EventLoaded.Call();
}
} // namespace Engine
