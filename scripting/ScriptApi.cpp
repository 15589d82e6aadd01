/*
 * Builds the script API by running a list of named registration steps in order against one
 * compiler. A caller takes the default list, may insert steps of its own, and hands the result to
 * the function that runs them.
 */
#include "scripting/ScriptApi.h"

#include <algorithm>
#include <cstring>

#include "base/Assert.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/EngineScriptApi.h"
#include "scripting/GuiScriptApi.h"
#include "scripting/StringType.h"

namespace Scripting
{
namespace
{
void RegisterText(Engine::CScriptCompiler* _pScriptCompiler)
{
    if (CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler))
        RegisterStringType(pCompiler);
}

// Compares the text of the names, not their addresses. The predicate keeps only the pointer, so
// the name must outlive it.
auto Named(const char* _szName)
{
    return [_szName](const SScriptApiStep& _Step)
    { return std::strcmp(_Step.m_szName, _szName) == 0; };
}
} // namespace

std::vector<SScriptApiStep> GetScriptApiSteps()
{
    return {{"Text", &RegisterText},
            {"Engine", &RegisterEngineScriptAPI},
            {"Gui", &RegisterGuiScriptAPI},
            {"Sound", &RegisterSoundScriptAPI}};
}

bool InsertScriptApiStep(std::vector<SScriptApiStep>& _Steps, const char* _szBefore,
                         const SScriptApiStep& _Step)
{
    const auto oBefore = std::find_if(_Steps.begin(), _Steps.end(), Named(_szBefore));
    const bool bKnown = oBefore != _Steps.end();
    BASE_ASSERT_MSG(bKnown, "No script API step of that name to insert before");
    const bool bNew = std::none_of(_Steps.begin(), _Steps.end(), Named(_Step.m_szName));
    BASE_ASSERT_MSG(bNew, "A script API step of that name is listed already");
    if (!bKnown || !bNew)
        return false;
    // Inserting "Game" before "Sound" gives Text, Engine, Gui, Game, Sound. Nothing may change the
    // list between the search and this line, or oBefore would be invalid.
    _Steps.insert(oBefore, _Step);
    return true;
}

void RegisterScriptApi(Engine::CScriptCompiler* _pScriptCompiler,
                       const std::vector<SScriptApiStep>& _Steps)
{
    for (const SScriptApiStep& Step : _Steps)
        Step.m_pRegister(_pScriptCompiler);
}
} // namespace Scripting
