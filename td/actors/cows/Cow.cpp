#include "td/actors/cows/Cow.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "td/actors/ActorTool.h"
#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/cows/CowStates.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Render-key bits of the cows' horizontal order (creeps use 0x2800).
constexpr uint32_t CowOrderBits = 0x4000;
constexpr float PositionEpsilon = 1e-6f;
// Game parameters of the helicowpter's lift: seconds, tiles per second.
constexpr uint32_t FlightDurationParam = 55;
constexpr uint32_t FlightSpeedParam = 56;
} // namespace

CCow::CCow(const Engine::CTypedResourceHandle<CCowTemplate>& _Template) : CTDActor(_Template), m_CowTemplate(_Template)
{
    if (const CCowTemplate* pTemplate = m_CowTemplate.Get())
        m_fBaseSpeed = pTemplate->GetSpeed();
    m_fSpeed = m_fBaseSpeed;
}

CCow::~CCow()
{
    // Nobody hears of a teleport ending with the cow; its states leave while
    // it is whole.
    m_Teleported.RemoveAllSubscribers();
    PopAllStates();
    // Its carrier and pasture let go of it as when it is sent away.
    OnDespawn();
    if (GetMap() != nullptr)
        GetMap()->RemoveCow(this);
}

bool CCow::Update(float _fDeltaTime)
{
    if (!CTDActor::Update(_fDeltaTime))
        return false;
    if (m_fTeleportTime >= 0.0f)
        m_fTeleportTime += _fDeltaTime;
    if (m_pPasture != nullptr && m_pPasture->m_pOccupant != this)
        m_pPasture = nullptr;
    return true;
}

void CCow::Accept(IActorTool* _pTool)
{
    _pTool->UseOn(this);
}

void CCow::Start()
{
    ChangeState<CCowIdleState>(CCowStateParams(this));
}

bool CCow::IsAvailable() const
{
    return m_pCarrier == nullptr && !m_bFlying && !m_bTeleporting && !m_bReleased;
}

void CCow::Release()
{
    LeaveCarrier();
    m_bReleased = true;
    // Carried off: from now on no longer one of the field's cows, for the
    // lost test, the end screen, the statistics and the scripts alike, though
    // its abduction still plays where the player sees it.
    if (CMap* pMap = GetMap())
        pMap->UnregisterStillDrawn(this);
}

void CCow::OnDespawn()
{
    // Out of play from here on, though deleted only later: a carrier still
    // holding it would drop or release a cow that can change state no more,
    // and its pasture would stay taken.
    LeaveCarrier();
    if (m_pPasture != nullptr && m_pPasture->m_pOccupant == this)
        m_pPasture->m_pOccupant = nullptr;
    m_pPasture = nullptr;
}

void CCow::LeaveCarrier()
{
    // The carrier forgets the cow too: whichever of the two is deleted first,
    // the other is left naming nothing. A carrier that did not let go itself
    // (its drop or release settle its threat) no longer carries the cow its
    // grab made it worth more for.
    CCreep* pCarrier = m_pCarrier;
    m_pCarrier = nullptr;
    if (pCarrier != nullptr && pCarrier->ForgetObjective(this))
        pCarrier->SetThreat(pCarrier->GetThreat() - 1.0f);
}

void CCow::Grab(CCreep* _pCreep)
{
    TakeFrom(_pCreep);
}

void CCow::Grab(CCreep* _pCreep, uint32_t _uIndex)
{
    m_bInGroup = true;
    m_uGroupIndex = _uIndex;
    TakeFrom(_pCreep);
}

void CCow::TakeFrom(CCreep* _pCreep)
{
    if (m_pCarrier != _pCreep)
        LeaveCarrier();
    m_pCarrier = _pCreep;
    // Worth more as it takes hold, before the grab's handlers: one that
    // sends the cow away takes the threat back as the cow leaves it.
    if (_pCreep != nullptr)
    {
        _pCreep->HoldObjective(this);
        _pCreep->SetThreat(_pCreep->GetThreat() + 1.0f);
    }
    ChangeState<CCowGrabbedState>(CCowStateParams(this));
    if (m_pPasture != nullptr)
    {
        if (m_pPasture->m_pOccupant == this)
            m_pPasture->m_pOccupant = nullptr;
        m_pPasture = nullptr;
    }
    m_bDirectionValid = false;
}

void CCow::Drop()
{
    LeaveCarrier();
    // "Dropped" itself still carries the member number.
    ChangeState<CCowDroppedState>(CCowStateParams(this));
    m_uGroupIndex = 0;
    m_bInGroup = false;
    m_bDirectionValid = false;
}

void CCow::TeleportIn()
{
    PushState<CCowTeleportInState>(CCowStateParams(this));
    m_Teleported.Call(this);
}

float CCow::GetPathLength() const
{
    return m_pWaypoints != nullptr ? m_Path.GetLength() : 0.0f;
}

void CCow::MoveAlongPath(float _fDistance)
{
    if (m_bTeleporting)
        return;
    const float fDistance = m_pCarrier != nullptr ? m_fPathDistance + _fDistance : m_fPathDistance - _fDistance;
    SetPathPosition(std::clamp(fDistance, 0.0f, GetPathLength()));
}

void CCow::SetPathPosition(float _fDistance)
{
    m_fPathDistance = _fDistance;
    if (m_pWaypoints != nullptr && m_Path.GetWaypointCount() > 0)
        SetPosition(m_Path.GetPositionAtDistance(_fDistance));
}

void CCow::SetPasture(CPasture* _pPasture)
{
    m_pPasture = _pPasture;
    if (_pPasture != nullptr)
        _pPasture->m_pOccupant = this;
}

bool CCow::HasPastureToReach()
{
    if (m_pPasture == nullptr && GetMap() != nullptr)
    {
        if (CPasture* pFree = GetMap()->FindFreePasture())
            SetPasture(pFree);
    }
    if (m_pPasture == nullptr)
        return false;
    return std::fabs(GetPosition().x - m_pPasture->m_Position.x) >= PositionEpsilon ||
           std::fabs(GetPosition().y - m_pPasture->m_Position.y) >= PositionEpsilon;
}

float CCow::GetFlightDuration() const
{
    return GetGameServices().GetGameParam(FlightDurationParam);
}

float CCow::GetFlightSpeed() const
{
    return GetGameServices().GetGameParam(FlightSpeedParam) * PixelsPerTile;
}

void CCow::SetDirection(float _fDirection)
{
    m_fDirection = _fDirection;
    m_bDirectionValid = true;
    FaceStoredDirection();
}

void CCow::FaceStoredDirection()
{
    if (IsFlipped() == (GetDirection() >= 0.0f))
        Flip();
}

float CCow::GetDirection() const
{
    if (m_bDirectionValid || m_pWaypoints == nullptr)
        return m_fDirection;
    m_fDirection = 0.0f;
    const unsigned uCount = m_Path.GetWaypointCount();
    if (uCount >= 2)
    {
        const unsigned uStart = m_Path.GetIndexAtDistance(m_fPathDistance);
        if (m_pCarrier != nullptr)
        {
            for (unsigned uIndex = uStart; uIndex + 1 < uCount; ++uIndex)
            {
                const CFloat2 Delta = m_Path.GetWaypoint(uIndex + 1) - m_Path.GetWaypoint(uIndex);
                if (Delta.x != 0.0f)
                {
                    m_fDirection = Delta.x / std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
                    break;
                }
            }
        }
        else
        {
            // Walking back: from the current segment toward the pastures.
            for (unsigned uIndex = std::min(uStart, uCount - 2) + 1; uIndex > 0; --uIndex)
            {
                const CFloat2 Delta = m_Path.GetWaypoint(uIndex) - m_Path.GetWaypoint(uIndex - 1);
                if (Delta.x != 0.0f)
                {
                    m_fDirection = -Delta.x / std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
                    break;
                }
            }
        }
    }
    m_bDirectionValid = true;
    return m_fDirection;
}

bool CCow::CanTeleport() const
{
    if (m_pCarrier != nullptr || m_bFlying)
        return false;
    if (!CCreep::CanEnterPortal(*this, m_fTeleportTime, true))
        return false;
    // A portal is a way home, never away: one whose other side lies farther
    // from the pastures than the cow (its carrier walked past this one while
    // it was shut) would send it back and forth while the portals stay open.
    float fExit = 0.0f;
    return !FindPortalExit(&fExit) || fExit <= m_fPathDistance;
}

bool CCow::FindPortalExit(float* _pfDistance) const
{
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return false;
    // Unlike a creep, the cow goes to the first other portal.
    const std::optional<STileCoord> Portal =
        pMap->FindFirstTileWithFlag(CTileFlag::PortalDummy(), pMap->GetClampedTile(GetPosition()));
    if (!Portal)
        return false;
    float fDistance = -1.0f;
    const Maths::CLinearSpline* pPath =
        pMap->FindClosestSpline(pMap->GetTileCenter(Portal->m_uRow, Portal->m_uColumn), &fDistance, true);
    // A distance measured on another path means nothing on the waypoints.
    if (pPath != &pMap->GetWaypoints() || fDistance < 0.0f)
        return false;
    *_pfDistance = fDistance;
    return true;
}

void CCow::OnTeleportedOut()
{
    m_Teleported.Call(this);
    m_fTeleportTime = 0.0f;
    m_bTeleporting = false;
}

void CCow::Abduct()
{
    LeaveCarrier();
    PopAllStates();
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    // Nothing for a released cow, which left the lists then.
    pMap->RemoveCow(this);
    // The map deletes it at its next update: the abduction state that called
    // this is still running.
    Despawn();
}

void CCow::OnMapSet()
{
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    m_pWaypoints = &pMap->GetWaypoints();
    m_Path = *m_pWaypoints;
    m_bDirectionValid = false;
    // As a move on the map would: the cow faces its way from where it stands.
    FaceStoredDirection();
    pMap->AddCow(this, GetPosition());
}

void CCow::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    m_bDirectionValid = false;
    if (GetMap() == nullptr)
        return;
    FaceStoredDirection();
    GetMap()->Moved(this, _New);
}

Base::CString CCow::TranslateAnimationName(const Base::CString& _strName) const
{
    if (!m_bInGroup)
        return _strName;
    return NameInSlot(_strName, m_uGroupIndex);
}

Base::CString CCow::NameInSlot(const Base::CString& _strName, uint32_t _uSlot)
{
    return _strName + "Pos" + Base::ConvertToString(static_cast<int32_t>(_uSlot + 1));
}

void CCow::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll(CowAnimation::AllNames);
    _Names.AddAll({ICreepObjective::RocketJumpAnimation, ICreepObjective::LandedAnimation});
}

void CCow::ListNumberedNames(CAnimationNames& _Names, uint32_t _uSlotCount)
{
    if (_uSlotCount != 0)
        _Names.AddTranslated(CowAnimation::NumberedNames, 0, _uSlotCount - 1, &CCow::NameInSlot);
}

void CCow::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(AddHorizontalOrder(GetRenderKey(), GetPosition().x, GetDirection() >= 0.0f, CowOrderBits));
}

// Each kind's factory, under the name of the class it makes.
using CCowFactory = CTDActorFactoryOf<CCow, CCowTemplate>;

void RegisterCowFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactory<CCowFactory>("Cow");
}
} // namespace TD
