/*
 * Runs one AngelScript module from creation to discard: Init makes it, Build compiles it, and
 * Shutdown discards it and gives back the engine reference. Execute has two possible targets, the
 * global function in m_FunctionID or the method in m_MethodID on m_pObject, and looks at the
 * function first. OnEntryPointChanged and SetEntryMethod each clear the other's target. Script
 * instances go out wrapped in CAngelScriptObject and come back through DestroyObject, which also
 * drops an entry method bound to them.
 */
#include "scripting/AngelScriptProgram.h"

#include "base/Assert.h"
#include "base/Logger.h"
#include "scripting/ExecuteContext.h"

using namespace AngelScript;

namespace Scripting
{
CAngelScriptObject::~CAngelScriptObject()
{
    if (m_pObject != nullptr)
        m_pObject->Release();
}

void* CAngelScriptObject::GetPropertyAddress(unsigned _uIndex)
{
    return m_pObject != nullptr ? m_pObject->GetAddressOfProperty(_uIndex) : nullptr;
}

CAngelScriptProgram::CAngelScriptProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint,
                                         asIScriptEngine* _pEngine)
    : CBaseScriptProgram(_strName, _strEntryPoint), m_pEngine(_pEngine)
{
    // Paired with ReleaseEngine in Shutdown, which runs at the latest in the destructor.
    if (m_pEngine != nullptr)
        m_pEngine->AddRef();
}

CAngelScriptProgram::~CAngelScriptProgram()
{
    // The qualified name states that no override of a derived class runs from here. After an
    // explicit Shutdown this call finds no engine and does nothing.
    CAngelScriptProgram::Shutdown();
}

bool CAngelScriptProgram::Init()
{
    if (!CBaseScriptProgram::Init() || m_pEngine == nullptr)
        return false;
    // asGM_ALWAYS_CREATE replaces a module of the same name, so programs sharing one engine need
    // distinct names.
    m_pModule = m_pEngine->GetModule(GetName().c_str(), asGM_ALWAYS_CREATE);
    // A new module's classes are told of anew.
    m_MissingMethods.clear();
    m_bEntryMissingTold = false;
    return m_pModule != nullptr;
}

void CAngelScriptProgram::Shutdown()
{
    if (m_pEngine == nullptr)
        return;
    // The module belongs to the engine, so it is discarded while this program still holds its
    // engine reference.
    if (m_pModule != nullptr)
        m_pModule->Discard();
    m_pModule = nullptr;
    // Only forgotten, not released: the reference belongs to the CAngelScriptObject that wraps the
    // instance.
    m_pObject = nullptr;
    m_FunctionID = -1;
    m_MethodID = -1;
    ReleaseEngine(m_pEngine);
    // A null engine marks the program as shut down: a second Shutdown returns at once, and Init
    // and Execute return false.
    m_pEngine = nullptr;
}

bool CAngelScriptProgram::MarkBuilt(const Engine::CTypedResourceHandle<Engine::CScript>& /*_Object*/)
{
    m_bCompiled = true;
    return true;
}

int CAngelScriptProgram::FindFunction(const Base::CString& _strName) const
{
    // None, or more than one of that name, gives -1.
    const asIScriptFunction* pFunction =
        m_pModule != nullptr ? m_pModule->GetFunctionByName(_strName.c_str()) : nullptr;
    return pFunction != nullptr ? pFunction->GetId() : -1;
}

bool CAngelScriptProgram::Build()
{
    Base::CLogger::GetInstance().Log("Compiling " + GetName(), Base::LogLevel::Information);
    // A refused program never reaches the module's Build. Nothing here resets m_bRefused, so later
    // builds of the same program fail too. AngelScript reports build errors as negative values.
    m_bCompiled = !m_bRefused && m_pModule != nullptr && m_pModule->Build() >= 0;
    // Ids are looked up after each build, and a failed one leaves -1, so no id of an earlier build
    // stays behind.
    m_FunctionID = m_bCompiled ? FindFunction(GetEntryPoint()) : -1;
    return m_bCompiled;
}

void CAngelScriptProgram::OnEntryPointChanged(const Base::CString& /*_strOld*/, const Base::CString& _strNew)
{
    m_FunctionID = FindFunction(_strNew);
    if (m_FunctionID < 0)
    {
        const Base::CString strMessage =
            "Entry point '" + _strNew + "' not found in " + GetName() + "\nIt may be due to compilation errors";
        Base::AssertMsg(false, "m_FunctionID >= 0", strMessage.c_str(), "", 0);
    }
    // The program goes back to running a global function, so the method and its object are dropped
    // even when the new entry point was not found.
    m_MethodID = -1;
    m_pObject = nullptr;
    m_bEntryMissingTold = false;
}

// Makes a method of one script object the target of Execute. The object is borrowed without a
// reference, so it must be destroyed through DestroyObject, which clears it here.
void CAngelScriptProgram::SetEntryMethod(CBaseScriptObject* _pObject, const Base::CString& _strMethod)
{
    CAngelScriptObject* pObject = Base::DynamicCast<CAngelScriptObject>(_pObject, true);
    m_pObject = pObject != nullptr ? pObject->GetScriptObject() : nullptr;
    const asITypeInfo* pType = m_pObject != nullptr ? m_pObject->GetObjectType() : nullptr;
    const asIScriptFunction* pMethod = pType != nullptr ? pType->GetMethodByName(_strMethod.c_str(), true) : nullptr;
    m_MethodID = pMethod != nullptr ? pMethod->GetId() : -1;
    m_bEntryMissingTold = false;
    // emplace answers false for a pair already in the set. The first request for a missing method
    // inserts it and goes on to the report below; the second finds it there and only sets the flag
    // that makes Execute fail quietly. Type id 0 stands for a missing object. A method that was
    // found never enters the set.
    if (m_MethodID < 0 && !m_MissingMethods.emplace(pType != nullptr ? pType->GetTypeId() : 0, _strMethod).second)
        m_bEntryMissingTold = true;
    else if (m_MethodID < 0)
    {
        const Base::CString strMessage = "Entry point '" + _strMethod + "' not found in " + GetName();
        Base::AssertMsg(false, "m_MethodID >= 0", strMessage.c_str(), "", 0);
    }
    // Execute prefers the function, so its id must be cleared for the method to run.
    m_FunctionID = -1;
}

bool CAngelScriptProgram::Execute(const Base::CArray<Engine::CScriptParameter>& _Parameters, bool _bKeepReturn,
                                  bool _bKeepReturnObject)
{
    // A method already reported as missing ends here, before a context is taken or an assertion
    // raised.
    if (m_pEngine == nullptr || (m_FunctionID < 0 && m_bEntryMissingTold))
        return false;
    CPooledContext Context(m_pEngine);
    if (Context.Get() == nullptr)
        return false;
    if (m_FunctionID < 0)
    {
        BASE_ASSERT(m_MethodID >= 0 && m_pObject);
        // A missing method leaves the context unprepared: the run below
        // fails and reports, it never calls through a null function.
        if (m_MethodID >= 0 && m_pObject != nullptr)
        {
            // Prepare comes first, because SetObject is accepted only on a context prepared for a
            // method.
            Context.Get()->Prepare(m_pEngine->GetFunctionById(m_MethodID));
            Context.Get()->SetObject(m_pObject);
        }
    }
    else
    {
        const int r = Context.Get()->Prepare(m_pEngine->GetFunctionById(m_FunctionID));
        BASE_ASSERT(r >= 0);
    }
    return ExecuteContext(Context.Get(), _Parameters, _bKeepReturn, _bKeepReturnObject);
}

// The result is owned by the caller and goes back through DestroyObject. A module exists only
// while the engine is held, so finding a type also means m_pEngine is set.
CBaseScriptObject* CAngelScriptProgram::CreateObject(const Base::CString& _strClassName)
{
    asITypeInfo* pType = m_pModule != nullptr ? m_pModule->GetTypeInfoByDecl(_strClassName.c_str()) : nullptr;
    if (pType == nullptr)
    {
        const Base::CString strMessage = "Unknown class '" + _strClassName + "' in " + GetName();
        Base::AssertMsg(false, "pObjectType", strMessage.c_str(), "", 0);
        return nullptr;
    }
    // The name may also match a type the application registered with the engine. Only classes
    // declared in script carry this bit, and only their instances may be cast to asIScriptObject
    // below.
    if ((pType->GetTypeId() & asTYPEID_SCRIPTOBJECT) == 0)
    {
        Base::AssertMsg(false, "(pObjectType->GetTypeId() & AngelScript::asTYPEID_SCRIPTOBJECT) != 0",
                        "trying to create an instance of a engine class", "", 0);
        return nullptr;
    }
    // A class without a default constructor (or an interface) gives no instance.
    auto* pInstance = static_cast<asIScriptObject*>(m_pEngine->CreateScriptObject(pType));
    if (pInstance == nullptr)
        return nullptr;
    // The engine returns the instance with one reference, which the wrapper takes over.
    return new CAngelScriptObject(pInstance);
}

bool CAngelScriptProgram::HasClass(const Base::CString& _strClassName) const
{
    // The same look-up as CreateObject's, without its reports.
    const asITypeInfo* pType = m_pModule != nullptr ? m_pModule->GetTypeInfoByDecl(_strClassName.c_str()) : nullptr;
    return pType != nullptr && (pType->GetTypeId() & asTYPEID_SCRIPTOBJECT) != 0;
}

CBaseScriptObject* CAngelScriptProgram::CloneObject(CBaseScriptObject* _pObject)
{
    BASE_ASSERT(_pObject);
    CAngelScriptObject* pSource = Base::DynamicCast<CAngelScriptObject>(_pObject, true);
    if (pSource == nullptr || pSource->GetScriptObject() == nullptr)
        return nullptr;
    // The type is taken from the source instance itself, so no class name is looked up in the
    // module.
    asIScriptObject* pCopy = static_cast<asIScriptObject*>(
        m_pEngine->CreateScriptObjectCopy(pSource->GetScriptObject(), pSource->GetScriptObject()->GetObjectType()));
    return pCopy != nullptr ? new CAngelScriptObject(pCopy) : nullptr;
}

void CAngelScriptProgram::DestroyObject(CBaseScriptObject* _pScriptObject)
{
    if (_pScriptObject == nullptr)
    {
        BASE_ASSERT(_pScriptObject);
        return;
    }
    CAngelScriptObject* pObject = Base::DynamicCast<CAngelScriptObject>(_pScriptObject, true);
    // The entry method must not outlive the object it runs on.
    if (m_pObject != nullptr && pObject->GetScriptObject() == m_pObject)
    {
        m_pObject = nullptr;
        m_MethodID = -1;
    }
    delete pObject;
}

void CAngelScriptProgram::GarbageCollect()
{
    // Runs a complete collection before returning, so the caller waits for all of it.
    if (m_pEngine != nullptr)
        m_pEngine->GarbageCollect(asGC_FULL_CYCLE);
}

unsigned CAngelScriptProgram::GetClassCount() const
{
    return m_pModule != nullptr ? m_pModule->GetObjectTypeCount() : 0;
}

Base::CString CAngelScriptProgram::GetClassName(unsigned _index) const
{
    BASE_ASSERT(_index < GetClassCount());
    const asITypeInfo* pType = m_pModule != nullptr ? m_pModule->GetObjectTypeByIndex(_index) : nullptr;
    // Without a module, or for a type without a name, the answer is an empty string.
    return pType != nullptr && pType->GetName() != nullptr ? Base::CString(pType->GetName()) : Base::CString();
}

// Appends one entry to each array per property and does not empty them first. An unknown class
// adds nothing.
void CAngelScriptProgram::GetClassProperties(const Base::CString& _strClassName, Base::CArray<uint32_t>* _pTypes,
                                             Base::CArray<Base::CString>* _pNames) const
{
    const asITypeInfo* pType = m_pModule != nullptr ? m_pModule->GetTypeInfoByDecl(_strClassName.c_str()) : nullptr;
    if (pType == nullptr)
        return;
    BASE_ASSERT(_pTypes);
    BASE_ASSERT(_pNames);
    if (_pTypes == nullptr || _pNames == nullptr)
        return;
    Base::CArray<const asITypeInfo*> Chain;
    for (const asITypeInfo* pLink = pType; pLink != nullptr; pLink = pLink->GetBaseType())
        Chain.Add(pLink);
    // The chain was gathered from the class up to its root, so it is walked backwards. With three
    // classes c takes 2, 1 and 0; the decrement inside the test keeps the unsigned index from
    // wrapping in the body.
    for (size_t c = Chain.GetSize(); c-- > 0;)
    {
        const asITypeInfo* pLink = Chain[c];
        // A derived class lists its base's properties again: report each
        // class's own ones only.
        const asUINT uFirst = c + 1 < Chain.GetSize() ? Chain[c + 1]->GetPropertyCount() : 0;
        // If the base has 2 properties and the derived class 5, the base gives 0 and 1 and the
        // derived class 2 to 4. Starting from empty arrays, an entry's position is therefore also
        // the property's index in the derived class.
        for (asUINT p = uFirst; p < pLink->GetPropertyCount(); ++p)
        {
            const char* szName = nullptr;
            int iTypeId = 0;
            pLink->GetProperty(p, &szName, &iTypeId);
            // Whatever the tests below do not match stays Int32, including bool, 8-bit and 16-bit
            // integers and enumerations.
            uint32_t uKind = PropertyKind::Int32;
            // Handles count as objects too. Float covers both float and double, so the kind alone
            // does not tell how wide the stored value is.
            if (iTypeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE))
                uKind = PropertyKind::Object;
            else if (iTypeId == asTYPEID_FLOAT || iTypeId == asTYPEID_DOUBLE)
                uKind = PropertyKind::Float;
            else if (iTypeId == asTYPEID_INT64 || iTypeId == asTYPEID_UINT64)
                uKind = PropertyKind::Int64;
            _pTypes->Add(uKind);
            _pNames->Add(szName != nullptr ? szName : "");
        }
    }
}
} // namespace Scripting
