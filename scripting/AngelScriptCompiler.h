// The script compiler the game uses: it owns the AngelScript engine, writes
// the engine's compiler messages to the log, one line each, and feeds script
// sources into AngelScript programs as sections of one module.
#pragma once

#include <string_view>

#include "base/Event.h"
#include "base/String.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "scripting/AngelScript.h"

namespace Scripting
{
// The script layer of the compilers, with no behaviour of its own.
class CBaseScriptCompiler : public Engine::CScriptCompiler
{
    BASE_DECLARE_TYPE(CBaseScriptCompiler, Engine::CScriptCompiler)
};

class CAngelScriptCompiler : public CBaseScriptCompiler
{
    BASE_DECLARE_TYPE(CAngelScriptCompiler, CBaseScriptCompiler)
public:
    // Deepest bracket nesting a script may use: the engine's parser recurses
    // once per level, and script files are outside input.
    static constexpr int kMaxNesting = 256;
    // Most operators one statement may hold: the engine's time for one
    // expression grows with the square of its operands.
    static constexpr int kMaxOperators = 1024;
    // Most calls and indexes one statement may hold: a chain of them costs
    // the engine the cube of its length.
    static constexpr int kMaxCalls = 256;

    CAngelScriptCompiler() = default;
    ~CAngelScriptCompiler() override;

    bool Init() override;
    void Shutdown() override;

    AngelScript::asIScriptEngine* GetASEngine() const { return m_pEngine; }

    // Every formatted compiler message, as logged.
    void RegisterToEventMessage(Base::CEventSubscriber<void(const Base::CString&)>* _pSubscriber)
    {
        m_EventMessage.AddSubscriber(_pSubscriber);
    }
    void UnregisterFromEventMessage(Base::CEventSubscriber<void(const Base::CString&)>* _pSubscriber)
    {
        m_EventMessage.RemoveSubscriber(_pSubscriber);
    }

protected:
    void AddScriptsToProgram(Engine::CProgram* _pProgram) override;
    Engine::CProgram* CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint) override;

private:
    void OnMessage(const AngelScript::asSMessageInfo* _pMessage);
    // Logged at the message's own level: a script that does not compile is
    // an error in the log, not news.
    void Report(const Base::CString& _strLine, int32_t _iLevel);

    AngelScript::asIScriptEngine* m_pEngine = nullptr;
    Base::CEvent<void(const Base::CString&)> m_EventMessage;
};

struct SScriptShape
{
    // The deepest nesting of brackets, chained assignments and statements
    // that take a statement.
    int m_iDepth = 0;
    // The most operators and commas of one statement.
    int m_iLongestStatement = 0;
    // The most calls and indexes (opening brackets) of one statement.
    int m_iMostCalls = 0;
};
// Measured outside strings and comments.
SScriptShape MeasureScript(std::string_view _strText);
int GetNestingDepth(std::string_view _strText);
} // namespace Scripting
