// The acid trap waits on its tile for a creep; the first one that steps on
// it bursts it, leaving a pool of acid (an acid zone) that eats at the
// creeps around it for a while, and the trap goes once its burst has played.
// The zone is an area effect of the map and outlives the trap.
#pragma once

#include "engine/resources/ResourceHandle.h"
#include "td/actors/MapZone.h"
#include "td/actors/deck/DeckObject.h"

namespace Engine
{
class CVfxData;
} // namespace Engine

namespace Game
{
class CModifierData;
} // namespace Game

namespace TD
{
class CAcidVfx;
class CMap;

class CAcidTrap : public CDeckObject
{
    BASE_DECLARE_TYPE(CAcidTrap, CDeckObject)
public:
    using CDeckObject::CDeckObject;

    bool Update(float _fDeltaTime) override;
    void OnSetupDone() override;
    // The zone, then the burst.
    void Trigger();
    // -1 until triggered.
    float GetExplosionTimer() const { return m_fExplosionTimer; }

private:
    float m_fExplosionTimer = -1.0f;
};

// Game parameter 42 seconds of acid: every creep within game parameter 41
// tiles gets the acid modifier (game resource path 11) again at each
// update, so it keeps it while inside and for the modifier's own time after.
// The map owns the zone; the zone shows the effect of game resource path 10
// while it lasts.
class CAcidZone : public IMapZone
{
    BASE_DECLARE_TYPE(CAcidZone, IMapZone)
public:
    // Joins the map's zones at once.
    CAcidZone(const CFloat2& _Position, CMap* _pMap);
    ~CAcidZone() override;

    // False once its time is over (the map deletes it after the pass).
    bool Update(float _fDeltaTime) override;
    float GetElapsed() const { return m_fElapsed; }
    const CFloat2& GetPosition() const { return m_Position; }
    // The effect's end, told by the effect itself.
    void ForgetEffect() { m_pEffect = nullptr; }

private:
    CMap* m_pMap;
    CFloat2 m_Position;
    float m_fElapsed = 0.0f;
    CAcidVfx* m_pEffect = nullptr;
    Engine::CTypedResourceHandle<Engine::CVfxData> m_VfxData;
    Engine::CTypedResourceHandle<Game::CModifierData> m_ModifierData;
};
} // namespace TD
