// What a tower fires: it flies at its target creep (following it, or to the
// point it was aimed at), hits it when its centre enters the creep's shapes
// or when it arrives, damages the creeps around the impact, plays the
// tower's impact sound and effect, and goes. It runs out silently when its
// life ends first. It stays inactive: its parent updates it all the same.
#pragma once

#include <cstdint>

#include "base/Actor.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "base/maths/Rectangle.h"
#include "engine/resources/ResourceHandle.h"
#include "game/skills/TargetMotion.h"
#include "td/actors/RenderableByMap.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CCreep;
class CMap;

class CTowerProjectile : public Base::CActor, public IRenderableByMap
{
    BASE_DECLARE_TYPE2(CTowerProjectile, Base::CActor, IRenderableByMap)
public:
    // On the target's map, drawn by it, flying from _Start.
    CTowerProjectile(const CFloat2& _Start, const CFloat2& _Direction, CCreep* _pTarget,
                     const Engine::CTypedResourceHandle<CTowerProjectileTemplate>& _Template);
    ~CTowerProjectile() override;

    // True while it flies on.
    bool Update(float _fDeltaTime) override;

    void SetTowerTemplate(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template)
    {
        m_TowerTemplate = _Template;
    }
    void SetImpactSoundName(const Base::CString& _strName) { m_strImpactSoundName = _strName; }
    // Off: it flies to where the target stood at the launch.
    void SetHoming(bool _bHoming) { m_bHoming = _bHoming; }
    bool IsHoming() const { return m_bHoming; }

    CCreep* GetTarget() const { return m_pTarget; }
    CMap* GetMap() const { return m_pMap; }
    const Maths::CRectangle& GetRectangle() const { return m_Rectangle; }
    const Game::CTargetMotion& GetMotion() const { return m_Motion; }

    // Direct hit, area pass, sound, effect, then the parent destroys it.
    void Impact();

    // IRenderableByMap
    void Render(Engine::CRenderTarget*& _pTarget) override;
    uint32_t GetRenderKey() const override { return m_uRenderKey; }

private:
    void OnAlienDestroyed(CCreep* _pCreep);
    // The rectangle's corner to the motion's position.
    void FollowMotion();
    // Nothing of it may be touched after.
    void DestroySelf();

    CMap* m_pMap;
    Game::CTargetMotion m_Motion;
    CCreep* m_pTarget;
    Engine::CTypedResourceHandle<CTowerProjectileTemplate> m_Template;
    Engine::CTypedResourceHandle<CTowerTemplate> m_TowerTemplate;
    Maths::CRectangle m_Rectangle;
    uint32_t m_uRenderKey = 0;
    Base::CString m_strImpactSoundName;
    bool m_bHoming = true;
    Base::CEventMemberSubscriber<CTowerProjectile, void(CCreep*)> m_AlienDestroyedSubscriber;
};
} // namespace TD
