// A live modifier: a timed or permanent effect that raises (buffs) or lowers
// (debuffs) one value of its target on every update, made from a data
// resource by the factory the data names. The target actor owns its
// modifiers, hands itself over once with SetTarget, updates them after
// resetting its values and deletes those no longer alive.
#pragma once

#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "game/modifiers/ModifierData.h"
#include "game/skills/Alterable.h"

namespace Game
{
class CModifier : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CModifier, Base::IUncopyable)
public:
    // The remaining time starts at the data's duration.
    explicit CModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data);
    ~CModifier() override = default;

    virtual float GetTargetValue() const = 0;
    virtual float GetTargetBaseValue() const = 0;
    virtual void SetTargetValue(float _fValue) = 0;
    // Runs when the remaining time runs out: once for a timed modifier, on
    // every update for a permanent one.
    virtual void OnEnd() {}
    virtual void Apply(float /*_fDeltaTime*/) {}
    // Null clears the target; an object without the class's value interface
    // is a fatal bad cast.
    virtual void SetTarget(IAlterable* _pTarget) = 0;
    // Whether the target has the value this kind changes (a life, a
    // speed...): handed one without it, the modifier would have nothing to
    // act on.
    virtual bool CanTarget(const IAlterable* _pTarget) const { return _pTarget != nullptr; }

    // Nothing once expired (unless permanent); otherwise counts down, applies
    // the effect for the whole step, and expires at 0 or less.
    void Update(float _fDeltaTime);
    bool IsAlive() const { return m_fRemainingTime > 0.0f || IsPermanent(); }
    // Back to the full duration: the owner's refresh when the same modifier
    // comes again.
    void Restart() { m_fRemainingTime = Data().GetDuration(); }

    float GetRemainingTime() const { return m_fRemainingTime; }
    // The data resource's name: what tells modifiers apart.
    const Base::CString& GetName() const { return Data().GetName(); }
    uint32_t GetSubtype() const { return Data().GetSubtype(); }
    bool IsPermanent() const { return Data().IsPermanent(); }
    bool IsBenefic() const { return Data().IsBenefic(); }
    bool IsOnBaseStat() const { return Data().IsOnBaseStat(); }
    const Engine::CTypedResourceHandle<CModifierData>& GetDataHandle() const { return m_Data; }

protected:
    // Empty defaults stand in for a modifier made without data.
    const CModifierData& Data() const;
    // What the amount is multiplied by: the step when absolute, else the
    // target's base or current value.
    float GetFactor(float _fDeltaTime) const;

private:
    Engine::CTypedResourceHandle<CModifierData> m_Data;
    float m_fRemainingTime;
};

// Adds the amount.
class CBuff : public CModifier
{
    BASE_DECLARE_TYPE(CBuff, CModifier)
public:
    using CModifier::CModifier;
    void Apply(float _fDeltaTime) override;
};

// Subtracts the amount.
class CDebuff : public CModifier
{
    BASE_DECLARE_TYPE(CDebuff, CModifier)
public:
    using CModifier::CModifier;
    void Apply(float _fDeltaTime) override;
};

// A damage over time.
class CDot : public CDebuff
{
    BASE_DECLARE_TYPE(CDot, CDebuff)
public:
    using CDebuff::CDebuff;
};

// The target side of the concrete modifiers: one value interface, reached
// through the checked cross cast. Without a target the value reads 0 and
// setting it does nothing.
template <class Kind, class Target>
class CTargetedModifier : public Kind
{
public:
    using Kind::Kind;

    float GetTargetValue() const override { return m_pTarget != nullptr ? m_pTarget->GetValue() : 0.0f; }
    float GetTargetBaseValue() const override { return m_pTarget != nullptr ? m_pTarget->GetBaseValue() : 0.0f; }
    void SetTargetValue(float _fValue) override
    {
        if (m_pTarget != nullptr)
            m_pTarget->SetValue(_fValue);
    }
    void SetTarget(IAlterable* _pTarget) override { m_pTarget = AlterableCast<Target>(_pTarget); }
    bool CanTarget(const IAlterable* _pTarget) const override
    {
        return _pTarget != nullptr && _pTarget->IsTypeOf(Target::GetStaticType());
    }
    Target* GetTarget() const { return m_pTarget; }

private:
    Target* m_pTarget = nullptr;
};

class CLifeDot : public CTargetedModifier<CDot, IHasAlterableLife>
{
    BASE_DECLARE_TYPE(CLifeDot, CDot)
public:
    using CTargetedModifier::CTargetedModifier;
};

class CSpeedDebuff : public CTargetedModifier<CDebuff, IHasAlterableSpeed>
{
    BASE_DECLARE_TYPE(CSpeedDebuff, CDebuff)
public:
    using CTargetedModifier::CTargetedModifier;
};

class CSpeedBuff : public CTargetedModifier<CBuff, IHasAlterableSpeed>
{
    BASE_DECLARE_TYPE(CSpeedBuff, CBuff)
public:
    using CTargetedModifier::CTargetedModifier;
};
} // namespace Game
