#include "td/actors/creeps/Creep.h"

#include "td/actors/ActorTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/Assert.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/Skin.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/Modifier.h"
#include "game/skills/Skill.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/CreepSkills.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/objects/Shield.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/field/MapLevel.h"

namespace TD
{
namespace
{
const CColor DamageBlinkColor(0.302f, 0.278f, 0.2f, 1.0f);
constexpr float DamageBlinkDuration = 0.1f;
constexpr float DamageBlinkSpeed = 20.0f;
const char* const ShieldModifierName = "ShieldSkillModifier";
// The game resource path of the shield's template.
constexpr uint32_t ShieldTemplatePath = 8;
// The game parameter giving the shield's collision circle: its centre's x
// and y and its radius, in the shield skin's space.
constexpr uint32_t ShieldCircleParam = 3;
// Modifier subtypes that tint the creep, in order of precedence, with their
// tints (the speed tint comes after them).
constexpr uint32_t TintSubtypeFirst = 1;
constexpr uint32_t TintSubtypeSecond = 2;
const CColor FirstSubtypeTint(0.482f, 0.0f, 0.584f, 1.0f);
const CColor SecondSubtypeTint(0.341f, 0.216f, 0.0f, 1.0f);
const CColor SlowTint(0.0f, 0.02f, 0.784f, 1.0f);
// Render-key bits of the creeps' horizontal order; cows use 0x4000, so at
// equal depth cows draw after creeps.
constexpr uint32_t CreepOrderBits = 0x2800;
constexpr float SpeedEpsilon = 1e-6f;

// The strength's scale: speed x life x this.
constexpr float StrengthScale = 60.0f;
} // namespace

ICreepObjective* ICreepObjective::FromActor(CTDActor* _pActor)
{
    if (_pActor == nullptr || !_pActor->IsTypeOf(ICreepObjective::GetStaticType()))
        return nullptr;
    return dynamic_cast<ICreepObjective*>(_pActor);
}

CCreep::CCreep(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template)
    : CTDActor(_Template), m_CreepTemplate(_Template),
      m_DamageBlinker(DamageBlinkColor, DamageBlinkDuration, DamageBlinkSpeed)
{
    if (const CCreepTemplate* pTemplate = m_CreepTemplate.Get())
        m_BaseStats = pTemplate->GetValues();
    // The difficulty of the level being played, as it is now.
    m_fLife = CCreep::GetBaseLife();
    m_fSpeed = CCreep::GetBaseSpeed();
}

CCreep::~CCreep()
{
    // States leave while the creep is whole: they touch it (and its skin) on
    // the way out.
    PopAllStates();
    // Nothing may be left following a creep that is gone. At once, not
    // through the map's deferred list: the creep may be going from that very
    // list, or with the map.
    if (CShield* pShield = GetShield())
        if (Base::CActor* pParent = pShield->GetParentActor())
            pParent->DestroyChildActor(pShield);
    m_Shield.Reset();
    if (m_pCarriedObjective != nullptr)
        DropObjective();
    // Whoever holds the creep (a projectile...) hears that it is gone.
    if (GetMap() != nullptr)
        GetMap()->UnlinkActor(this);
    m_Died.RemoveAllSubscribers();
}

bool CCreep::Update(float _fDeltaTime)
{
    if (!CTDActor::Update(_fDeltaTime))
        return false;
    if (m_fStunTime >= 0.0f)
        m_fStunTime -= _fDeltaTime;
    // Against the speed it has now, stunned or not: a stun alone is no slow.
    m_fSpeedFactor = 1.0f;
    const float fBase = GetBaseSpeed();
    if (std::fabs(fBase - m_fSpeed) >= SpeedEpsilon && m_fSpeed > 0.0f && fBase > 0.0f)
        m_fSpeedFactor = m_fSpeed / fBase;
    m_fAnimationSpeedRatio = m_bAnimationFollowsSpeed ? std::max(MinimumWalkAnimationRatio, m_fSpeedFactor) : 1.0f;
    m_bAnimationFollowsSpeed = false;
    if (GetSkin() != nullptr)
        GetSkin()->SetAnimationSpeedRatio(m_fAnimationSpeedRatio);
    if (!IsOutOfPlay())
    {
        if (m_DamageBlinker.IsRunning())
            m_DamageBlinker.Update(_fDeltaTime);
        for (const std::unique_ptr<Game::CSkill>& pSkill : m_Skills)
            pSkill->Update(_fDeltaTime);
    }
    if (m_fTeleportTime >= 0.0f)
        m_fTeleportTime += _fDeltaTime;
    return true;
}

void CCreep::Accept(IActorTool* _pTool)
{
    _pTool->UseOn(this);
}

void CCreep::Start()
{
    ChangeState<CCreepSpawnState>(CCreepStateParams(this));
}

void CCreep::Generate()
{
    CMap* pMap = GetMap();
    float fDistance = 0.0f;
    // The entrance paths first, then the waypoint path.
    const Maths::CLinearSpline* pPath =
        pMap != nullptr ? pMap->FindClosestSpline(GetPosition(), &fDistance, false) : nullptr;
    if (pPath == nullptr && pMap != nullptr)
        pPath = pMap->FindClosestSpline(GetPosition(), &fDistance, true);
    // Where no path passes (an obstacle or a grave its file places off the
    // paths, leaving an alien behind) the alien has nowhere to walk: the
    // data's doing, so it is told and the alien left out.
    if (pPath == nullptr)
    {
        const CTDActorTemplate* pTemplate = GetTemplate().Get();
        const Base::CString strMessage =
            "Cannot Generate an alien outside a spline: " +
            (pTemplate != nullptr ? pTemplate->GetName() : Base::CString("an alien without template")) +
            " is left out";
        Base::AssertMsg(false, "m_pMapSpline", strMessage.c_str(), "", 0);
        // Retired rather than freed while this call runs.
        const CRunScope Running(*this);
        Despawn();
        return;
    }
    // The assault is not over while the creeps it did not send still walk.
    if (IMapLevel* pLevel = pMap->GetLevel())
        pLevel->AddToCurrentAssault(this);
    SetPath(pPath);
    m_fPathDistance = fDistance;
    PlaceOnPath();
}

void CCreep::SetLife(float _fLife)
{
    const float fOld = m_fLife;
    m_fLife = _fLife;
    if (!m_bDied && fOld > 0.0f && _fLife <= 0.0f)
    {
        m_bDied = true;
        // Out of play before anyone hears of the death: a handler that looks
        // for creeps already finds it gone, and what it carried lies where it
        // fell, no longer held by an alien off the field.
        DropObjective();
        if (CMap* pMap = GetMap())
            pMap->RemoveDyingCreep(this);
        m_Died.Call(this);
        OnKilled();
    }
}

void CCreep::Damage(float _fAmount)
{
    // The shield actor takes the hit.
    if (HasShield())
    {
        if (CShield* pShield = GetShield())
            pShield->Hit();
        return;
    }
    SetLife(m_fLife - _fAmount);
    m_DamageBlinker.Restart();
}

void CCreep::Zap()
{
    if (IsOutOfPlay())
        return;
    if (HasShield())
    {
        // The broken shield plays its end on its own, no longer the creep's.
        if (CShield* pShield = GetShield())
            pShield->Zap();
        m_Shield.Reset();
        m_bShielded = false;
        RemoveModifier(ShieldModifierName);
        return;
    }
    StartFlash();
    OnZapped();
}

CFloat2 CCreep::ToShieldSpace() const
{
    const CShield* pShield = GetShield();
    return (pShield != nullptr ? pShield->GetPivot() : CFloat2(0.0f, 0.0f)) - GetPosition();
}

bool CCreep::Collides(const CFloat2& _Point) const
{
    if (!HasShield())
        return CTDActor::Collides(_Point);
    const CFloat2 Delta = _Point + ToShieldSpace() - m_ShieldCircle.m_Center;
    return Delta.x * Delta.x + Delta.y * Delta.y <= m_ShieldCircle.m_fRadius * m_ShieldCircle.m_fRadius;
}

bool CCreep::Collides(const Maths::CCircle& _Circle) const
{
    if (!HasShield())
        return CTDActor::Collides(_Circle);
    const CFloat2 Delta = _Circle.m_Center + ToShieldSpace() - m_ShieldCircle.m_Center;
    const float fReach = _Circle.m_fRadius + m_ShieldCircle.m_fRadius;
    return Delta.x * Delta.x + Delta.y * Delta.y <= fReach * fReach;
}

bool CCreep::Collides(const Maths::CRectangle& _Rect) const
{
    if (!HasShield())
        return CTDActor::Collides(_Rect);
    Maths::CRectangle Moved = _Rect;
    Moved.Translate(ToShieldSpace());
    return Maths::CircleIntersectsRectangle(m_ShieldCircle, Moved);
}

const Maths::CRectangle& CCreep::GetCollisionBoundingBox() const
{
    if (!HasShield())
        return CTDActor::GetCollisionBoundingBox();
    const CShield* pShield = GetShield();
    const float fRadius = m_ShieldCircle.m_fRadius;
    m_ShieldBounds = Maths::CRectangle(m_ShieldCircle.m_Center - CFloat2(fRadius, fRadius),
                                       m_ShieldCircle.m_Center + CFloat2(fRadius, fRadius));
    m_ShieldBounds.Translate(GetPivot() - (pShield != nullptr ? pShield->GetPivot() : CFloat2(0.0f, 0.0f)));
    return m_ShieldBounds;
}

CShield* CCreep::GetShield() const
{
    auto* pShield = static_cast<CShield*>(m_Shield.Get());
    // One the map already destroys is no longer a shield to hold.
    return pShield != nullptr && !pShield->IsPendingDestruction() ? pShield : nullptr;
}

void CCreep::SetShield(bool _bOn)
{
    CShield* pShield = HasShield() ? GetShield() : nullptr;
    if (!_bOn)
    {
        if (pShield != nullptr)
            pShield->End();
        m_Shield.Reset();
        m_bShielded = false;
        return;
    }
    const float fCircle = GetGameServices().GetGameParam(ShieldCircleParam);
    m_ShieldCircle = Maths::CCircle(CFloat2(fCircle, fCircle), fCircle);
    if (pShield != nullptr)
        pShield->Restore();
    else
    {
        m_Shield.Reset();
        pShield = CreateShield();
        m_Shield = Base::CHandle<Base::CActor>(pShield);
    }
    m_bShielded = true;
    if (pShield != nullptr && pShield->IsFlipped() != IsFlipped())
        pShield->Flip();
}

CShield* CCreep::CreateShield()
{
    // Tests and tools run creeps with no game, or a path table short of the
    // entry: the creep is then shielded without a shield to show.
    const Engine::CTypedResourceHandle<CTDActorTemplate> Template(
        GetGameServices().LoadGameResource(ShieldTemplatePath));
    Base::CActor* pParent = GetParentActor();
    // Nothing would own a shield without a parent to put it under.
    if (!Template.IsValidHandle() || pParent == nullptr)
        return nullptr;
    const uint32_t uRenderKey = GetRenderKey() + 1;
    return PlaceActor(std::make_unique<CShield>(Template),
                      SActorSpawn<CShield>{.m_Position = GetPosition(),
                                           .m_pMap = GetMap(),
                                           .m_pParent = pParent,
                                           .m_FirstState = [uRenderKey](CShield& _Shield) {
                                               _Shield.FixRenderKey(uRenderKey);
                                               _Shield.Start();
                                           }});
}

float CCreep::GetLostLifeRatio() const
{
    const float fBase = GetBaseLife();
    // Bad data can give a base life of 0: nothing is lost of nothing.
    if (!(fBase > 0.0f))
        return 0.0f;
    const float fLost = (fBase - m_fLife) / fBase;
    return std::clamp(fLost, 0.0f, 1.0f);
}

int32_t CCreep::GetDamagePictureIndex(uint32_t _uPictureCount) const
{
    if (_uPictureCount == 0 || m_fLife <= 0.0f)
        return -1;
    const float fStep = 1.0f / static_cast<float>(_uPictureCount + 1);
    const int32_t iIndex = static_cast<int32_t>(GetLostLifeRatio() / fStep) - 1;
    return std::min(iIndex, static_cast<int32_t>(_uPictureCount) - 1);
}

float CCreep::GetBaseLife() const
{
    const float fHitPoints = m_BaseStats.m_fHitPoints;
    // Without a game or a level the getters give 1 and 0: the template's.
    const IGameServices& Services = GetGameServices();
    return std::min(fHitPoints + Services.GetCreepLifeCap(), fHitPoints * Services.GetCreepLifeRatio());
}

float CCreep::GetBaseSpeed() const
{
    if (m_fStunTime >= 0.0f)
        return StunnedSpeed;
    // The level's SpeedCap is for the kinds that set their own speed.
    return m_BaseStats.m_fSpeed * GetGameServices().GetCreepSpeedRatio();
}

void CCreep::SetWave(Base::CActor* _pWave)
{
    BASE_FATAL_IF(_pWave == nullptr, "_pWave", "");
    m_Wave = Base::CHandle<Base::CActor>(_pWave);
}

Base::CActor* CCreep::GetWave() const
{
    return m_Wave.Get();
}

float CCreep::GetBaseStrength() const
{
    return GetBaseSpeed() * GetBaseLife() * StrengthScale;
}

void CCreep::UpdateAlterations()
{
    m_fSpeed = GetBaseSpeed();
}

float CCreep::GetRemainingDistance() const
{
    if (m_pMapSpline == nullptr)
        return m_fRemainingDistance;
    return GetPathLength() - m_fPathDistance;
}

void CCreep::SetPath(const Maths::CLinearSpline* _pPath)
{
    m_pMapSpline = _pPath;
    // Off any map there is nobody to share a copy with.
    if (_pPath == nullptr)
        m_pPath = nullptr;
    else if (GetMap() != nullptr)
        m_pPath = GetMap()->TakePath(*_pPath);
    else
        m_pPath = std::make_shared<Maths::CLinearSpline>(*_pPath);
    m_bDirectionValid = false;
}

float CCreep::GetPathLength() const
{
    return m_pMapSpline != nullptr ? m_pPath->GetLength() : 0.0f;
}

bool CCreep::IsOnWaypoints() const
{
    return m_pMapSpline != nullptr && GetMap() != nullptr && m_pMapSpline == &GetMap()->GetWaypoints();
}

bool CCreep::IsAtEndOfEntranceSpline() const
{
    return m_pMapSpline != nullptr && !IsOnWaypoints() && m_fPathDistance == GetPathLength();
}

void CCreep::SwitchToWaypoints()
{
    if (GetMap() == nullptr)
        return;
    const float fDistance = std::max(0.0f, GetPathLength() - m_fPathDistance);
    SetPath(&GetMap()->GetWaypoints());
    m_fPathDistance = std::min(fDistance, GetPathLength());
    JumpOnPath();
    if (m_pCarriedObjective != nullptr)
        m_pCarriedObjective->SetPathPosition(m_fPathDistance);
}

bool CCreep::HasReachedExit() const
{
    return (IsOnWaypoints() && m_fPathDistance == GetPathLength()) || (m_pCarriedObjective != nullptr && m_bEscapeRequested);
}

bool CCreep::IsLeaving() const
{
    const Base::CState* pState = GetCurrentState();
    return IsOutOfPlay() || HasReachedExit() ||
           (pState != nullptr && pState->IsTypeOf(CCreepEscapeState::GetStaticType()));
}

void CCreep::Advance(float _fDistance)
{
    if (m_pMapSpline == nullptr)
        return;
    const float fOld = m_fPathDistance;
    m_fPathDistance = std::clamp(m_fPathDistance + _fDistance, 0.0f, GetPathLength());
    // The objective walks the same length of path: measured straight, a step
    // round a corner would leave it behind.
    JumpOnPath();
    MoveObjective(m_fPathDistance - fOld);
}

void CCreep::ForcePosition(const Maths::CLinearSpline* _pPath, float _fDistance)
{
    if (_pPath == nullptr)
    {
        Base::ReportAssertion(false, "_pMapSpline", "Cannot Force a position for an alien outside a spline", "", 0);
        return;
    }
    SetPath(_pPath);
    m_fPathDistance = std::clamp(_fDistance, 0.0f, GetPathLength());
    JumpOnPath();
}

void CCreep::PlaceOnPath()
{
    if (m_pMapSpline == nullptr)
        return;
    SetPosition(m_pPath->GetPositionAtDistance(m_fPathDistance));
}

void CCreep::JumpOnPath()
{
    // Moves along or onto a path carry the objective themselves (or not at
    // all, to another path); other moves carry it the length moved.
    m_bJumping = true;
    PlaceOnPath();
    m_bJumping = false;
}

float CCreep::GetDirection() const
{
    if (m_bDirectionValid || m_pMapSpline == nullptr)
        return m_fDirection;
    m_fDirection = 0.0f;
    Maths::CLinearSpline& Path = *m_pPath;
    const unsigned uCount = Path.GetWaypointCount();
    if (uCount >= 2)
    {
        // The segment holding the distance, then the ones after it: a
        // vertical stretch keeps the facing of the next horizontal one.
        for (unsigned uIndex = Path.GetIndexAtDistance(m_fPathDistance); uIndex + 1 < uCount; ++uIndex)
        {
            const CFloat2 Delta = Path.GetWaypoint(uIndex + 1) - Path.GetWaypoint(uIndex);
            if (Delta.x != 0.0f)
            {
                m_fDirection = Delta.x / std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
                break;
            }
        }
    }
    m_bDirectionValid = true;
    return m_fDirection;
}

ICreepObjective* CCreep::FindObjective() const
{
    BASE_ASSERT(!m_pCarriedObjective);
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return nullptr;
    const CFloat2& Position = GetPosition();
    const STileCoord Tile = pMap->GetClampedTile(Position);
    const CTile* pTile = pMap->GetTile(Tile.m_uRow, Tile.m_uColumn);
    const bool bGrabPoint = pTile != nullptr && pTile->IsGrabPoint();
    if (!bGrabPoint)
    {
        // Objectives lying on the path: a cow walking back, a decoy. Asked
        // by every walking creep every frame: the search is one object, so
        // the scan's callback holds a single reference and needs no heap.
        struct SNearest
        {
            const CMap& m_Map;
            const CFloat2& m_Position;
            float m_fBest;
            ICreepObjective* m_pFound;
        } Nearest{*pMap, Position, ReachDistance * ReachDistance, nullptr};
        pMap->ForEachCellInRange(Position, 0.0f, [&Nearest](uint8_t _uRow, uint8_t _uColumn) {
            const auto Actors = Nearest.m_Map.GetActorsOnTile(_uRow, _uColumn);
            // Creeps are never objectives: a tile the crowd has to itself
            // holds none, and its creeps (cold in memory) need not be asked.
            if (Actors.size() == Nearest.m_Map.GetCreepsOnTile(_uRow, _uColumn).size())
                return;
            for (CTDActor* pActor : Actors)
            {
                ICreepObjective* pObjective = ICreepObjective::FromActor(pActor);
                if (pObjective == nullptr || !pObjective->IsAvailable())
                    continue;
                const CFloat2 Delta = pActor->GetPosition() - Nearest.m_Position;
                const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
                if (fDistance <= Nearest.m_fBest)
                {
                    Nearest.m_fBest = fDistance;
                    Nearest.m_pFound = pObjective;
                }
            }
        });
        if (Nearest.m_pFound != nullptr)
            return Nearest.m_pFound;
    }
    if (!bGrabPoint || !IsAtEndOfEntranceSpline())
        return nullptr;
    // The grab point's own tile first, then its neighbours row by row; a
    // later one wins only with a strictly higher priority.
    ICreepObjective* pChoice = nullptr;
    const auto Consider = [&](const STileCoord& _Coord) {
        if (!pMap->IsValidTile(_Coord))
            return;
        const CTile* pCandidate = pMap->GetTile(_Coord.m_uRow, _Coord.m_uColumn);
        if (pCandidate == nullptr || !pCandidate->HasFlag(CTileFlag::Pasture()))
            return;
        for (CTDActor* pActor : pMap->GetActorsOnTile(_Coord.m_uRow, _Coord.m_uColumn))
        {
            ICreepObjective* pObjective = ICreepObjective::FromActor(pActor);
            if (pObjective == nullptr || !pObjective->IsAvailable())
                continue;
            if (pChoice == nullptr || pObjective->GetPriority() > pChoice->GetPriority())
                pChoice = pObjective;
            return;
        }
    };
    Consider(Tile);
    for (const STileCoord& Neighbour : pMap->GetEightNeighbours(Tile.m_uRow, Tile.m_uColumn))
        Consider(Neighbour);
    return pChoice;
}

void CCreep::SetObjective(ICreepObjective* _pObjective)
{
    BASE_FATAL_IF(_pObjective == nullptr, "_pObjective", "");
    HoldObjective(_pObjective);
    _pObjective->Grab(this);
    m_bDirectionValid = false;
}

void CCreep::DropObjective()
{
    if (m_pCarriedObjective == nullptr)
        return;
    ICreepObjective* pObjective = m_pCarriedObjective;
    m_pCarriedObjective = nullptr;
    pObjective->Drop();
    m_fThreat -= 1.0f;
}

void CCreep::ReleaseObjective()
{
    if (m_pCarriedObjective != nullptr)
    {
        ICreepObjective* pObjective = m_pCarriedObjective;
        m_pCarriedObjective = nullptr;
        pObjective->Release();
    }
    m_fThreat = 0.0f;
}

void CCreep::MoveObjective(float _fDistance)
{
    if (m_pCarriedObjective != nullptr)
        m_pCarriedObjective->MoveAlongPath(_fDistance);
}

void CCreep::GoToObjective()
{
    for (const std::unique_ptr<Game::CSkill>& pSkill : m_Skills)
        pSkill->Activate();
    ChangeState<CCreepGoToCowState>(CCreepStateParams(this));
    m_fThreat = m_BaseStats.m_fThreat;
}

const Engine::CTypedResourceHandle<Engine::CAnimation>& CCreep::GetPreviewAnimation() const
{
    static const Engine::CTypedResourceHandle<Engine::CAnimation> s_None;
    const CTDActorTemplate* pTemplate = GetTemplate().Get();
    return pTemplate != nullptr ? pTemplate->GetAnimation(TranslateAnimationName(CreepAnimation::Idle)) : s_None;
}

void CCreep::ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const
{
    _Names.AddAll(_Played);
}

void CCreep::ListAnimationNames(CAnimationNames& _Names) const
{
    ListPlayed(_Names, CreepAnimation::WalkingNames);
    std::vector<const char*> Played;
    for (const std::unique_ptr<Game::CSkill>& pSkill : m_Skills)
        if (const CCreepSkill* pCreepSkill = Base::DynamicCast<CCreepSkill>(pSkill.get()))
            pCreepSkill->ListPlayedNames(Played);
    // Shown in the ship (and to scripts) by its Idle.
    const CCreepTemplate* pTemplate = m_CreepTemplate.Get();
    if (pTemplate == nullptr || pTemplate->m_bAppearsInPreview)
        Played.push_back(CreepAnimation::Idle);
    ListPlayed(_Names, Played);
}

const Base::CString& CCreep::GetObjectiveRocketJumpAnimName() const
{
    static const Base::CString s_Empty;
    const CCreepTemplate* pTemplate = m_CreepTemplate.Get();
    return pTemplate != nullptr ? pTemplate->m_strObjectiveRocketJumpAnim : s_Empty;
}

bool CCreep::StartRocketJump()
{
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return false;
    const STileCoord Here = pMap->GetClampedTile(GetPosition());
    const CTile* pHere = pMap->GetTile(Here.m_uRow, Here.m_uColumn);
    const CTileFlag& Wanted = pHere != nullptr && pHere->HasFlag(CTileFlag::RJEndDummy()) ? CTileFlag::RJStartDummy()
                                                                                         : CTileFlag::RJEndDummy();
    const std::optional<STileCoord> Target = pMap->FindFirstTileWithFlag(Wanted);
    if (!Target)
    {
        Base::ReportAssertion(false, "bFound", "No rocket jump dummy to jump to has been found on map", "", 0);
        return false;
    }
    ChangeState<CCreepStartRocketJumpState>(
        CCreepRocketJumpStateParams(this, pMap->GetTileCenter(Target->m_uRow, Target->m_uColumn)));
    return true;
}

bool CCreep::CanTeleport() const
{
    if (!CanEnterPortal(*this, m_fTeleportTime, false))
        return false;
    // A portal is a way on, never back: one that put the creep farther from
    // the exit (a portal on the waypoints whose other side only an entrance
    // road passes, which leads back to the pastures) would take it round
    // and round while the portals stay open, its cow with it.
    const Maths::CLinearSpline* pExit = nullptr;
    float fExit = 0.0f;
    return FindPortalExit(*this, &pExit, &fExit) && GetWayToExit(pExit, fExit) < GetWayToExit(m_pMapSpline, m_fPathDistance);
}

float CCreep::GetWayToExit(const Maths::CLinearSpline* _pPath, float _fDistance) const
{
    CMap* pMap = GetMap();
    if (pMap == nullptr || _pPath == nullptr)
        return 0.0f;
    const float fWaypoints = pMap->TakePath(pMap->GetWaypoints())->GetLength();
    if (_pPath == &pMap->GetWaypoints())
        return fWaypoints - _fDistance;
    // An entrance road, walked to its end, then the whole of the waypoints.
    return pMap->TakePath(*_pPath)->GetLength() - _fDistance + fWaypoints;
}

bool CCreep::CanEnterPortal(const CTDActor& _Actor, float _fTeleportTime, bool _bReachIncluded)
{
    if (_fTeleportTime != -1.0f && _fTeleportTime < TeleportLock)
        return false;
    CMap* pMap = _Actor.GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return false;
    const STileCoord Tile = pMap->GetClampedTile(_Actor.GetPosition());
    const CPortal* pPortal = pMap->GetPortalOnTile(Tile.m_uRow, Tile.m_uColumn);
    if (pPortal == nullptr || !pPortal->IsOpen())
        return false;
    const CFloat2 Delta = pPortal->GetPosition() - _Actor.GetPosition();
    const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
    const float fReach = ReachDistance * ReachDistance;
    return _bReachIncluded ? fDistance <= fReach : fDistance < fReach;
}

void CCreep::OnDespawn()
{
    RemoveFromMap();
}

void CCreep::RemoveFromMap()
{
    StopAnimation();
    DropObjective();
    if (CMap* pMap = GetMap())
        pMap->RemoveCreep(this);
    m_fThreat = 0.0f;
}

void CCreep::HoldObjective(ICreepObjective* _pObjective)
{
    // One held at a time: the one held before falls here, or it would keep
    // naming this creep as its carrier after the creep is gone.
    if (m_pCarriedObjective != nullptr && m_pCarriedObjective != _pObjective)
        DropObjective();
    m_pCarriedObjective = _pObjective;
}

bool CCreep::ForgetObjective(const ICreepObjective* _pObjective)
{
    if (m_pCarriedObjective != _pObjective || _pObjective == nullptr)
        return false;
    m_pCarriedObjective = nullptr;
    return true;
}

void CCreep::AddSkill(std::unique_ptr<Game::CSkill> _pSkill)
{
    if (_pSkill != nullptr)
        m_Skills.push_back(std::move(_pSkill));
}

void CCreep::Render(Engine::CRenderTarget*& _pTarget)
{
    CTDActor::Render(_pTarget);
    if (m_fLife <= 0.0f || !IsVisible())
        return;
    if (GetFlashTime() > 0.0f)
        RenderFlash(_pTarget);
    else
    {
        CColor Tint;
        const bool bTinted = GetTint(&Tint);
        if (bTinted && GetSkin() != nullptr)
        {
            const Engine::CTypedResourceHandle<Engine::CMaterial> Material = GetSkin()->GetMaterial();
            SetColor(Tint);
            if (Material.IsValidHandle())
                Material->SetFlags(Engine::MaterialFlagAdditiveAlpha);
            CTDActor::Render(_pTarget);
            if (Material.IsValidHandle())
                Material->SetFlags(Engine::MaterialFlagNone);
            SetColor(colorWhite());
        }
    }
    const CCreepTemplate* pTemplate = m_CreepTemplate.Get();
    if (pTemplate == nullptr || GetSkin() == nullptr || !ShowsDamage())
        return;
    const int32_t iIndex = GetDamagePictureIndex(pTemplate->GetDamageCount());
    if (iIndex < 0)
        return;
    const Engine::CTypedResourceHandle<Engine::CMaterial>& Picture =
        pTemplate->GetDamage(static_cast<uint32_t>(iIndex));
    if (!Picture.IsValidHandle())
        return;
    // The quad's corners follow the skeleton's damage joints; a missing
    // joint counts as the origin.
    CFloat2 Corners[4];
    FindDamageJoints();
    for (int32_t i = 0; i < 4; ++i)
    {
        Engine::CJoint* pJoint = m_apDamageJoints[i];
        if (pJoint != nullptr)
        {
            const CFloat3 World = pJoint->GetWorldTransformation().GetTranslation();
            Corners[i] = CFloat2(World.x, World.y);
        }
    }
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Combined;
    Top.Multiply(GetTransformation(), &Combined);
    _pTarget->SetTransformation(Combined);
    CFloat3 Min(Corners[0].x, Corners[0].y, 0.0f), Max = Min;
    for (const CFloat2& Corner : Corners)
    {
        Min = CFloat3(std::min(Min.x, Corner.x), std::min(Min.y, Corner.y), 0.0f);
        Max = CFloat3(std::max(Max.x, Corner.x), std::max(Max.y, Corner.y), 0.0f);
    }
    if (!_pTarget->IsOutside(Min, Max))
        _pTarget->AddQuad(Corners, Picture, colorWhite());
    _pTarget->PopTransformation();
}

void CCreep::FindDamageJoints()
{
    if (m_bDamageJointsFound || GetSkin() == nullptr || GetSkin()->GetGeometry() == nullptr)
        return;
    Engine::CSkeleton* pSkeleton = GetSkin()->GetSkeleton();
    if (pSkeleton == nullptr || pSkeleton->GetRoot() == nullptr)
        return;
    static const Base::CString s_Names[4] = {"DUMMY_DAMAGE_0", "DUMMY_DAMAGE_1", "DUMMY_DAMAGE_2", "DUMMY_DAMAGE_3"};
    for (int32_t i = 0; i < 4; ++i)
        m_apDamageJoints[i] = pSkeleton->GetRoot()->FindJointByName(s_Names[i]);
    m_bDamageJointsFound = true;
}

bool CCreep::GetTint(CColor* _pTint) const
{
    CColor Tint(0.0f, 0.0f, 0.0f, 1.0f);
    bool bTinted = false;
    auto Add = [&](const CColor& _Color) {
        Tint.r = std::min(1.0f, Tint.r + _Color.r);
        Tint.g = std::min(1.0f, Tint.g + _Color.g);
        Tint.b = std::min(1.0f, Tint.b + _Color.b);
        Tint.a *= _Color.a;
        bTinted = true;
    };
    if (HasModifierOfSubtype(TintSubtypeFirst))
        Add(FirstSubtypeTint);
    else if (HasModifierOfSubtype(TintSubtypeSecond))
        Add(SecondSubtypeTint);
    else if (m_fSpeedFactor < 1.0f)
        Add(SlowTint);
    if (m_DamageBlinker.IsRunning())
        Add(DamageBlinkColor);
    *_pTint = Tint;
    return bTinted;
}

void CCreep::DrawCollision(Engine::CRenderTarget*& _pTarget) const
{
    DrawCollisionShapes(_pTarget, &GetFootprint());
}

void CCreep::SetEntrance(int32_t _iEntrance)
{
    m_iEntranceID = _iEntrance;
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    if (const Maths::CLinearSpline* pEntrance = pMap->GetSplineFromEntrance(_iEntrance))
    {
        SetPath(pEntrance);
        m_fPathDistance = std::min(m_fPathDistance, GetPathLength());
        JumpOnPath();
    }
}

void CCreep::OnMapSet()
{
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    if (const Maths::CLinearSpline* pEntrance = pMap->GetSplineFromEntrance(m_iEntranceID))
    {
        SetPath(pEntrance);
        m_fPathDistance = 0.0f;
    }
    if (!IsOutOfPlay())
        pMap->AddCreep(this, GetPosition());
    PlaceOnPath();
}

void CCreep::OnMoved(const CFloat2& _Old, const CFloat2& _New)
{
    m_bDirectionValid = false;
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    if (m_bAutoFlip && IsFlipped() == (GetDirection() >= 0.0f))
        Flip();
    pMap->Moved(this, _New);
    if (!m_bJumping)
    {
        const CFloat2 Delta = _New - _Old;
        MoveObjective(std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y));
    }
    if (CShield* pShield = GetShield())
    {
        pShield->SetPosition(_New);
        pShield->FixRenderKey(GetRenderKey() + 1);
    }
}

void CCreep::OnFlipped()
{
    CShield* pShield = GetShield();
    if (pShield != nullptr && pShield->IsFlipped() != IsFlipped())
        pShield->Flip();
}

void CCreep::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(AddHorizontalOrder(GetRenderKey(), GetPosition().x, GetDirection() < 0.0f, CreepOrderBits));
    if (CShield* pShield = GetShield())
        pShield->FixRenderKey(GetRenderKey() + 1);
}
} // namespace TD
