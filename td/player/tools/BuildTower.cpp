#include "td/player/tools/BuildTower.h"

#include "engine/resources/data/SkinData.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/field/MapLevel.h"
#include "td/player/Player.h"

namespace TD
{
namespace
{
constexpr STileCoord NoTile{255, 255};
} // namespace

CBuildTower::CBuildTower(CTYXPlayer* _pPlayer) : CPlayerSkill(_pPlayer) {}

CBuildTower::~CBuildTower()
{
    m_ElementBuilt.RemoveAllSubscribers();
}

CTDActorFromDeck* CBuildTower::GetPreview() const
{
    return static_cast<CTDActorFromDeck*>(m_Preview.Get());
}

void CBuildTower::ForgetPreview()
{
    m_Preview = Base::CHandle<Base::CActor>();
    m_bBuildable = false;
    m_Tile = NoTile;
}

Base::CActor* CBuildTower::GetLevelActor() const
{
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return nullptr;
    if (pMap->GetLevel() != nullptr)
        return pMap->GetLevel()->AsActor();
    return pMap;
}

void CBuildTower::SetTemplate(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
{
    Base::Assert(_Template.IsValidHandle(), "_pElementTemplate.IsValidHandle()", "", 0);
    m_Template = _Template;
}

void CBuildTower::OnGrabbed()
{
    const uint32_t uSerial = GetHoldSerial();
    CPlayerSkill::OnGrabbed();
    // Dropped meanwhile (a locked tool drops itself), perhaps taken again by
    // a handler of that drop, which made its own preview: nothing is left to do.
    if (GetHoldSerial() != uSerial)
        return;
    if (!m_Template.IsValidHandle())
        Base::FatalError("m_CurrentElementTemplate.IsValidHandle()",
                         "Tower template have to be set before using BuildTowerSkill");
    CreatePreview();
    Base::CActor::Activate();
}

void CBuildTower::CreatePreview()
{
    // The element becomes the pointer only with its "CursorAnim": a skin with
    // nothing to play draws nothing, and the player would lose the pointer.
    // The snapped preview shows the element either way.
    const CTDActorFromDeckTemplate* pTemplate = m_Template.Get();
    if (pTemplate != nullptr && pTemplate->GetAnimation("CursorAnim").IsValidHandle())
        SetCursor(pTemplate->GetSkin(), pTemplate->GetAnimation("CursorAnim"));
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    CMap* pMap = GetMap();
    Base::CActor* pLevel = GetLevelActor();
    if (pManager == nullptr || pMap == nullptr || pLevel == nullptr)
        return;
    const bool bOnMap = pMap->IsValidTile(m_Tile);
    CTDActorFromDeck* pPreview = pManager->SpawnActor(SActorSpawn<CTDActorFromDeck>{
        .m_Template = m_Template,
        .m_Position = bOnMap ? pMap->GetTileCenter(m_Tile.m_uRow, m_Tile.m_uColumn)
                             : CFloat2(OffMapCoordinate, OffMapCoordinate),
        .m_pMap = pMap,
        .m_pParent = pLevel,
        .m_Prepare = [](CTDActorFromDeck& _Element) { _Element.MakePreview(); },
        .m_bActive = false});
    m_Preview = Base::CHandle<Base::CActor>(pPreview);
}

void CBuildTower::DestroyPreview()
{
    CTDActorFromDeck* pPreview = GetPreview();
    if (pPreview == nullptr)
        return;
    // Forgotten before it goes: a handler of its going may take the tool
    // again, and the preview that makes is the tool's.
    m_Preview.Reset();
    pPreview->Despawn();
}

bool CBuildTower::OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& /*_Delta*/)
{
    m_Position = _Mouse.GetPosition();
    const CMap* pMap = GetMap();
    m_Tile = pMap != nullptr ? pMap->GetTileCoord(m_Position, false) : NoTile;
    return true;
}

bool CBuildTower::Update(float _fDeltaTime)
{
    if (!CPlayerSkill::Update(_fDeltaTime))
        return false;
    m_bBuildable = false;
    CTDActorFromDeck* pPreview = GetPreview();
    CMap* pMap = GetMap();
    if (pPreview == nullptr || pMap == nullptr || !pMap->IsValidTile(m_Tile))
    {
        if (pPreview != nullptr)
            pPreview->SetPosition(CFloat2(OffMapCoordinate, OffMapCoordinate));
        return true;
    }
    m_Position = pMap->GetTileCenter(m_Tile.m_uRow, m_Tile.m_uColumn);
    pPreview->SetPosition(m_Position);
    m_bBuildable = IsBuildableOn(m_Tile);
    pPreview->SetAnimation(m_bBuildable ? CTDActorFromDeck::SnapOnAnimationName : CTDActorFromDeck::SnapOffAnimationName);
    // The range shows on a tile the element may not go on as well, in red:
    // the player sees what a tower there would cover while looking for a
    // place next to it.
    pPreview->SetBlocked(!m_bBuildable);
    pPreview->ShowRange();
    return true;
}

bool CBuildTower::IsBuildableOn(const STileCoord& _Tile) const
{
    const CTDActorFromDeckTemplate* pTemplate = m_Template.Get();
    const CMap* pMap = GetMap();
    if (pTemplate == nullptr || pMap == nullptr || !pMap->IsValidTile(_Tile))
        return false;
    const CTile* pTile = pMap->GetTile(_Tile.m_uRow, _Tile.m_uColumn);
    const uint32_t uFlags = pTile != nullptr ? pTile->GetFlags() : 0;
    if ((uFlags & pTemplate->GetCanBeBuiltOn()) == 0 || (uFlags & pTemplate->GetCannotBeBuiltOn()) != 0)
        return false;
    const CTDActorFromDeck* pPreview = GetPreview();
    if (pTemplate->IsBuiltOnEmptyTile())
    {
        const Maths::CRectangle Rect = pMap->GetTileRect(_Tile.m_uRow, _Tile.m_uColumn);
        for (const CTDActor* pActor : pMap->GetActorsOnTile(_Tile.m_uRow, _Tile.m_uColumn))
        {
            if (pActor == pPreview || pActor->IsFullyGrown())
                continue;
            const CFloat2& Position = pActor->GetPosition();
            // The border counts as inside.
            if (Position.x >= Rect.m_Min.x && Position.x <= Rect.m_Max.x && Position.y >= Rect.m_Min.y &&
                Position.y <= Rect.m_Max.y)
                return false;
        }
    }
    return pPreview == nullptr || pPreview->CanBeBuiltOn(_Tile);
}

bool CBuildTower::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (_Button == Engine::MouseButton::LeftButton)
    {
        m_Position = _Mouse.GetPosition();
        UpdateIfActive();
        return true;
    }
    return _Button == Engine::MouseButton::RightButton;
}

void CBuildTower::Apply()
{
    CMap* pMap = GetMap();
    CTDActorFromDeck* pPreview = GetPreview();
    if (!m_bBuildable || pMap == nullptr || pPreview == nullptr)
        return;
    const STileCoord Tile = pMap->GetTileCoord(pPreview->GetPosition(), false);
    if (CTile* pTile = pMap->IsValidTile(Tile) ? pMap->GetTile(Tile.m_uRow, Tile.m_uColumn) : nullptr)
        pTile->ApplyTool(this);
}

void CBuildTower::BuildOn(CTile* /*_pTile*/)
{
    CTDActorFromDeck* pElement = GetPreview();
    if (!m_bBuildable || pElement == nullptr)
        return;
    // The field's from here, forgotten before anything is told: the
    // handlers of its start, of the cogs paid and of the build (the hand
    // answers the build by dropping the tool) may drop the tool or take it
    // again, and a drop takes away only the preview the tool still knows.
    const uint32_t uCost = m_Template.IsValidHandle() ? m_Template->GetCost() : 0;
    ForgetPreview();
    Base::CActor::Deactivate();
    pElement->Activate();
    // Only now is it on the field: listed, told created, counted built.
    pElement->EnterField();
    // A handler of its creation may have sent it away already.
    if (!pElement->IsPendingDestruction())
        pElement->Start();
    // No test of the count: the scripts that offer the slot decide whether
    // the player can afford it, and a short count pays nothing.
    GetPlayer()->RemoveCogs(uCost);
    m_ElementBuilt.Call(this, pElement);
}

void CBuildTower::OnDropped()
{
    if (GetPreview() != nullptr)
    {
        DestroyPreview();
        ForgetPreview();
    }
    Base::CActor::Deactivate();
}

void CBuildTower::OnReleased()
{
    DestroyPreview();
    Base::CActor::Deactivate();
}

void CBuildTower::Reset()
{
    CPlayerSkill::Reset();
    ForgetPreview();
}

void CBuildTower::Deactivate()
{
    CPlayerSkill::Deactivate();
    // Locked or switched off in the hand (a script may do either), the tool
    // takes its preview away as a drop does: left behind, it would stand on
    // its tile for the rest of the level, counted with the towers. All is
    // forgotten before the preview goes, so that what a handler of its going
    // gives the tool (a template, a new preview) stays.
    CTDActorFromDeck* pPreview = GetPreview();
    ForgetPreview();
    m_Template = Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>();
    if (pPreview != nullptr)
        pPreview->Despawn();
}
} // namespace TD
