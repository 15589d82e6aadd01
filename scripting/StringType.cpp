/*
 * Makes Base::CString the string type of the script engine and gives scripts a way to write to the
 * log. Literals live in one table of counted constants: the engine gets the address of a constant
 * when it meets a literal and hands that same address back to release it.
 */
#include "scripting/StringType.h"

#include <cstring>
#include <map>
#include <string>

#include "base/Logger.h"
#include "base/String.h"
#include "scripting/AngelScriptClass.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
// Literals are shared: one constant per distinct text, counted by the
// modules that use it. One factory serves every engine of the process.
class CStringFactory : public asIStringFactory
{
public:
    const void* GetStringConstant(const char* _pData, asUINT _uLength) override
    {
        // An existing entry is kept: asking for "a" twice gives one constant with a count of 2.
        auto oIter = m_Constants.try_emplace(std::string(_pData, _uLength), Base::CString(_pData, _uLength), 0).first;
        ++oIter->second.second;
        // Map nodes do not move when others come or go, so this address holds until the entry is
        // erased.
        return &oIter->second.first;
    }
    int ReleaseStringConstant(const void* _pString) override
    {
        if (_pString == nullptr)
            return asERROR;
        const auto* pString = static_cast<const Base::CString*>(_pString);
        auto oIter = m_Constants.find(*pString);
        // An equal text at another address is no constant of this table, and releasing it must not
        // lower the count.
        if (oIter == m_Constants.end() || &oIter->second.first != pString)
            return asERROR;
        if (--oIter->second.second == 0)
            m_Constants.erase(oIter);
        return asSUCCESS;
    }
    int GetRawStringData(const void* _pString, char* _pData, asUINT* _pLength) const override
    {
        if (_pString == nullptr)
            return asERROR;
        const auto* pString = static_cast<const Base::CString*>(_pString);
        // Either output may be null, so a caller can ask for the length first and then pass a
        // buffer of that size. No ending zero is written.
        if (_pLength != nullptr)
            *_pLength = static_cast<asUINT>(pString->size());
        if (_pData != nullptr)
            std::memcpy(_pData, pString->data(), pString->size());
        return asSUCCESS;
    }

private:
    std::map<std::string, std::pair<Base::CString, unsigned>> m_Constants;
};

CStringFactory& GetStringFactory()
{
    // Destroyed at exit, so engines that still hold literals must be shut down before.
    static CStringFactory s_Factory;
    return s_Factory;
}

Base::CString& AssignString(Base::CString* _pThis, const Base::CString& _strOther)
{
    *_pThis = _strOther;
    return *_pThis;
}

void Trace(const Base::CString& _strText)
{
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Information);
}
} // namespace

void RegisterStringType(CAngelScriptCompiler* _pCompiler)
{
    CAngelScriptClass<Base::CString> String(_pCompiler, "CString");
    String.RegisterValueType(false);
    asIScriptEngine* pEngine = _pCompiler != nullptr ? _pCompiler->GetASEngine() : nullptr;
    if (pEngine == nullptr)
        return;
    // Without it the engine would copy the text's bytes, not the text.
    bool b = pEngine->RegisterObjectMethod("CString", "CString& opAssign(const CString&in)",
                                           asFUNCTION(&AssignString), asCALL_CDECL_OBJFIRST) >= 0;
    BASE_ASSERT(b);
    // Comes after the type, because the factory is registered by the type's name.
    b = pEngine->RegisterStringFactory("CString", &GetStringFactory()) >= 0;
    BASE_ASSERT(b);
}

void RegisterTrace(CAngelScriptCompiler* _pCompiler)
{
    // The declaration names CString, so RegisterStringType must have run for this engine before.
    RegisterGlobalFunction(_pCompiler, "void Trace(const CString&in)", &Trace);
}
} // namespace Scripting
