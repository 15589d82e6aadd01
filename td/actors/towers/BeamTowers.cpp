/*
 * Drives two towers that deal their damage through a beam, with the effect handling shared in a
 * base class. Update runs the tower's own update first, then advances the heat or charge clock
 * that decides m_iChargeLevel, and finally stops the beam or turns it to the target. The frame's
 * damage falls in ClearTarget, which scales it by the stored m_fFrameTime, shows the beam and lets
 * the target go. The running beam sits in m_pBeam, a slot the effect itself empties when it ends
 * on its own.
 */
#include "td/actors/towers/BeamTowers.h"

#include <algorithm>
#include <cmath>

#include "base/Assert.h"
#include "engine/resources/ResourceManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/towers/TowerStates.h"
#include "td/actors/GameServices.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamHeatLevel1 = 31;
constexpr uint32_t ParamHeatLevel2 = 32;
constexpr uint32_t ParamCoolTime = 33;
constexpr uint32_t ParamFlameLevel1 = 34;
constexpr uint32_t ParamFlameLevel2 = 35;
constexpr uint32_t ParamDischargeLevel1 = 50;
constexpr uint32_t ParamDischargeLevel2 = 51;
constexpr uint32_t ParamChargeFirst = 52;
constexpr uint32_t ParamCharge = 53;
constexpr uint32_t ParamLightningUnit = 63;
// Game resource path ids: the flame of each level, the lightning and the
// discharges of levels 1 and 2.
constexpr uint32_t PathFlame = 13;
constexpr uint32_t PathLightning = 16;
constexpr uint32_t PathDischarge = 17;
// Map effect layers.
constexpr int32_t LayerFlame = 4;
constexpr int32_t LayerLightning = 6;

template <class TState>
bool IsIn(const Base::CState* _pState)
{
    return _pState != nullptr && _pState->GetType() == TState::GetStaticType();
}
} // namespace

float BeamAngle(const CFloat2& _Direction)
{
    // Rounding may leave the length a hair above 1.
    const float fAngle = std::acos(std::clamp(_Direction.x, -1.0f, 1.0f));
    // The arc cosine only covers 0 to pi, so the sign of y picks the half-plane: (0, 1) gives
    // pi/2, (0, -1) gives -pi/2.
    return _Direction.y < 0.0f ? -fAngle : fAngle;
}

void CBeamVfx::OnStopped()
{
    CTyxVfx::OnStopped();
    ClearSlot();
}

void CBeamVfx::ClearSlot()
{
    // The slot may already be empty or name a newer beam, which must stay. Dropping the address
    // afterwards makes a second call, from the destructor after OnStopped, do nothing.
    if (m_ppSlot != nullptr && *m_ppSlot == this)
        *m_ppSlot = nullptr;
    m_ppSlot = nullptr;
}

CBeamTower::~CBeamTower()
{
    StopBeam();
}

void CBeamTower::Destroy()
{
    CTower::Destroy();
    StopBeam();
}

void CBeamTower::OnDisassemblyStarted()
{
    StopBeamAndSound();
}

Base::CString CBeamTower::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameAtCharge(_strName, static_cast<uint32_t>(m_iChargeLevel));
}

Base::CString CBeamTower::NameAtCharge(const Base::CString& _strName, uint32_t _uChargeLevel)
{
    if (_uChargeLevel == 0)
        return _strName;
    return _strName + "Charge" + std::to_string(_uChargeLevel).c_str();
}

void CBeamTower::ListAnimationNames(CAnimationNames& _Names) const
{
    CTDActorFromDeck::ListAnimationNames(_Names);
    _Names.AddTranslated(TowerStateAnimationNames, 0, MaxChargeLevel, &CBeamTower::NameAtCharge);
}

void CBeamTower::ReplayStateAnimation()
{
    if (auto* pState = Base::DynamicCast<CTowerState>(GetCurrentState()))
        pState->ReplayAnimation();
}

CTyxVfx* CBeamTower::MakeEffect(uint32_t _uPath, int32_t _iLayer, CBeamVfx** _ppSlot) const
{
    const Engine::CTypedResourceHandle<Engine::CVfxData> Data(GetGameServices().LoadGameResource(_uPath));
    // Without a map nothing would draw the effect or let it go.
    if (!Data.IsValidHandle() || GetMap() == nullptr)
        return nullptr;
    // Only the branch with a slot makes a CBeamVfx; StartFlame and StartLightning rely on that for
    // their static_cast, so they must pass a slot.
    CTyxVfx* pEffect = _ppSlot != nullptr ? CreateMapEffect<CBeamVfx>(*GetMap(), Data, _iLayer, _ppSlot)
                                          : CreateMapEffect(*GetMap(), Data, _iLayer);
    const CFloat2 Fire = GetFirePoint();
    pEffect->SetPosition(Fire.x, Fire.y);
    pEffect->SetRenderKey(static_cast<int32_t>(GetRenderKey() + 1u));
    pEffect->Play();
    return pEffect;
}

void CBeamTower::Aim(CTyxVfx* _pEffect, float _fUnitLength) const
{
    const CFloat2 Fire = GetFirePoint();
    const CFloat2 ToTarget = GetTarget()->GetPosition() - Fire;
    const float fDistance = std::sqrt(ToTarget.x * ToTarget.x + ToTarget.y * ToTarget.y);
    // A target on the firing point leaves the beam's direction as it was.
    if (fDistance > 0.0f)
        _pEffect->SetRotationZ(BeamAngle(ToTarget / fDistance));
    _pEffect->SetPosition(Fire.x, Fire.y);
    // The scale is the distance in unit lengths, on both axes: 300 away with a unit of 100 gives
    // 3. The flame passes 0 and keeps its size.
    if (_fUnitLength > 0.0f)
        _pEffect->SetScale(fDistance / _fUnitLength, fDistance / _fUnitLength);
}

void CBeamTower::ReportMissingBeam(const char* _szExpression)
{
    if (m_bBeamReported)
        return;
    m_bBeamReported = true;
    Base::Assert(false, _szExpression, "", 0);
}

void CBeamTower::StopBeam()
{
    // The slot is emptied before the effect is ended, so anything that runs during EndEffect
    // already finds the tower without a beam.
    CBeamVfx* pBeam = m_pBeam;
    m_pBeam = nullptr;
    if (pBeam == nullptr)
        return;
    // A playing effect is its map's, which ends it at once; one whose
    // animation ended already emptied the slot and belongs to the effect
    // manager.
    pBeam->Forget();
    if (CMap* pMap = pBeam->GetMap())
        pMap->EndEffect(pBeam);
}

void CBeamTower::StopBeamAndSound()
{
    StopBeam();
    StopSound("Shoot");
}

bool CBeamTower::IsFiring() const
{
    return IsIn<CTowerFireState>(GetCurrentState()) || IsIn<CTowerFireOverclockedState>(GetCurrentState());
}

bool CBeamTower::IsIdling() const
{
    return IsIn<CTowerIdleState>(GetCurrentState()) || IsIn<CTowerIdleOverclockedState>(GetCurrentState());
}

bool CFlameThrower::Update(float _fDeltaTime)
{
    if (!CTower::Update(_fDeltaTime))
        return false;
    // Stored for ClearTarget, which has no time argument; a call from within the tower's update
    // above still sees the previous frame's length.
    m_fFrameTime = _fDeltaTime;
    if (IsFiring())
    {
        m_fCoolTime = 0.0f;
        m_fHeatTime += IsOverclocked() ? 2.0f * _fDeltaTime : _fDeltaTime;
        const float fLevel1 = GetGameServices().GetGameParam(ParamHeatLevel1);
        // Parameter 32 counts from the end of the first step: with 3 and 5, level 1 starts at 3
        // seconds of heat and level 2 at 8, which overclocked firing reaches in 4.
        const float fLevel2 = fLevel1 + GetGameServices().GetGameParam(ParamHeatLevel2);
        SetChargeLevel(m_fHeatTime < fLevel1 ? 0 : (m_fHeatTime < fLevel2 ? 1 : MaxChargeLevel));
    }
    else if (IsIdling())
    {
        m_fCoolTime += IsOverclocked() ? 0.5f * _fDeltaTime : _fDeltaTime;
        // Heat is dropped all at once, not gradually: with a cool time of 4, idling 3 seconds
        // loses nothing and 4 lose everything; overclocked, it takes 8.
        if (GetGameServices().GetGameParam(ParamCoolTime) <= m_fCoolTime)
        {
            SetChargeLevel(0);
            m_fHeatTime = 0.0f;
        }
    }
    if (GetTarget() == nullptr)
        StopBeam();
    else if (m_pBeam != nullptr)
        AimFlame();
    return true;
}

void CFlameThrower::ClearTarget()
{
    if (CCreep* pTarget = GetTarget())
    {
        const float fMultiplier = m_iChargeLevel == 0 ? 1.0f
                                  : m_iChargeLevel == 1 ? GetGameServices().GetGameParam(ParamFlameLevel1)
                                                        : GetGameServices().GetGameParam(ParamFlameLevel2);
        // The power is a rate per second: 20 over a 0.05 second frame with a multiplier of 2 takes
        // 2.
        pTarget->Damage(static_cast<float>(GetParams().m_iImpactPower) * m_fFrameTime * fMultiplier);
        // The burn may have killed it: a dead alien takes no more of it.
        if (!pTarget->IsLeaving())
        {
            if (const CTowerTemplate* pTemplate = GetTowerTemplate().Get())
                PlaceModifiers(*pTemplate, pTarget);
            if (m_pBeam == nullptr)
                StartFlame();
            AimFlame();
        }
    }
    SetTarget(nullptr);
}

void CFlameThrower::SetChargeLevel(int _iLevel)
{
    if (_iLevel == m_iChargeLevel)
        return;
    // The level must change first: the replayed animation's name and the flame's path are both
    // made from it.
    m_iChargeLevel = _iLevel;
    ReplayStateAnimation();
    // Each level has its own flame effect, so the old one cannot be kept. Without a target, the
    // next ClearTarget that has one starts the new flame.
    StopBeamAndSound();
    if (GetTarget() != nullptr)
    {
        StartFlame();
        AimFlame();
        PlaySound("Shoot");
    }
}

void CFlameThrower::StartFlame()
{
    // Levels 0, 1 and 2 load paths 13, 14 and 15.
    m_pBeam = static_cast<CBeamVfx*>(
        MakeEffect(PathFlame + static_cast<uint32_t>(m_iChargeLevel), LayerFlame, &m_pBeam));
}

void CFlameThrower::AimFlame()
{
    if (m_pBeam == nullptr)
        ReportMissingBeam("m_pFireVfx");
    else if (GetTarget() != nullptr)
        Aim(m_pBeam, 0.0f);
}

void CFlameThrower::OnOverclockEnded()
{
    StopBeamAndSound();
    m_fCoolTime = 0.0f;
    m_iChargeLevel = 0;
    m_fHeatTime = 0.0f;
}

void CFlameThrower::OnFrozen()
{
    StopBeamAndSound();
    m_iChargeLevel = 0;
    m_fHeatTime = 0.0f;
}

CTesla::CTesla(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template)
    : CBeamTower(_Template), m_fUnitLength(GetGameServices().GetGameParam(ParamLightningUnit))
{
}

bool CTesla::Update(float _fDeltaTime)
{
    if (!CTower::Update(_fDeltaTime))
        return false;
    m_fFrameTime = _fDeltaTime;
    if (IsOverclocked())
        m_fChargeTime += 2.0f * _fDeltaTime;
    else if (!IsCoolingDown())
        m_fChargeTime += _fDeltaTime;
    // Unlike the flame thrower's, both thresholds count from the same zero, as the time is not
    // reset at a level: with 2 and 5, level 1 comes at 2 seconds and level 2 at 5. One Update
    // raises the level by one at most.
    const float fThreshold = GetGameServices().GetGameParam(m_iChargeLevel == 0 ? ParamChargeFirst : ParamCharge);
    if (fThreshold <= m_fChargeTime && m_iChargeLevel < MaxChargeLevel)
    {
        ++m_iChargeLevel;
        ReplayStateAnimation();
    }
    if (GetTarget() == nullptr)
        StopBeam();
    else if (m_pBeam != nullptr)
        AimLightning();
    return true;
}

void CTesla::ClearTarget()
{
    if (CCreep* pTarget = GetTarget())
    {
        pTarget->Damage(static_cast<float>(GetParams().m_iImpactPower) * m_fFrameTime);
        // Killed by the lightning, it gets no discharge after it.
        if (!pTarget->IsLeaving())
        {
            if (const CTowerTemplate* pTemplate = GetTowerTemplate().Get())
                PlaceModifiers(*pTemplate, pTarget);
            if (m_pBeam == nullptr)
                StartLightning();
            AimLightning();
            // Must come before the reset below, since Discharge reads both the level and the
            // target.
            Discharge();
        }
    }
    // From here on the code runs even without a target, so a call that hits nothing still spends
    // the charge and the time built up.
    SetTarget(nullptr);
    if (m_iChargeLevel > 0)
    {
        m_iChargeLevel = 0;
        ReplayStateAnimation();
    }
    m_fChargeTime = 0.0f;
    ResetShootTimer();
}

void CTesla::StartLightning()
{
    m_pBeam = static_cast<CBeamVfx*>(MakeEffect(PathLightning, LayerLightning, &m_pBeam));
}

void CTesla::AimLightning()
{
    if (m_pBeam == nullptr)
        ReportMissingBeam("m_pLightningVfx");
    else if (GetTarget() != nullptr)
        Aim(m_pBeam, m_fUnitLength);
}

void CTesla::Discharge()
{
    if (m_iChargeLevel == 0 || GetTarget() == nullptr)
        return;
    const bool bFirst = m_iChargeLevel == 1;
    // A one-shot: the effect manager frees it when it has played.
    if (CTyxVfx* pEffect = MakeEffect(PathDischarge + (bFirst ? 0u : 1u), LayerLightning, nullptr))
        Aim(pEffect, m_fUnitLength);
    // Not scaled by the frame time, as the discharge hits once: power 20 with a parameter of 3
    // takes 60. The damage falls even when the effect did not load.
    GetTarget()->Damage(
        static_cast<float>(GetParams().m_iImpactPower) *
        GetGameServices().GetGameParam(bFirst ? ParamDischargeLevel1 : ParamDischargeLevel2));
}

// The charge is thrown away without a discharge, and no animation is replayed here.
void CTesla::ResetCharge()
{
    StopBeamAndSound();
    m_fChargeTime = 0.0f;
    m_iChargeLevel = 0;
}

void CTesla::OnOverclockEnded()
{
    ResetCharge();
}

void CTesla::OnFrozen()
{
    ResetCharge();
}
} // namespace TD
