/*
 * Counts down to activation, watches the pad's tile for a cow and sends the one it picked into
 * flight. Update drives it all: it lowers the activation timer, calls CheckCows, then plays either
 * the activated look or the rest of the deployment. A cow may be picked while the timer still
 * runs, but Deploy waits until it has run out. m_fDeployTimer tells the two phases apart: negative
 * before Deploy, the time left after it.
 */
#include "td/actors/deck/Helicowpter.h"

#include "base/Assert.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Game parameter id.
constexpr uint32_t ParamActivationTime = 54;
// 4 pixels, squared.
constexpr float RescueDistance2 = 16.0f;

// Only a flight lands a cow, and a flight runs back along the cow's way: a
// cow at the pasture end of it, with no way left, would stay lifted for
// good, out of the aliens' reach. One taken by a creep since it was noticed
// is not the pad's either.
bool CanBeLifted(const CCow& _Cow)
{
    return _Cow.IsAvailable() && !_Cow.IsInDeadEnd();
}
} // namespace

void CHelicowpter::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({ActivatingAnimation, ActivatedAnimation, DeployAnimation});
}

CHelicowpter::CHelicowpter(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CDeckObject(_Template), m_fActivationTimer(BoundedWait(GetGameServices().GetGameParam(ParamActivationTime)))
{
}

CCow* CHelicowpter::GetTriggeringCow() const
{
    return Base::DynamicCast<CCow>(m_TriggeredBy.Get());
}

void CHelicowpter::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(ActivatingAnimation);
}

bool CHelicowpter::Update(float _fDeltaTime)
{
    // While a state is on the stack the pad stands still: neither timer falls and no cow is looked
    // for.
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    m_fActivationTimer -= _fDeltaTime;
    CheckCows();
    if (m_fActivationTimer > 0.0f)
        return true;
    if (m_fDeployTimer >= 0.0f)
    {
        m_fDeployTimer -= _fDeltaTime;
        if (m_fDeployTimer <= 0.0f)
        {
            RemoveFromLevel();
            return false;
        }
    }
    else if (!m_bActivated)
    {
        m_bActivated = true;
        UpdateRenderKey();
        SetAnimation(ActivatedAnimation);
    }
    return true;
}

void CHelicowpter::CheckCows()
{
    const CMap* pMap = GetMap();
    if (m_fDeployTimer >= 0.0f || pMap == nullptr || !pMap->HasGrid())
        return;
    // Done before the search, so that a pad losing its cow can pick another in the same update.
    if (const CCow* pNoticed = GetTriggeringCow(); pNoticed != nullptr && !CanBeLifted(*pNoticed))
        m_TriggeredBy.Reset();
    if (GetTriggeringCow() == nullptr)
    {
        const STileCoord Tile = GetWatchedTile();
        CCow* pFound = nullptr;
        float fBest = 0.0f;
        for (CCow* pCow : pMap->GetCowsOnTile(Tile.m_uRow, Tile.m_uColumn))
        {
            if (!CanBeLifted(*pCow))
                continue;
            const CFloat2 Delta = pCow->GetPosition() - GetPosition();
            const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
            // Both sides are squared: an offset of (2, 3) gives 13 and is near enough, (3, 3)
            // gives 18 and is not. fBest means nothing until a cow is found, hence the null test;
            // of two equally near, the earlier in the list stays.
            if (fDistance <= RescueDistance2 && (pFound == nullptr || fDistance < fBest))
            {
                pFound = pCow;
                fBest = fDistance;
            }
        }
        if (pFound != nullptr)
            m_TriggeredBy = Base::CHandle<Base::CActor>(pFound);
    }
    // Distance counts only when a cow is picked: one that has walked on since is still lifted.
    if (GetTriggeringCow() != nullptr && m_fActivationTimer <= 0.0f)
        Deploy();
}

void CHelicowpter::Deploy()
{
    m_fDeployTimer = BoundedWait(SetAnimation(DeployAnimation));
    CCow* pCow = GetTriggeringCow();
    BASE_ASSERT_MSG(pCow != nullptr, "m_pTriggeredBy");
    if (pCow != nullptr)
        pCow->SetFlying(true);
}

void CHelicowpter::UpdateRenderKey()
{
    CDeckObject::UpdateRenderKey();
    if (m_fDeployTimer <= 0.0f)
        SetRenderKey(OnTheGround(GetRenderKey()));
}
} // namespace TD
