/*
 * Takes the mine from buried through rising to armed, then through its explosion to its removal,
 * one step per branch of Update. m_fActionTimer serves both the rising and the explosion, and
 * m_bArmed tells which of them it is timing. CheckCreeps runs ahead of these branches and acts
 * only when the mine is armed and the timer is negative.
 */
#include "td/actors/deck/Mine.h"

#include "base/Assert.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/GameServices.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamActivationTime = 26;
constexpr uint32_t ParamDamage = 27;
} // namespace

void CMine::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({ActivatingAnimation, ActivatedAnimation, RisingAnimation, ExplosionAnimation});
}

CMine::CMine(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CDeckObject(_Template), m_fActivationTimer(BoundedWait(GetGameServices().GetGameParam(ParamActivationTime)))
{
}

void CMine::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(ActivatingAnimation);
}

bool CMine::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    m_fActivationTimer -= _fDeltaTime;
    CheckCreeps();
    if (m_fActivationTimer > 0.0f)
        return true;
    if (m_bArmed && m_fActionTimer >= 0.0f)
    {
        m_fActionTimer -= _fDeltaTime;
        if (m_fActionTimer <= 0.0f)
        {
            RemoveFromLevel();
            return false;
        }
    }
    else if (m_bRisen && !m_bArmed)
    {
        m_fActionTimer -= _fDeltaTime;
        if (m_fActionTimer <= 0.0f)
        {
            // Back to -1 before arming: a timer that ended on exactly 0 would otherwise pass for a
            // running explosion, and the mine would be removed without going off.
            m_fActionTimer = -1.0f;
            m_bArmed = true;
            UpdateRenderKey();
            SetAnimation(ActivatedAnimation);
        }
    }
    else if (!m_bRisen)
    {
        // Set as the rising starts, not when it ends, so that the new render key already lifts the
        // mine off the ground while it comes up.
        m_bRisen = true;
        UpdateRenderKey();
        m_fActionTimer = BoundedWait(SetAnimation(RisingAnimation));
    }
    return true;
}

void CMine::CheckCreeps()
{
    if (!m_bArmed || m_fActionTimer >= 0.0f)
        return;
    if (CCreep* pCreep = FindNearestCreepOnTile())
        Explode(pCreep);
}

void CMine::Explode(CCreep* _pTriggeredBy)
{
    BASE_ASSERT_MSG(_pTriggeredBy != nullptr, "m_pTriggeredBy");
    m_fActionTimer = BoundedWait(SetAnimation(ExplosionAnimation));
    m_bExploded = true;
    if (_pTriggeredBy != nullptr)
        _pTriggeredBy->Damage(GetGameServices().GetGameParam(ParamDamage));
}

void CMine::UpdateRenderKey()
{
    CDeckObject::UpdateRenderKey();
    if (!m_bRisen)
        SetRenderKey(OnTheGround(GetRenderKey()));
}
} // namespace TD
