#include "scripting/ExecuteContext.h"

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "base/Logger.h"
#include "scripting/ScriptLimits.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
// Engine user-data slot of the pool; any value other engine code does not use.
constexpr asPWORD kPoolUserData = 0x4F535450; // "OSTP"
// More than a few nested calls at once is rare; contexts beyond it are released.
constexpr size_t kMaxPooled = 8;
constexpr asUINT kMaxReportedLevels = 64;
// Context user-data slot set when the time budget stopped the context's run.
constexpr asPWORD kTimedOutUserData = 0x4F535442; // "OSTB"
// Context user-data slot set when the memory cap stopped the context's run.
constexpr asPWORD kOverMemoryUserData = 0x4F53544D; // "OSTM"
// Context user-data slot set when the object cap stopped the context's run.
constexpr asPWORD kOverObjectsUserData = 0x4F53544F; // "OSTO"
// Context user-data slot set when the reference limit stopped the context's run.
constexpr asPWORD kOverReferencesUserData = 0x4F535452; // "OSTR"
// Context user-data slot set when the total memory cap stopped the context's run.
constexpr asPWORD kOverTotalUserData = 0x4F535454; // "OSTT"
// Reading the clock on every statement would slow every script down; a
// statement is well under a microsecond, so this many make no late stop.
constexpr unsigned kLinesPerClockRead = 32;
bool g_bPooling = true;
// When the outermost running call must end (NowInMilliseconds), 0 for no
// call running. A nested call keeps the earlier of its own and its caller's
// deadline: the budget bounds what the engine waits for, not each level.
uint64_t g_Deadline = 0;
unsigned g_uLinesSinceClock = 0;
// The heap when the outermost running call had run for its first
// millisecond. Asking the allocator costs more the larger and more broken up
// the heap is (it walks its free lists), so it is asked at most once a
// millisecond, and never by the many calls that end sooner: a script cannot
// copy much more than ten megabytes in that time.
constexpr uint64_t kHeapUnknown = ~uint64_t(0);
uint64_t g_HeapAtStart = kHeapUnknown;
uint64_t g_LastHeapCheck = 0;
// Whether the heap had passed the total memory cap when the outermost
// running call began: the call stops at its first statement.
bool g_bOverTotalAtStart = false;
// The deadlines the contexts the script engine asked for replaced, innermost
// last.
std::vector<uint64_t> g_EngineCallDeadlines;

ScriptFailureListener& FailureListener()
{
    static ScriptFailureListener s_Listener;
    return s_Listener;
}

// The budget is the player's wait: it reads the machine's own clock, never
// the game's timer, which a test or a replay may hold still while a script
// loops for good.
uint64_t NowInMilliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count()) +
           1;
}

uint64_t StartBudget()
{
    const uint64_t Previous = g_Deadline;
    const uint64_t Now = NowInMilliseconds();
    const uint64_t Mine = Now + static_cast<uint64_t>(GetTimeBudget());
    if (Previous == 0)
    {
        g_HeapAtStart = kHeapUnknown;
        g_LastHeapCheck = Now;
        g_bOverTotalAtStart = IsOverTotalMemoryCap();
    }
    g_Deadline = Previous != 0 && Previous < Mine ? Previous : Mine;
    g_uLinesSinceClock = 0;
    return Previous;
}

class CCallBudget
{
public:
    CCallBudget() : m_Previous(StartBudget()) {}
    ~CCallBudget() { g_Deadline = m_Previous; }
    CCallBudget(const CCallBudget&) = delete;
    CCallBudget& operator=(const CCallBudget&) = delete;

private:
    uint64_t m_Previous;
};

// Stops the run where it is; the slot says which limit did, for the report.
void StopRun(asIScriptContext* _pContext, asPWORD _Limit)
{
    _pContext->SetUserData(reinterpret_cast<void*>(1), _Limit);
    _pContext->Abort();
}

void OnLine(asIScriptContext* _pContext, void* /*_pParam*/)
{
    // At every statement: one statement makes few objects and copies a
    // handle a few times at most, a loop of them a million before the clock
    // would stop it; a call that began past the total memory cap stops at
    // its first statement.
    const asPWORD StopAtOnce = IsOverObjectCap()        ? kOverObjectsUserData
                               : g_bOverTotalAtStart    ? kOverTotalUserData
                               : IsOverReferenceLimit() ? kOverReferencesUserData
                                                        : 0;
    if (StopAtOnce != 0)
    {
        StopRun(_pContext, StopAtOnce);
        return;
    }
    if (++g_uLinesSinceClock < kLinesPerClockRead)
        return;
    g_uLinesSinceClock = 0;
    if (g_Deadline == 0)
        return;
    const uint64_t Now = NowInMilliseconds();
    if (Now >= g_Deadline || IsOverTotalMemoryCap())
    {
        StopRun(_pContext, Now >= g_Deadline ? kTimedOutUserData : kOverTotalUserData);
        return;
    }
    if (Now == g_LastHeapCheck)
        return;
    g_LastHeapCheck = Now;
    const uint64_t Heap = GetHeapInUse();
    if (g_HeapAtStart == kHeapUnknown)
    {
        g_HeapAtStart = Heap;
        return;
    }
    if (Heap > g_HeapAtStart && Heap - g_HeapAtStart > static_cast<uint64_t>(GetMemoryCap()))
        StopRun(_pContext, kOverMemoryUserData);
}

bool IsOverMemory(asIScriptContext* _pContext)
{
    return _pContext->GetUserData(kOverMemoryUserData) != nullptr;
}

bool IsTimedOut(asIScriptContext* _pContext)
{
    return _pContext->GetUserData(kTimedOutUserData) != nullptr;
}

bool IsOverObjects(asIScriptContext* _pContext)
{
    return _pContext->GetUserData(kOverObjectsUserData) != nullptr;
}

bool IsOverReferences(asIScriptContext* _pContext)
{
    return _pContext->GetUserData(kOverReferencesUserData) != nullptr;
}

bool IsOverTotal(asIScriptContext* _pContext)
{
    return _pContext->GetUserData(kOverTotalUserData) != nullptr;
}

bool IsStoppedByALimit(asIScriptContext* _pContext)
{
    return IsTimedOut(_pContext) || IsOverMemory(_pContext) || IsOverObjects(_pContext) ||
           IsOverReferences(_pContext) || IsOverTotal(_pContext);
}

asIScriptContext* CreateContext(asIScriptEngine* _pEngine)
{
    asIScriptContext* pContext = _pEngine->CreateContext();
    if (pContext != nullptr)
        pContext->SetLineCallback(asFUNCTION(OnLine), nullptr, asCALL_CDECL);
    return pContext;
}

struct CContextPool
{
    std::vector<asIScriptContext*> m_Free;
};

void CleanPool(asIScriptEngine* _pEngine)
{
    // Contexts hold engine references, so a pool still here has none left.
    delete static_cast<CContextPool*>(_pEngine->GetUserData(kPoolUserData));
}

CContextPool* GetPool(asIScriptEngine* _pEngine, bool _bCreate)
{
    auto* pPool = static_cast<CContextPool*>(_pEngine->GetUserData(kPoolUserData));
    if (pPool == nullptr && _bCreate)
    {
        pPool = new CContextPool();
        _pEngine->SetUserData(pPool, kPoolUserData);
        _pEngine->SetEngineUserDataCleanupCallback(&CleanPool, kPoolUserData);
    }
    return pPool;
}

template <class T>
T ReadValue(const void* _pValue)
{
    T Value{};
    if (_pValue != nullptr)
        std::memcpy(&Value, _pValue, sizeof(T));
    return Value;
}

Base::CString SectionOf(const char* _szSection)
{
    return _szSection != nullptr ? Base::CString(_szSection) : Base::CString();
}

// Logs why a run did not finish, with the script's call stack, and answers
// the exception's text; empty when no exception stopped the run (suspended,
// or aborted by the program), for a time-out counts as one. *_pstrWhere, when
// given, gets the script file and line where it stopped.
Base::CString ReportUnfinishedRun(asIScriptContext* _pContext, int _iResult,
                                  SScriptFailure* _pFailure = nullptr)
{
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    Base::CString strException;
    const char* szSection = nullptr;
    int iLine = 0;
    if (_iResult == asEXECUTION_EXCEPTION)
    {
        const char* szText = _pContext->GetExceptionString();
        strException = szText != nullptr && szText[0] != '\0' ? szText : "Script exception";
        iLine = _pContext->GetExceptionLineNumber(nullptr, &szSection);
    }
    else if (_iResult == asEXECUTION_ABORTED && IsTimedOut(_pContext))
    {
        // The time budget stops a run as an exception would, where it was.
        strException = "Script ran past its time budget (" + Base::CString(std::to_string(GetTimeBudget())) + " ms)";
        iLine = _pContext->GetCallstackSize() > 0 ? _pContext->GetLineNumber(0, nullptr, &szSection) : 0;
    }
    else if (_iResult == asEXECUTION_ABORTED && IsOverMemory(_pContext))
    {
        strException = "Script grew the memory past its cap (" + Base::CString(std::to_string(GetMemoryCap())) + " bytes)";
        iLine = _pContext->GetCallstackSize() > 0 ? _pContext->GetLineNumber(0, nullptr, &szSection) : 0;
    }
    else if (_iResult == asEXECUTION_ABORTED && IsOverObjects(_pContext))
    {
        strException = "Scripts hold more objects than the script object cap (" +
                       Base::CString(std::to_string(GetObjectCap())) + ")";
        iLine = _pContext->GetCallstackSize() > 0 ? _pContext->GetLineNumber(0, nullptr, &szSection)
                                                  : 0;
    }
    else if (_iResult == asEXECUTION_ABORTED && IsOverTotal(_pContext))
    {
        strException = "Scripts grew the memory past the total cap (" +
                       Base::CString(std::to_string(GetTotalMemoryCap())) + " bytes)";
        iLine = _pContext->GetCallstackSize() > 0 ? _pContext->GetLineNumber(0, nullptr, &szSection) : 0;
    }
    else if (_iResult == asEXECUTION_ABORTED && IsOverReferences(_pContext))
    {
        strException = "Scripts hold more handles than the script engine can count (" +
                       Base::CString(std::to_string(kReferenceLimit)) + ")";
        iLine = _pContext->GetCallstackSize() > 0 ? _pContext->GetLineNumber(0, nullptr, &szSection) : 0;
    }
    if (!strException.empty())
    {
        Logger.Log("An exception occurred in the script\n" + strException, Base::LogLevel::Error);
        Logger.Log("file: " + SectionOf(szSection), Base::LogLevel::Error);
        Logger.Log("line: " + Base::CString(std::to_string(iLine)), Base::LogLevel::Error);
        Logger.Log("desc: " + strException, Base::LogLevel::Error);
        if (_pFailure != nullptr)
        {
            _pFailure->m_strFile = SectionOf(szSection);
            _pFailure->m_iLine = iLine;
            _pFailure->m_strWhat = strException;
            const asUINT uSize = _pContext->GetCallstackSize();
            const asIScriptFunction* pOuter = uSize > 0 ? _pContext->GetFunction(uSize - 1) : nullptr;
            const char* szModule = pOuter != nullptr ? pOuter->GetModuleName() : nullptr;
            _pFailure->m_strModule = szModule != nullptr ? szModule : "";
        }
    }
    Logger.Log("Call Stack", Base::LogLevel::Error);
    // A runaway recursion leaves many thousand levels: the innermost tell
    // the story, the rest are counted.
    const asUINT uLevels = _pContext->GetCallstackSize();
    for (asUINT uLevel = 0; uLevel < uLevels; ++uLevel)
    {
        if (uLevel == kMaxReportedLevels)
        {
            Logger.Log("... " + Base::CString(std::to_string(uLevels - uLevel)) + " more levels", Base::LogLevel::Error);
            break;
        }
        const asIScriptFunction* pFunction = _pContext->GetFunction(uLevel);
        const char* szLevelSection = nullptr;
        const int iLevelLine = _pContext->GetLineNumber(uLevel, nullptr, &szLevelSection);
        Logger.Log(SectionOf(szLevelSection) + "(" + Base::CString(std::to_string(iLevelLine)) + ") : " +
                       (pFunction != nullptr ? pFunction->GetDeclaration(true) : ""),
                   Base::LogLevel::Error);
    }
    return strException;
}

// The script engine runs global initialisers, constructors and destructors
// in contexts it asks for here: they run under the same budget, and the
// engine reports their failure as it does any script exception there.
asIScriptContext* RequestEngineContext(asIScriptEngine* _pEngine, void* /*_pParam*/)
{
    asIScriptContext* pContext = AcquireContext(_pEngine);
    if (pContext != nullptr)
        g_EngineCallDeadlines.push_back(StartBudget());
    return pContext;
}

void ReturnEngineContext(asIScriptEngine* /*_pEngine*/, asIScriptContext* _pContext, void* /*_pParam*/)
{
    if (_pContext == nullptr)
        return;
    if (_pContext->GetState() == asEXECUTION_ABORTED && IsStoppedByALimit(_pContext))
        ReportUnfinishedRun(_pContext, asEXECUTION_ABORTED);
    if (!g_EngineCallDeadlines.empty())
    {
        g_Deadline = g_EngineCallDeadlines.back();
        g_EngineCallDeadlines.pop_back();
    }
    ReturnContext(_pContext);
}
} // namespace

asIScriptContext* AcquireContext(asIScriptEngine* _pEngine)
{
    if (_pEngine == nullptr)
        return nullptr;
    if (g_bPooling)
    {
        CContextPool* pPool = GetPool(_pEngine, false);
        if (pPool != nullptr && !pPool->m_Free.empty())
        {
            asIScriptContext* pContext = pPool->m_Free.back();
            pPool->m_Free.pop_back();
            return pContext;
        }
    }
    return CreateContext(_pEngine);
}

void ReturnContext(asIScriptContext* _pContext)
{
    if (_pContext == nullptr)
        return;
    _pContext->Unprepare();
    _pContext->SetUserData(nullptr, kTimedOutUserData);
    _pContext->SetUserData(nullptr, kOverMemoryUserData);
    _pContext->SetUserData(nullptr, kOverObjectsUserData);
    _pContext->SetUserData(nullptr, kOverReferencesUserData);
    _pContext->SetUserData(nullptr, kOverTotalUserData);
    if (g_bPooling)
    {
        CContextPool* pPool = GetPool(_pContext->GetEngine(), true);
        if (pPool->m_Free.size() < kMaxPooled)
        {
            pPool->m_Free.push_back(_pContext);
            return;
        }
    }
    _pContext->Release();
}

void ReleaseEngine(asIScriptEngine* _pEngine)
{
    if (_pEngine == nullptr)
        return;
    CContextPool* pPool = GetPool(_pEngine, false);
    if (pPool != nullptr)
    {
        const int iOthers = _pEngine->AddRef() - 1;
        _pEngine->Release();
        if (static_cast<size_t>(iOthers) <= pPool->m_Free.size() + 1)
        {
            _pEngine->SetUserData(nullptr, kPoolUserData);
            for (asIScriptContext* pContext : pPool->m_Free)
                pContext->Release();
            delete pPool;
        }
    }
    _pEngine->Release();
}

void SetContextPooling(bool _bPooling)
{
    g_bPooling = _bPooling;
}

bool ExecuteContext(asIScriptContext* _pContext, const Base::CArray<Engine::CScriptParameter>& _Parameters,
                    bool _bKeepReturn, bool _bKeepReturnObject)
{
    using namespace Engine::ScriptParameterKind;
    if (_pContext == nullptr)
        return false;
    for (size_t i = 0; i < _Parameters.GetSize(); ++i)
    {
        const Engine::CScriptParameter& Parameter = _Parameters[i];
        const asUINT uArg = static_cast<asUINT>(i);
        const uint32_t uFlags = Parameter.m_uFlags;
        if (uFlags & Pointer)
            _pContext->SetArgObject(uArg, Parameter.m_pPointer);
        else if (uFlags & ByAddress)
            _pContext->SetArgAddress(uArg, const_cast<void*>(Parameter.m_pValue));
        else if (uFlags & Float)
            _pContext->SetArgFloat(uArg, ReadValue<float>(Parameter.m_pValue));
        else if (uFlags & (Int8 | Boolean))
            _pContext->SetArgByte(uArg, ReadValue<asBYTE>(Parameter.m_pValue));
        else if (uFlags & Int16)
            _pContext->SetArgWord(uArg, ReadValue<asWORD>(Parameter.m_pValue));
        else if (uFlags & Int32)
            _pContext->SetArgDWord(uArg, ReadValue<asDWORD>(Parameter.m_pValue));
        else if (uFlags & Int64)
            _pContext->SetArgQWord(uArg, ReadValue<asQWORD>(Parameter.m_pValue));
    }

    int iResult = asEXECUTION_ERROR;
    {
        CCallBudget Budget;
        iResult = _pContext->Execute();
    }
    if (iResult == asEXECUTION_FINISHED)
    {
        if (_bKeepReturn && _bKeepReturnObject)
        {
            void* pReturned = _pContext->GetReturnObject();
            asIScriptFunction* pFunction = _pContext->GetFunction();
            if (pReturned != nullptr && pFunction != nullptr)
            {
                const int iTypeId = pFunction->GetReturnTypeId();
                _pContext->GetEngine()->AddRefScriptObject(pReturned, _pContext->GetEngine()->GetTypeInfoById(iTypeId));
            }
        }
        return true;
    }

    SScriptFailure Failure;
    const Base::CString strException = ReportUnfinishedRun(_pContext, iResult, &Failure);
    if (strException.empty())
        return false;
    // A copy: the listener may install another while it runs.
    if (const ScriptFailureListener Listener = FailureListener())
        Listener(Failure);
    return false;
}

ScriptFailureListener SetScriptFailureListener(ScriptFailureListener _Listener)
{
    return std::exchange(FailureListener(), std::move(_Listener));
}

void WatchEngineCalls(asIScriptEngine* _pEngine)
{
    if (_pEngine != nullptr)
        _pEngine->SetContextCallbacks(&RequestEngineContext, &ReturnEngineContext, nullptr);
}
} // namespace Scripting
