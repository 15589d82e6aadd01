// A field object the player can wear down level by level (rocks, haystacks,
// mushrooms); portals, graves and ninja logs are obstacles too.
#pragma once

#include "td/actors/objects/TDObject.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CObstacle : public CTDObject
{
    BASE_DECLARE_TYPE(CObstacle, CTDObject)
public:
    explicit CObstacle(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template);
    ~CObstacle() override;

    void Start() override {}
    const Engine::CTypedResourceHandle<CObstacleTemplate>& GetObstacleTemplate() const { return m_ObstacleTemplate; }

private:
    Engine::CTypedResourceHandle<CObstacleTemplate> m_ObstacleTemplate;
};
} // namespace TD
