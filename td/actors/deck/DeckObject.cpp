#include "td/actors/deck/DeckObject.h"

#include "td/actors/FamilyFactories.h"
#include "td/level/Map.h"

namespace TD
{
CDeckObject::~CDeckObject()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveDeckObject(this);
}

void CDeckObject::Accept(CPlayerSkill* /*_pTool*/) {}

void CDeckObject::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddDeckObject(this, GetPosition());
}

void CDeckObject::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->AddDeckObject(this, _New);
}

void CDeckObject::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0x8000u);
}

// No deck object kind is built yet.
void RegisterDeckFactories(CTDActorManager& /*_Manager*/) {}
} // namespace TD
