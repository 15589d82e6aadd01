/*
 * Ties an object's states to its place in the map's lists. Start and Destroy each enter a timed
 * state, which sets an animation, waits out its bounded length and then calls back, to OnSetupDone
 * or to the removal from the level. Meanwhile OnMapSet, OnMoved and the destructor keep the map's
 * record in step with the object, and the tile queries read that same map. RegisterDeckFactories
 * binds each kind's name to the factory that builds it.
 */
#include "td/actors/deck/DeckObject.h"

#include "td/actors/TDActorState.h"

#include "td/actors/ActorTool.h"

#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/AcidTrap.h"
#include "td/actors/deck/Bomb.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/deck/Drill.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/deck/Helicowpter.h"
#include "td/actors/deck/Mine.h"
#include "td/actors/deck/WaterCan.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"

namespace TD
{
CDeckObject::~CDeckObject()
{
    // The states reach back to this part as they leave.
    PopAllStates();
    // A preview was shown through ShowUnlisted and not added by OnMapSet, yet it passes here too,
    // so the map is also asked to remove objects it was not given by AddDeckObject.
    if (GetMap() != nullptr)
        GetMap()->RemoveDeckObject(this);
}

// The base runs first whatever the flags say, so states and animation still advance during a
// destruction; the flags are read afterwards to catch a change made in that very call.
bool CDeckObject::Update(float _fDeltaTime)
{
    // A vacuumed object leaves in the update its pull ends, a destroyed one
    // in the update its destruction ends: neither may act in that update.
    return CTDActorFromDeck::Update(_fDeltaTime) && !IsDestroyed() && !IsVacuumed();
}

void CDeckObject::Accept(IActorTool* _pTool)
{
    _pTool->UseOn(this);
}

void CDeckObject::ListAnimationNames(CAnimationNames& _Names) const
{
    CTDActorFromDeck::ListAnimationNames(_Names);
    _Names.AddAll({CDeckObjectSetupState::AnimationName, CDeckObjectDestructionState::AnimationName,
                   CTDActorVacuumedState::AnimationName});
}

void CDeckObject::Start()
{
    ChangeState<CDeckObjectSetupState>(CDeckObjectStateParams(this));
}

void CDeckObject::Destroy()
{
    // Set before the state changes, so that code running during the change already sees the object
    // as destroyed.
    SetDestroyed();
    ChangeState<CDeckObjectDestructionState>(CDeckObjectStateParams(this));
}

void CDeckObject::OnSetupDone()
{
    // A kind that overrides this without calling the base must leave the set-up state itself, as
    // the decoy does by changing to its idle state.
    PopState();
}

void CDeckObject::OnMapSet()
{
    if (GetMap() == nullptr)
        return;
    if (IsPreview())
        ShowUnlisted();
    else
        GetMap()->AddDeckObject(this, GetPosition());
}

void CDeckObject::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->Moved(this, _New);
}

void CDeckObject::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    // The base rebuilds the key, so the bit is added again after it: 0x12000 becomes 0x1A000.
    SetRenderKey(GetRenderKey() | 0x8000u);
}

STileCoord CDeckObject::GetWatchedTile() const
{
    const CMap* pMap = GetMap();
    // Without a map the result is only a default coordinate, so callers test the map before using
    // it.
    return pMap != nullptr ? pMap->GetClampedTile(GetPosition()) : STileCoord{};
}

CCreep* CDeckObject::FindNearestCreepOnTile() const
{
    const CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return nullptr;
    const STileCoord Tile = GetWatchedTile();
    const Maths::CRectangle TileRect = pMap->GetTileRect(Tile.m_uRow, Tile.m_uColumn);
    CCreep* pNearest = nullptr;
    float fBest = 0.0f;
    for (CCreep* pCreep : pMap->GetCreepsOnTile(Tile.m_uRow, Tile.m_uColumn))
    {
        if (!pCreep->OverlapsRect(TileRect))
            continue;
        const CFloat2 Delta = pCreep->GetPosition() - GetPosition();
        // Squared distances order the same way and spare the root: an offset of (3, 4) gives 25
        // and beats (6, 0) with 36.
        const float fDistance = Delta.x * Delta.x + Delta.y * Delta.y;
        if (pNearest == nullptr || fDistance < fBest)
        {
            pNearest = pCreep;
            fBest = fDistance;
        }
    }
    return pNearest;
}

bool CDeckObjectState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_pObject = Base::CState::GetParams<CDeckObjectStateParams>(_pParams).m_pObject;
    return true;
}

void CDeckObjectState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    m_fDuration = BoundedWait(m_pObject != nullptr ? m_pObject->SetAnimation(GetAnimationName()) : 0.0f);
}

bool CDeckObjectState::Update(float _fDeltaTime)
{
    Base::CState::Update(_fDeltaTime);
    // Without an object the state never ends by itself, because the OnAnimationOver overrides
    // dereference it.
    if (m_pObject == nullptr || GetTimeInState() < m_fDuration)
        return true;
    // This may pop the state as well as remove the object, so no member is touched after it.
    OnAnimationOver();
    return false;
}

// Each kind's factory, under the name of the class it makes.
using CBombFactory = CTDActorFactoryOf<CBomb, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CAcidTrapFactory =
    CTDActorFactoryOf<CAcidTrap, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CDecoyFactory = CTDActorFactoryOf<CDecoy, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CDrillFactory = CTDActorFactoryOf<CDrill, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CExplosiveBarrelFactory =
    CTDActorFactoryOf<CExplosiveBarrel, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CHelicowpterFactory =
    CTDActorFactoryOf<CHelicowpter, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CMineFactory = CTDActorFactoryOf<CMine, CDeckObjectTemplate, CTDActorFromDeckTemplate>;
using CWaterCanFactory =
    CTDActorFactoryOf<CWaterCan, CDeckObjectTemplate, CTDActorFromDeckTemplate>;

// A new kind needs both a factory alias above and a line here.
void RegisterDeckFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactory<CBombFactory>("Bomb");
    _Manager.RegisterFactory<CAcidTrapFactory>("AcidTrap");
    _Manager.RegisterFactory<CDecoyFactory>("Decoy");
    _Manager.RegisterFactory<CDrillFactory>("Drill");
    _Manager.RegisterFactory<CExplosiveBarrelFactory>("ExplosiveBarrel");
    _Manager.RegisterFactory<CHelicowpterFactory>("Helicowpter");
    _Manager.RegisterFactory<CMineFactory>("Mine");
    _Manager.RegisterFactory<CWaterCanFactory>("WaterCan");
}
} // namespace TD
