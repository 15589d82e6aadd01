// The modifier the shield skill puts on creeps ("ShieldSkillModifier"):
// while it lasts its creep is shielded. Only a creep can carry it.
#pragma once

#include "game/modifiers/Modifier.h"

namespace TD
{
class CCreep;

class CShieldModifier : public Game::CBuff
{
    BASE_DECLARE_TYPE(CShieldModifier, Game::CBuff)
public:
    using Game::CBuff::CBuff;

    float GetTargetValue() const override { return 0.0f; }
    float GetTargetBaseValue() const override { return 0.0f; }
    void SetTargetValue(float /*_fValue*/) override {}
    // The shield goes with the modifier.
    void OnEnd() override;
    void Apply(float /*_fDeltaTime*/) override {}
    // A target that is no creep is a fatal bad cast.
    void SetTarget(Game::IAlterable* _pTarget) override;
    CCreep* GetCreep() const { return m_pCreep; }

private:
    CCreep* m_pCreep = nullptr;
};
} // namespace TD
