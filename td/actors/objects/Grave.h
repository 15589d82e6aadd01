// A grave sends squads of aliens onto the map: after TimeBeforeFirstSquad,
// SquadCount squads of AlienPerSquad aliens, the squads TimeBetween2Squads
// apart and their aliens TimeBetween2Aliens apart; then it destroys itself.
// It counts as a spawner while it exists, which holds the assault open.
#pragma once

#include <cstdint>

#include "td/actors/objects/Obstacle.h"

namespace TD
{
class CGrave : public CAlienObject
{
    BASE_DECLARE_TYPE(CGrave, CAlienObject)
public:
    // A template that is no grave template is reported; such a grave spawns
    // nothing and goes once its first squad would have come.
    explicit CGrave(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template);
    ~CGrave() override;

    bool Update(float _fDeltaTime) override;
    // Spawn, then Idle.
    void Start() override;
    uint32_t GetLevelCount() const override { return 2; }
    // An obstacle's and its Spawn.
    void ListAnimationNames(CAnimationNames& _Names) const override;

    const Engine::CTypedResourceHandle<CGraveTemplate>& GetGraveTemplate() const { return m_GraveTemplate; }
    uint32_t GetSpawnedSquadCount() const { return m_uSquadsSpawned; }

private:
    void SpawnAlien();

    Engine::CTypedResourceHandle<CGraveTemplate> m_GraveTemplate;
    float m_fAge = 0.0f;
    float m_fAlienTimer = 0.0f;
    float m_fSquadTimer = 0.0f;
    uint32_t m_uAliensInSquad = 0;
    uint32_t m_uSquadsSpawned = 0;
};
} // namespace TD
