// How scripts hold achievements: through the generational handle cells that
// windows, actors and profiles use, so an achievement destroyed (and freed)
// while a script still holds it raises a script exception, even when a new
// achievement took its address. Every file that binds achievement types
// includes this header.
#pragma once

#include "game/AchievementManager.h"
#include "scripting/ScriptHandle.h"

namespace Game
{
// Held by the game's achievement manager: not destroyed, nor waiting for its
// own event to end.
bool IsScriptUsableAchievement(const CAchievement* _pAchievement);
} // namespace Game

namespace Scripting
{
template <> struct SScriptLiveness<Game::CAchievement>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const Game::CAchievement* _pAchievement)
    {
        return Game::IsScriptUsableAchievement(_pAchievement);
    }
    static const char* GoneMessage() { return "The achievement was destroyed"; }
};
} // namespace Scripting
