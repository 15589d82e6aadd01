#include "td/actors/deck/ExplosiveBarrel.h"

#include "engine/resources/ResourceManager.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/ShockWave.h"
#include "td/data/map/TileFlag.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Game parameter id.
constexpr uint32_t ParamZapTime = 58;
// Game resource path id.
constexpr uint32_t PathShockWave = 12;
constexpr float KnockOverStun = 0.2f;
} // namespace

CExplosiveBarrel::~CExplosiveBarrel()
{
    m_Exploded.RemoveAllSubscribers();
}

void CExplosiveBarrel::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({IdleAnimation, ZappedAnimation, DestructionAnimation, ExplosionAnimation});
}

void CExplosiveBarrel::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(IdleAnimation);
}

bool CExplosiveBarrel::OnZapped()
{
    const bool bFirst = GetFlashTime() <= 0.0f;
    StartFlash();
    if (bFirst)
        SetAnimation(ZappedAnimation);
    return true;
}

void CExplosiveBarrel::Render(Engine::CRenderTarget*& _pTarget)
{
    CDeckObject::Render(_pTarget);
    if (GetHitFlash().IsRunning() || GetFlashTime() > 0.0f)
        RenderFlash(_pTarget);
}

bool CExplosiveBarrel::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    if (m_fEndTimer >= 0.0f)
    {
        m_fElapsed += _fDeltaTime;
        if (m_fElapsed >= m_fEndTimer)
        {
            RemoveFromLevel();
            return false;
        }
        return true;
    }
    // Started once, not at every frame, so that the idle loop plays.
    if (GetFlashTime() <= 0.0f && GetAnimationName() != IdleAnimation)
        SetAnimation(IdleAnimation);
    if (GetGameServices().GetGameParam(ParamZapTime) <= GetFlashTime())
        Explode(0);
    else
        CheckCreeps();
    return true;
}

void CExplosiveBarrel::CheckCreeps()
{
    CCreep* pCreep = FindNearestCreepOnTile();
    if (pCreep == nullptr)
        return;
    pCreep->Stun(KnockOverStun);
    m_fElapsed = 0.0f;
    m_fEndTimer = BoundedWait(SetAnimation(DestructionAnimation));
}

void CExplosiveBarrel::Explode(uint32_t _uChain)
{
    // Taken apart or pulled into a vacuum, it is leaving the field: the gear
    // was given back, or a creep took it, and it must not go off as well.
    if (m_fEndTimer >= 0.0f || IsDestroyed() || IsVacuumed())
        return;
    m_fElapsed = 0.0f;
    m_fEndTimer = BoundedWait(SetAnimation(ExplosionAnimation));
    if (GetMap() != nullptr)
    {
        const STileCoord Tile = GetWatchedTile();
        for (const STileCoord& Neighbour : GetMap()->GetFourNeighbours(Tile.m_uRow, Tile.m_uColumn))
            SpawnShockWave(Tile, Neighbour, _uChain);
    }
    m_Exploded.Call(this, _uChain);
}

void CExplosiveBarrel::SpawnShockWave(const STileCoord& _From, const STileCoord& _To, uint32_t _uChain)
{
    CMap* pMap = GetMap();
    const CTile* pTile = pMap->GetTile(_To.m_uRow, _To.m_uColumn);
    if (pTile == nullptr || !pTile->HasFlag(CTileFlag::Path()))
        return;
    const Engine::CTypedResourceHandle<CTDActorTemplate> Template(
        GetGameServices().LoadGameResource(PathShockWave));
    Base::CActor* pParent = GetParentActor();
    // Nothing would own a wave without a parent to put it under.
    if (!Template.IsValidHandle() || pParent == nullptr)
        return;
    // Built as what it is, not through the template's class name: a
    // template still waiting in the load queue has none yet, and a barrel
    // going off must not end the game over it.
    // The wave places itself on its first tile as it takes the map, and
    // starts moving at once.
    PlaceActor(std::make_unique<CShockWave>(Template),
               SActorSpawn<CShockWave>{
                   .m_pMap = pMap,
                   .m_pParent = pParent,
                   .m_Prepare =
                       [&](CShockWave& _Wave) {
                           _Wave.SetChain(static_cast<int32_t>(_uChain));
                           _Wave.Launch(this, _From.m_uRow, _From.m_uColumn,
                                        static_cast<int8_t>(_To.m_uColumn - _From.m_uColumn),
                                        static_cast<int8_t>(_To.m_uRow - _From.m_uRow));
                       },
                   .m_FirstState = [](CShockWave&) {}});
}
} // namespace TD
