// The aliens' portal: an obstacle that opens for creeps and closes again.
#pragma once

#include "td/actors/objects/Obstacle.h"

namespace TD
{
class CPortal : public CObstacle
{
    BASE_DECLARE_TYPE(CPortal, CObstacle)
public:
    using CObstacle::CObstacle;

    void Open() { m_bOpen = true; }
    void Close() { m_bOpen = false; }
    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen = false;
};
} // namespace TD
