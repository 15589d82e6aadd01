/*
 * A left release stores the click point and its tile and, when the tile is on the map, runs Apply.
 * Apply offers the tool to the towers hit through Accept, which leads back to the UseOn overload
 * that dismantles them. Deck objects get their turn only when no tower was hit.
 */
#include "td/player/tools/Wrench.h"

#include "engine/resources/data/SkinData.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/player/tools/ToolResourcePaths.h"

namespace TD
{
CWrench::CWrench(CTYXPlayer* _pPlayer) : CPlayerSkill(_pPlayer) {}

CWrench::~CWrench()
{
    m_Used.RemoveAllSubscribers();
}

void CWrench::UseOn(CTower* _pTower)
{
    _pTower->Dismantle();
}

void CWrench::UseOn(CDeckObject* _pObject)
{
    _pObject->Dismantle();
}

bool CWrench::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (_Button != Engine::MouseButton::LeftButton)
        return false;
    m_ClickPosition = _Mouse.GetPosition();
    const CMap* pMap = GetMap();
    // Without a map the tile goes back to its starting value, so no tile from an earlier click is
    // kept.
    m_Tile = pMap != nullptr ? pMap->GetTileCoord(m_ClickPosition, false) : STileCoord{255, 255};
    if (pMap != nullptr && pMap->IsValidTile(m_Tile))
        UpdateIfActive();
    return true;
}

void CWrench::OnGrabbed()
{
    CPlayerSkill::OnGrabbed();
    // The base hook may have dropped a locked wrench; its cursor must not appear then.
    if (IsLocked())
        return;
    m_CursorSkin = LoadGameResource(PlayerResourcePath::WrenchCursorSkin);
    m_CursorAnimation = LoadGameResource(PlayerResourcePath::WrenchCursorAnimation);
    SetCursor(m_CursorSkin, m_CursorAnimation);
}

void CWrench::Apply()
{
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->IsValidTile(m_Tile) || pMap->IsTileEmpty(m_Tile.m_uRow, m_Tile.m_uColumn))
        return;
    // Copies: taking an element apart changes the tile's lists.
    const std::vector<CTower*> Towers = pMap->GetTowersOnTile(m_Tile.m_uRow, m_Tile.m_uColumn).ToVector();
    // Set by a tower being hit, whatever Dismantle achieves, so one click does not reach through a
    // tower to the objects beneath.
    bool bTowerTaken = false;
    for (CTower* pTower : Towers)
    {
        if (IsOutOfPlay(*pTower) || !IsUnderPoint(*pTower, m_ClickPosition))
            continue;
        pTower->Accept(this);
        bTowerTaken = true;
        m_Used.Call(this);
    }
    if (bTowerTaken)
        return;
    const std::vector<CDeckObject*> Objects = pMap->GetDeckObjectsOnTile(m_Tile.m_uRow, m_Tile.m_uColumn).ToVector();
    for (CDeckObject* pObject : Objects)
    {
        if (IsOutOfPlay(*pObject) || !IsUnderPoint(*pObject, m_ClickPosition))
            continue;
        pObject->Accept(this);
        m_Used.Call(this);
        // Counted after the Used handlers: with two objects hit by a first click, they read 0 and
        // then 1 from GetUseCount.
        ++m_uUseCount;
        TraceLevelEvent("BoomerUsed");
    }
}
} // namespace TD
