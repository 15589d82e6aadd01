/*
 * Runs a tower on the field: picking and hitting a target, the overclock and the cool-down after
 * it, the frost that builds up into ice, and disassembly. Update moves the cool-down, frost and
 * disassembly timers each frame, while the shoot and overclock times are fed from outside through
 * the class's Add methods. An overclock and complete ice exclude each other, so the methods that
 * start one test or clear the other. The target is a raw pointer, cleared through the map's
 * alien-destroyed event; the ice belongs to the tower's parent and is held here by a handle.
 */
#include "td/actors/towers/Tower.h"

#include <algorithm>

#include "td/actors/ActorTool.h"

#include "base/Assert.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/Skin.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/ModifierFactory.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/towers/Frost.h"
#include "td/actors/towers/Targeting.h"
#include "td/actors/towers/TowerProjectile.h"
#include "td/actors/towers/TowerStates.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/field/MapLevel.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamZapToOverclock = 9;
constexpr uint32_t ParamZapToThaw = 10;
constexpr uint32_t ParamDisassemblyTime = 11;
// Has to be lower than the freeze limit for a growing stage to appear, because UpdateFrost tests
// the freeze limit first.
constexpr uint32_t ParamFrostToGrow = 12;
constexpr uint32_t ParamFrostToFreeze = 13;
// Game resource path id of the ice's template.
constexpr uint32_t PathFrostTemplate = 9;

// A handle that yields no template gives default parameters, so the constructor can run without
// testing for it.
CTowerParams ParamsOf(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template)
{
    const CTowerTemplate* pTemplate = _Template.Get();
    return pTemplate != nullptr ? pTemplate->GetParams() : CTowerParams();
}
} // namespace

CTower::CTower(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template)
    : CTDActorFromDeck(_Template), m_TowerTemplate(_Template), m_Params(ParamsOf(_Template))
{
    // Set here and not in the initialiser list: m_fShootTimer is declared before m_Params, so an
    // initialiser would read the parameters before they are filled.
    m_fShootTimer = m_Params.m_fShootingDelay;
    m_AlienDestroyedSubscriber.Set(this, &CTower::OnAlienDestroyed);
}

CTower::~CTower()
{
    // The states reach back to this part as they leave.
    PopAllStates();
    // However the tower went, its ice goes with it.
    ForgetFrost();
    if (GetMap() != nullptr)
    {
        // The subscriber is a member of this tower: the map has to drop it before the tower's
        // memory goes, or the next event would call into it.
        if (m_bSubscribed)
            GetMap()->UnregisterFromEventAlienDestroyed(&m_AlienDestroyedSubscriber);
        GetMap()->UnlinkActor(this);
    }
}

// When the base update returns false, none of the tower's own timers move. The disassembly comes
// before the frost, so a tower whose destruction begins in this step already fails CanFreeze and
// grows no new ice.
bool CTower::Update(float _fDeltaTime)
{
    if (!CTDActorFromDeck::Update(_fDeltaTime))
        return false;

    // The timer is -1 while nobody takes the tower apart and counts up from 0 once someone does.
    // The destroyed test keeps BeginDestruction from being entered again on later frames.
    if (m_fDisassemblyTimer >= 0.0f && !IsDestroyed())
    {
        m_fDisassemblyTimer += _fDeltaTime;
        // The ice may have grown again meanwhile, or a freezer's skill landed.
        if (GetGameServices().GetGameParam(ParamDisassemblyTime) <= m_fDisassemblyTimer)
            BeginDestruction();
    }

    if (CanFreeze())
        UpdateFrost(_fDeltaTime);

    if (m_fCoolDownRemaining > 0.0f)
    {
        // The speed scales the time taken off: at speed 2, a frame of 0.1 seconds removes 0.2 from
        // what remains.
        m_fCoolDownRemaining -= _fDeltaTime * m_fCoolDownSpeed;
        const CTowerState* pState = Base::DynamicCast<CTowerState>(GetCurrentState());
        if ((pState == nullptr || !pState->KeepsAnimationSpeed()) && GetSkin() != nullptr)
            GetSkin()->SetAnimationSpeedRatio(m_fCoolDownSpeed);
        // A raised speed holds for one frame, so whoever hastens the cool-down has to call
        // SetCoolDownSpeed again before each update.
        m_fCoolDownSpeed = 1.0f;
    }

    // The zapper's effect depends on the ice. Without ice the tower's own flash time leads to an
    // overclock, once any cool-down is over; with ice, partial or complete, the ice's flash time
    // leads to a thaw instead.
    if (const CFrost* pFrost = GetFrostActor(); pFrost == nullptr)
    {
        if (!IsCoolingDown() && !m_bOverclocked && GetGameServices().GetGameParam(ParamZapToOverclock) <= GetFlashTime())
            Overclock();
    }
    else if (GetGameServices().GetGameParam(ParamZapToThaw) <= pFrost->GetFlashTime())
    {
        ResetFrost();
        // Flash time the tower gathered before the ice came must not count towards an overclock
        // right after the thaw.
        ResetFlashTime();
    }
    return true;
}

// Adds up the cold and turns it into ice in two stages. With limits of 4 to grow and 10 to freeze,
// a frost of 6 makes or grows partial ice and a frost of 10 calls Freeze. Like the cool-down
// speed, the frost speed falls back to 1 after each use.
void CTower::UpdateFrost(float _fDeltaTime)
{
    m_fFrost += _fDeltaTime * m_fFrostSpeed;
    if (GetGameServices().GetGameParam(ParamFrostToFreeze) <= m_fFrost)
        Freeze();
    else if (GetGameServices().GetGameParam(ParamFrostToGrow) <= m_fFrost)
    {
        if (CFrost* pFrost = GetFrostActor(); pFrost == nullptr)
            m_Frost = Base::CHandle<CFrost>(CreateFrost(false));
        else if (!pFrost->IsPartlyFrozen())
            pFrost->IncreaseLevel();
    }
    m_fFrostSpeed = 1.0f;
}

// The tower's parent becomes the owner, so the caller keeps only a handle. Complete ice is set
// frozen before it starts, while growing ice starts first and then gains its first level.
CFrost* CTower::CreateFrost(bool _bFrozen)
{
    const Engine::CTypedResourceHandle<CTDActorTemplate> Template(
        GetGameServices().LoadGameResource(PathFrostTemplate));
    if (!Template.IsValidHandle())
        return nullptr;
    // Nothing would own an ice without a parent to put it under: none is made.
    return PlaceActor(std::make_unique<CFrost>(Template),
                      SActorSpawn<CFrost>{.m_Position = GetPosition(),
                                          .m_pMap = GetMap(),
                                          .m_pParent = GetParentActor(),
                                          .m_FirstState = [_bFrozen](CFrost& _Frost) {
                                              if (_bFrozen)
                                                  _Frost.SetFrozen();
                                              _Frost.Start();
                                              if (!_bFrozen)
                                                  _Frost.IncreaseLevel();
                                          }});
}

// Can be called repeatedly: the handle is reset, so a second call finds no ice to thaw. IsFrozen
// turns false at once, even if the ice is still breaking up on screen.
void CTower::ForgetFrost()
{
    if (CFrost* pFrost = GetFrostActor())
        pFrost->Thaw();
    m_Frost.Reset();
    m_fFrost = 0.0f;
}

// Here the pointer's type is CTower, which lets the tool pick what it does to towers.
void CTower::Accept(IActorTool* _pTool)
{
    _pTool->UseOn(this);
}

void CTower::Start()
{
    ChangeState<CTowerSetupState>(CTowerStateParams(this));
}

void CTower::ListAnimationNames(CAnimationNames& _Names) const
{
    CTDActorFromDeck::ListAnimationNames(_Names);
    _Names.AddAll(TowerStateAnimationNames);
}

uint32_t CTower::GetRange() const
{
    return m_Params.m_uRange;
}

void CTower::Destroy()
{
    BeginDestruction();
}

// The destroyed flag goes up before the state changes, so an Overclock or Freeze called while the
// new state is entered is already refused.
void CTower::BeginDestruction()
{
    SetDestroyed();
    ChangeState<CTowerDestructionState>(CTowerStateParams(this));
    ForgetFrost();
}

void CTower::OnDespawn()
{
    CTDActorFromDeck::OnDespawn();
    ForgetFrost();
}

CCreep* CTower::FindTarget(uint32_t _uRange) const
{
    return FindTowerTarget(*this, _uRange);
}

// The timer restarts even without a target. The target is tested again by FireAtTarget and may be
// cleared during the shot, when the hit kills the creep.
void CTower::ClearTarget()
{
    m_fShootTimer = 0.0f;
    if (m_pTarget != nullptr)
        FireAtTarget();
    m_pTarget = nullptr;
}

bool CTower::IsReadyToShoot() const
{
    return m_Params.m_fShootingDelay <= m_fShootTimer;
}

float CTower::GetFireRate() const
{
    // A tower that fires every frame has no rate per delay to show.
    if (!(m_Params.m_fShootingDelay > 0.0f))
        return 0.0f;
    // An impact of 10 with a delay of 0.5 seconds gives 10 / 0.5 * 60 = 1200.
    return static_cast<float>(m_Params.m_iImpactPower) / m_Params.m_fShootingDelay * 60.0f;
}

float CTower::GetOverclockedFireRate() const
{
    return GetFireRate() * 2.0f;
}

// Spreads the overclocked rate over a whole cycle of overclock and cool-down, counting the
// cool-down as no fire. A rate of 2400 with 5 seconds of overclock and 15 of cool-down gives 2400
// * 5 / 20 = 600. A cycle of 0 returns 0 to avoid the division.
float CTower::GetAverageOverclockedFireRate() const
{
    const float fCycle = m_Params.m_fOverclockDuration + m_Params.m_fDownDuration;
    if (!(fCycle > 0.0f))
        return 0.0f;
    return GetOverclockedFireRate() * m_Params.m_fOverclockDuration /
           fCycle;
}

void CTower::Overclock()
{
    if (m_bOverclocked || IsFrozen() || IsDestroyed())
        return;
    m_fOverclockTime = 0.0f;
    m_bOverclocked = true;
    // Raised last, so subscribers find the tower already overclocked with its time at 0.
    m_Overclocked.Call(this);
}

// Only starts the flash; Update compares the flash time with the game's limits and decides on the
// overclock or the thaw.
void CTower::Zap()
{
    if (CFrost* pFrost = GetFrostActor())
        pFrost->StartFlash();
    else if (!m_bOverclocked)
        StartFlash();
}

// The flash time is cleared so that the zapping that led to this overclock does not start another,
// and the hook runs last, when the cool-down is already in place.
void CTower::EndOverclock()
{
    ResetFlashTime();
    m_bOverclocked = false;
    m_fCoolDownRemaining = m_Params.m_fDownDuration;
    m_fCoolDownSpeed = 1.0f;
    m_fShootTimer = 0.0f;
    OnOverclockEnded();
}

float CTower::GetCoolDownTime() const
{
    // A cool-down of 10 seconds at speed 2 takes 5. The speed starts at 1 and is only ever raised
    // from there or put back to 1, so it is never 0 here.
    return m_Params.m_fDownDuration / m_fCoolDownSpeed;
}

void CTower::SetCoolDownSpeed(float _fCoolDownSpeed)
{
    Base::Assert(_fCoolDownSpeed > 0.0f, "_fCoolDownSpeed > 0.0f", "", 0);
    // Several boosts in one frame do not add up: after 3 and then 2 the speed is 3. A value of 1
    // or less changes nothing.
    if (_fCoolDownSpeed > m_fCoolDownSpeed)
        m_fCoolDownSpeed = _fCoolDownSpeed;
}

// Clears the shoot timer too, so a full shooting delay has to pass before the next shot, and
// undoes the animation speed that Update set during the cool-down.
void CTower::StopCoolDown()
{
    m_fCoolDownRemaining = 0.0f;
    m_fShootTimer = 0.0f;
    if (GetSkin() != nullptr)
        GetSkin()->SetAnimationSpeedRatio(1.0f);
}

bool CTower::IsFrozen() const
{
    const CFrost* pFrost = GetFrostActor();
    return pFrost != nullptr && pFrost->IsFrozen();
}

bool CTower::CanFreeze() const
{
    return m_bFrostEnabled && CanBeFrozen() && !m_bOverclocked && !IsFrozen() && !IsDestroyed();
}

void CTower::Freeze()
{
    // A tower being destroyed goes on with its destruction: ice on it would
    // take it out of that state, and it would thaw back into play.
    if (IsDestroyed())
        return;
    if (CFrost* pFrost = GetFrostActor())
        pFrost->SetFrozen();
    else
        m_Frost = Base::CHandle<CFrost>(CreateFrost(true));
    // No ice could be made (no template for it): nothing would ever thaw the
    // tower, so the cold takes no hold and it plays on.
    if (GetFrostActor() == nullptr)
    {
        m_fFrost = 0.0f;
        return;
    }
    m_fShootTimer = 0.0f;
    // Ends the overclock without EndOverclock: no cool-down follows, and OnFrozen is called in
    // place of OnOverclockEnded.
    m_bOverclocked = false;
    ResetFlashTime();
    m_pTarget = nullptr;
    StopFlash();
    m_fCoolDownRemaining = 0.0f;
    m_fCoolDownSpeed = 1.0f;
    OnFrozen();
}

void CTower::ResetFrost()
{
    ForgetFrost();
}

void CTower::StartDisassembly(CTDActor* _pDisassembler)
{
    // From 0 on, Update counts the timer up to the game's disassembly time; a call during a
    // running disassembly starts the count over.
    m_fDisassemblyTimer = 0.0f;
    m_pDisassembler = _pDisassembler;
    ForgetFrost();
    OnDisassemblyStarted();
    if (GetMap() != nullptr)
        GetMap()->RaiseTowerDisassemblyStarted(this);
}

void CTower::StopDisassembly()
{
    m_pDisassembler = nullptr;
    m_fDisassemblyTimer = -1.0f;
}

// Once a disassembly runs, only the actor that started it may go on with it; any other is refused
// until StopDisassembly puts the timer back to -1.
bool CTower::CanBeDisassembledBy(const CTDActor* _pActor) const
{
    return (m_fDisassemblyTimer < 0.0f || _pActor == m_pDisassembler) && !IsDestroyed() &&
           Base::CStateMachine::IsActive();
}

// The new actor shares the tower's map and parent. Its first state is deliberately left empty
// here, so the caller has to set one on the returned object, after testing it for null.
CTDActor* CTower::SpawnGeneratedObject()
{
    const CTowerTemplate* pTemplate = m_TowerTemplate.Get();
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pTemplate == nullptr || !pTemplate->GetGeneratedObjectTemplate().IsValidHandle() || pManager == nullptr)
        return nullptr;
    // The kind that asked picks the object's first state.
    return pManager->SpawnActor(SActorSpawn<CTDActor>{.m_Template = pTemplate->GetGeneratedObjectTemplate(),
                                                      .m_Position = GetPosition(),
                                                      .m_pMap = GetMap(),
                                                      .m_pParent = GetParentActor(),
                                                      .m_Prepare = [this](CTDActor& _Object) { PassGeneratedLineTo(_Object); },
                                                      .m_FirstState = [](CTDActor&) {}});
}

CFloat3 CTower::GetFirePosition() const
{
    const Engine::CSkin* pSkin = GetSkin();
    if (pSkin == nullptr)
        return CFloat3();
    if (Engine::CSkeleton* pSkeleton = pSkin->GetSkeleton())
        if (Engine::CJoint* pJoint = pSkeleton->GetRoot()->FindJointByName("DUMMY_FIRE"))
            return pJoint->GetWorldTransformation().GetTranslation();
    return pSkin->GetPivotPosition();
}

// With the tower at (100, 200), the pivot at (10, 10) and the fire position at (14, 4), the shot
// leaves from (104, 194). A skin without the fire joint gives an offset of 0, hence the tower's
// own position.
CFloat2 CTower::GetFirePoint() const
{
    const Engine::CSkin* pSkin = GetSkin();
    if (pSkin == nullptr)
        return GetPosition();
    const CFloat3 Fire = GetFirePosition();
    const CFloat3 Pivot = pSkin->GetPivotPosition();
    return GetPosition() + CFloat2(Fire.x - Pivot.x, Fire.y - Pivot.y);
}

void CTower::FireAtTarget()
{
    const CTowerTemplate* pTemplate = m_TowerTemplate.Get();
    if (m_pTarget == nullptr || pTemplate == nullptr)
        return;
    // Without a projectile template the damage lands at once; modifiers follow only if the creep
    // is still the target and in play.
    if (!pTemplate->GetFiredObjectTemplate().IsValidHandle())
    {
        m_pTarget->Damage(static_cast<float>(m_Params.m_iImpactPower));
        // The hit may have killed it, and its death's handlers sent it away
        // (clearing the target) or left it to play its Die out of play:
        // either way nothing more lands on it.
        CCreep* pHit = m_pTarget != nullptr && !m_pTarget->IsOutOfPlay() ? m_pTarget : nullptr;
        // The handle lets the creep be checked once more after the sound, without reading through
        // a pointer that may no longer be valid.
        const Base::CHandle<Base::CActor> Hit(static_cast<Base::CActor*>(pHit));
        PlaySound("Impact");
        if (pHit != nullptr && Hit.IsAlive() && m_pTarget == pHit)
            PlaceModifiers(*pTemplate, pHit);
        return;
    }
    const CFloat2 ToTarget = m_pTarget->GetPosition() - GetPosition();
    const float fDistance2 = ToTarget.x * ToTarget.x + ToTarget.y * ToTarget.y;
    Base::CActor* pParent = GetParentActor();
    // At distance 0 there is no direction and the division below would be by zero; without a
    // parent nothing could own the projectile.
    if (fDistance2 <= 0.0f || pParent == nullptr)
        return;
    const CFloat2 Direction = ToTarget / std::sqrt(fDistance2);
    auto pProjectile = std::make_unique<CTowerProjectile>(GetFirePoint(), Direction, m_pTarget,
                                                          pTemplate->GetFiredObjectTemplate());
    pProjectile->SetTowerTemplate(m_TowerTemplate);
    pProjectile->SetImpactSoundName(TranslateAnimationName("Impact"));
    CTowerProjectile* pAdded = pParent->AddChildActor(std::move(pProjectile));
    // The projectile is configured only once the parent has taken it, through the pointer handed
    // back, since the local one was moved away.
    if (pAdded != nullptr)
        ConfigureProjectile(pAdded);
}

void CTower::Render(Engine::CRenderTarget*& _pTarget)
{
    CTDActorFromDeck::Render(_pTarget);
    Engine::CSkin* pSkin = GetSkin();
    const CFrost* pFrost = GetFrostActor();
    if (pFrost != nullptr && pSkin != nullptr)
    {
        const Engine::CTypedResourceHandle<Engine::CMaterial> Material = pSkin->GetMaterial();
        if (Material.IsValidHandle())
            Material->SetFlags(Engine::MaterialFlagAdditiveAlpha);
        pSkin->SetColor(pFrost->IsFrozen() ? CColor(0.5f, 0.78f, 1.0f, 1.0f) : CColor(0.0f, 0.02f, 0.784f, 1.0f));
        // Second pass over the same skin, tinted and additive, light blue for complete ice and
        // deep blue for partial. It calls CTDActor's Render, so what CTDActorFromDeck adds is not
        // drawn twice.
        CTDActor::Render(_pTarget);
        // Colour and flags stay on the skin and its material, so they are put back, or later draws
        // would keep the ice's look.
        pSkin->SetColor(colorWhite());
        if (Material.IsValidHandle())
            Material->SetFlags(Engine::MaterialFlagNone);
    }
    if (GetHitFlash().IsRunning())
        RenderFlash(_pTarget);
}

void CTower::OnMapSet()
{
    if (GetMap() == nullptr)
        return;
    // A preview is shown but not entered among the map's towers.
    if (IsPreview())
        ShowUnlisted();
    else
        GetMap()->AddTower(this, GetPosition());
    // Guards against a double subscription if the map is set more than once; the destructor reads
    // the same flag.
    if (!m_bSubscribed)
    {
        GetMap()->RegisterToEventAlienDestroyed(&m_AlienDestroyedSubscriber);
        m_bSubscribed = true;
    }
    // A map outside any level (previews, tests) leaves the flag as it was.
    if (const IMapLevel* pLevel = GetMap()->GetLevel())
        m_bFrostEnabled = pLevel->IsFrostEnabled();
}

void CTower::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->Moved(this, _New);
}

void CTower::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0x4000u);
}

// Without this the raw target pointer would outlive its creep, and the next shot would go through
// it.
void CTower::OnAlienDestroyed(CCreep* _pCreep)
{
    if (_pCreep == m_pTarget)
        m_pTarget = nullptr;
}
} // namespace TD
