// The acid trap waits on its tile for a creep; the first one that steps on
// it bursts it, leaving a pool of acid (an acid zone) that eats at the
// creeps around it for a while, and the trap goes once its burst has played.
// The zone is an area effect of the map and outlives the trap.
#pragma once

#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CAcidTrap : public CDeckObject
{
    BASE_DECLARE_TYPE(CAcidTrap, CDeckObject)
public:
    static constexpr const char* IdleAnimation = "Idle";
    static constexpr const char* ExplosionAnimation = "Explosion";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    using CDeckObject::CDeckObject;

    bool Update(float _fDeltaTime) override;
    void OnSetupDone() override;
    // Spent once burst: the zone it left is the map's.
    bool CanBeDismantled() const override { return m_fExplosionTimer < 0.0f; }
    // The zone, then the burst.
    void Trigger();
    // -1 until triggered.
    float GetExplosionTimer() const { return m_fExplosionTimer; }

private:
    float m_fExplosionTimer = -1.0f;
};
} // namespace TD
