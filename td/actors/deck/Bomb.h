// The simplest deck object: once set up it ticks for a while, explodes,
// damages the creeps around it once each, reports how many it killed and
// leaves when its explosion has played.
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CBomb : public CDeckObject
{
    BASE_DECLARE_TYPE(CBomb, CDeckObject)
public:
    static constexpr const char* TickingAnimation = "Ticking";
    static constexpr const char* ExplosionAnimation = "Explosion";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    using ExplodedEvent = Base::CEvent<void(CBomb*, uint32_t)>;

    explicit CBomb(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);

    bool Update(float _fDeltaTime) override;
    // The blast radius, in whole tiles.
    uint32_t GetRange() const override;
    void OnSetupDone() override;
    // Spent once it went off: nothing is left to take apart.
    bool CanBeDismantled() const override { return !m_bExploded; }

    // The damage, the count of the kills, the generated actor.
    void Explode();
    bool IsTicking() const { return m_bTicking; }
    float GetTickingTimer() const { return m_fTickingTimer; }
    float GetExplosionTimer() const { return m_fExplosionTimer; }

    void RegisterToEventExploded(ExplodedEvent::Subscriber* _pS) { m_Exploded.AddSubscriber(_pS); }
    void UnregisterFromEventExploded(ExplodedEvent::Subscriber* _pS) { m_Exploded.RemoveSubscriber(_pS); }

private:
    ExplodedEvent m_Exploded;
    float m_fTickingTimer;
    // -1 until the explosion.
    float m_fExplosionTimer = -1.0f;
    bool m_bTicking = false;
    bool m_bExploded = false;
};
} // namespace TD
