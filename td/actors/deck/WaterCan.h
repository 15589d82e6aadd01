// Poured over a tower that is cooling down after an overclock, the watering
// can ends the cool-down at once, then goes when its "Water" has played. It
// has no set-up: it acts from the moment it is placed.
#pragma once

#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CTower;

class CWaterCan : public CDeckObject
{
    BASE_DECLARE_TYPE(CWaterCan, CDeckObject)
public:
    using CDeckObject::CDeckObject;
    static constexpr const char* WaterAnimation = "Water";

    // The deck object's but the set-up, and its "Water".
    void ListAnimationNames(CAnimationNames& _Names) const override;

    bool Update(float _fDeltaTime) override;
    void Start() override {}
    // Only over a tile holding exactly one tower, cooling down.
    bool CanBeBuiltOn(const STileCoord& _Tile) const override;
    float GetWaterTime() const { return m_fWaterTime; }
    // Spent once it poured over its tower.
    bool CanBeDismantled() const override { return !m_bPoured; }

protected:
    void OnActivate() override;

private:
    CTower* FindCoolingTower(const STileCoord& _Tile) const;

    float m_fWaterTime = 0.0f;
    float m_fElapsed = 0.0f;
    bool m_bPoured = false;
};
} // namespace TD
