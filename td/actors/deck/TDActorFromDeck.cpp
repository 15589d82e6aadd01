#include "td/actors/deck/TDActorFromDeck.h"

namespace TD
{
CTDActorFromDeck::CTDActorFromDeck(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CTDActor(_Template), m_DeckTemplate(_Template)
{
}

CTDActorFromDeck::~CTDActorFromDeck() = default;

bool CTDActorFromDeck::Update(float _fDeltaTime)
{
    if (!CTDActor::Update(_fDeltaTime))
        return false;
    if (m_fRangeTimer >= 0.0f)
        m_fRangeTimer -= _fDeltaTime;
    return true;
}
} // namespace TD
