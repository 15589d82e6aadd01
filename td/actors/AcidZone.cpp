#include "td/actors/AcidZone.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/animation/Vfx.h"
#include "engine/resources/data/VfxData.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
float Radius()
{
    return GetGameServices().GetGameParam(CAcidZone::RadiusParam);
}

float Life()
{
    return GetGameServices().GetGameParam(CAcidZone::LifeParam);
}

// The zone's effect forgets itself in the zone once it leaves the field:
// played out, it goes to the effect manager; deleted, it is gone.
class CAcidVfx final : public CTyxVfx
{
public:
    CAcidVfx(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, int32_t _iLayer,
             CTyxVfx** _ppSlot)
        : CTyxVfx(_pMap, _Data, _iLayer), m_ppSlot(_ppSlot)
    {
    }
    ~CAcidVfx() override { Forget(); }

    void Forget()
    {
        if (m_ppSlot != nullptr && *m_ppSlot == this)
            *m_ppSlot = nullptr;
        m_ppSlot = nullptr;
    }

protected:
    void OnStopped() override
    {
        CTyxVfx::OnStopped();
        Forget();
    }

private:
    CTyxVfx** m_ppSlot;
};
} // namespace

CAcidZone::CAcidZone(const CFloat2& _Position, CMap* _pMap) : m_pMap(_pMap), m_Position(_Position)
{
    m_ModifierData = Engine::CTypedResourceHandle<Game::CModifierData>(GetGameServices().LoadGameResource(ModifierPath));
    if (m_pMap == nullptr)
        return;
    const Engine::CTypedResourceHandle<Engine::CVfxData> Effect(GetGameServices().LoadGameResource(EffectPath));
    if (Effect.IsValidHandle())
    {
        // Played out, the effect goes with the effect manager; the map takes
        // any still playing when it goes.
        CTyxVfx* pEffect = CreateMapEffect<CAcidVfx>(*m_pMap, Effect, EffectLayer, &m_pEffect);
        m_pEffect = pEffect;
        pEffect->SetPosition(m_Position.x, m_Position.y);
        pEffect->Play();
    }
}

CAcidZone::~CAcidZone()
{
    // Still playing, the effect is its map's, which ends it at once.
    if (CTyxVfx* pEffect = std::exchange(m_pEffect, nullptr))
    {
        static_cast<CAcidVfx*>(pEffect)->Forget();
        if (CMap* pMap = pEffect->GetMap())
            pMap->EndEffect(pEffect);
    }
}

bool CAcidZone::Update(float _fDeltaTime)
{
    m_fElapsed += _fDeltaTime;
    if (Life() <= m_fElapsed)
    {
        if (m_pMap != nullptr)
            m_pMap->RemoveZone(this);
        return false;
    }
    const Game::CModifierData* pData = m_ModifierData.Get();
    if (m_pMap == nullptr || pData == nullptr || !m_ModifierData->IsLoaded() || !m_pMap->HasGrid())
        return true;
    // Each creep once however many of the tiles it covers, in the order met:
    // a crowd in the acid costs in step with its size.
    std::vector<CCreep*> Creeps;
    std::unordered_set<const CCreep*> Met;
    m_pMap->ForEachCellInRange(m_Position, Radius(), [&](uint8_t _uRow, uint8_t _uColumn) {
        for (CCreep* pCreep : m_pMap->GetCreepsOnTile(_uRow, _uColumn))
            if (Met.insert(pCreep).second)
                Creeps.push_back(pCreep);
    });
    for (CCreep* pCreep : Creeps)
        pCreep->AddModifier(GetGameServices().CreateModifier(m_ModifierData));
    return true;
}
} // namespace TD
