// A mine buried on a path. Game parameter 26 seconds after its set-up it
// rises and arms itself; then the nearest creep to step on its tile sets it
// off and takes game parameter 27 damage, alone, and the mine goes once its
// explosion has played. It sits under the units until it has risen.
#pragma once

#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CMine : public CDeckObject
{
    BASE_DECLARE_TYPE(CMine, CDeckObject)
public:
    static constexpr const char* ActivatingAnimation = "Activating";
    static constexpr const char* ActivatedAnimation = "Activated";
    static constexpr const char* RisingAnimation = "Rising";
    static constexpr const char* ExplosionAnimation = "Explosion";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    explicit CMine(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);

    bool Update(float _fDeltaTime) override;
    void OnSetupDone() override;
    bool IsArmed() const { return m_bArmed; }
    bool IsRisen() const { return m_bRisen; }
    // Spent once it went off: nothing is left to take apart.
    bool CanBeDismantled() const override { return !m_bExploded; }
    // -1 while nothing plays out.
    float GetActionTimer() const { return m_fActionTimer; }

protected:
    void UpdateRenderKey() override;

private:
    void CheckCreeps();
    void Explode(CCreep* _pTriggeredBy);

    float m_fActivationTimer;
    float m_fActionTimer = -1.0f;
    bool m_bArmed = false;
    bool m_bRisen = false;
    bool m_bExploded = false;
};
} // namespace TD
