// Barney for the level script (script type "CBarney"): the actor's methods,
// the name of his first state and his cog generation, which the script paces.
#pragma once

#include "scripting/AngelScript.h"

namespace TD
{
// False when a registration failed.
bool RegisterBarneyScriptType(AngelScript::asIScriptEngine* _pEngine);
} // namespace TD
