// Mushrooms grow back level by level while nothing else stands on their
// tile, spread to a free buildable neighbour when their animation says so,
// and are never destroyed: zapping holds them at their smallest size.
#pragma once

#include <cstdint>

#include "td/actors/objects/Obstacle.h"

namespace TD
{
class CMushrooms : public CObstacle
{
    BASE_DECLARE_TYPE(CMushrooms, CObstacle)
public:
    // At level 3, the smallest.
    explicit CMushrooms(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template);

    bool Update(float _fDeltaTime) override;
    void Start() override;
    uint32_t GetLevelCount() const override { return 4; }
    bool IsFullyGrown() const override { return GetLevel() == GetLevelCount() - 1; }
    // An obstacle's, and the Spawn of those that spread, at their smallest.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    float GetGrowthTimer() const { return m_fGrowthTimer; }

    // The animation message that spreads them.
    static constexpr int32_t SpreadMessage = 5;

protected:
    // Held below the level count; the tile's GrownMushrooms flag follows.
    void OnLevelChanged() override;
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    void OnAnimationMessage(const Engine::CAnimationMessage& _Message) override;
    // Reported: mushrooms are never destroyed.
    void OnDestroy() override;

private:
    bool CanGrow() const;
    void UpdateTileFlag(const CFloat2& _Position) const;
    // The first neighbour, above, below, left, right, that is on the map,
    // empty and buildable.
    void Spread();

    float m_fGrowthTimer = 0.0f;
};
} // namespace TD
