#include "td/actors/objects/Obstacle.h"

namespace TD
{
CObstacle::CObstacle(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template)
    : CTDObject(_Template), m_ObstacleTemplate(_Template)
{
}

CObstacle::~CObstacle() = default;
} // namespace TD
