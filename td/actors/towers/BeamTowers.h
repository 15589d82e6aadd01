// Towers that hit their target every frame through a beam drawn from their
// firing point, and build up a charge level (0 to 2) that their animations
// show through the "Charge<level>" variants of their names: the flame
// thrower heats up while it fires; the Tesla tower charges while it does
// not, and the next shot releases the charge as a discharge.
#pragma once

#include <cstdint>

#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/VfxData.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/towers/Tower.h"

namespace TD
{
// The beam's angle about z for a direction of length 1: the arc cosine of
// its x, negated below the firing point (so (-1, 0) gives pi).
float BeamAngle(const CFloat2& _Direction);

// A beam effect that empties the tower's slot naming it if its animation
// ends on its own (non-looping data) or something else frees it, so the
// tower never reaches a freed one.
class CBeamVfx : public CTyxVfx
{
    BASE_DECLARE_TYPE(CBeamVfx, CTyxVfx)
public:
    CBeamVfx(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, int32_t _iLayer,
             CBeamVfx** _ppSlot)
        : CTyxVfx(_pMap, _Data, _iLayer), m_ppSlot(_ppSlot)
    {
    }
    // The map frees the effects it still draws when it goes.
    ~CBeamVfx() override { ClearSlot(); }
    void Forget() { m_ppSlot = nullptr; }

protected:
    void OnStopped() override;

private:
    void ClearSlot();

    CBeamVfx** m_ppSlot;
};

class CBeamTower : public CTower
{
    BASE_DECLARE_TYPE(CBeamTower, CTower)
public:
    explicit CBeamTower(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template) : CTower(_Template) {}
    // The beam goes with the tower.
    ~CBeamTower() override;

    // Always: the beam hits every frame it has a target.
    bool IsReadyToShoot() const override { return true; }
    // The tower's, then the beam stops.
    void Destroy() override;
    void OnDisassemblyStarted() override;

    int GetChargeLevel() const { return m_iChargeLevel; }
    CBeamVfx* GetBeam() const { return m_pBeam; }

    // Charges go up to this level.
    static constexpr int MaxChargeLevel = 2;
    // name + "Charge" + level above level 0.
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    static Base::CString NameAtCharge(const Base::CString& _strName, uint32_t _uChargeLevel);
    // The deck element's, and the tower states' at every charge: a charge
    // is kept into the state that follows (a disassembly over a firing
    // tower, a destruction), and the Tesla charges whatever it does.
    void ListAnimationNames(CAnimationNames& _Names) const override;

protected:
    // The current tower state plays its animation again under the
    // translated name, and takes its length.
    void ReplayStateAnimation();
    // Made on the tower's map at the firing point, drawn just above the
    // tower, and played; null when the effect does not load.
    CTyxVfx* MakeEffect(uint32_t _uPath, int32_t _iLayer, CBeamVfx** _ppSlot) const;
    // Towards the target, from the firing point, stretched by _fScale when
    // it is above 0 (a beam of set length otherwise keeps its size).
    void Aim(CTyxVfx* _pEffect, float _fUnitLength) const;
    // Reports a missing beam once per tower: the data lacks its effect.
    void ReportMissingBeam(const char* _szExpression);
    void StopBeam();
    void StopBeamAndSound();
    bool IsFiring() const;
    bool IsIdling() const;

    CBeamVfx* m_pBeam = nullptr;
    int m_iChargeLevel = 0;
    float m_fFrameTime = 0.0f;

private:
    bool m_bBeamReported = false;
    bool m_bTargetReported = false;
};

class CFlameThrower : public CBeamTower
{
    BASE_DECLARE_TYPE(CFlameThrower, CBeamTower)
public:
    using CBeamTower::CBeamTower;

    // The tower's update, then the heat: it rises while the tower fires
    // (twice as fast overclocked), the level following game parameters 31
    // and 32, and falls back to level 0 after game parameter 33 seconds of
    // idling (half as fast overclocked).
    bool Update(float _fDeltaTime) override;
    // The frame's burn, stronger with the level (game parameters 34, 35).
    void ClearTarget() override;
    void OnOverclockEnded() override;
    void OnFrozen() override;

    float GetHeatTime() const { return m_fHeatTime; }
    float GetCoolTime() const { return m_fCoolTime; }

private:
    void SetChargeLevel(int _iLevel);
    void StartFlame();
    void AimFlame();

    float m_fHeatTime = 0.0f;
    float m_fCoolTime = 0.0f;
};

class CTesla : public CBeamTower
{
    BASE_DECLARE_TYPE(CTesla, CBeamTower)
public:
    // Takes the lightning's unit length from game parameter 63.
    explicit CTesla(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template);

    // The tower's update, then the charge: it builds while the tower does
    // not shoot (twice as fast overclocked, not at all during a cool-down),
    // and passes a level at game parameter 52, then 53.
    bool Update(float _fDeltaTime) override;
    // The frame's shock, the discharge of any charge, and the charge back
    // to nothing.
    void ClearTarget() override;
    void OnOverclockEnded() override;
    void OnFrozen() override;

    float GetChargeTime() const { return m_fChargeTime; }
    float GetUnitLength() const { return m_fUnitLength; }

private:
    void StartLightning();
    void AimLightning();
    void Discharge();
    void ResetCharge();

    float m_fChargeTime = 0.0f;
    float m_fUnitLength;
};
} // namespace TD
