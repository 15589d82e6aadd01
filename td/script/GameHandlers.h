// The handler classes through which game scripts receive the game's events:
// one subscriber class per script handler class, so that two handler
// classes of one signature (the level's start and its previews) stay
// distinct script types.
#pragma once

#include <cstdint>

#include "base/EventSubscriber.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "base/maths/Vector2.h"
#include "scripting/AngelScriptSubscriber.h"
#include "td/actors/ActorScriptApi.h"
#include "td/level/Level.h"

namespace TD
{
class CBomb;
class CExplosiveBarrel;
class CBuildTower;
class CCow;
class CCreep;
class CDeckObject;
class CDeckSlot;
class CPlayerSkill;
class CPortal;
class CTDActorFromDeck;
class CTower;
class CZapper;

namespace ScriptHandler
{
template <int N> struct STag
{
};
template <class Sig, int N> using Of = Scripting::CAngelScriptSubscriber<Sig, STag<N>>;

using BombExploded = Of<void(CBomb*, uint32_t), 1>;
using ExplosiveBarrelExploded = Of<void(CExplosiveBarrel*, uint32_t), 2>;
using Tower = Of<void(CTower*), 3>;
using Alien = Of<void(CCreep*), 4>;
using PlayerTool = Of<void(CPlayerSkill*), 5>;
using Zapper = Of<void(CZapper*), 6>;
using TowerBuilt = Of<void(CBuildTower*, CTDActorFromDeck*), 7>;
using GearCountChanged = Of<void(uint32_t, uint32_t), 8>;
using Cow = Of<void(CCow*), 9>;
using PositionChanged = Of<void(const Maths::C2DVector<float>&), 10>;
using CogGenerated = Of<void(), 11>;
using DeckObject = Of<void(CDeckObject*), 12>;
using Portal = Of<void(CPortal*), 13>;
using EndLevel = Of<void(LevelEnding::Type), 14>;
using StartLevel = Of<void(), 15>;
using Preview = Of<void(), 16>;
using Game = Of<void(), 17>;
using MouseButton = Of<bool(const Engine::CMouse&, Engine::MouseButton::Type, bool), 18>;
using Key = Of<bool(const Engine::CKeyboard&, Engine::KeyScanCode::Value, bool), 19>;
using LoadEnded = Of<void(), 20>;
using ReuseTimeOver = Of<void(CDeckSlot*), 21>;
using NinjaLogHit = Of<void(), 22>;

// The level tells how it ended together with itself; the script's handler
// takes only how.
class CEndLevelRelay final : public Base::CEventSubscriber<void(CLevel*, LevelEnding::Type)>
{
public:
    explicit CEndLevelRelay(EndLevel* _pHandler) : m_pHandler(_pHandler) { m_pHandler->AddRef(); }
    ~CEndLevelRelay() override { m_pHandler->Release(); }
    CEndLevelRelay(const CEndLevelRelay&) = delete;
    CEndLevelRelay& operator=(const CEndLevelRelay&) = delete;
    void Call(CLevel* /*_pLevel*/, LevelEnding::Type _Ending) override { m_pHandler->Call(_Ending); }

private:
    EndLevel* m_pHandler;
};
} // namespace ScriptHandler
} // namespace TD
