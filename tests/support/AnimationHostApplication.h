// A host application with a resource manager and a running animation player,
// for tests and benchmarks that make their animations in code.
#pragma once

#include "engine/animation/AnimationPlayer.h"
#include "tests/support/ResourceHostApplication.h"

namespace TestSupport
{
class CAnimationHostApplication : public CResourceHostApplication
{
public:
    CAnimationHostApplication()
    {
        m_pAnimationPlayer = &m_Player;
        m_Player.Activate();
    }
    ~CAnimationHostApplication() override
    {
        // Tracks left behind (a test ended by a fatal error) give their
        // animations back while the manager is still reachable.
        m_Player.DestroyAllChildActors();
        m_pAnimationPlayer = nullptr;
    }

    Engine::CAnimationPlayer m_Player;
};
} // namespace TestSupport
