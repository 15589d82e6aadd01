// A compiled unit of the script or shader languages: built once by its
// compiler, then run by entry point with typed arguments. Programs are shared
// and counted by the compiler that made them, which deletes the last one.
#pragma once

#include "base/Array.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/Script.h"
#include "engine/resources/data/ScriptParameter.h"

namespace Engine
{
class CProgram : public Base::IManaged
{
    BASE_DECLARE_TYPE(CProgram, Base::IUncopyable)
public:
    CProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint)
        : m_strName(_strName), m_strEntryPoint(_strEntryPoint)
    {
    }
    ~CProgram() override = default;

    virtual bool Init() { return true; }
    virtual void Shutdown() {}
    // A compiled object needs no build: the program only takes it.
    virtual bool MarkBuilt(const CTypedResourceHandle<CScript>& _Object) = 0;
    virtual bool Build() = 0;
    // The two keep flags together keep the object the call returned alive
    // beyond the call.
    virtual bool Execute(const Base::CArray<CScriptParameter>& _Parameters, bool _bKeepReturn = false,
                         bool _bKeepReturnObject = false) = 0;

    bool IsCompiled() const { return m_bCompiled; }
    const Base::CString& GetName() const { return m_strName; }
    const Base::CString& GetCompiledCode() const { return m_strCompiledCode; }
    // "main" while none was set.
    Base::CString GetEntryPoint() const { return m_strEntryPoint.empty() ? Base::CString("main") : m_strEntryPoint; }
    void SetEntryPoint(const Base::CString& _strEntryPoint);

protected:
    virtual void OnEntryPointChanged(const Base::CString& /*_strOld*/, const Base::CString& /*_strNew*/) {}
    // While a method of an object is the entry, naming the entry point again
    // (even the same one) returns to global functions.
    virtual bool HasEntryMethod() const { return false; }

    bool m_bCompiled = false;
    Base::CString m_strCompiledCode;

private:
    Base::CString m_strName;
    Base::CString m_strEntryPoint;
};
} // namespace Engine
