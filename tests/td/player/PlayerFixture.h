// What the tests of the player, its hand and its tools stand on: the actor
// fixture's map and actor manager, a player given that map, the tools'
// services answered by the test (no cursor or sound unless a test adds them,
// a settable cow-bell radius, the fixed files made in code, a recording
// event tracer), a mouse the test moves and presses, and a recorder for any
// event.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/EventTracer.h"
#include "td/actors/tools/BuildTower.h"
#include "td/actors/tools/CowBell.h"
#include "td/actors/tools/Wrench.h"
#include "td/actors/tools/Zapper.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"
#include "td/player/Pointer.h"
#include "tests/td/actors/ActorFixture.h"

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

class CRecordingTracer : public Game::IEventTracer
{
public:
    void TraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
    {
        auto It = _Parameters.find("LevelName");
        m_Events.push_back(_strEvent + "/" + (It != _Parameters.end() ? It->second : Base::CString("-")));
    }
    void StartTraceEvent(const Base::CString&, const Parameters&) override {}
    void EndTraceEvent(const Base::CString&, const Parameters&) override {}
    std::vector<std::string> m_Events;
};

class CTestServices : public TD::IPlayerServices
{
public:
    GUI::CCursor* GetCursor() const override { return m_pCursor; }
    Engine::CSoundPlayer* GetSoundPlayer() const override { return nullptr; }
    Game::IEventTracer* GetEventTracer() const override { return const_cast<CRecordingTracer*>(&m_Tracer); }
    TD::CTDActorManager* GetActorManager() const override { return m_pManager; }
    float GetCowBellRadius() const override { return m_fCowBellRadius; }
    Engine::CResourceHandle LoadGameResource(uint32_t _Id) const override
    {
        auto It = m_Files.find(_Id);
        return It != m_Files.end() ? It->second : Engine::CResourceHandle();
    }
    float GetZapperPowerRatio() const override { return m_fZapperPowerRatio; }
    Base::CString GetLevelName() const override { return "Meadow"; }

    GUI::CCursor* m_pCursor = nullptr;
    TD::CTDActorManager* m_pManager = nullptr;
    float m_fCowBellRadius = 1.0f;
    float m_fZapperPowerRatio = 1.0f;
    std::map<uint32_t, Engine::CResourceHandle> m_Files;
    CRecordingTracer m_Tracer;
};

class PlayerFixture : public ActorTest::ActorFixture
{
protected:
    PlayerFixture()
    {
        m_Services.m_pManager = &m_Manager;
        TD::SetPlayerServices(&m_Services);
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
        TD::SetPlayerServices(nullptr);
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

    CTestServices m_Services;
    Engine::CMouse m_Mouse;
    std::unique_ptr<TD::CTYXPlayer> m_pPlayer;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_Cannon;
};
} // namespace PlayerTest
