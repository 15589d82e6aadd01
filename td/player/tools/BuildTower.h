// The tool that puts deck elements on the map. While held, an inactive
// preview of the element follows the pointer, snapped to the centre of the
// tile under it, and shows whether it may be built there; a left click on a
// buildable tile turns the preview into the live element, takes its cost
// from the player's cogs and raises ElementBuilt.
#pragma once

#include "base/Event.h"
#include "base/Handle.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/templates/ActorTemplate.h"
#include "td/player/tools/PlayerSkill.h"

namespace TD
{
class CTDActorFromDeck;

class CBuildTower : public CPlayerSkill
{
    BASE_DECLARE_TYPE(CBuildTower, CPlayerSkill)
public:
    using ElementBuiltEvent = Base::CEvent<void(CBuildTower*, CTDActorFromDeck*)>;

    // Where the preview waits while the pointer is off the map.
    static constexpr float OffMapCoordinate = -500.0f;

    explicit CBuildTower(CTYXPlayer* _pPlayer);
    ~CBuildTower() override;

    // Snapping and the build test, each frame while unlocked and active.
    bool Update(float _fDeltaTime) override;
    // States popped, locked, no preview (one still there stays with the level).
    void Reset() override;
    // A tile the tool is applied to: BuildOn.
    void UseOn(CTile* _pTile) override { BuildOn(_pTile); }
    // Builds the preview where it stands when the last test said so: it is
    // started, paid for and handed on through ElementBuilt.
    void BuildOn(CTile* _pTile);
    bool OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& _Delta) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    // Lock goes through it too: the preview goes, and the template.
    void Deactivate() override;

    // An invalid handle is reported and stored anyway.
    void SetTemplate(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& GetTemplate() const { return m_Template; }
    // Null once the level let it go.
    CTDActorFromDeck* GetPreview() const;
    bool IsBuildable() const { return m_bBuildable; }
    const STileCoord& GetTile() const { return m_Tile; }
    const CFloat2& GetPosition() const { return m_Position; }

    // The tile's flags against the template's, then, when the element needs
    // an empty tile, the actors standing inside the tile's rectangle, then
    // the element's own test.
    bool IsBuildableOn(const STileCoord& _Tile) const;

    void RegisterToEventElementBuilt(ElementBuiltEvent::Subscriber* _pS) { m_ElementBuilt.AddSubscriber(_pS); }
    void UnregisterFromEventElementBuilt(ElementBuiltEvent::Subscriber* _pS) { m_ElementBuilt.RemoveSubscriber(_pS); }

protected:
    // Fatal without a template.
    void OnGrabbed() override;
    void OnDropped() override;
    void OnReleased() override;
    void Apply() override;

private:
    void CreatePreview();
    // Deactivated, out of the level and destroyed.
    void DestroyPreview();
    void ForgetPreview();
    // Where the level keeps its actors: the level, or the map without one.
    Base::CActor* GetLevelActor() const;

    ElementBuiltEvent m_ElementBuilt;
    Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> m_Template;
    CFloat2 m_Position;
    STileCoord m_Tile{255, 255};
    // The level's actor tree owns the preview.
    Base::CHandle<Base::CActor> m_Preview;
    bool m_bBuildable = false;
};
} // namespace TD
