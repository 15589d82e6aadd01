// What the tests of the player, its hand and its tools stand on: the actor
// fixture's map and actor manager, a player given that map, the game's
// answers given by the test through the fake services (no cursor or sound
// unless a test adds them, a cow-bell radius of 1, the fixed files made in
// code, a recording event tracer), a mouse the test moves and presses, and a
// recorder for any event.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "tests/td/actors/ActorFixture.h"
#include "tests/td/field/FakeGameServices.h"

namespace PlayerTest
{
// Calls a function for every event it hears.
template <class Sig>
class TRecorder;
template <class R, class... Args>
class TRecorder<R(Args...)> : public Base::CEventSubscriber<R(Args...)>
{
public:
    TRecorder() = default;
    explicit TRecorder(std::function<void(Args...)> _Function) : m_Function(std::move(_Function)) {}
    R Call(Args... _Args) override
    {
        ++m_iCalls;
        if (m_Function)
            m_Function(_Args...);
        return R();
    }
    int m_iCalls = 0;

private:
    std::function<void(Args...)> m_Function;
};

class PlayerFixture : public ActorTest::ActorFixture
{
protected:
    PlayerFixture()
    {
        m_Services.m_pManager = &m_Manager;
        m_Services.m_Params[CowBellRadiusParam] = 1.0f;
        MakeMap(6, 8);
        m_pPlayer = std::make_unique<TD::CTYXPlayer>();
        m_pPlayer->SetMap(m_pMap.get());
        m_Cannon = MakeTemplate<TD::CTowerTemplate>("Data/Cannon.ahstemplate", "CannonTower");
        m_Cannon->AddCanBeBuiltOn(TD::CTileFlag::Buildable().GetValue());
        m_Cannon->AddCannotBeBuiltOn(TD::CTileFlag::Path().GetValue());
        m_Cannon->SetCost(30);
        for (uint8_t uRow = 0; uRow < m_pMap->GetRowCount(); ++uRow)
            for (uint8_t uColumn = 0; uColumn < m_pMap->GetColumnCount(); ++uColumn)
                m_pMap->GetTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Buildable());
    }
    ~PlayerFixture() override
    {
        // The trail and the preview go with the map: the player lets go first.
        m_pPlayer->SetMap(nullptr);
        m_pPlayer.reset();
    }

    TD::CTYXPlayer& Player() { return *m_pPlayer; }
    TD::CPointer& Hand() { return *m_pPlayer->GetPlayerHand(); }
    Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> Cannon() const
    {
        return Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(m_Cannon);
    }

    // The hand hears what the application would tell it.
    void Move(const CFloat2& _Position)
    {
        const CFloat2 Delta = _Position - m_Mouse.GetPosition();
        m_Mouse.SetScaledPosition(_Position);
        Hand().OnMouseMove(m_Mouse, Delta, false);
    }
    bool Press(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton)
    {
        m_Mouse.SetButtonPressed(_Button);
        return Hand().OnMouseButtonDown(m_Mouse, _Button, false);
    }
    bool Release(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton)
    {
        m_Mouse.SetButtonReleased(_Button);
        return Hand().OnMouseButtonUp(m_Mouse, _Button, false);
    }
    void Frames(int _iCount, float _fDeltaTime = 0.25f)
    {
        for (int i = 0; i < _iCount; ++i)
            m_pPlayer->Update(_fDeltaTime);
    }

    // The cow bell's reach in tiles among the game's parameters.
    static constexpr uint32_t CowBellRadiusParam = 29;

    FieldTest::CFakeGameServices m_Services;
    Engine::CMouse m_Mouse;
    std::unique_ptr<TD::CTYXPlayer> m_pPlayer;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_Cannon;
};
} // namespace PlayerTest
