#include "td/actors/deck/AcidTrap.h"

#include <vector>

#include "engine/resources/ResourceManager.h"
#include "game/modifiers/ModifierFactory.h"
#include "game/params/GameParams.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/level/Map.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamZoneRadius = 41;
constexpr uint32_t ParamZoneLife = 42;
// Game resource path ids.
constexpr uint32_t PathZoneEffect = 10;
constexpr uint32_t PathZoneModifier = 11;
// Under the actors.
constexpr int32_t ZoneEffectLayer = 5;
} // namespace

// An effect that ends by itself is deleted by the effect manager: the zone
// must hear of it, or it would delete it a second time.
class CAcidVfx : public CTyxVfx
{
public:
    CAcidVfx(CAcidZone* _pZone, CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data)
        : CTyxVfx(_pMap, _Data, ZoneEffectLayer), m_pZone(_pZone)
    {
    }
    void Release() { m_pZone = nullptr; }

protected:
    void OnStopped() override
    {
        CTyxVfx::OnStopped();
        if (m_pZone != nullptr)
            m_pZone->ForgetEffect();
        m_pZone = nullptr;
    }

private:
    CAcidZone* m_pZone;
};

bool CAcidTrap::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    if (m_fExplosionTimer < 0.0f)
    {
        if (FindNearestCreepOnTile() != nullptr)
            Trigger();
        return true;
    }
    m_fExplosionTimer -= _fDeltaTime;
    if (m_fExplosionTimer <= 0.0f)
    {
        RemoveSelf();
        return false;
    }
    return true;
}

void CAcidTrap::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation("Idle");
}

void CAcidTrap::Trigger()
{
    // The map owns the zone.
    if (CMap* pMap = GetMap())
        new CAcidZone(GetPosition(), pMap);
    m_fExplosionTimer = SetAnimation("Explosion");
}

CAcidZone::CAcidZone(const CFloat2& _Position, CMap* _pMap) : m_pMap(_pMap), m_Position(_Position)
{
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    m_VfxData = Resources.LoadResource(Game::GetGameResourcePath(PathZoneEffect));
    m_ModifierData = Resources.LoadResource(Game::GetGameResourcePath(PathZoneModifier));
    m_pMap->AddZone(this);
    if (m_VfxData.IsValidHandle())
    {
        m_pEffect = new CAcidVfx(this, m_pMap, m_VfxData);
        m_pEffect->SetPosition(m_Position.x, m_Position.y);
        m_pEffect->Play();
    }
}

CAcidZone::~CAcidZone()
{
    if (m_pEffect != nullptr)
    {
        m_pEffect->Release();
        delete m_pEffect;
    }
}

bool CAcidZone::Update(float _fDeltaTime)
{
    m_fElapsed += _fDeltaTime;
    // Read at each use, so that a change of the parameters shows at once.
    if (Game::GetGameParam(ParamZoneLife) <= m_fElapsed)
    {
        m_pMap->RemoveZone(this);
        return false;
    }
    if (!m_ModifierData.IsValidHandle() || !m_ModifierData->IsLoaded())
        return true;
    const float fRadius = Game::GetGameParam(ParamZoneRadius);
    m_pMap->ForEachCellInRange(m_Position, fRadius, [&](uint8_t _uRow, uint8_t _uColumn) {
        for (CCreep* pCreep : m_pMap->GetCreepsOnTile(_uRow, _uColumn))
            if (Game::CModifier* pModifier = Game::CModifierFactoryManager::GetInstance().CreateModifier(m_ModifierData))
                pCreep->AddModifier(pModifier);
    });
    return true;
}
} // namespace TD
