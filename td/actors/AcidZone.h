// What an acid trap leaves on the map: for game parameter 42 seconds every
// creep within game parameter 41 tiles of it carries the acid modifier
// (game resource path 11), renewed at each update; an effect (resource path
// 10) shows the spot, and goes with the zone when it still plays then.
#pragma once

#include "base/maths/Vector2.h"
#include "engine/resources/ResourceHandle.h"
#include "td/field/MapZone.h"

namespace Game
{
class CModifierData;
} // namespace Game

namespace TD
{
class CMap;
class CTyxVfx;

class CAcidZone : public IMapZone
{
    BASE_DECLARE_TYPE(CAcidZone, IMapZone)
public:
    static constexpr uint32_t RadiusParam = 41;
    static constexpr uint32_t LifeParam = 42;
    static constexpr uint32_t EffectPath = 10;
    static constexpr uint32_t ModifierPath = 11;
    static constexpr int32_t EffectLayer = 5;

    // Added to the map, which owns it from then on.
    CAcidZone(const CFloat2& _Position, CMap* _pMap);
    // Ends its effect when it still plays (one that loops would show acid
    // where there is none any more).
    ~CAcidZone() override;

    // False once its time is up: it has then left the map's list.
    bool Update(float _fDeltaTime) override;
    float GetElapsedTime() const { return m_fElapsed; }
    const CFloat2& GetPosition() const { return m_Position; }

private:
    CMap* m_pMap;
    CFloat2 m_Position;
    Engine::CTypedResourceHandle<Game::CModifierData> m_ModifierData;
    float m_fElapsed = 0.0f;
    // The map's while it plays; cleared by the effect when it ends or goes.
    CTyxVfx* m_pEffect = nullptr;
};
} // namespace TD
