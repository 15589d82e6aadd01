// A landing pad for a cow in need: once active (game parameter 54 seconds
// after its set-up) the first free cow that comes within 4 pixels of it is
// lifted off and flown home, and the pad packs up when its "Deploy" has
// played. It sits under the units until it deploys.
#pragma once

#include "base/Handle.h"
#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CCow;

class CHelicowpter : public CDeckObject
{
    BASE_DECLARE_TYPE(CHelicowpter, CDeckObject)
public:
    static constexpr const char* ActivatingAnimation = "Activating";
    static constexpr const char* ActivatedAnimation = "Activated";
    static constexpr const char* DeployAnimation = "Deploy";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    explicit CHelicowpter(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);

    bool Update(float _fDeltaTime) override;
    void OnSetupDone() override;
    float GetActivationTimer() const { return m_fActivationTimer; }
    // -1 until it deploys.
    float GetDeployTimer() const { return m_fDeployTimer; }
    bool IsActivated() const { return m_bActivated; }
    // Spent once it deploys: the cow is on its way.
    bool CanBeDismantled() const override { return m_fDeployTimer < 0.0f; }
    // Null when none was found yet, or when it has gone since.
    CCow* GetTriggeringCow() const;

protected:
    void UpdateRenderKey() override;

private:
    void CheckCows();
    void Deploy();

    float m_fActivationTimer;
    float m_fDeployTimer = -1.0f;
    Base::CHandle<Base::CActor> m_TriggeredBy;
    bool m_bActivated = false;
};
} // namespace TD
