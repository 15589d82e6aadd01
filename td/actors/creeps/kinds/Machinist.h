// The machinist: it walks in with its machine running, and every creep near
// it that carries a cow escapes at once, cow and all. It stops the machine
// to pass through a portal (and starts it again on the other side) and at
// the end of its entrance path, where it goes on as a plain creep.
#pragma once

#include <cstdint>

#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"

namespace TD
{
class CMachinist : public CCreep
{
    BASE_DECLARE_TYPE(CMachinist, CCreep)
public:
    // The game parameter giving the machine's reach in tiles.
    static constexpr uint32_t RadiusParam = 57;

    using CCreep::CCreep;

    // The creep's update, then, while the machine runs, the carriers within
    // its reach are told to escape.
    bool Update(float _fDeltaTime) override;
    // Its threat, then the machine starts.
    void GoToObjective() override;
    // A creep's, and its skill's walk around the pastures.
    void ListAnimationNames(CAnimationNames& _Names) const override;

    void StartSkill() { m_bSkillActive = true; }
    void StopSkill() { m_bSkillActive = false; }
    bool IsSkillActive() const { return m_bSkillActive; }
    // Whether the last update found a carrier within reach.
    bool HasCarriersNearby() const { return m_bCarrierFound; }

private:
    bool m_bSkillActive = false;
    bool m_bCarrierFound = false;
};

class CMachinistStateParams : public CCreepStateParams
{
    BASE_DECLARE_TYPE(CMachinistStateParams, CCreepStateParams)
public:
    CMachinistStateParams() = default;
    explicit CMachinistStateParams(CMachinist* _pMachinist)
        : CCreepStateParams(_pMachinist), m_pMachinist(_pMachinist)
    {
    }

    CMachinist* m_pMachinist = nullptr;
};

// Entered with a machinist block (another is a fatal bad cast), handed on
// from state to state.
class CMachinistState : public CCreepState
{
    BASE_DECLARE_TYPE(CMachinistState, CCreepState)
public:
    bool Init(const Base::CStateParams* _pParams) override;

protected:
    CMachinistStateParams m_MachinistParams;
    CMachinist* m_pMachinist = nullptr;
};

#define TD_MACHINIST_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CMachinistState)
TD_MACHINIST_STATE(CMachinistStartSkillState)
TD_MACHINIST_STATE(CMachinistGoToPasturesState)
// Plays again while carriers are still within reach.
TD_MACHINIST_STATE(CMachinistDespawnAlien)
TD_MACHINIST_STATE(CMachinistEndSkillState)
TD_MACHINIST_STATE(CMachinistTeleportInState)
#undef TD_MACHINIST_STATE

class CMachinistTeleportOutState : public CMachinistState
{
    BASE_DECLARE_TYPE(CMachinistTeleportOutState, CMachinistState)
public:
    // Onto the path through the other portal tiles, the last one winning.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    // The teleport lock starts here.
    void OnLeave(Base::CState* _pNextState) override;
};
} // namespace TD
