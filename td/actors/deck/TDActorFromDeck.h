// The base of what the player places from the deck: towers and deck
// objects. It can show its range, says where it may be built and whether
// it can be dismantled, and starts its own destruction.
#pragma once

#include <cstdint>

#include "td/actors/TDActor.h"
#include "td/data/map/MapData.h"

namespace TD
{
class CTDActorFromDeck : public CTDActor
{
    BASE_DECLARE_TYPE(CTDActorFromDeck, CTDActor)
public:
    explicit CTDActorFromDeck(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);
    ~CTDActorFromDeck() override;

    bool Update(float _fDeltaTime) override;

    virtual void ShowRange() { m_fRangeTimer = 0.0f; }
    virtual void HideRange() { m_fRangeTimer = -1.0f; }
    // The build tool's last test.
    virtual bool CanBeBuiltOn(const STileCoord& /*_Tile*/) const { return true; }
    // Whole tiles.
    virtual uint32_t GetRange() const = 0;
    virtual bool CanBeDismantled() const { return true; }
    bool IsDestroyed() const { return m_bDestroyed; }
    float GetRangeTimer() const { return m_fRangeTimer; }
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& GetDeckTemplate() const { return m_DeckTemplate; }

protected:
    void SetDestroyed() { m_bDestroyed = true; }

private:
    bool m_bDestroyed = false;
    // -1: the range is hidden.
    float m_fRangeTimer = -1.0f;
    Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> m_DeckTemplate;
};
} // namespace TD
