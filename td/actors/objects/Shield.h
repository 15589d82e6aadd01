// The bubble a creep with the shield skill carries. The creep sets its
// request flags (hit, zapped, ended, restored) and the shield's states show
// them; zapped or ended, the creep lets go of it and the shield removes
// itself once its last animation has played, unless it was restored.
#pragma once

#include <cstdint>

#include "td/actors/TDActor.h"

namespace TD
{
class CShield : public CTDActor
{
    BASE_DECLARE_TYPE(CShield, CTDActor)
public:
    explicit CShield(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    // Leaves the map's draw list.
    ~CShield() override;

    void Accept(IActorTool* /*_pTool*/) override {}
    // Spawn, then Idle.
    void Start() override;
    void ListAnimationNames(CAnimationNames& _Names) const override;

    // The carrier's key (its own + 1): the shield draws just after it.
    void FixRenderKey(uint32_t _uKey);
    // The creep lets go of the shield with either: a renewal it asked for
    // before is over, and would otherwise bring the let-go shield back.
    void Zap()
    {
        m_bZapped = true;
        m_bRestored = false;
    }
    void End()
    {
        m_bEnded = true;
        m_bRestored = false;
    }
    void Hit() { m_bHit = true; }
    void ClearHit() { m_bHit = false; }
    // The creep wants the shield again: the other requests are forgotten.
    void Restore();
    void ClearRestored() { m_bRestored = false; }
    bool IsZapped() const { return m_bZapped; }
    bool IsEnded() const { return m_bEnded; }
    bool IsHit() const { return m_bHit; }
    bool IsRestored() const { return m_bRestored; }
    // Out of the draw list, its states popped, destroyed by its parent.
    void Remove();

protected:
    void OnMapSet() override;
    void UpdateRenderKey() override;

private:
    bool m_bEnded = false;
    bool m_bZapped = false;
    bool m_bHit = false;
    bool m_bRestored = false;
    bool m_bRenderKeyFixed = false;
};
} // namespace TD
