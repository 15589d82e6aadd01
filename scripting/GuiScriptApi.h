// What game scripts may use of the GUI: the window types with their casts,
// factories and destroyers, modules, the manager and the GUI's events. It is
// the "Gui" step of the script API (ScriptApi.h); the kit it is built with
// (GuiBindingKit.h) lets layers above add window types of their own.
#pragma once

namespace Engine
{
class CScriptCompiler;
}

namespace Scripting
{
// A compiler that is not an AngelScript compiler is fatal. Scripts only
// borrow windows: a handle kept past the window's end raises a script
// exception when used, even when a new window took its address, and the
// handlers a script subscribes to a window stay alive until it unsubscribes
// them or the window goes.
void RegisterGuiScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);
} // namespace Scripting
