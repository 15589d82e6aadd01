// A watch on every state machine's transitions, for the randomized play
// tests: told after each state's OnEnter and OnLeave (not while a machine is
// being destroyed), inside the transition, as a handler of that enter or
// leave would be. Null, the usual, costs one test per transition.
#pragma once

namespace Base
{
class CState;
class CStateMachine;

using TransitionWatch = void (*)(CStateMachine& _Machine, CState& _State, bool _bEntered);
void SetTransitionWatch(TransitionWatch _pWatch);
} // namespace Base
