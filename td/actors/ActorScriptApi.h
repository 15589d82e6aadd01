// How scripts hold the map's actors: through the generational handle cells
// the GUI's windows use, so a handle kept past the actor's end, or to an
// actor waiting for deletion, raises a script exception instead of reaching
// freed memory. Every file that binds actor types includes this header.
#pragma once

#include <type_traits>

#include "scripting/AngelScript.h"
#include "scripting/ScriptHandle.h"
#include "td/actors/TDActor.h"

namespace TD
{
class CMap;

// A class above the field whose objects scripts hold through cells as they
// hold the actors (the level, its barn and ship) says so with a static
// member bScriptsHoldThroughCells, which its subclasses inherit: the actors
// need not name the layers above them.
template <class T>
concept ScriptsHoldThroughCells = requires
{
    requires T::bScriptsHoldThroughCells;
};
} // namespace TD

namespace Scripting
{
// The engine's own actors (players, managers) stay plain pointers; the
// level, its field and its barn and ship end while scripts may still hold
// them, as the field's actors do.
template <> struct SScriptLiveness<Base::CActor>
{
    template <class T>
    static constexpr bool bCovers =
        std::is_base_of_v<TD::CTDActor, T> || std::is_same_v<T, TD::CMap> || TD::ScriptsHoldThroughCells<T>;
    static bool IsUsable(const Base::CActor* _pActor)
    {
        const TD::CTDActor* pActor = Base::DynamicCast<TD::CTDActor>(_pActor);
        return pActor == nullptr || !pActor->IsPendingDestruction();
    }
    static const char* GoneMessage() { return "The actor was destroyed"; }
};
} // namespace Scripting

namespace TD
{
// Registers the script type _szType (a reference type held through handle
// cells) with the TD actor's script methods: its position (when the engine
// knows "CFloat2"), animations, script-named states and the state machine's
// activity. False when a registration failed.
bool RegisterActorScriptType(AngelScript::asIScriptEngine* _pEngine, const char* _szType);
} // namespace TD
