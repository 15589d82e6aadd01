// What the tests of the tower kinds add to the towers' fixture: the game
// parameters and effect paths the kinds read, set to test values, templates
// of a kind by its class name, and kinds made directly for the tests that
// raise their animation events by hand (the fixture's skins have none).
#pragma once

#include <memory>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/resources/data/VfxData.h"
#include "td/actors/towers/Producers.h"
#include "tests/td/actors/towers/TowerFixture.h"

namespace TowerTest
{
enum KindParam : uint32_t
{
    StoveFrostSpeed = 14,
    HeatLevel1 = 31,
    HeatLevel2 = 32,
    FlameCoolTime = 33,
    FlameLevel1 = 34,
    FlameLevel2 = 35,
    FewGenerators = 36,
    ManyGenerators = 37,
    DelayFew = 38,
    DelayMany = 39,
    DelayMost = 40,
    TankSpeed = 46,
    TankSpeedOverclocked = 47,
    DischargeLevel1 = 50,
    DischargeLevel2 = 51,
    ChargeFirst = 52,
    Charge = 53,
    LightningUnit = 63,
};
// Game resource paths of the flames (13 to 15), the lightning and its
// discharges.
constexpr uint32_t FirstEffectPath = 13;
constexpr uint32_t LastEffectPath = 18;

// A kind whose animation events the test raises.
template <class TKind>
class TEventKind : public TKind
{
public:
    using TKind::TKind;
    void RaiseDoEvent()
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = Engine::AnimationMessageType::DoEvent;
        this->OnAnimationMessage(Message);
    }
};

class TowerKindsFixture : public TowerFixture
{
protected:
    void SetUp() override
    {
        TowerFixture::SetUp();
        Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
        while (pParams->GetData()->GetCount() <= LightningUnit)
            pParams->AddParam("TestPadding", 0.0f);
        const std::pair<uint32_t, float> aValues[] = {
            {StoveFrostSpeed, 0.25f}, {HeatLevel1, 1.0f},    {HeatLevel2, 1.0f},     {FlameCoolTime, 2.0f},
            {FlameLevel1, 2.0f},      {FlameLevel2, 3.0f},   {FewGenerators, 2.0f},  {ManyGenerators, 4.0f},
            {DelayFew, 1.0f},         {DelayMany, 1.5f},     {DelayMost, 2.0f},      {TankSpeed, 2.0f},
            {TankSpeedOverclocked, 3.0f}, {DischargeLevel1, 5.0f}, {DischargeLevel2, 10.0f}, {ChargeFirst, 2.0f},
            {Charge, 3.0f},           {LightningUnit, 50.0f},
        };
        for (const auto& [uId, fValue] : aValues)
            SetGameParam(uId, fValue);
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        while (pPaths->GetData()->GetCount() <= LastEffectPath)
            pPaths->AddPath("TestPadding", Base::CFileName("Data/Unused.ahsvfx"));
        // Left unloaded: the effects exist and take their placement, but
        // never play or draw.
        for (uint32_t uPath = FirstEffectPath; uPath <= LastEffectPath; ++uPath)
        {
            const std::string strName = "Data/Fx/Test" + std::to_string(uPath) + ".ahsvfx";
            m_Effects.push_back(Resources().GetNamedResource<Engine::CVfxData>(strName));
            pPaths->GetData()->SetPath(uPath, Base::CFileName(strName.c_str()));
        }
    }
    void TearDown() override
    {
        TowerFixture::TearDown();
        m_Effects.clear();
    }

    static TD::CTowerParams MakeKindParams(int32_t _iPower, uint32_t _uRange, float _fDelay)
    {
        TD::CTowerParams Params;
        Params.m_iImpactPower = _iPower;
        Params.m_iAOEPower = 0;
        Params.m_uRange = _uRange;
        Params.m_fShootingDelay = _fDelay;
        Params.m_fOverclockDuration = 100.0f;
        Params.m_fDownDuration = 10.0f;
        return Params;
    }
    // A template of the class, named after it.
    Engine::CTypedResourceHandle<TD::CTowerTemplate> MakeKind(
        const char* _szClassName, const TD::CTowerParams& _Params,
        std::initializer_list<std::pair<const char*, float>> _Animations = {})
    {
        const std::string strName = std::string(_szClassName) + ".ahstowertemplate";
        auto Template = MakeTemplate<TD::CTowerTemplate>(strName, _szClassName, _Animations);
        Template->SetParams(_Params);
        Template->SetCollisionData(MakeSquare(strName + ".ahs2dcollision", 30.0f));
        return Template;
    }
    // Made here rather than by the factory, then placed as Place does.
    template <class T>
    T* PlaceMade(const Engine::CTypedResourceHandle<TD::CTowerTemplate>& _Template, const CFloat2& _Position)
    {
        auto pTower = std::make_unique<T>(_Template);
        T* pPlaced = pTower.get();
        pPlaced->Activate();
        pPlaced->SetMap(m_pMap.get());
        pPlaced->SetPosition(_Position);
        pPlaced->Start();
        m_pMap->AddChildActor(std::move(pTower));
        return pPlaced;
    }

    std::vector<Engine::CTypedResourceHandle<Engine::CVfxData>> m_Effects;
};
} // namespace TowerTest
