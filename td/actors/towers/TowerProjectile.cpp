/*
 * Flies a tower's shot from its launch to its impact. Update steers the motion, then ends the
 * flight by calling Impact, on arrival or on touching the target, or by removing the projectile
 * when the motion stops short. Impact deals the direct hit, then the area damage, then the sound
 * and the effect, and destroys the projectile last. The target is a raw pointer that the map's
 * alien-destroyed event may clear at any point where damage is dealt, so it is tested again after
 * each.
 */
#include "td/actors/towers/TowerProjectile.h"

#include "engine/render/RenderTarget.h"
#include "engine/sound/SoundPlayer.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
constexpr float PixelsPerTile = 77.0f;
constexpr uint32_t FlyingRenderKey = 0x1001c000u;
// The front layer of the map's effects.
constexpr int32_t ImpactLayer = 5;

// Without a target the motion aims at its own start, and without a template its speed and life
// time are 0.
Game::CTargetMotion MakeMotion(const CFloat2& _Start, const CFloat2& _Direction, const CCreep* _pTarget,
                               const CTowerProjectileTemplate* _pTemplate)
{
    const CFloat2 Target = _pTarget != nullptr ? _pTarget->GetPosition() : _Start;
    return Game::CTargetMotion(CFloat3(_Start.x, _Start.y, 0.0f), CFloat3(_Direction.x, _Direction.y, 0.0f),
                               _pTemplate != nullptr ? _pTemplate->GetSpeed() : 0.0f, CFloat3(Target.x, Target.y, 0.0f),
                               _pTemplate != nullptr ? _pTemplate->GetMaxLifeTime() : 0.0f);
}
} // namespace

// The map comes from the target, so a projectile launched without one is neither drawn by a map
// nor told of destroyed creeps, and its impact does no area damage.
CTowerProjectile::CTowerProjectile(const CFloat2& _Start, const CFloat2& _Direction, CCreep* _pTarget,
                                   const Engine::CTypedResourceHandle<CTowerProjectileTemplate>& _Template)
    : m_pMap(_pTarget != nullptr ? _pTarget->GetMap() : nullptr),
      m_Motion(MakeMotion(_Start, _Direction, _pTarget, _Template.Get())), m_pTarget(_pTarget), m_Template(_Template)
{
    m_AlienDestroyedSubscriber.Set(this, &CTowerProjectile::OnAlienDestroyed);
    if (m_pMap != nullptr)
        m_pMap->RegisterToEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    const CTowerProjectileTemplate* pTemplate = m_Template.Get();
    if (m_pMap != nullptr)
        m_pMap->AddRenderable(this);
    const CFloat2 Size = pTemplate != nullptr ? pTemplate->GetSize() : CFloat2();
    // The start point becomes the rectangle's minimum corner, not its centre; FollowMotion keeps
    // to the same convention.
    m_Rectangle = Maths::CRectangle(_Start, _Start + Size);
}

// The map holds plain pointers to this object and its subscriber, so both are withdrawn before it
// goes.
CTowerProjectile::~CTowerProjectile()
{
    if (m_pMap != nullptr)
    {
        m_pMap->RemoveRenderable(this);
        m_pMap->UnregisterFromEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    }
}

// Returns true only while the projectile flies on. After a false it may already be destroyed and
// must not be used.
bool CTowerProjectile::Update(float _fDeltaTime)
{
    if (Base::CActor::Update(_fDeltaTime))
        return false;
    // When the target is gone the motion keeps the last point it was given, so the shot flies on
    // to where the creep was last aimed at.
    if (m_pTarget == nullptr)
        m_bHoming = false;
    else if (m_bHoming)
        m_Motion.SetTarget(CFloat3(m_pTarget->GetPosition().x, m_pTarget->GetPosition().y, 0.0f));

    if (!m_Motion.Update(_fDeltaTime))
    {
        if (m_Motion.HasReachedTarget())
        {
            // It explodes where it arrived, not one step short of it: a step
            // longer than the way left would otherwise blow up at the launch.
            FollowMotion();
            Impact();
        }
        else
            DestroySelf();
        return false;
    }
    const CFloat2 Center = (m_Rectangle.m_Min + m_Rectangle.m_Max) * 0.5f;
    if (m_pTarget != nullptr && m_pTarget->Collides(Center))
    {
        // The destruction the impact asks for may not wait for the end of
        // this update: nothing of the projectile is touched after it.
        Impact();
        return false;
    }
    FollowMotion();
    m_uRenderKey = FlyingRenderKey;
    return true;
}

// Moves the rectangle to the motion's position with its size unchanged; the size is read first
// because setting the minimum would alter it.
void CTowerProjectile::FollowMotion()
{
    const CFloat2 Size = m_Rectangle.GetSize();
    m_Rectangle.m_Min = CFloat2(m_Motion.GetPosition().x, m_Motion.GetPosition().y);
    m_Rectangle.m_Max = m_Rectangle.m_Min + Size;
}

void CTowerProjectile::Impact()
{
    const CTowerTemplate* pTowerTemplate = m_TowerTemplate.Get();
    const CTowerParams Params = pTowerTemplate != nullptr ? pTowerTemplate->GetParams() : CTowerParams();
    // A shot that arrives where the creep no longer stands deals no direct hit, but the area
    // damage below still applies.
    if (m_pTarget != nullptr && m_pTarget->Collides(m_Rectangle))
    {
        // The direct hit includes the area power: an impact of 20 and an area power of 5 deal 25
        // at once.
        m_pTarget->Damage(static_cast<float>(Params.m_iImpactPower + Params.m_iAOEPower));
        // A handler of its death may have sent the target away, which
        // clears it here: nothing is left to slow or mark; dead, it is out
        // of play and takes no modifier.
        if (m_pTarget != nullptr && !m_pTarget->IsOutOfPlay() && !m_pTarget->HasShield() &&
            pTowerTemplate != nullptr)
            PlaceModifiers(*pTowerTemplate, m_pTarget);
        // The marker is up during the area pass below and goes back to 0 after it.
        if (m_pTarget != nullptr)
            m_pTarget->SetHitMarker(1);
    }
    const CFloat2 Center = (m_Rectangle.m_Min + m_Rectangle.m_Max) * 0.5f;
    if (Params.m_fDamageRange > 0.0f && m_pMap != nullptr)
    {
        CAreaDamage Area;
        Area.m_Circle = Maths::CCircle(Center, Params.m_fDamageRange);
        Area.m_TowerTemplate = m_TowerTemplate;
        Area.m_fDamage = static_cast<float>(Params.m_iAOEPower);
        // The circle is in pixels, but the search takes tiles: a damage range of 154 gives 154 /
        // 77 = 2. The clearing call must cover the same centre and range as the damage call.
        const float fRange = Params.m_fDamageRange / PixelsPerTile;
        ApplyAreaDamage(*m_pMap, Center, fRange, Area);
        ClearAreaDamageMarks(*m_pMap, Center, fRange);
    }
    // Tested again, since the area damage may have destroyed the target and cleared the pointer.
    if (m_pTarget != nullptr)
        m_pTarget->SetHitMarker(0);

    Engine::CSoundPlayer* pSoundPlayer = GetGameServices().GetSoundPlayer();
    if (pTowerTemplate != nullptr && pSoundPlayer != nullptr)
    {
        const Engine::CTypedResourceHandle<Engine::CSound>& Sound = pTowerTemplate->GetSound(m_strImpactSoundName);
        if (Sound.IsValidHandle())
            pSoundPlayer->PlaySound(Sound, false, 0.0f);
    }
    const CTowerProjectileTemplate* pTemplate = m_Template.Get();
    if (pTemplate != nullptr && pTemplate->m_VfxOnImpact.IsValidHandle() && m_pMap != nullptr)
    {
        // The map keeps it while it plays, the effect manager after.
        CTyxVfx* pVfx = CreateMapEffect(*m_pMap, pTemplate->m_VfxOnImpact, ImpactLayer);
        pVfx->SetPosition(Center.x, Center.y);
        pVfx->Play();
    }
    // Has to stay last: the parent may delete the projectile during this call, and its members are
    // in use up to here.
    DestroySelf();
}

void CTowerProjectile::Render(Engine::CRenderTarget*& _pTarget)
{
    const CTowerProjectileTemplate* pTemplate = m_Template.Get();
    if (pTemplate != nullptr && pTemplate->GetMaterial().IsValidHandle())
        _pTarget->AddQuad(m_Rectangle, pTemplate->GetMaterial(), colorWhite());
}

// Clearing the pointer also ends the homing, at the next Update.
void CTowerProjectile::OnAlienDestroyed(CCreep* _pCreep)
{
    if (_pCreep == m_pTarget)
        m_pTarget = nullptr;
}

// The parent owns the projectile and removes it; without a parent nothing happens.
void CTowerProjectile::DestroySelf()
{
    if (Base::CActor* pParent = GetParentActor())
        pParent->DestroyChildActor(this);
}
} // namespace TD
