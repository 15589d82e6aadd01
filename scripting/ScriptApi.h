// The whole script API on one compiler, as an ordered list of steps: the
// text type, the engine's half, the GUI, the sound half. Later declarations
// name earlier types, so the order is written once, here; a layer above
// (the game) inserts its own step where it belongs instead of repeating it.
#pragma once

#include <vector>

namespace Engine
{
class CScriptCompiler;
}

namespace Scripting
{
struct SScriptApiStep
{
    const char* m_szName;
    void (*m_pRegister)(Engine::CScriptCompiler* _pScriptCompiler);
};

// "Text", "Engine", "Gui", "Sound", in that order. The game's types come
// between "Gui" and "Sound".
std::vector<SScriptApiStep> GetScriptApiSteps();
// Before the step of that name; false (reported, nothing inserted) when
// there is none, or when a step of the new step's name is listed already.
bool InsertScriptApiStep(std::vector<SScriptApiStep>& _Steps, const char* _szBefore,
                         const SScriptApiStep& _Step);
// Each step in order. A compiler that is not an AngelScript compiler is fatal.
void RegisterScriptApi(Engine::CScriptCompiler* _pScriptCompiler,
                       const std::vector<SScriptApiStep>& _Steps = GetScriptApiSteps());
} // namespace Scripting
