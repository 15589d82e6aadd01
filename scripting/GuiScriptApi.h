// What game scripts may use of the GUI: the window types with their casts,
// factories and destroyers, modules, the manager and the GUI's events. The
// game's script API registers it after the engine's input types and before
// the game layer's and the sound types, on the same compiler.
#pragma once

namespace Engine
{
class CScriptCompiler;
}

namespace Scripting
{
// A compiler that is not an AngelScript compiler is fatal. Scripts only
// borrow windows: a handle kept past the window's end raises a script
// exception when used, and the handlers a script subscribes to a window stay
// alive until it unsubscribes them or the window goes.
void RegisterGuiScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);
} // namespace Scripting
