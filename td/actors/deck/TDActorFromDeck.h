// The base of what the player places from the deck: towers and deck
// objects. It can show its range for a frame, says where it may be built and
// whether it can be dismantled, gives scripts its template's texts, starts
// its own destruction and leaves the level when that has played.
#pragma once

#include <cstdint>

#include "base/FileName.h"
#include "base/String.h"
#include "td/actors/TDActor.h"
#include "td/data/map/MapData.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CTDActorFromDeck : public CTDActor
{
    BASE_DECLARE_TYPE(CTDActorFromDeck, CTDActor)
public:
    // Played on the element as the barn shows it, and as the build tool's
    // preview over a tile it may, or may not, be built on.
    static constexpr const char* BarnAnimationName = "IdleBarn";
    static constexpr const char* SnapOnAnimationName = "SnapOn";
    static constexpr const char* SnapOffAnimationName = "SnapOff";

    explicit CTDActorFromDeck(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);
    ~CTDActorFromDeck() override;

    // The range timer falls after the actor's update: a range shown before
    // the update is gone by the next draw.
    bool Update(float _fDeltaTime) override;

    // For the frame of the call only; callers call it every frame.
    virtual void ShowRange() { m_fRangeTimer = 0.0f; }
    virtual void HideRange() { m_fRangeTimer = -1.0f; }
    // A preview over a tile it may not be built on: its range shows in red,
    // and its own tile in a red strong enough to read under a small element.
    void SetBlocked(bool _bBlocked) { m_bBlocked = _bBlocked; }
    bool IsBlocked() const { return m_bBlocked; }
    // The build tool's last test.
    virtual bool CanBeBuiltOn(const STileCoord& /*_Tile*/) const { return true; }
    // Whole tiles.
    virtual uint32_t GetRange() const = 0;
    virtual bool CanBeDismantled() const { return true; }
    // The barn's and the build tool's, on an element made for them.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    bool IsDestroyed() const { return m_bDestroyed; }
    float GetRangeTimer() const { return m_fRangeTimer; }
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& GetDeckTemplate() const { return m_DeckTemplate; }

    // The range first while it shows, then the actor.
    void Render(Engine::CRenderTarget*& _pTarget) override;
    // One additive quad per tile in range; nothing for a range of 0.
    void DrawRange(Engine::CRenderTarget*& _pTarget);
    // The states popped, the element gone from the field (deleted at the
    // map's next update, or by its parent's), then the removal hook.
    void RemoveFromLevel();
    // The wrench: a gear from the template's gear takes the element's place,
    // which starts its destruction. Nothing without a gear template or when
    // the element refuses.
    void Dismantle();
    // The same whatever state the element is in (the boss's clearing): the
    // gear when the template names one, then the destruction. An element
    // whose destruction has begun is left to it: it gives no second gear.
    // The build tool's preview (inactive) is no element of the field: it
    // stays as it is.
    virtual void TurnIntoGear();

    // The build tool's preview is shown on its map but listed there nowhere:
    // no finder sees it, and nothing counts it as created or built, until
    // the tool builds it. Marked before it is given the map.
    void MakePreview() { m_bPreview = true; }
    bool IsPreview() const { return m_bPreview; }
    // Built: listed on its map from here on, which tells it created.
    void EnterField();

    // Localized texts of the template; empty for an empty identifier.
    uint32_t GetCost() const;
    Base::CString GetName() const;
    Base::CString GetDescription() const;
    Base::CString GetDamageText() const;
    Base::CString GetRangeText() const;
    Base::CString GetRateText() const;
    Base::CString GetCooldownText() const;
    Base::CString GetCostText() const;
    Base::CFileName GetSkinName() const;
    // Empty when the template has no "IdlePreview".
    Base::CFileName GetPreviewAnimationName() const;

protected:
    void SetDestroyed() { m_bDestroyed = true; }
    // From OnMapSet: a preview is drawn by the map (once, however often
    // the map is set), and listed by nothing.
    void ShowUnlisted();
    virtual void OnRemovedFromLevel() {}

private:
    bool m_bDestroyed = false;
    // -1: the range is hidden.
    float m_fRangeTimer = -1.0f;
    bool m_bBlocked = false;
    bool m_bPreview = false;
    Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> m_DeckTemplate;
};
} // namespace TD
