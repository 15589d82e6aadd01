// The cow bell: while the left button is held it rings at the pointer and
// puts its modifier on the available cows within the bell's radius, every
// frame of the ring (a cow that has it already is refreshed, not stacked).
#pragma once

#include "engine/animation/Animation.h"
#include "engine/resources/ResourceHandle.h"
#include "td/player/tools/PlayerSkill.h"

namespace Game
{
class CModifierData;
} // namespace Game

namespace TD
{
class CCowBell : public CPlayerSkill
{
    BASE_DECLARE_TYPE(CCowBell, CPlayerSkill)
public:
    explicit CCowBell(CTYXPlayer* _pPlayer);
    ~CCowBell() override;

    // While ringing, Apply every frame, then the ring's time grows.
    bool Update(float _fDeltaTime) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& _Delta) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    // A left press starts the ring; true while ringing.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;

    bool IsRinging() const { return m_fRingTimer >= 0.0f; }
    const STileCoord& GetTile() const { return m_Tile; }

    // On the map: the cows of the tiles whose centres lie within
    // (_fRadius + 0.5) tile widths of the position get a modifier made from
    // the data. Nothing while the data is not loaded.
    static void ApplyModifierInRadius(CMap& _Map, const CFloat2& _Position, float _fRadius,
                                      const Engine::CTypedResourceHandle<Game::CModifierData>& _Modifier);

protected:
    void OnGrabbed() override;
    void OnDropped() override { m_fRingTimer = -1.0f; }
    void OnReleased() override { m_fRingTimer = -1.0f; }
    void Apply() override;

private:
    void FollowMouse(const Engine::CMouse& _Mouse);

    STileCoord m_Tile;
    CFloat2 m_RingPosition;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_CursorSkin;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_RingAnimation;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_CursorAnimation;
    Engine::CTypedResourceHandle<Game::CModifierData> m_Modifier;
    // -1: not ringing.
    float m_fRingTimer = -1.0f;
};
} // namespace TD
