// The player: the cogs that pay for towers and deck objects, and the hand
// that holds the current tool. Pausing the game switches the hand off.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"

namespace TD
{
class CTYXPlayer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTYXPlayer, Base::IUncopyable)
public:
    static constexpr uint32_t MaxCogs = 9999;

    uint32_t GetCogs() const { return m_Cogs; }
    // Capped at MaxCogs, so no amount can wrap the count.
    void AddCogs(uint32_t _Cogs);
    // False, and nothing paid, when the player has fewer.
    bool RemoveCogs(uint32_t _Cogs);
    void SetCogs(uint32_t _Cogs);

    bool IsHandActive() const { return m_bHandActive; }
    void ActivateHand() { m_bHandActive = true; }
    void DeactivateHand() { m_bHandActive = false; }

private:
    uint32_t m_Cogs = 0;
    bool m_bHandActive = true;
};
} // namespace TD
