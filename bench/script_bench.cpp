// Script event deliveries through the AngelScript subscriber: 100,000 raises
// of an event with one handler, its contexts taken from the pool against one
// context created and released per call.
#include <benchmark/benchmark.h>

#include "base/Event.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/ExecuteContext.h"
#include "scripting/StringType.h"

namespace
{
using CountSig = void(unsigned int);

// Builds a one-function script module, wraps its function in a subscriber and raises a native
// event at it in the timed loop. Both benchmarks run this same body and differ only in the pooling
// flag. Setup must go in order: the event type is registered before the module is built, and the
// function exists only after the build.
void Deliveries(benchmark::State& _State, bool _bPooling)
{
    Scripting::CAngelScriptCompiler Compiler;
    Compiler.Init();
    Scripting::RegisterStringType(&Compiler);
    AngelScript::asIScriptEngine* pEngine = Compiler.GetASEngine();
    pEngine->RegisterInterface("IEventHandler");
    Scripting::CAngelScriptSubscriber<CountSig>::RegisterEvent(&Compiler, "void CountEvent(uint)", "CCountEventHandler");
    AngelScript::asIScriptModule* pModule = pEngine->GetModule("Bench", AngelScript::asGM_ALWAYS_CREATE);
    const char szScript[] = "uint total; void OnCount(uint n) { total += n; }";
    // The length leaves out the array's terminating zero.
    pModule->AddScriptSection("Bench.zrass", szScript, sizeof(szScript) - 1);
    if (pModule->Build() < 0)
    {
        _State.SkipWithError("script did not build");
        return;
    }
    AngelScript::asIScriptFunction* pFunction = pModule->GetFunctionByName("OnCount");
    // GetFunctionByName hands out the function without adding a reference, so one is taken before
    // the subscriber gets it.
    pFunction->AddRef();
    auto* pHandler = new Scripting::CAngelScriptSubscriber<CountSig>();
    pHandler->SetCallback(nullptr, pFunction);
    Base::CEvent<CountSig> Event;
    Scripting::CScriptSubscriptions Subscriptions;
    Subscriptions.Subscribe(Event, pHandler);
    pHandler->Release();

    Scripting::SetContextPooling(_bPooling);
    for (auto _ : _State)
    {
        // One pass adds up to 4,999,950,000, more than 32 bits hold, so the script's total wraps
        // to 704,982,704 after the first pass; nothing reads it.
        for (unsigned int i = 0; i < 100000; ++i)
            Event.Call(i);
    }
    _State.SetItemsProcessed(_State.iterations() * 100000);
    // The switch outlives this call, so pooling is turned back on for whatever runs next.
    Scripting::SetContextPooling(true);
    // Unsubscribes while the event, the module and the engine still exist.
    Subscriptions.Clear();
    pModule->Discard();
}

void BM_ScriptEvent_PooledContexts(benchmark::State& _State)
{
    Deliveries(_State, true);
}
void BM_ScriptEvent_NewContextPerCall(benchmark::State& _State)
{
    Deliveries(_State, false);
}
BENCHMARK(BM_ScriptEvent_PooledContexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptEvent_NewContextPerCall)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
