// What game scripts may use of the engine: value types (colour, text, file
// name, size, vectors, material), maths and conversions, logging, the
// localizer, ads, cut-scenes, mouse and keyboard information, and sound. The
// two halves are the "Engine" and "Sound" steps of the script API
// (ScriptApi.h), with the GUI and the game layer's types between them.
#pragma once

#include <map>

#include "base/String.h"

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

// The script globals "TraceEvent", "StartTraceEvent" and "EndTraceEvent"
// hand their event, with its one-entry map, to the game layer's event tracer.
// That layer sits above this one, so it installs the way there; until it
// does, the calls are dropped.
namespace TraceCall
{
enum Type
{
    Trace,
    Start,
    End,
};
}
using TraceEventTarget = void (*)(TraceCall::Type _Call, const Base::CString& _strEvent,
                                  const std::map<Base::CString, Base::CString>& _Parameters);
void SetTraceEventTarget(TraceEventTarget _pTarget);
} // namespace Scripting
