// The two roots of the frame update. The application initializer is the
// root during start-up: its state stack is the queue of init actions. The
// main actor takes over once the last action has run and carries the
// engine's managers and the game as its children, which it owns.
#pragma once

#include "base/Actor.h"

namespace Engine
{
class CMainActor : public Base::CActor
{
    BASE_DECLARE_TYPE(CMainActor, Base::CActor)
};

class CAppInitializer : public CMainActor
{
    BASE_DECLARE_TYPE(CAppInitializer, CMainActor)
public:
    // Deletes the actions still queued, the one at work included: what they
    // hold goes back now rather than with the initializer.
    void DropUnfinishedActions()
    {
        PopAllStates();
        DeleteDeadStates();
    }
};
} // namespace Engine
