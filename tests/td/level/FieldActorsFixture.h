// A level played by the headless game on data made in code (LevelFixture),
// with no creep due for a long time, and actors put on its field by the
// test: creeps, towers and gears made through the game's actor manager.
#pragma once

#include <memory>
#include <string>

#include "engine/resources/ResourceManager.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "tests/td/level/LevelFixture.h"

namespace LevelTest
{
inline CFloat2 TileCenter(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}

class FieldActorsFixture : public LevelFixture
{
protected:
    static constexpr uint32_t GearValue = 3;

    void SetUp() override
    {
        LevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_GearTemplate = Engine::GetResourceManager().GetNamedResource<TD::CGearTemplate>("Data/FieldTest/Gear.ahstemplate");
        m_GearTemplate->SetClassName("Gear");
        TD::CGearParams Params;
        Params.m_uGearValue = GearValue;
        Params.m_fLifeTime = 100.0f;
        m_GearTemplate->SetParams(Params);
        m_GearTemplate->SetLoaded();
        m_TowerTemplate = Engine::GetResourceManager().GetNamedResource<TD::CTowerTemplate>("Data/FieldTest/Tower.ahstemplate");
        m_TowerTemplate->SetClassName("CannonTower");
        m_TowerTemplate->SetParams(TD::CTowerParams());
        m_TowerTemplate->SetLoaded();
    }

    // The level set up, its first wave far off.
    void PlayQuietLevel()
    {
        SLevelSpec Spec;
        Spec.m_Waves = {{1000.0f}};
        ASSERT_NE(StartLevel(Spec), nullptr);
        ASSERT_NE(Level()->GetMap(), nullptr);
    }
    TD::CMap& Field() { return *Level()->GetMap(); }

    // Created through the game's manager, activated, put on the field at the
    // position, started and made a child of the field.
    template <class T>
    T* Place(const Engine::CResourceHandle& _Template, const CFloat2& _Position)
    {
        std::unique_ptr<T> pActorOwned = Game().GetActorManager()->CreateActor<T>(_Template);
        T* pActor = pActorOwned.get();
        EXPECT_NE(pActor, nullptr);
        if (pActor == nullptr)
            return nullptr;
        pActor->Activate();
        pActor->SetMap(&Field());
        pActor->SetPosition(_Position);
        pActor->Start();
        Field().AddChildActor(std::move(pActorOwned));
        return pActor;
    }
    TD::CCreep* PlaceCreep(const CFloat2& _Position) { return Place<TD::CCreep>(m_CreepTemplate, _Position); }
    TD::CTower* PlaceTower(const CFloat2& _Position) { return Place<TD::CTower>(m_TowerTemplate, _Position); }
    TD::CGear* PlaceGear(const CFloat2& _Position) { return Place<TD::CGear>(m_GearTemplate, _Position); }

    Engine::CTypedResourceHandle<TD::CGearTemplate> m_GearTemplate;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_TowerTemplate;
};
} // namespace LevelTest
