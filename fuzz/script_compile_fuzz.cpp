// Script texts through the AngelScript compiler: the input is one source
// file. It is compiled against the engine's, the GUI's and the game's script
// API into a program and the program's classes are described; nothing is run, so an
// endless loop in the text stays text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/Script.h"
#include "game/GameScriptApi.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ScriptApi.h"
#include "td/app/ScriptAPI.h"

namespace
{
Scripting::CAngelScriptCompiler& GetCompiler()
{
    static Scripting::CAngelScriptCompiler* s_pCompiler = [] {
        auto* pCompiler = new Scripting::CAngelScriptCompiler();
        pCompiler->Init();
        // The declarations game scripts see, so texts that use them reach the
        // compiler's type and overload checks.
        std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
        Scripting::InsertScriptApiStep(Steps, "Sound", {"Game", &Game::RegisterGameScriptAPI});
        Scripting::RegisterScriptApi(pCompiler, Steps);
        TD::RegisterScriptAPI(pCompiler);
        return pCompiler;
    }();
    return *s_pCompiler;
}
} // namespace

OSTRAVEL_FUZZ_MAX_LEN(16384)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size > 65536)
        return 0;
    Scripting::CAngelScriptCompiler& Compiler = GetCompiler();
    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    {
        Engine::CTypedResourceHandle<Engine::CScript> Script =
            Manager.GetNamedResource<Engine::CTypedScript<Engine::ScriptForm::Source>>("Fuzz.zrass");
        Script->SetContent(Base::CString(reinterpret_cast<const char*>(_pData), _Size));
        auto* pProgram = Base::DynamicCast<Scripting::CAngelScriptProgram>(Compiler.GetProgram("Fuzz", Script));
        if (pProgram != nullptr)
        {
            for (unsigned i = 0; i < pProgram->GetClassCount(); ++i)
            {
                Base::CArray<uint32_t> Kinds;
                Base::CArray<Base::CString> Names;
                pProgram->GetClassProperties(pProgram->GetClassName(i), &Kinds, &Names);
            }
            pProgram->GarbageCollect();
        }
        Compiler.ReleaseProgram(pProgram);
    }
    return 0;
}
