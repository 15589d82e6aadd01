#include "td/actors/towers/Producers.h"

#include "base/Assert.h"
#include "engine/animation/Animation.h"
#include "game/params/GameParams.h"
#include "td/actors/objects/CrateStates.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamFewGenerators = 36;
constexpr uint32_t ParamManyGenerators = 37;
constexpr uint32_t ParamDelayFew = 38;
constexpr uint32_t ParamDelayMany = 39;
constexpr uint32_t ParamDelayMost = 40;

bool IsDoEvent(const Engine::CAnimationMessage& _Message)
{
    return _Message.m_TypeID == Engine::AnimationMessageType::DoEvent;
}

// The made object must be of the producer's class: anything else is bad data
// nobody can play with.
void RequireType(const CTDActor* _pActor, Base::CTypeID _Type)
{
    if (!_pActor->IsTypeOf(_Type))
        Base::FatalError("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
}
} // namespace

CBombDispenser::~CBombDispenser()
{
    // A crate outliving its dispenser must not call back into it.
    if (CCrate* pCrate = m_HeldCrate.Get())
        pCrate->SetDispenser(nullptr);
}

bool CBombDispenser::IsReadyToShoot() const
{
    return m_HeldCrate.IsNull() && CTower::IsReadyToShoot();
}

void CBombDispenser::ReleaseCrate(CCrate* /*_pCrate*/)
{
    m_HeldCrate.Reset();
    ResetShootTimer();
}

void CBombDispenser::OnActivate()
{
    CTower::OnActivate();
    ResetShootTimer();
}

void CBombDispenser::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    CTower::OnAnimationMessage(_Message);
    if (!IsDoEvent(_Message))
        return;
    CTDActor* pActor = SpawnGeneratedObject();
    if (pActor == nullptr)
        return;
    RequireType(pActor, CCrate::GetStaticType());
    auto* pCrate = static_cast<CCrate*>(pActor);
    m_HeldCrate = Base::CHandle<CCrate>(pCrate);
    pCrate->SetDispenser(this);
    pCrate->ChangeState<CCrateIdleState>(CCrateStateParams(pCrate));
}

void CBombDispenser::OnRemovedFromLevel()
{
    CTower::OnRemovedFromLevel();
    CCrate* pCrate = m_HeldCrate.Get();
    m_HeldCrate.Reset();
    if (pCrate == nullptr)
        return;
    pCrate->SetDispenser(nullptr);
    pCrate->Destroy();
}

int CGenerator::s_iCount = 0;

CGenerator::CGenerator(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template) : CTower(_Template)
{
    ++s_iCount;
    ResetShootTimer();
}

CGenerator::~CGenerator()
{
    --s_iCount;
}

float CGenerator::GetDelayMultiplier()
{
    const float fCount = static_cast<float>(s_iCount);
    if (fCount <= Game::GetGameParam(ParamFewGenerators))
        return Game::GetGameParam(ParamDelayFew);
    if (fCount <= Game::GetGameParam(ParamManyGenerators))
        return Game::GetGameParam(ParamDelayMany);
    return Game::GetGameParam(ParamDelayMost);
}

bool CGenerator::IsReadyToShoot() const
{
    return GetParams().m_fShootingDelay * GetDelayMultiplier() <= GetShootTimer();
}

void CGenerator::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    CTower::OnAnimationMessage(_Message);
    if (!IsDoEvent(_Message))
        return;
    CTDActor* pActor = SpawnGeneratedObject();
    if (pActor == nullptr)
        return;
    RequireType(pActor, CGear::GetStaticType());
    auto* pGear = static_cast<CGear*>(pActor);
    pGear->ChangeState<CGearSpawnFromTowerState>(CGearStateParams(pGear));
}
} // namespace TD
