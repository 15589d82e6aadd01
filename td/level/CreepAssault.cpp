/*
 * Sends the creeps of a level in waves, one wave after another, and tells when the assault is
 * over. The assault is an actor driven by a chain of states (start, first wave, further waves,
 * last wave, end), and its current wave is a child actor with a shorter chain of its own, whose
 * running state spawns creeps as their times come. A spawned creep enters the living list; the
 * map's event later moves it to the dying or the dead list, and the dead are despawned in the
 * assault's update. The assault's states pass on when the wave IsFinished and end when IsOver.
 */
#include "td/level/CreepAssault.h"

#include <algorithm>

#include "base/Assert.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Obstacle.h"
#include "td/data/level/LevelData.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/level/Level.h"

namespace TD
{
// Assault ---------------------------------------------------------------------

CCreepAssault::CCreepAssault(CLevel* _pLevel, const Base::CArray<CCreepWaveInfo>* _pWaves)
    : m_pWaves(_pWaves), m_pLevel(_pLevel)
{
    m_AlienDestroyedSubscriber.Set(this, &CCreepAssault::OnAlienDestroyed);
    if (CMap* pMap = _pLevel != nullptr ? _pLevel->GetMap() : nullptr)
    {
        // Kept as a handle, not a pointer: the destructor has to unregister from this very map,
        // and the map may have gone first.
        m_Map = Base::CHandle<Base::CActor>(pMap);
        pMap->RegisterToEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    }
}

CCreepAssault::~CCreepAssault()
{
    // Unregistering comes first, so that the creeps despawned below no longer report to an assault
    // that is being destroyed.
    if (CMap* pMap = Base::DynamicCast<CMap>(m_Map.Get()))
        pMap->UnregisterFromEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    DestroyCurrentWave();
    PopState();
    Deactivate();
    DestroyAllCreeps();
}

uint32_t CCreepAssault::GetWaveCount() const
{
    // No list of waves counts as zero waves, which sends the start state straight to the end
    // state.
    return m_pWaves != nullptr ? static_cast<uint32_t>(m_pWaves->GetSize()) : 0u;
}

bool CCreepAssault::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    // The event only notes the dead, since it may come from inside a creep's own update; they are
    // despawned here instead.
    DestroyDeadCreeps();
    m_DyingCreeps.Sweep();
    // One deleted without its end reported keeps no assault from ending.
    m_LivingCreeps.Sweep();
    return true;
}

void CCreepAssault::Start()
{
    Activate();
    ChangeState<CAssaultStartState>(CAssaultStateParams(this));
    // The first state is set even when the level is paused; the assault then waits inactive in it.
    if (m_pLevel != nullptr && m_pLevel->IsAssaultPaused())
        Deactivate();
}

void CCreepAssault::Stop()
{
    // The wave goes before the creeps, so that it cannot add new ones to lists that are being
    // emptied.
    DestroyCurrentWave();
    PopState();
    Deactivate();
    DestroyAllCreeps();
}

bool CCreepAssault::IsOver() const
{
    // Having launched the last wave is not enough: it must also have spawned its whole list, and
    // neither a living creep nor a spawner may remain to bring more.
    return m_uLaunchedWaveCount == GetWaveCount() && (m_pCurrentWave == nullptr || m_pCurrentWave->IsFinished()) &&
           m_LivingCreeps.IsEmpty() && SpawnerCount() == 0 &&
           // The field is not cleared while a dead one still plays its Die.
           std::none_of(m_DyingCreeps.GetEntries().begin(), m_DyingCreeps.GetEntries().end(),
                        [](const CreepHandle& _Creep) { return _Creep.IsAlive(); });
}

size_t CCreepAssault::GetDyingCreepCount() const
{
    return static_cast<size_t>(std::count_if(m_DyingCreeps.GetEntries().begin(), m_DyingCreeps.GetEntries().end(),
                                             [](const CreepHandle& _Creep) { return _Creep.IsAlive(); }));
}

void CCreepAssault::AddCreep(CCreep* _pCreep)
{
    // A handler of its creation may have sent it away or killed it before it
    // was handed over: the map has told its end already, and no later report
    // would take it off the living.
    if (_pCreep == nullptr || _pCreep->IsPendingDestruction())
        return;
    const CreepHandle Creep(static_cast<Base::CActor*>(_pCreep));
    if (_pCreep->IsOutOfPlay())
    {
        m_DyingCreeps.Add(Creep);
        return;
    }
    // A creep handed over twice is listed once, as Add refuses a key it already holds; a single
    // Remove is thus enough to take it off.
    m_LivingCreeps.Add(Creep);
}

void CCreepAssault::ReplaceWave()
{
    DestroyCurrentWave();
    if (m_uLaunchedWaveCount >= GetWaveCount())
        return;
    // The count of launched waves is also the index of the next one: with three waves and one
    // launched, entry 1 is taken and the count becomes 2. Once it reaches 3, the call leaves no
    // current wave.
    auto pWave = std::make_unique<CCreepWave>(this, &(*m_pWaves)[m_uLaunchedWaveCount]);
    m_pCurrentWave = AddChildActor(std::move(pWave));
    ++m_uLaunchedWaveCount;
}

void CCreepAssault::DestroyCurrentWave()
{
    if (m_pCurrentWave == nullptr)
        return;
    if (m_pCurrentWave->IsActive())
        m_pCurrentWave->Stop();
    // Removed rather than destroyed in place: the wave may be the one whose
    // state runs now, and it must outlive its own update.
    std::unique_ptr<Base::CActor> pOwned = RemoveChildActor(m_pCurrentWave);
    m_pCurrentWave = nullptr;
    pOwned.reset();
}

void CCreepAssault::OnChildRemoved(Base::CActor* _pChild)
{
    // Drops the pointer whichever way the wave is removed, as the children own the wave and
    // m_pCurrentWave merely points at it.
    if (_pChild == m_pCurrentWave)
        m_pCurrentWave = nullptr;
    Base::CActor::OnChildRemoved(_pChild);
}

void CCreepAssault::OnAlienDestroyed(CCreep* _pCreep)
{
    // A creep reports its own removal from inside its state's update: its
    // states stay for its own Destroy to pop.
    const CreepHandle Creep(static_cast<Base::CActor*>(_pCreep));
    m_LivingCreeps.Remove(Creep);
    // One that has just died is out of play but still plays its Die, at whose
    // end it leaves the field by itself: kept only to be sent away with the
    // assault.
    if (_pCreep->IsOutOfPlay() && !_pCreep->IsPendingDestruction())
    {
        m_DyingCreeps.Add(Creep);
        return;
    }
    // Reached by a creep that is leaving the field, or is still in play when reported. It is
    // stopped now and despawned by the next DestroyDeadCreeps.
    _pCreep->Deactivate();
    m_DeadCreeps.Add(Creep);
}

void CCreepAssault::DestroyCreep(const CreepHandle& _Creep)
{
    // The handle gives null for a creep already gone, so a stale entry does no harm. The static
    // cast holds because the lists are filled from CCreep pointers alone.
    if (CCreep* pCreep = static_cast<CCreep*>(_Creep.Get()))
        pCreep->Despawn();
}

void CCreepAssault::DestroyDeadCreeps()
{
    // The list is emptied before the loop: a despawn may make the map report a creep, and
    // OnAlienDestroyed then adds to m_DeadCreeps while this copy is being walked.
    const std::vector<CreepHandle> Dead = m_DeadCreeps.TakeAll();
    for (const CreepHandle& Creep : Dead)
        DestroyCreep(Creep);
}

void CCreepAssault::DestroyAllCreeps()
{
    const std::vector<CreepHandle> Living = m_LivingCreeps.TakeAll();
    for (const CreepHandle& Creep : Living)
    {
        // Living creeps still sit on the map: they leave it as any creep
        // does, so that its counts and events stay true.
        DestroyCreep(Creep);
    }
    const std::vector<CreepHandle> Dying = m_DyingCreeps.TakeAll();
    for (const CreepHandle& Creep : Dying)
        DestroyCreep(Creep);
    // Last, to catch the creeps that the despawns above have just reported as dead.
    DestroyDeadCreeps();
}

// The assault's lists of creeps ------------------------------------------------

uint64_t CCreepAssault::CCreepList::Key(const CreepHandle& _Creep)
{
    // Index in the upper half, serial in the lower: index 3 with serial 7 gives
    // 0x0000000300000007. Handles that share an index but not a serial therefore get different
    // keys. The index is widened before the shift so that its bits are not lost.
    const Base::SHandleId Id = _Creep.GetId();
    return (static_cast<uint64_t>(Id.m_uIndex) << 32) | Id.m_uSerial;
}

bool CCreepAssault::CCreepList::Add(const CreepHandle& _Creep)
{
    ++m_uLookedAt;
    // The slot recorded is the place the push below will fill: with two entries, the new one gets
    // slot 2. A key already present leaves both containers untouched.
    if (!m_Slots.try_emplace(Key(_Creep), m_Entries.size()).second)
        return false;
    m_Entries.push_back(_Creep);
    return true;
}

bool CCreepAssault::CCreepList::Remove(const CreepHandle& _Creep)
{
    ++m_uLookedAt;
    const auto oSlot = m_Slots.find(Key(_Creep));
    if (oSlot == m_Slots.end())
        return false;
    // An empty handle is left in place of the entry. Erasing it would shift those behind it and
    // make their recorded slots wrong; Sweep and TakeAll drop the holes later.
    m_Entries[oSlot->second] = CreepHandle();
    m_Slots.erase(oSlot);
    return true;
}

void CCreepAssault::CCreepList::Sweep()
{
    if (std::all_of(m_Entries.begin(), m_Entries.end(), [](const CreepHandle& _Creep) { return _Creep.IsAlive(); }))
        return;
    // Erasing moves the entries, so the slots are rebuilt from nothing: with a hole at 1, the
    // entry at 2 moves to 1 and its slot must follow. The order of the entries is kept.
    m_Slots.clear();
    std::erase_if(m_Entries, [](const CreepHandle& _Creep) { return !_Creep.IsAlive(); });
    for (size_t i = 0; i < m_Entries.size(); ++i)
        m_Slots.emplace(Key(m_Entries[i]), i);
}

std::vector<CCreepAssault::CreepHandle> CCreepAssault::CCreepList::TakeAll()
{
    std::vector<CreepHandle> Entries;
    // The swap leaves the list empty and usable at once, so creeps added while the caller walks
    // the result go to the list, not into the walk.
    Entries.swap(m_Entries);
    m_Slots.clear();
    // The holes left by removals; one deleted meanwhile is still handed out,
    // as before, and comes to nothing.
    std::erase_if(Entries, [](const CreepHandle& _Creep) { return _Creep.GetId().IsNull(); });
    return Entries;
}

// Wave ------------------------------------------------------------------------

CCreepWave::CCreepWave(CCreepAssault* _pAssault, const CCreepWaveInfo* _pWaveInfo)
    : m_pWaveInfo(_pWaveInfo), m_pAssault(_pAssault)
{
}

void CCreepWave::Start()
{
    Activate();
    ChangeState<CWaveStartState>(CWaveStateParams(this));
    m_uSpawnedCount = 0;
}

void CCreepWave::Stop()
{
    PopState();
    Deactivate();
}

bool CCreepWave::IsFinished() const
{
    // Both halves count. A wave not yet started is inactive too, but has spawned nothing; one that
    // has spawned its last creep stays active until its end state stops it. A wave of five keys
    // stopped after three never reads as finished.
    return !IsActive() && m_uSpawnedCount >= m_pWaveInfo->GetKeyCount();
}

CCreep* CCreepWave::SpawnNext()
{
    // The caller must have checked that a key is left, as SpawnDue does.
    const CCreepWaveInfo::CKey& Key = m_pWaveInfo->GetKey(m_uNextKey);
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    // Both counts advance before the creep is made, so a key whose spawn fails is spent all the
    // same: the wave goes on and can still finish.
    ++m_uSpawnedCount;
    ++m_uNextKey;
    if (pManager == nullptr)
        return nullptr;
    CLevel* pLevel = m_pAssault->GetLevel();
    // The creep walks from its entrance: the map puts it on that path.
    Base::CActor* pOwner = m_pAssault->GetParentActor();
    // The creep is parented to the assault's own parent, or to the assault when it has none, but
    // not to the wave: ReplaceWave removes the wave while its creeps may still be walking.
    return pManager->SpawnActor(SActorSpawn<CCreep>{
        .m_Template = Key.m_CreepTemplate,
        .m_pMap = pLevel != nullptr ? pLevel->GetMap() : nullptr,
        .m_pParent = pOwner != nullptr ? pOwner : m_pAssault,
        .m_Prepare = [&Key](CCreep& _Creep) { _Creep.SetEntrance(static_cast<int32_t>(Key.m_uEntranceID)); },
        .m_FirstState =
            [this](CCreep& _Creep) {
                // The wave is set before Start, so that the creep already knows it when its first
                // state begins.
                _Creep.SetWave(this);
                _Creep.Start();
            }});
}

bool CCreepWave::SpawnDue(float _fElapsed)
{
    if (m_uNextKey >= m_pWaveInfo->GetKeyCount())
        return false;
    // Catches up on every key due, several in one frame if need be. With times 0, 0.5 and 2, a
    // call at 0.6 spawns two creeps and one at 2.1 the third; the call after that answers false.
    // Keys are taken in list order, so a late time holds back those behind it.
    while (m_uNextKey < m_pWaveInfo->GetKeyCount() && _fElapsed >= m_pWaveInfo->GetKey(m_uNextKey).m_fTime)
    {
        if (CCreep* pCreep = SpawnNext())
            m_pAssault->AddCreep(pCreep);
    }
    return true;
}

// States ----------------------------------------------------------------------

bool CAssaultState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    // Kept as a member because the state hands the same parameters to the one that follows it.
    m_Params.m_pAssault = GetParams<CAssaultStateParams>(_pParams).m_pAssault;
    return true;
}

bool CWaveState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params.m_pWave = GetParams<CWaveStateParams>(_pParams).m_pWave;
    return true;
}

void CAssaultStartState::OnEnter(Base::CState* _pPreviousState)
{
    CAssaultState::OnEnter(_pPreviousState);
}

bool CAssaultStartState::Update(float _fDeltaTime)
{
    CAssaultState::Update(_fDeltaTime);
    CCreepAssault* pAssault = GetAssault();
    if (pAssault->GetWaveCount() != 0)
        pAssault->ChangeState<CAssaultLaunchFirstWaveState>(m_Params);
    else
        pAssault->ChangeState<CAssaultEndState>(m_Params);
    return true;
}

void CAssaultLaunchFirstWaveState::OnEnter(Base::CState* _pPreviousState)
{
    CAssaultState::OnEnter(_pPreviousState);
    CCreepAssault* pAssault = GetAssault();
    pAssault->ReplaceWave();
    if (pAssault->GetCurrentWave() != nullptr)
        pAssault->GetCurrentWave()->Start();
}

bool CAssaultLaunchFirstWaveState::Update(float _fDeltaTime)
{
    CAssaultState::Update(_fDeltaTime);
    CCreepAssault* pAssault = GetAssault();
    const CCreepWave* pWave = pAssault->GetCurrentWave();
    // The wait is for the wave's spawning, not for its creeps to die: the next wave may start
    // while earlier creeps still walk.
    if (pWave != nullptr && !pWave->IsFinished())
        return true;
    // With a single wave, the state stays here until IsOver. With two, the second goes to the
    // last-wave state; with three, the second goes to the launch state and the third to the
    // last-wave state.
    if (pAssault->IsOver())
        pAssault->ChangeState<CAssaultEndState>(m_Params);
    else if (pAssault->IsNextToLastWave())
    {
        // The wave is replaced before the state changes, because the next state's OnEnter starts
        // whatever wave is current.
        pAssault->ReplaceWave();
        pAssault->ChangeState<CAssaultLaunchLastWaveState>(m_Params);
    }
    else if (!pAssault->IsLastWave())
    {
        pAssault->ReplaceWave();
        pAssault->ChangeState<CAssaultLaunchWaveState>(m_Params);
    }
    return true;
}

void CAssaultLaunchWaveState::OnEnter(Base::CState* _pPreviousState)
{
    CAssaultState::OnEnter(_pPreviousState);
    CCreepAssault* pAssault = GetAssault();
    Base::Assert(!pAssault->IsLastWave(), "!GetAssault()->IsLastWave()", "", 0);
    if (pAssault->GetCurrentWave() != nullptr)
        pAssault->GetCurrentWave()->Start();
}

bool CAssaultLaunchWaveState::Update(float _fDeltaTime)
{
    CAssaultState::Update(_fDeltaTime);
    CCreepAssault* pAssault = GetAssault();
    const CCreepWave* pWave = pAssault->GetCurrentWave();
    if (pWave != nullptr && !pWave->IsFinished())
        return true;
    if (pAssault->IsNextToLastWave())
    {
        pAssault->ReplaceWave();
        pAssault->ChangeState<CAssaultLaunchLastWaveState>(m_Params);
    }
    else
    {
        pAssault->ReplaceWave();
        // The state changes to itself on purpose: entering it anew is what starts the wave just
        // put in place.
        pAssault->ChangeState<CAssaultLaunchWaveState>(m_Params);
    }
    return true;
}

void CAssaultLaunchLastWaveState::OnEnter(Base::CState* _pPreviousState)
{
    CAssaultState::OnEnter(_pPreviousState);
    CCreepAssault* pAssault = GetAssault();
    Base::Assert(pAssault->IsLastWave(), "GetAssault()->IsLastWave()", "", 0);
    if (pAssault->GetCurrentWave() != nullptr)
        pAssault->GetCurrentWave()->Start();
}

bool CAssaultLaunchLastWaveState::Update(float _fDeltaTime)
{
    CAssaultState::Update(_fDeltaTime);
    CCreepAssault* pAssault = GetAssault();
    // No separate check of the wave is needed, since IsOver already asks whether it is finished.
    if (pAssault->IsOver())
        pAssault->ChangeState<CAssaultEndState>(m_Params);
    return true;
}

void CAssaultEndState::OnEnter(Base::CState* _pPreviousState)
{
    CAssaultState::OnEnter(_pPreviousState);
}

bool CAssaultEndState::Update(float _fDeltaTime)
{
    CAssaultState::Update(_fDeltaTime);
    // Stop pops the very state that is running, so nothing of it is used after the call.
    GetAssault()->Stop();
    return false;
}

void CWaveStartState::OnEnter(Base::CState* _pPreviousState)
{
    CWaveState::OnEnter(_pPreviousState);
}

bool CWaveStartState::Update(float _fDeltaTime)
{
    CWaveState::Update(_fDeltaTime);
    GetWave()->ChangeState<CWaveRunningState>(m_Params);
    return true;
}

void CWaveRunningState::OnEnter(Base::CState* _pPreviousState)
{
    CWaveState::OnEnter(_pPreviousState);
}

bool CWaveRunningState::Update(float _fDeltaTime)
{
    CWaveState::Update(_fDeltaTime);
    // Key times are measured from the entry into this state, not from the wave's Start.
    if (!GetWave()->SpawnDue(GetTimeInState()))
        GetWave()->ChangeState<CWaveEndState>(m_Params);
    return true;
}

void CWaveEndState::OnEnter(Base::CState* _pPreviousState)
{
    CWaveState::OnEnter(_pPreviousState);
}

bool CWaveEndState::Update(float _fDeltaTime)
{
    CWaveState::Update(_fDeltaTime);
    // Stopping makes the wave inactive, which is what lets IsFinished turn true and the assault
    // move on.
    GetWave()->Stop();
    return false;
}
} // namespace TD
