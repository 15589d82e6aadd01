// One alien attack on a level: it runs the level's wave timetables one after
// another and keeps the creeps it knows until the map reports them gone. A
// wave spawns its keys' creeps when its running time reaches their times.
// Both are actors with small state machines; the assault is the level's
// child, the running wave the assault's, the creeps the level's.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Actor.h"
#include "base/Array.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/State.h"

namespace TD
{
class CCreep;
class CCreepWave;
class CCreepWaveInfo;
class CLevel;

class CCreepAssault : public Base::CActor
{
    BASE_DECLARE_TYPE(CCreepAssault, Base::CActor)
public:
    // Handles: a creep may be deleted by the map before the assault looks
    // at it again.
    using CreepHandle = Base::CHandle<Base::CActor>;

    // The waves are the level data's and outlive the assault.
    CCreepAssault(CLevel* _pLevel, const Base::CArray<CCreepWaveInfo>* _pWaves);
    ~CCreepAssault() override;

    bool Update(float _fDeltaTime) override;

    // Held back again at once while the level keeps its assaults paused.
    void Start();
    void Stop();

    // Every wave launched and finished, no creep left, and no grave or ninja
    // log that could bring more.
    bool IsOver() const;
    bool IsLastWave() const { return m_uLaunchedWaveCount == GetWaveCount(); }
    bool IsNextToLastWave() const { return m_uLaunchedWaveCount + 1 == GetWaveCount(); }
    bool IsThereLivingAlien() const { return !m_LivingCreeps.IsEmpty(); }
    uint32_t GetWaveCount() const;
    uint32_t GetLaunchedWaveCount() const { return m_uLaunchedWaveCount; }
    CCreepWave* GetCurrentWave() const { return m_pCurrentWave; }
    CLevel* GetLevel() const { return m_pLevel; }
    size_t GetLivingCreepCount() const { return m_LivingCreeps.GetSize(); }
    // Dead ones whose Die still plays (the assault is not over before they go).
    size_t GetDyingCreepCount() const;
    // The entries of its lists looked at to find a creep, since it began.
    uint64_t GetCreepsLookedAt() const { return m_uCreepsLookedAt; }

    // Creeps spawned by a wave or generated on the field during the assault.
    void AddCreep(CCreep* _pCreep);
    // The current wave goes and the next timetable, when one is left, starts.
    void ReplaceWave();
    void DestroyCurrentWave();

protected:
    // A wave that leaves otherwise (its owner deleting what the assault
    // holds before the assault itself) is not let go a second time.
    void OnChildRemoved(Base::CActor* _pChild) override;

private:
    // Creeps in the order they came, each once, found by their handle's id
    // rather than by a search: a wave may bring a crowd at once, and each one's
    // end is told to the assault. A creep taken off leaves a hole, closed
    // when the list is next swept.
    class CCreepList
    {
    public:
        explicit CCreepList(uint64_t& _uLookedAt) : m_uLookedAt(_uLookedAt) {}
        // False when it is in already.
        bool Add(const CreepHandle& _Creep);
        // False when it was not in.
        bool Remove(const CreepHandle& _Creep);
        // Also counts the ones deleted since the last sweep.
        size_t GetSize() const { return m_Slots.size(); }
        bool IsEmpty() const { return m_Slots.empty(); }
        // In order, holes (never alive) included.
        const std::vector<CreepHandle>& GetEntries() const { return m_Entries; }
        // Drops the holes and the creeps deleted meanwhile.
        void Sweep();
        // Every one still in, in order; the list is left empty.
        std::vector<CreepHandle> TakeAll();

    private:
        static uint64_t Key(const CreepHandle& _Creep);

        std::vector<CreepHandle> m_Entries;
        std::unordered_map<uint64_t, size_t> m_Slots;
        uint64_t& m_uLookedAt;
    };

    void OnAlienDestroyed(CCreep* _pCreep);
    void DestroyCreep(const CreepHandle& _Creep);
    void DestroyAllCreeps();
    void DestroyDeadCreeps();

    Base::CEventMemberSubscriber<CCreepAssault, void(CCreep*)> m_AlienDestroyedSubscriber;
    // First: the lists count into it.
    uint64_t m_uCreepsLookedAt = 0;
    CCreepList m_LivingCreeps{m_uCreepsLookedAt};
    CCreepList m_DeadCreeps{m_uCreepsLookedAt};
    // Out of play, their Die still playing.
    CCreepList m_DyingCreeps{m_uCreepsLookedAt};
    const Base::CArray<CCreepWaveInfo>* m_pWaves;
    uint32_t m_uLaunchedWaveCount = 0;
    CCreepWave* m_pCurrentWave = nullptr;
    CLevel* m_pLevel;
    // The map whose event we listen to, by handle: the level may lose its
    // map, and delete it, before this assault goes.
    Base::CHandle<Base::CActor> m_Map;
};

class CCreepWave : public Base::CActor
{
    BASE_DECLARE_TYPE(CCreepWave, Base::CActor)
public:
    CCreepWave(CCreepAssault* _pAssault, const CCreepWaveInfo* _pWaveInfo);

    void Start();
    void Stop();
    // Ended and every key spawned.
    bool IsFinished() const;
    // The next key's creep, on the level's map and owned by the level (by
    // the assault when it has no level); null when none was made.
    CCreep* SpawnNext();
    // Spawns every key whose time has come; false only when no key was left.
    bool SpawnDue(float _fElapsed);

    uint32_t GetSpawnedCount() const { return m_uSpawnedCount; }
    CCreepAssault* GetAssault() const { return m_pAssault; }

private:
    const CCreepWaveInfo* m_pWaveInfo;
    CCreepAssault* m_pAssault;
    uint32_t m_uSpawnedCount = 0;
    uint32_t m_uNextKey = 0;
};

class CAssaultStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CAssaultStateParams, Base::CStateParams)
public:
    explicit CAssaultStateParams(CCreepAssault* _pAssault = nullptr) : m_pAssault(_pAssault) {}
    CCreepAssault* m_pAssault;
};

class CWaveStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CWaveStateParams, Base::CStateParams)
public:
    explicit CWaveStateParams(CCreepWave* _pWave = nullptr) : m_pWave(_pWave) {}
    CCreepWave* m_pWave;
};

class CAssaultState : public Base::CState
{
    BASE_DECLARE_TYPE(CAssaultState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    CCreepAssault* GetAssault() const { return m_Params.m_pAssault; }

protected:
    CAssaultStateParams m_Params;
};

class CWaveState : public Base::CState
{
    BASE_DECLARE_TYPE(CWaveState, Base::CState)
public:
    bool Init(const Base::CStateParams* _pParams) override;
    CCreepWave* GetWave() const { return m_Params.m_pWave; }

protected:
    CWaveStateParams m_Params;
};

#define TD_ASSAULT_STATE(_Class, _Base)                                                   \
    class _Class : public _Base                                                                    \
    {                                                                                              \
        BASE_DECLARE_TYPE(_Class, _Base)                                                           \
    public:                                                                                        \
        bool Update(float _fDeltaTime) override;                                                   \
        void OnEnter(Base::CState* _pPreviousState) override;                                      \
    };
TD_ASSAULT_STATE(CAssaultStartState, CAssaultState)
TD_ASSAULT_STATE(CAssaultLaunchFirstWaveState, CAssaultState)
TD_ASSAULT_STATE(CAssaultLaunchWaveState, CAssaultState)
TD_ASSAULT_STATE(CAssaultLaunchLastWaveState, CAssaultState)
TD_ASSAULT_STATE(CAssaultEndState, CAssaultState)
TD_ASSAULT_STATE(CWaveStartState, CWaveState)
TD_ASSAULT_STATE(CWaveRunningState, CWaveState)
TD_ASSAULT_STATE(CWaveEndState, CWaveState)
#undef TD_ASSAULT_STATE
} // namespace TD
