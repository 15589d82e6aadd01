// How scripts hold profiles: through the generational handle cells that
// windows and actors use, so a save deleted (and freed) while a script still
// holds it raises a script exception instead of reaching freed memory. Every
// file that binds profile types includes this header.
#pragma once

#include "game/ProfileManager.h"
#include "scripting/ScriptHandle.h"

namespace Scripting
{
template <> struct SScriptLiveness<Game::IProfile>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const Game::IProfile* /*_pProfile*/) { return true; }
    static const char* GoneMessage() { return "The save was deleted"; }
};
} // namespace Scripting
