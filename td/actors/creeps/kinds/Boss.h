// The boss: it walks to the pastures and on to the exit collecting every cow
// it passes instead of stopping with one, shuts the portals and clears the
// decoys when it sets out, never enters a portal, and no single hit takes
// more than a set amount of its life.
#pragma once

#include <cstdint>
#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"

namespace TD
{
class CBoss : public CCreep
{
    BASE_DECLARE_TYPE(CBoss, CCreep)
public:
    // The game parameter capping the life one hit takes.
    static constexpr uint32_t DamageCapParam = 61;

    using CCreep::CCreep;
    // Whatever it still holds falls where it is.
    ~CBoss() override;

    void Start() override;
    // Its own states' (it neither carries a cow the creeps' way nor passes
    // through portals) and the ship's preview.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // Grabs the objective as the next member of its group; the boss carries
    // nothing in the creep's sense, so it keeps searching every frame.
    void SetObjective(ICreepObjective* _pObjective) override;
    // Only cows join the group: a decoy grabbed this way is not kept.
    void HoldObjective(ICreepObjective* _pObjective) override;
    bool ForgetObjective(const ICreepObjective* _pObjective) override;
    // Every held cow falls (threat - 1 each).
    void DropObjective() override;
    // The creep's release (threat 0), then every held cow is taken away.
    void ReleaseObjective() override;
    void MoveObjective(float _fDistance) override;
    bool CanTeleport() const override { return false; }
    void Damage(float _fAmount) override;
    // Closes the map's portals, takes its threat, dismantles the decoys on
    // the map and heads for the pastures.
    void GoToObjective() override;

    const std::vector<ICreepObjective*>& GetHeldObjectives() const { return m_HeldObjectives; }
    // After a change of path the group stands where the boss does.
    void PlaceHeldObjectives();

private:
    std::vector<ICreepObjective*> m_HeldObjectives;
};

#define TD_BOSS_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CCreepState)
TD_BOSS_STATE(CBossSpawnState)
// Walks the entrance path, grabbing one objective per frame while any is in
// reach; at the path's end it changes to the waypoints and the next state.
TD_BOSS_STATE(CBossGoToPasturesState)
// The waypoint path to the exit, still grabbing what it passes.
TD_BOSS_STATE(CBossGoToCropCircleState)
#undef TD_BOSS_STATE

// The creep's escape, through the boss's release: the whole group goes.
class CBossEscapeState : public CCreepEscapeState
{
    BASE_DECLARE_TYPE(CBossEscapeState, CCreepEscapeState)
};
} // namespace TD
