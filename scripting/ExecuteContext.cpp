#include "scripting/ExecuteContext.h"

#include <cstring>
#include <vector>

#include "base/Assert.h"
#include "base/Logger.h"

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
bool g_bPooling = true;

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
    return _pEngine->CreateContext();
}

void ReturnContext(asIScriptContext* _pContext)
{
    if (_pContext == nullptr)
        return;
    _pContext->Unprepare();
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

    const int iResult = _pContext->Execute();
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

    Base::CLogger& Logger = Base::CLogger::GetInstance();
    const char* szException = iResult == asEXECUTION_EXCEPTION ? _pContext->GetExceptionString() : nullptr;
    if (iResult == asEXECUTION_EXCEPTION)
    {
        const char* szSection = nullptr;
        const int iLine = _pContext->GetExceptionLineNumber(nullptr, &szSection);
        const Base::CString strText = szException != nullptr ? szException : "";
        Logger.Log("An exception occurred in the script\n" + strText, Base::LogLevel::Error);
        Logger.Log("file: " + SectionOf(szSection), Base::LogLevel::Error);
        Logger.Log("line: " + Base::CString(std::to_string(iLine)), Base::LogLevel::Error);
        Logger.Log("desc: " + strText, Base::LogLevel::Error);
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
        const char* szSection = nullptr;
        const int iLine = _pContext->GetLineNumber(uLevel, nullptr, &szSection);
        Logger.Log(SectionOf(szSection) + "(" + Base::CString(std::to_string(iLine)) + ") : " +
                       (pFunction != nullptr ? pFunction->GetDeclaration(true) : ""),
                   Base::LogLevel::Error);
    }
    if (szException == nullptr)
        return false;
    const Base::CString strMessage =
        Base::CString("An error occurred. Please correct the code and try again.\n") + szException;
    Base::FatalError("r == AngelScript::asEXECUTION_FINISHED", strMessage.c_str());
}
} // namespace Scripting
