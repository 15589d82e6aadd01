// A script program: one AngelScript module built from a project's sources.
// It runs its entry point (a global function, "main" by default) or a method
// of one script object with typed arguments, makes and copies instances of
// the module's classes, and describes the classes and their properties.
#pragma once

#include <set>
#include <utility>

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/data/Program.h"
#include "scripting/AngelScript.h"

namespace Scripting
{
class CBaseScriptObject
{
    BASE_DECLARE_ROOT_TYPE(CBaseScriptObject)
public:
    CBaseScriptObject() = default;
    virtual ~CBaseScriptObject() = default;
    CBaseScriptObject(const CBaseScriptObject&) = delete;
    CBaseScriptObject& operator=(const CBaseScriptObject&) = delete;
    virtual void* GetPropertyAddress(unsigned _uIndex) = 0;
};

// Owns one reference on a script class instance.
class CAngelScriptObject : public CBaseScriptObject
{
    BASE_DECLARE_TYPE(CAngelScriptObject, CBaseScriptObject)
public:
    // Takes over the reference the caller holds.
    explicit CAngelScriptObject(AngelScript::asIScriptObject* _pObject) : m_pObject(_pObject) {}
    ~CAngelScriptObject() override;
    void* GetPropertyAddress(unsigned _uIndex) override;
    AngelScript::asIScriptObject* GetScriptObject() const { return m_pObject; }

private:
    AngelScript::asIScriptObject* m_pObject;
};

// Property kinds reported by GetClassProperties.
namespace PropertyKind
{
constexpr uint32_t Float = 1;
constexpr uint32_t Int32 = 8;
constexpr uint32_t Int64 = 16;
constexpr uint32_t Object = 64;
} // namespace PropertyKind

class CBaseScriptProgram : public Engine::CProgram
{
    BASE_DECLARE_TYPE(CBaseScriptProgram, Engine::CProgram)
public:
    using Engine::CProgram::CProgram;

    // Null when the class is unknown.
    virtual CBaseScriptObject* CreateObject(const Base::CString& _strClassName) = 0;
    // Whether CreateObject knows the class: names handed in by scripts are
    // checked with it at the call, where the script's place can be told.
    virtual bool HasClass(const Base::CString& _strClassName) const
    {
        for (unsigned i = 0; i < GetClassCount(); ++i)
            if (GetClassName(i) == _strClassName)
                return true;
        return false;
    }
    virtual CBaseScriptObject* CloneObject(CBaseScriptObject* _pObject) = 0;
    virtual void DestroyObject(CBaseScriptObject* _pObject) = 0;
    virtual void GarbageCollect() = 0;
    virtual void SetEntryMethod(CBaseScriptObject* _pObject, const Base::CString& _strMethod) = 0;
    virtual unsigned GetClassCount() const = 0;
    virtual Base::CString GetClassName(unsigned _index) const = 0;
    // From the most basic class to the class itself, each in declaration order.
    virtual void GetClassProperties(const Base::CString& _strClassName, Base::CArray<uint32_t>* _pTypes,
                                    Base::CArray<Base::CString>* _pNames) const = 0;
};

class CAngelScriptProgram : public CBaseScriptProgram
{
    BASE_DECLARE_TYPE(CAngelScriptProgram, CBaseScriptProgram)
public:
    // Takes one reference on the engine until Shutdown.
    CAngelScriptProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint,
                        AngelScript::asIScriptEngine* _pEngine);
    ~CAngelScriptProgram() override;

    bool Init() override;
    void Shutdown() override;
    bool MarkBuilt(const Engine::CTypedResourceHandle<Engine::CScript>& _Object) override;
    bool Build() override;
    bool Execute(const Base::CArray<Engine::CScriptParameter>& _Parameters, bool _bKeepReturn = false,
                 bool _bKeepReturnObject = false) override;

    CBaseScriptObject* CreateObject(const Base::CString& _strClassName) override;
    bool HasClass(const Base::CString& _strClassName) const override;
    CBaseScriptObject* CloneObject(CBaseScriptObject* _pObject) override;
    void DestroyObject(CBaseScriptObject* _pObject) override;
    void GarbageCollect() override;
    void SetEntryMethod(CBaseScriptObject* _pObject, const Base::CString& _strMethod) override;
    unsigned GetClassCount() const override;
    Base::CString GetClassName(unsigned _index) const override;
    void GetClassProperties(const Base::CString& _strClassName, Base::CArray<uint32_t>* _pTypes,
                            Base::CArray<Base::CString>* _pNames) const override;

    AngelScript::asIScriptModule* GetModule() const { return m_pModule; }
    int GetFunctionID() const { return m_FunctionID; }
    int GetMethodID() const { return m_MethodID; }
    // A source the compiler would not hand over makes the build fail.
    void RefuseBuild() { m_bRefused = true; }

protected:
    void OnEntryPointChanged(const Base::CString& _strOld, const Base::CString& _strNew) override;
    bool HasEntryMethod() const override { return m_FunctionID < 0 && (m_MethodID >= 0 || m_pObject != nullptr); }

private:
    int FindFunction(const Base::CString& _strName) const;

    AngelScript::asIScriptEngine* m_pEngine;
    AngelScript::asIScriptModule* m_pModule = nullptr;
    int m_FunctionID = -1;
    AngelScript::asIScriptObject* m_pObject = nullptr;
    int m_MethodID = -1;
    bool m_bRefused = false;
    // The methods found missing, by class: a scripted state asks for its
    // class's methods every frame, and one the class lacks is told once.
    std::set<std::pair<int, Base::CString>> m_MissingMethods;
    // The entry method is one told missing before: calls fail without a word.
    bool m_bEntryMissingTold = false;
};
} // namespace Scripting
