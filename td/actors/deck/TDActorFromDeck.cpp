/*
 * Draws the range tiles, takes an element from preview to field to removal, and reads its texts
 * and cost from the deck template. A preview is drawn by the map without being listed; EnterField
 * ends that and runs OnMapSet for the listing. Dismantle checks that a gear can be made, then
 * hands over to TurnIntoGear, which spawns it and starts the destruction. RemoveFromLevel takes
 * the element off the field. The getters allow for a missing template and then answer 0 or an
 * empty value.
 */
#include "td/actors/deck/TDActorFromDeck.h"

#include "engine/animation/Animation.h"
#include "engine/app/Localizer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Without a localizer the identifier itself comes back, so the text is not blank.
Base::CString Localize(const Base::CString& _strIdentifier)
{
    if (_strIdentifier.empty())
        return Base::CString();
    const Engine::CLocalizer* pLocalizer = GetGameServices().GetLocalizer();
    return pLocalizer != nullptr ? pLocalizer->LocalizeText(_strIdentifier) : _strIdentifier;
}
} // namespace

CTDActorFromDeck::CTDActorFromDeck(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CTDActor(_Template), m_DeckTemplate(_Template)
{
}

CTDActorFromDeck::~CTDActorFromDeck() = default;

bool CTDActorFromDeck::Update(float _fDeltaTime)
{
    if (!CTDActor::Update(_fDeltaTime))
        return false;
    // ShowRange sets 0, so a step longer than 0 seconds takes the timer below it and hides the
    // range: 0 - 0.02 gives -0.02. It then stays negative until the next ShowRange.
    if (m_fRangeTimer >= 0.0f)
        m_fRangeTimer -= _fDeltaTime;
    return true;
}

void CTDActorFromDeck::Render(Engine::CRenderTarget*& _pTarget)
{
    if (m_fRangeTimer >= 0.0f)
        DrawRange(_pTarget);
    CTDActor::Render(_pTarget);
}

void CTDActorFromDeck::DrawRange(Engine::CRenderTarget*& _pTarget)
{
    const uint32_t uRange = GetRange();
    CMap* pMap = GetMap();
    // A blocked element goes on even with a range of 0, as its own tile must still show red.
    if ((uRange == 0 && !m_bBlocked) || pMap == nullptr)
        return;
    // The quads are given in map coordinates, so the current transformation is set aside until the
    // pop.
    _pTarget->PushTransformation();
    _pTarget->SetTransformation(Maths::CTransformation());
    const Engine::CTypedResourceHandle<Engine::CMaterial> Material =
        Engine::GetResourceManager().GetNamedResource<Engine::CMaterial>("DefaultMaterial");
    const CFloat2 Half(pMap->GetTileWidth() * 0.5f, pMap->GetTileHeight() * 0.5f);
    const CFloat2 Tile(pMap->GetTileWidth(), pMap->GetTileHeight());
    if (m_bBlocked)
    {
        // The position is taken as the tile's centre: at (100, 60) with tiles of 40 by 40 the quad
        // runs from (80, 40) to (120, 80).
        const CFloat2 Corner = GetPosition() - Half;
        _pTarget->AddQuad(Maths::CRectangle(Corner, Corner + Tile), Material, CColor(1.0f, 0.1f, 0.05f, 0.6f));
    }
    Material->SetFlags(Engine::MaterialFlagAdditive);
    const CColor Color = m_bBlocked ? CColor(0.35f, 0.05f, 0.05f, 0.2f) : CColor(0.2f, 0.2f, 0.3f, 0.2f);
    if (uRange != 0)
    {
        pMap->ForEachCellInRange(GetPosition(), static_cast<float>(uRange), [&](uint8_t _uRow, uint8_t _uColumn) {
            const CFloat2 Corner = pMap->GetTileCenter(_uRow, _uColumn) - Half;
            _pTarget->AddQuad(Maths::CRectangle(Corner, Corner + Tile), Material, Color);
        });
    }
    // The material is fetched by name and not owned here, so the additive flag must not stay on it
    // for whoever draws with it next.
    Material->SetFlags(Engine::MaterialFlagNone);
    _pTarget->PopTransformation();
}

void CTDActorFromDeck::ShowUnlisted()
{
    if (CMap* pMap = GetMap())
    {
        // Removed first, so that a repeated call leaves one entry in the map's draw list, not two.
        pMap->RemoveRenderable(this);
        pMap->AddRenderable(this);
    }
}

void CTDActorFromDeck::EnterField()
{
    if (!m_bPreview)
        return;
    // Cleared before OnMapSet, which would otherwise take the element for a preview again. A
    // second call stops at the test above and lists nothing twice.
    m_bPreview = false;
    if (CMap* pMap = GetMap())
    {
        // The map's lists draw it from here.
        pMap->RemoveRenderable(this);
        OnMapSet();
    }
}

void CTDActorFromDeck::RemoveFromLevel()
{
    // Deletion waits for the map's next update or the parent's update's end.
    Despawn();
    OnRemovedFromLevel();
}

void CTDActorFromDeck::Dismantle()
{
    const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();
    // A missing manager is refused here because TurnIntoGear would go on to destroy the element
    // and leave no gear for it.
    if (pTemplate == nullptr || !pTemplate->GetGearTemplate().IsValidHandle() || !CanBeDismantled() ||
        GetGameServices().GetActorManager() == nullptr)
        return;
    TurnIntoGear();
}

void CTDActorFromDeck::TurnIntoGear()
{
    // Inactive, it is the build tool's preview, not on the field yet.
    if (IsDestroyed() || IsPendingDestruction() || !IsActive())
        return;
    const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pTemplate != nullptr && pTemplate->GetGearTemplate().IsValidHandle() && pManager != nullptr)
    {
        // Named rather than left to the gear's Start, which a kind of gear
        // may change: what the wrench leaves always rises from the tower.
        pManager->SpawnActor(SActorSpawn<CGear>{.m_Template = pTemplate->GetGearTemplate(),
                                                .m_Position = GetPosition(),
                                                .m_pMap = GetMap(),
                                                .m_pParent = GetParentActor(),
                                                .m_FirstState = [](CGear& _Gear) {
                                                    CGearStateParams Params(&_Gear);
                                                    _Gear.ChangeState<CGearSpawnFromTowerState>(Params);
                                                }});
    }
    // Outside the test above: an element with no gear to give is destroyed all the same.
    Destroy();
}

void CTDActorFromDeck::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll({BarnAnimationName, SnapOnAnimationName, SnapOffAnimationName});
}

uint32_t CTDActorFromDeck::GetCost() const
{
    const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();
    return pTemplate != nullptr ? pTemplate->GetCost() : 0;
}

// Makes one text getter per use below: _Method names it, _Member is the template field holding its
// identifier. The text is looked up on every call and not kept.
#define TD_DECK_TEXT(_Method, _Member)                                       \
    Base::CString CTDActorFromDeck::_Method() const                          \
    {                                                                        \
        const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();    \
        return pTemplate != nullptr ? Localize(pTemplate->_Member) : Base::CString(); \
    }
TD_DECK_TEXT(GetName, m_strNameIdentifier)
TD_DECK_TEXT(GetDescription, m_strDescriptionIdentifier)
TD_DECK_TEXT(GetDamageText, m_strDamageIdentifier)
TD_DECK_TEXT(GetRangeText, m_strRangeIdentifier)
TD_DECK_TEXT(GetRateText, m_strRateIdentifier)
TD_DECK_TEXT(GetCooldownText, m_strCooldownIdentifier)
TD_DECK_TEXT(GetCostText, m_strCostIdentifier)
#undef TD_DECK_TEXT

Base::CFileName CTDActorFromDeck::GetSkinName() const
{
    const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();
    const Engine::CSkinData* pSkin = pTemplate != nullptr ? pTemplate->GetSkin().Get() : nullptr;
    return pSkin != nullptr ? pSkin->GetFileName() : Base::CFileName();
}

Base::CFileName CTDActorFromDeck::GetPreviewAnimationName() const
{
    const CTDActorFromDeckTemplate* pTemplate = m_DeckTemplate.Get();
    const Engine::CAnimation* pAnimation =
        pTemplate != nullptr ? pTemplate->GetAnimation("IdlePreview").Get() : nullptr;
    return pAnimation != nullptr ? pAnimation->GetFileName() : Base::CFileName();
}
} // namespace TD
