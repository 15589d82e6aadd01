#include "scripting/AngelScriptCompiler.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ExecuteContext.h"
#include "scripting/FoldingCheck.h"
#include "scripting/ScriptLimits.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
// A script that recurses without end raises "Stack overflow" instead of
// taking all memory.
constexpr asPWORD kMaxStackBytes = 1024 * 1024;
// The engine grows its list of call levels step by step: deep recursion
// would take quadratic time long before the byte limit.
constexpr asPWORD kMaxCallLevels = 2000;

// Runs inside the engine's catch of a bound call's exception. One of the
// program's own (a file that cannot be read, say) ends the script with its
// words (which file, and why) rather than the engine's bare "Caught an
// exception from the application"; anything else keeps those.
void TranslateException(asIScriptContext* _pContext, void* /*_pParam*/)
{
    try
    {
        throw;
    }
    catch (const Base::CException& Failure)
    {
        _pContext->SetException(Failure.GetMessage().c_str());
    }
    catch (...)
    {
    }
}
} // namespace

CAngelScriptCompiler::~CAngelScriptCompiler()
{
    CAngelScriptCompiler::Shutdown();
    Detail::ForgetCompiler(this);
}

bool CAngelScriptCompiler::Init()
{
    if (!CBaseScriptCompiler::Init())
        return false;
    CountScriptObjects();
    m_pEngine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    int res = m_pEngine != nullptr ? 0 : asERROR;
    if (res >= 0)
        res = m_pEngine->SetMessageCallback(asMETHOD(CAngelScriptCompiler, OnMessage), this, asCALL_THISCALL);
    if (res >= 0)
        res = m_pEngine->SetTranslateAppExceptionCallback(asFUNCTION(TranslateException), nullptr, asCALL_CDECL);
    if (res < 0)
    {
        BASE_ASSERT(res >= 0);
        if (m_pEngine != nullptr)
            m_pEngine->ShutDownAndRelease();
        m_pEngine = nullptr;
        return false;
    }
    m_pEngine->SetEngineProperty(asEP_MAX_STACK_SIZE, kMaxStackBytes);
    m_pEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallLevels);
    ReadLimitSettings();
    WatchEngineCalls(m_pEngine);
    return true;
}

void CAngelScriptCompiler::Shutdown()
{
    if (m_pEngine != nullptr)
    {
        // What holds script objects for this engine (handlers kept by
        // subscriptions) lets them go while the engine can still take them.
        Detail::ForgetCompiler(this);
        // Programs keep their own reference until their own shutdown; the
        // engine must not call back into a compiler that is gone.
        m_pEngine->ClearMessageCallback();
        // The engine's last release may run script destructors: it must use
        // contexts of its own then, not take references on itself.
        m_pEngine->SetContextCallbacks(nullptr, nullptr, nullptr);
        ReleaseEngine(m_pEngine);
        m_pEngine = nullptr;
    }
    CBaseScriptCompiler::Shutdown();
}

Engine::CProgram* CAngelScriptCompiler::CreateProgram(const Base::CString& _strName,
                                                      const Base::CString& _strEntryPoint)
{
    if (m_pEngine == nullptr)
    {
        BASE_ASSERT(m_pEngine);
        return nullptr;
    }
    auto* pProgram = new CAngelScriptProgram(_strName, _strEntryPoint, m_pEngine);
    pProgram->Init();
    return pProgram;
}

void CAngelScriptCompiler::AddScriptsToProgram(Engine::CProgram* _pProgram)
{
    CAngelScriptProgram* pProgram = Base::DynamicCast<CAngelScriptProgram>(_pProgram, true);
    if (pProgram->GetModule() == nullptr)
        return;
    // Every section is read before any is added: a constant one declares is
    // seen by the others, and the check must know them all.
    std::vector<Base::CString> Names;
    std::vector<std::string_view> Texts;
    for (const auto& Entry : m_PendingScripts)
    {
        const Engine::CScript* pScript = Entry.second.Get();
        if (pScript == nullptr)
            continue;
        Names.push_back(pScript->GetFileName().GetFullFileName().empty() ? pScript->GetName()
                                                                         : Base::CString(pScript->GetFileName().GetFileName()));
        Texts.push_back(pScript->GetContent());
    }
    bool bRefused = false;
    for (size_t i = 0; i < Texts.size(); ++i)
    {
        const SScriptShape Shape = MeasureScript(Texts[i]);
        if (Shape.m_iDepth > kMaxNesting)
        {
            Report(Names[i] + " (0, 0): ERROR: nesting deeper than " + Base::CString(std::to_string(kMaxNesting)) +
                       " levels",
                   Base::LogLevel::Error);
            bRefused = true;
        }
        if (Shape.m_iLongestStatement > kMaxOperators)
        {
            Report(Names[i] + " (0, 0): ERROR: a statement of more than " +
                       Base::CString(std::to_string(kMaxOperators)) + " operators",
                   Base::LogLevel::Error);
            bRefused = true;
        }
        if (Shape.m_iMostCalls > kMaxCalls)
        {
            Report(Names[i] + " (0, 0): ERROR: a statement of more than " + Base::CString(std::to_string(kMaxCalls)) +
                       " calls or indexes",
                   Base::LogLevel::Error);
            bRefused = true;
        }
    }
    // The folding check reads expressions by recursion: only texts within the
    // nesting limit reach it.
    if (!bRefused)
    {
        const std::vector<SFoldingFault> Faults = FindFoldingFaults(*m_pEngine, Texts);
        for (size_t i = 0; i < Faults.size(); ++i)
        {
            if (Faults[i].m_szMessage == nullptr)
                continue;
            Report(Names[i] + " (" + Base::CString(std::to_string(Faults[i].m_iRow)) + ", " +
                       Base::CString(std::to_string(Faults[i].m_iColumn)) + "): ERROR: " + Faults[i].m_szMessage,
                   Base::LogLevel::Error);
            bRefused = true;
        }
    }
    if (bRefused)
    {
        pProgram->RefuseBuild();
        return;
    }
    m_pEngine->SetEngineProperty(asEP_COPY_SCRIPT_SECTIONS, 1);
    for (size_t i = 0; i < Texts.size(); ++i)
        pProgram->GetModule()->AddScriptSection(Names[i].c_str(), Texts[i].data(), Texts[i].size(), 0);
}

void CAngelScriptCompiler::OnMessage(const asSMessageInfo* _pMessage)
{
    const char* szKind = "ERROR: ";
    int32_t iLevel = Base::LogLevel::Error;
    if (_pMessage->type == asMSGTYPE_INFORMATION)
    {
        szKind = "INFO: ";
        iLevel = Base::LogLevel::Information;
    }
    else if (_pMessage->type == asMSGTYPE_WARNING)
    {
        szKind = "WARNING: ";
        iLevel = Base::LogLevel::Warning;
    }
    Report(Base::CString(_pMessage->section != nullptr ? _pMessage->section : "") + " (" +
               Base::CString(std::to_string(_pMessage->row)) + ", " + Base::CString(std::to_string(_pMessage->col)) +
               "): " + szKind + (_pMessage->message != nullptr ? _pMessage->message : ""),
           iLevel);
}

void CAngelScriptCompiler::Report(const Base::CString& _strLine, int32_t _iLevel)
{
    m_EventMessage.Call(_strLine);
    Base::CLogger::GetInstance().Log(_strLine, _iLevel);
}

namespace
{
bool IsWordCharacter(char _c)
{
    return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_';
}

// One level of braces: the statements that take a statement ("if", the
// loops) opened in it and not ended yet, and the "else" branches its
// current if-statement has gone through. The parser goes one level deeper
// for each, whether or not their own statements have braces.
struct SBlock
{
    int m_iHeaders = 0;
    int m_iElses = 0;
    // A statement just ended: an "else" may still carry its if-statement on.
    bool m_bEnded = false;
    // The brackets open where the block began: a ";" inside a "for (...)" ends
    // no statement.
    int m_iBracketsAtStart = 0;
};
} // namespace

SScriptShape MeasureScript(std::string_view _strText)
{
    // Brackets nest, and so do the right-associative operators: each
    // assignment or "?" of one statement is a level of the parser's
    // recursion just like a bracket.
    int iBrackets = 0;
    int iChain = 0;
    // The headers and else branches of every open block, summed.
    int iStatements = 0;
    int iDeepest = 0;
    // Operators and commas of the statement under way.
    int iOperators = 0;
    int iLongest = 0;
    // Calls and indexes of the statement under way.
    int iCalls = 0;
    int iMostCalls = 0;
    std::vector<SBlock> Blocks(1);
    const size_t Size = _strText.size();
    const auto Deeper = [&] {
        const int iDepth = iBrackets + static_cast<int>(Blocks.size()) - 1 + iChain + iStatements;
        if (iDepth > iDeepest)
            iDeepest = iDepth;
    };
    const auto EndStatement = [&] {
        SBlock& Block = Blocks.back();
        iStatements -= Block.m_iHeaders;
        Block.m_iHeaders = 0;
        Block.m_bEnded = true;
    };
    for (size_t i = 0; i < Size; ++i)
    {
        const char c = _strText[i];
        const char Next = i + 1 < Size ? _strText[i + 1] : '\0';
        const char Previous = i > 0 ? _strText[i - 1] : '\0';
        if (c == '/' && Next == '/')
        {
            while (i < Size && _strText[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && Next == '*')
        {
            const size_t End = _strText.find("*/", i + 2);
            i = End == std::string_view::npos ? Size : End + 1;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        std::string_view Word;
        if (IsWordCharacter(c))
        {
            size_t End = i + 1;
            while (End < Size && IsWordCharacter(_strText[End]))
                ++End;
            Word = _strText.substr(i, End - i);
            i = End - 1;
        }
        // Whatever follows the end of a statement other than "else" ends the
        // if-statement it belonged to.
        SBlock& Block = Blocks.back();
        if (Block.m_bEnded)
        {
            Block.m_bEnded = false;
            if (Word != "else")
            {
                iStatements -= Block.m_iElses;
                Block.m_iElses = 0;
            }
        }
        if (Word.empty() && std::string_view("+-*/%&|^<>,?!~").find(c) != std::string_view::npos)
        {
            ++iOperators;
            if (iOperators > iLongest)
                iLongest = iOperators;
        }
        if (!Word.empty())
        {
            if (Word == "else")
            {
                ++Block.m_iElses;
                ++iStatements;
                Deeper();
            }
            else if (Word == "if" || Word == "while" || Word == "for" || Word == "do" || Word == "switch")
            {
                ++Block.m_iHeaders;
                ++iStatements;
                Deeper();
            }
        }
        else if (c == '"' && _strText.compare(i, 3, "\"\"\"") == 0)
        {
            const size_t End = _strText.find("\"\"\"", i + 3);
            i = End == std::string_view::npos ? Size : End + 2;
        }
        else if (c == '"' || c == '\'')
        {
            for (++i; i < Size && _strText[i] != c && _strText[i] != '\n'; ++i)
            {
                if (_strText[i] == '\\')
                    ++i;
            }
        }
        else if (c == '(' || c == '[')
        {
            ++iBrackets;
            Deeper();
            ++iCalls;
            if (iCalls > iMostCalls)
                iMostCalls = iCalls;
        }
        else if (c == '{')
        {
            iChain = 0;
            iOperators = 0;
            iCalls = 0;
            SBlock Inner;
            Inner.m_iBracketsAtStart = iBrackets;
            Blocks.push_back(Inner);
            Deeper();
        }
        else if (c == ')' || c == ']')
        {
            if (iBrackets > 0)
                --iBrackets;
        }
        else if (c == '}')
        {
            iChain = 0;
            iOperators = 0;
            iCalls = 0;
            if (Blocks.size() > 1)
            {
                iStatements -= Blocks.back().m_iHeaders + Blocks.back().m_iElses;
                Blocks.pop_back();
                EndStatement();
            }
        }
        else if (c == ';')
        {
            iChain = 0;
            iOperators = 0;
            iCalls = 0;
            if (iBrackets <= Blocks.back().m_iBracketsAtStart)
                EndStatement();
        }
        else if (c == '?' || (c == '=' && Next != '=' && Previous != '=' && Previous != '!' && Previous != '<' &&
                              Previous != '>'))
        {
            ++iChain;
            Deeper();
        }
    }
    SScriptShape Shape;
    Shape.m_iDepth = iDeepest;
    Shape.m_iLongestStatement = iLongest;
    Shape.m_iMostCalls = iMostCalls;
    return Shape;
}

int GetNestingDepth(std::string_view _strText)
{
    return MeasureScript(_strText).m_iDepth;
}
} // namespace Scripting
