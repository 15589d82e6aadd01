/*
 * Takes mushrooms from level 3, the smallest, down to level 0: Update adds up time while CanGrow
 * allows it, then LevelDown grows them one step. A level change ends in OnLevelChanged, which
 * holds the level at 3 or less, restarts the growth timer and brings the tile's GrownMushrooms
 * flag up to date. The flag is also refreshed when the map is set and on a move, as it belongs to
 * the tile they stand on. Spreading does not depend on the timer: an animation message sets it
 * off.
 */
#include "td/actors/objects/Mushrooms.h"

#include "base/Assert.h"
#include "engine/animation/Animation.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/data/map/TileFlag.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
constexpr uint32_t ParamGrowthStep = 48;
constexpr uint32_t ParamGrowthIncrease = 49;
} // namespace

CMushrooms::CMushrooms(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template) : CObstacle(_Template)
{
    // This already runs OnLevelChanged, which flags no tile while there is no map; OnMapSet makes
    // up for that.
    SetLevel(3);
}

void CMushrooms::Start()
{
    CObstacleStateParams Params(this);
    ChangeState<CObstacleIdleState>(Params);
}

void CMushrooms::ListAnimationNames(CAnimationNames& _Names) const
{
    CObstacle::ListAnimationNames(_Names);
    // Level 3 alone, so "SpawnLevel4": Spread starts new mushrooms in the spawn state, and they
    // are made at that level.
    ListAtLevels(_Names, {CObstacleSpawnState::AnimationName}, GetLevelCount() - 1, GetLevelCount() - 1);
}

// The tile's list must hold this actor and nothing else. A pause leaves the timer as it is, so
// growth resumes where it stopped unless the level changed meanwhile.
bool CMushrooms::CanGrow() const
{
    if (GetLevel() == 0 || IsUnderAttack() || GetMap() == nullptr)
        return false;
    const STileCoord Tile = GetMap()->GetClampedTile(GetPosition());
    const auto Actors = GetMap()->GetActorsOnTile(Tile.m_uRow, Tile.m_uColumn);
    return Actors.size() == 1 && Actors.front() == this;
}

bool CMushrooms::Update(float _fDeltaTime)
{
    if (!CObstacle::Update(_fDeltaTime))
        return false;
    if (!CanGrow())
        return true;
    m_fGrowthTimer += _fDeltaTime;
    const IGameServices& Services = GetGameServices();
    const float fStep = Services.GetGameParam(ParamGrowthStep);
    // 0 at level 3, 1 at level 2 and 2 at level 1. With a step of 10 and an increase of 0.5 the
    // waits are 10, 15 and 20 seconds.
    const float fSteps = static_cast<float>(GetLevelCount() - GetLevel() - 1);
    if (m_fGrowthTimer >= fStep + Services.GetGameParam(ParamGrowthIncrease) * fStep * fSteps)
        LevelDown();
    return true;
}

void CMushrooms::OnLevelChanged()
{
    // Wearing down level 3 gives 4. SetLevel puts 3 back and calls this method again, which resets
    // the timer and the flag, so the outer call has nothing left to do.
    if (GetLevel() >= GetLevelCount())
    {
        SetLevel(GetLevelCount() - 1);
        return;
    }
    m_fGrowthTimer = 0.0f;
    UpdateTileFlag(GetPosition());
}

void CMushrooms::OnMapSet()
{
    CObstacle::OnMapSet();
    // As a move on the map would: the tile tells whether they have grown.
    UpdateTileFlag(GetPosition());
}

void CMushrooms::OnMoved(const CFloat2& _Old, const CFloat2& _New)
{
    CObstacle::OnMoved(_Old, _New);
    UpdateTileFlag(_New);
}

void CMushrooms::UpdateTileFlag(const CFloat2& _Position) const
{
    if (GetMap() == nullptr)
        return;
    const STileCoord Coord = GetMap()->GetClampedTile(_Position);
    CTile* pTile = GetMap()->GetTile(Coord.m_uRow, Coord.m_uColumn);
    if (pTile == nullptr)
        return;
    if (GetLevel() == GetLevelCount() - 1)
        pTile->RemoveFlag(CTileFlag::GrownMushrooms());
    else
        pTile->AddFlag(CTileFlag::GrownMushrooms());
}

void CMushrooms::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    if (_Message.m_TypeID == SpreadMessage)
        Spread();
    else
        CObstacle::OnAnimationMessage(_Message);
}

void CMushrooms::Spread()
{
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return;
    const STileCoord Tile = pMap->GetClampedTile(GetPosition());
    // One message tries at most one tile: the loop returns after the first suitable neighbour,
    // whether or not the spawn gave an actor.
    for (const STileCoord& Neighbour : pMap->GetFourNeighbours(Tile.m_uRow, Tile.m_uColumn))
    {
        const uint8_t uRow = Neighbour.m_uRow;
        const uint8_t uColumn = Neighbour.m_uColumn;
        CTile* pTile = pMap->GetTile(uRow, uColumn);
        if (pTile == nullptr || !pMap->IsTileEmpty(uRow, uColumn) || !pTile->HasFlag(CTileFlag::Buildable()))
            continue;
        pTile->AddFlag(CTileFlag::Mushrooms());
        CTDActorManager* pManager = GetGameServices().GetActorManager();
        Engine::CResourceHandle Template = GetGameServices().GetMushroomsTemplate();
        if (!Template.IsValidHandle())
            Template = GetTemplate();
        // A template that gives no mushrooms leaves the tile as it was.
        if (pManager != nullptr &&
            pManager->SpawnActor(SActorSpawn<CMushrooms>{.m_Template = Template,
                                                         .m_Position = pMap->GetTileCenter(uRow, uColumn),
                                                         .m_pMap = pMap,
                                                         .m_pParent = pMap,
                                                         .m_FirstState = [](CMushrooms& _Mushrooms) {
                                                             CObstacleStateParams Params(&_Mushrooms);
                                                             _Mushrooms.ChangeState<CObstacleSpawnState>(Params);
                                                         }}) == nullptr)
            pTile->RemoveFlag(CTileFlag::Mushrooms());
        return;
    }
}

void CMushrooms::OnDestroy()
{
    // The base version is not called, so no Destroyed event goes out and nothing is generated.
    BASE_ASSERT_MSG(0, "Mushrooms should never get destroyed");
}
} // namespace TD
