// What game scripts may use of the engine: value types (colour, text, file
// name, size, vectors, material), maths and conversions, logging, the
// localizer, ads, cut-scenes, mouse and keyboard information, and sound. The
// two halves are the "Engine" and "Sound" steps of the script API
// (ScriptApi.h), with the GUI and the game layer's types between them.
#pragma once

namespace Engine
{
class CScriptCompiler;
}

namespace Scripting
{
// Everything up to the input handler types. A compiler that is not an
// AngelScript compiler is fatal.
void RegisterEngineScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);
// The sound type, the sound globals, the mixer and the player; after the
// GUI and the game layer.
void RegisterSoundScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);
} // namespace Scripting
