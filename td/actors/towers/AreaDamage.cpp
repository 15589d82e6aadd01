#include "td/actors/towers/AreaDamage.h"

#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
void PlaceModifiers(const CTDActorFromDeckTemplate& _Template, CTDActor* _pTarget)
{
    for (const auto& Modifier : _Template.GetModifiersToPlace())
        if (std::unique_ptr<Game::CModifier> pModifier = GetGameServices().CreateModifier(Modifier))
            _pTarget->AddModifier(std::move(pModifier));
}

void ApplyAreaDamage(const CMap& _Map, const CFloat2& _Center, float _fRange, const CAreaDamage& _Area)
{
    const CTowerTemplate* pTemplate = _Area.m_TowerTemplate.Get();
    _Map.ForEachCellInRange(_Center, _fRange, [&](uint8_t _uRow, uint8_t _uColumn) {
        // A copy: a creep the damage kills may leave the tile meanwhile, and
        // a handler of its death may send another away, which is then out
        // of play and takes nothing more.
        const std::vector<CCreep*> Creeps = _Map.GetCreepsOnTile(_uRow, _uColumn).ToVector();
        for (CCreep* pCreep : Creeps)
        {
            if (pCreep->IsOutOfPlay() || pCreep->IsDespawning() || pCreep->GetHitMarker() != 0 || !pCreep->Collides(_Area.m_Circle) ||
                pCreep->HasShield())
                continue;
            pCreep->SetHitMarker(1);
            pCreep->Damage(_Area.m_fDamage);
            // Killed by it, out of play: no modifier lands on the dead.
            if (pTemplate != nullptr && !pCreep->IsOutOfPlay())
                PlaceModifiers(*pTemplate, pCreep);
        }
    });
}

void CHitMarks::Mark(CCreep* _pCreep)
{
    _pCreep->SetHitMarker(1);
    m_Marked.emplace_back(static_cast<Base::CActor*>(_pCreep));
}

CHitMarks::~CHitMarks()
{
    for (const Base::CHandle<Base::CActor>& Marked : m_Marked)
        if (Base::CActor* pActor = Marked.Get())
            static_cast<CCreep*>(pActor)->SetHitMarker(0);
}

void ClearAreaDamageMarks(const CMap& _Map, const CFloat2& _Center, float _fRange)
{
    _Map.ForEachCellInRange(_Center, _fRange, [&](uint8_t _uRow, uint8_t _uColumn) {
        for (CCreep* pCreep : _Map.GetCreepsOnTile(_uRow, _uColumn))
            pCreep->SetHitMarker(0);
    });
}
} // namespace TD
