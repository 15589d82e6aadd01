// A log that turns into a ninja when it is left alone for game parameter
// 30 seconds. Once it has been attacked, even for one frame, it never turns.
// It counts as a spawner while it exists.
#pragma once

#include "td/actors/objects/ObstacleStates.h"

namespace TD
{
class CNinjaLog : public CAlienObject
{
    BASE_DECLARE_TYPE(CNinjaLog, CAlienObject)
public:
    explicit CNinjaLog(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template);
    ~CNinjaLog() override;

    bool Update(float _fDeltaTime) override;
    // Spawn, then Idle.
    void Start() override;
    // An obstacle's, its Spawn and its "RespawnNinja".
    void ListAnimationNames(CAnimationNames& _Names) const override;
    bool HasRespawned() const { return m_bRespawned; }
    bool WasEverAttacked() const { return m_bEverAttacked; }

    // The animation message that lets the ninja out.
    static constexpr int32_t NinjaMessage = 5;

protected:
    void OnAnimationMessage(const Engine::CAnimationMessage& _Message) override;
    // The ninja comes from the animation, not from the log's end.
    void OnDestroy() override {}

private:
    float m_fCountdown;
    bool m_bRespawned = false;
    bool m_bEverAttacked = false;
};

// The log's last state: "RespawnNinja" plays, then the log goes.
class CNinjaLogRespawnState : public CObstacleDestructionState
{
    BASE_DECLARE_TYPE(CNinjaLogRespawnState, CObstacleDestructionState)
public:
    static constexpr const char* AnimationName = "RespawnNinja";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};
} // namespace TD
