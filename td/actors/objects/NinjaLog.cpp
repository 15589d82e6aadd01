#include "td/actors/objects/NinjaLog.h"

#include "engine/animation/Animation.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
constexpr uint32_t ParamNinjaCountdown = 30;
} // namespace

CNinjaLog::CNinjaLog(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template)
    : CAlienObject(_Template), m_fCountdown(GetGameServices().GetGameParam(ParamNinjaCountdown))
{
    ++GetCountRef();
}

CNinjaLog::~CNinjaLog()
{
    if (GetCount() > 0)
        --GetCountRef();
}

void CNinjaLog::Start()
{
    CObstacleStateParams Params(this);
    ChangeState<CObstacleSpawnState>(Params);
}

void CNinjaLog::ListAnimationNames(CAnimationNames& _Names) const
{
    CAlienObject::ListAnimationNames(_Names);
    ListAtLevels(_Names, {CObstacleSpawnState::AnimationName}, 0, 0);
    // A destruction state: the level is 0 when it plays.
    ListAtLevels(_Names, {CNinjaLogRespawnState::AnimationName}, 0, 0);
}

bool CNinjaLog::Update(float _fDeltaTime)
{
    if (!CAlienObject::Update(_fDeltaTime))
        return false;
    // Brought down, it plays its destruction at level 0: a log blown away
    // does not turn.
    if (GetLevel() < GetLevelCount() && !m_bRespawned && !IsUnderAttack() && !m_bEverAttacked && !IsFalling())
    {
        m_fCountdown -= _fDeltaTime;
        if (m_fCountdown <= 0.0f)
        {
            CObstacleStateParams Params(this);
            ChangeState<CNinjaLogRespawnState>(Params);
            m_bRespawned = true;
        }
    }
    else
    {
        // Hit before it ever turned: the map hears it once.
        if (!m_bEverAttacked && !m_bRespawned && IsUnderAttack() && GetMap() != nullptr)
            GetMap()->RaiseNinjaLogHit();
        m_bEverAttacked = true;
    }
    return true;
}

void CNinjaLog::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    if (_Message.m_TypeID == NinjaMessage)
        SpawnGeneratedActor();
    else
        CAlienObject::OnAnimationMessage(_Message);
}
} // namespace TD
