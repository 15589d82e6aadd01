// How scripts hold level infos and level-category infos: through the
// generational handle cells that windows, actors and saves use, so an info
// its progression let go (its file loaded again) raises a script exception
// instead of reaching freed memory. Every file that binds progression step
// types includes this header.
#pragma once

#include "game/progression/ProgressionStep.h"
#include "scripting/ScriptHandle.h"

namespace Scripting
{
template <> struct SScriptLiveness<Game::CProgressionStep>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const Game::CProgressionStep* /*_pStep*/) { return true; }
    static const char* GoneMessage() { return "The level info was destroyed"; }
};
} // namespace Scripting
