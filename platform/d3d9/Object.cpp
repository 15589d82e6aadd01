/*
 * Drops a reference, keeping the count in a local that outlives the delete.
 */
#include "platform/d3d9/Object.h"

namespace Platform::D3D9
{
uint32_t CObject::Release()
{
    const uint32_t uLeft = --m_uReferences;
    if (uLeft == 0)
        delete this;
    return uLeft;
}
} // namespace Platform::D3D9
