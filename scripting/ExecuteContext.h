// Running one prepared script call, and the contexts calls run in. Contexts
// are taken from a small pool per script engine and handed back unprepared,
// so an event delivered thousands of times a second allocates nothing; a call
// made while another runs (a handler raising an event) gets a context of its
// own.
#pragma once

#include <functional>

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/data/ScriptParameter.h"
#include "scripting/AngelScript.h"

namespace Scripting
{
// A script call that failed: scripts are data, so a failure ends that call
// alone, and whoever owns the script decides what becomes of the rest.
struct SScriptFailure
{
    // The module (program) of the call's outermost function.
    Base::CString m_strModule;
    // The script file and line where it stopped; empty and 0 when unknown.
    Base::CString m_strFile;
    int m_iLine = 0;
    // The exception's text, or which limit stopped it.
    Base::CString m_strWhat;
};
// Told of every failed call, after its report; the previous one is returned.
using ScriptFailureListener = std::function<void(const SScriptFailure&)>;
ScriptFailureListener SetScriptFailureListener(ScriptFailureListener _Listener);

// Sets argument i from parameter i, then executes within the time budget
// (ScriptLimits.h). True when the call finished. A script exception, or a run
// past a limit, is reported with the script's file, line and call stack, the
// failure listener is told, and the call answers false; any other unfinished
// run reports its call stack and answers false. With both keep flags the
// object the call returned keeps one more reference.
bool ExecuteContext(AngelScript::asIScriptContext* _pContext, const Base::CArray<Engine::CScriptParameter>& _Parameters,
                    bool _bKeepReturn, bool _bKeepReturnObject);

// A context of the engine, from its pool when one is free.
AngelScript::asIScriptContext* AcquireContext(AngelScript::asIScriptEngine* _pEngine);
// Unprepares the context and keeps it for the next call.
void ReturnContext(AngelScript::asIScriptContext* _pContext);
// Drops the engine reference of an owner (compiler or program). When the only
// references left are those of the pooled contexts, the pool goes first, so
// the engine is not kept alive by its own spare contexts.
void ReleaseEngine(AngelScript::asIScriptEngine* _pEngine);
// Runs the contexts the engine itself asks for (global initialisers,
// constructors) from the pool and under the time budget.
void WatchEngineCalls(AngelScript::asIScriptEngine* _pEngine);
// For measurements: false makes every call create and release its context.
void SetContextPooling(bool _bPooling);

// Hands the context back however the call ends (a native call may throw).
class CPooledContext
{
public:
    explicit CPooledContext(AngelScript::asIScriptEngine* _pEngine) : m_pContext(AcquireContext(_pEngine)) {}
    ~CPooledContext()
    {
        if (m_pContext != nullptr)
            ReturnContext(m_pContext);
    }
    CPooledContext(const CPooledContext&) = delete;
    CPooledContext& operator=(const CPooledContext&) = delete;
    AngelScript::asIScriptContext* Get() const { return m_pContext; }

private:
    AngelScript::asIScriptContext* m_pContext;
};
} // namespace Scripting
