// A barrel of something volatile put on a path. Zapped without a break for
// game parameter 58 seconds it explodes, sending a shock wave along the path
// to each neighbouring path tile; a wave reaching another barrel sets it off
// in turn, one step further down the chain. A creep walking into it only
// knocks it over: the creep is stunned a moment and the barrel breaks
// without a wave.
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CExplosiveBarrel : public CDeckObject
{
    BASE_DECLARE_TYPE(CExplosiveBarrel, CDeckObject)
public:
    static constexpr const char* IdleAnimation = "Idle";
    static constexpr const char* ZappedAnimation = "Zapped";
    static constexpr const char* DestructionAnimation = "Destruction";
    static constexpr const char* ExplosionAnimation = "Explosion";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    using ExplodedEvent = Base::CEvent<void(CExplosiveBarrel*, uint32_t)>;

    using CDeckObject::CDeckObject;
    ~CExplosiveBarrel() override;

    bool Update(float _fDeltaTime) override;
    void OnSetupDone() override;
    // Keeps the flash running; the first zap of a run plays "Zapped".
    bool OnZapped() override;
    void Render(Engine::CRenderTarget*& _pTarget) override;
    // Spent once it exploded or broke: nothing is left to take apart.
    bool CanBeDismantled() const override { return m_fEndTimer < 0.0f; }

    // _uChain counts the barrels that set each other off before this one.
    // A barrel that has already exploded or broken does nothing more: two
    // barrels side by side would otherwise set each other off for ever. One
    // leaving the field (taken apart, vacuumed) does not go off either.
    void Explode(uint32_t _uChain);
    // -1 while whole; then the length of its last animation.
    float GetEndTimer() const { return m_fEndTimer; }

    void RegisterToEventExploded(ExplodedEvent::Subscriber* _pS) { m_Exploded.AddSubscriber(_pS); }
    void UnregisterFromEventExploded(ExplodedEvent::Subscriber* _pS) { m_Exploded.RemoveSubscriber(_pS); }

private:
    // A creep on its tile breaks it.
    void CheckCreeps();
    // Along the path from the barrel's tile to a neighbour, when that one is
    // a path tile.
    void SpawnShockWave(const STileCoord& _From, const STileCoord& _To, uint32_t _uChain);

    ExplodedEvent m_Exploded;
    float m_fEndTimer = -1.0f;
    float m_fElapsed = 0.0f;
};
} // namespace TD
