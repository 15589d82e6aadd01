// An ability with a cooldown that can be switched on and off and used when
// ready: the base of the creeps' skills. Readiness is a comparison, not a
// state: the elapsed time grows on every update, active or not, so a skill
// kept inactive past its cooldown is ready the moment it is switched on.
#pragma once

#include "base/Event.h"
#include "base/TypeInfo.h"

namespace Game
{
class CSkill
{
    BASE_DECLARE_ROOT_TYPE(CSkill)
public:
    using CUsedSubscriber = Base::CEventSubscriber<void(CSkill*)>;

    CSkill() = default;
    // Subscribers still registered are reported by the event.
    virtual ~CSkill() = default;
    CSkill(const CSkill&) = delete;
    CSkill& operator=(const CSkill&) = delete;

    // Advances the elapsed time; true when the skill is active and ready.
    virtual bool Update(float _fDeltaTime);

    // Both hooks run only on a real change.
    void Activate();
    void Deactivate();
    bool IsActive() const { return m_bActive; }

    // When active and ready: restarts the cooldown, raises the used event
    // with the skill, then calls OnUsed. Otherwise nothing happens.
    void Use();
    // Whether the cooldown still runs, active or not.
    bool IsCoolingDown() const { return m_fCoolDownTime > m_fElapsedTime; }
    void SetCoolDownTime(float _fSeconds) { m_fCoolDownTime = _fSeconds; }
    float GetCoolDownTime() const { return m_fCoolDownTime; }
    float GetElapsedTime() const { return m_fElapsedTime; }
    // Makes the skill ready at once.
    void EndCoolDown() { m_fElapsedTime = m_fCoolDownTime + 1.0f; }

    void RegisterToEventUsed(CUsedSubscriber* _pSubscriber) { m_EventUsed.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventUsed(CUsedSubscriber* _pSubscriber) { m_EventUsed.RemoveSubscriber(_pSubscriber); }

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnUsed() {}

private:
    bool IsReady() const { return m_bActive && m_fElapsedTime >= m_fCoolDownTime; }

    float m_fCoolDownTime = 0.0f;
    float m_fElapsedTime = 0.0f;
    Base::CEvent<void(CSkill*)> m_EventUsed;
    bool m_bActive = false;
};
} // namespace Game
