// Script snippets run on a started game's own compiler, with "Record" and
// "RecordInt" to report back and "Name" to make a file name from a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/String.h"
#include "base/TypeInfo.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"

namespace ScriptTest
{
class CScriptRunner
{
public:
    using Strings = std::vector<std::string>;

    // Adds the report functions to the compiler's engine; what is compiled
    // afterwards on it (a level's script too) may call them.
    explicit CScriptRunner(Engine::CScriptCompiler* _pCompiler)
        : m_pCompiler(Base::DynamicCast<Scripting::CAngelScriptCompiler>(_pCompiler))
    {
        s_pRecords = &m_Records;
        if (m_pCompiler == nullptr)
            return;
        Scripting::RegisterGlobalFunction(m_pCompiler, "void Record(const CString&in)", &Record);
        Scripting::RegisterGlobalFunction(m_pCompiler, "void RecordInt(int64)", &RecordInt);
    }
    ~CScriptRunner()
    {
        if (m_pModule != nullptr)
            m_pModule->Discard();
        s_pRecords = nullptr;
    }
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    bool IsReady() const { return m_pCompiler != nullptr; }

    // Builds the declarations and "void Test()" with that body, runs it; the
    // script exception's text, empty when it ran through.
    std::string Run(const std::string& _strBody, const std::string& _strDeclarations = std::string())
    {
        using namespace AngelScript;
        if (m_pModule != nullptr)
            m_pModule->Discard();
        const std::string strSource = "CFileName Name(const CString&in _s) { CFileName f; f.Set(_s); return f; }\n" +
                                      _strDeclarations + "\nvoid Test() {\n" + _strBody + "\n}\n";
        m_pModule = m_pCompiler->GetASEngine()->GetModule("ScriptRunner", asGM_ALWAYS_CREATE);
        m_pModule->AddScriptSection("Test", strSource.c_str(), strSource.size());
        if (m_pModule->Build() < 0)
            return "does not compile";
        asIScriptContext* pContext = m_pCompiler->GetASEngine()->CreateContext();
        pContext->Prepare(m_pModule->GetFunctionByDecl("void Test()"));
        const int r = pContext->Execute();
        const std::string strException = r == asEXECUTION_EXCEPTION ? pContext->GetExceptionString() : "";
        pContext->Release();
        return strException;
    }

    Strings m_Records;

private:
    static void Record(const Base::CString& _strText)
    {
        if (s_pRecords != nullptr)
            s_pRecords->push_back(_strText);
    }
    static void RecordInt(int64_t _iValue) { Record(std::to_string(_iValue)); }

    static inline Strings* s_pRecords = nullptr;
    Scripting::CAngelScriptCompiler* m_pCompiler;
    AngelScript::asIScriptModule* m_pModule = nullptr;
};
} // namespace ScriptTest
