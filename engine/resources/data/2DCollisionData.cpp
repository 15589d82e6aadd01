#include "engine/resources/data/2DCollisionData.h"

namespace Engine
{
void C2DCollisionData::AddRect(const Maths::CRectangle& _Rect)
{
    m_Rects.Add(_Rect);
    m_bBoundsValid = false;
}

void C2DCollisionData::AddDisk(const Maths::CCircle& _Disk)
{
    m_Disks.Add(_Disk);
    m_bBoundsValid = false;
}
} // namespace Engine
