// What a creep takes away: a cow, or a decoy that looks like one. The
// creep only ever talks to it through this interface, so both kinds follow
// their carrier the same way; each decides how it looks and where it goes.
#pragma once

#include <cstdint>

#include "base/TypeInfo.h"
#include "td/data/map/PastureOccupant.h"

namespace TD
{
class CCreep;
class CPasture;
class CTDActor;

class ICreepObjective : public IPastureOccupant
{
    BASE_DECLARE_ROOT_TYPE(ICreepObjective)
public:
    ICreepObjective() = default;
    virtual ~ICreepObjective() = default;
    ICreepObjective(const ICreepObjective&) = delete;
    ICreepObjective& operator=(const ICreepObjective&) = delete;

    // May be grabbed now.
    virtual bool IsAvailable() const { return m_pCarrier == nullptr; }
    // A creep choosing among objectives keeps the strictly higher one.
    virtual uint32_t GetPriority() const = 0;
    // The carrier escaped with it.
    virtual void Release() = 0;
    virtual bool IsReleased() const = 0;
    virtual void Grab(CCreep* _pCreep) = 0;
    // Taken as member number _uIndex of a group.
    virtual void Grab(CCreep* _pCreep, uint32_t _uIndex) = 0;
    // The carrier died.
    virtual void Drop() = 0;
    // The carrier enters a portal, then comes out of the other one.
    virtual void TeleportIn() = 0;
    virtual void TeleportOut() = 0;
    // Moved with the carrier, or by itself.
    virtual void MoveAlongPath(float _fDistance) = 0;
    virtual void SetPathPosition(float _fDistance) = 0;
    // The actor that stands for it on the map.
    virtual CTDActor* GetObjectiveActor() = 0;

    bool IsCarried() const { return m_pCarrier != nullptr; }
    CCreep* GetCarrier() const { return m_pCarrier; }
    CPasture* GetPasture() const { return m_pPasture; }

    // The objective among an actor's parts; null when it is none.
    static ICreepObjective* FromActor(CTDActor* _pActor);

    // Played on the objective by a carrier's rocket jump (unless the
    // carrier's template names another), and once it has landed.
    static constexpr const char* RocketJumpAnimation = "RocketJump";
    static constexpr const char* LandedAnimation = "Carried";

protected:
    // Reserved or stood on.
    CPasture* m_pPasture = nullptr;
    CCreep* m_pCarrier = nullptr;
};
} // namespace TD
