#include "td/actors/towers/Producers.h"

#include "engine/animation/Animation.h"
#include "td/actors/objects/CrateStates.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/GameServices.h"
#include "td/actors/TDActorManager.h"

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

// The object a producer's Fire animation makes on its DoEvent message; null
// for other messages and when the template makes none. A template of
// another kind of object comes from a file: the actor manager makes
// nothing of it and names it once, and the producer goes on as one that
// makes nothing.
template <class T>
T* Produce(CTower& _Tower, const Engine::CAnimationMessage& _Message)
{
    if (_Message.m_TypeID != Engine::AnimationMessageType::DoEvent)
        return nullptr;
    const CTowerTemplate* pTemplate = _Tower.GetTowerTemplate().Get();
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pTemplate == nullptr || !pTemplate->GetGeneratedObjectTemplate().IsValidHandle() || pManager == nullptr)
        return nullptr;
    // The producer picks the object's first state.
    return pManager->SpawnActor(SActorSpawn<T>{.m_Template = pTemplate->GetGeneratedObjectTemplate(),
                                               .m_Position = _Tower.GetPosition(),
                                               .m_pMap = _Tower.GetMap(),
                                               .m_pParent = _Tower.GetParentActor(),
                                               .m_Prepare = [&_Tower](T& _Object) { _Tower.PassGeneratedLineTo(_Object); },
                                               .m_FirstState = [](T&) {}});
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
    // One crate at a time, however often the Fire animation asks: a second
    // would be told of a dispenser that forgets it.
    if (!m_HeldCrate.IsNull())
        return;
    CCrate* pCrate = Produce<CCrate>(*this, _Message);
    if (pCrate == nullptr)
        return;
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

bool CGenerator::IsGeneratorTemplate(const CTDActorTemplate* _pTemplate)
{
    // As the actor manager finds the factory: by the name's key.
    return _pTemplate != nullptr && Base::CCRCString(_pTemplate->GetClassName()) == Base::CCRCString(ClassName);
}

float CGenerator::GetDelayMultiplier()
{
    const float fCount = static_cast<float>(s_iCount);
    if (fCount <= GetGameServices().GetGameParam(ParamFewGenerators))
        return GetGameServices().GetGameParam(ParamDelayFew);
    if (fCount <= GetGameServices().GetGameParam(ParamManyGenerators))
        return GetGameServices().GetGameParam(ParamDelayMany);
    return GetGameServices().GetGameParam(ParamDelayMost);
}

bool CGenerator::IsReadyToShoot() const
{
    return GetParams().m_fShootingDelay * GetDelayMultiplier() <= GetShootTimer();
}

void CGenerator::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    CTower::OnAnimationMessage(_Message);
    CGear* pGear = Produce<CGear>(*this, _Message);
    if (pGear == nullptr)
        return;
    pGear->ChangeState<CGearSpawnFromTowerState>(CGearStateParams(pGear));
}
} // namespace TD
