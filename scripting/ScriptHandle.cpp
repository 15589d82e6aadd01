/*
 * Keeps one reference-counted cell per object id in a process-wide table. Acquire finds or makes
 * the cell and counts one reference for its caller; the last Release takes it out and deletes it.
 * Table and counts have no lock, so callers must not use them from two threads at once.
 */
#include "scripting/ScriptHandle.h"

#include <unordered_map>

#include "base/Assert.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
uint64_t Key(Base::SHandleId _Id)
{
    // Index 2 with serial 5 gives 0x0000000200000005, so a reused index with a new serial gets its
    // own cell.
    return (static_cast<uint64_t>(_Id.m_uIndex) << 32) | _Id.m_uSerial;
}

// One cell per id, so handles of one object compare equal in scripts
// ("is"), whichever class they were cast to.
std::unordered_map<uint64_t, CScriptHandle*>& Cells()
{
    // Never freed, so a handle released during static destruction still finds the table.
    static auto* s_pCells = new std::unordered_map<uint64_t, CScriptHandle*>();
    return *s_pCells;
}
} // namespace

CScriptHandle* CScriptHandle::Acquire(Base::SHandleId _Id)
{
    if (_Id.IsNull())
        return nullptr;
    // A new id gets a null entry here, filled in place below.
    CScriptHandle*& pCell = Cells()[Key(_Id)];
    if (pCell != nullptr)
        pCell->AddRef();
    else
        pCell = new CScriptHandle(_Id);
    return pCell;
}

void CScriptHandle::Release()
{
    BASE_ASSERT(m_iRefCount > 0);
    if (--m_iRefCount > 0)
        return;
    // Erased first: the key is read from this cell.
    Cells().erase(Key(m_Id));
    delete this;
}

size_t CScriptHandle::GetCount()
{
    return Cells().size();
}

void RaiseScriptException(const char* _szMessage)
{
    if (asIScriptContext* pContext = asGetActiveContext())
        pContext->SetException(_szMessage);
}

void RegisterHandleBehaviours(asIScriptEngine* _pEngine, const char* _szName)
{
    int r = _pEngine->RegisterObjectBehaviour(_szName, asBEHAVE_ADDREF, "void f()",
                                              asMETHOD(CScriptHandle, AddRef), asCALL_THISCALL);
    if (r >= 0)
        r = _pEngine->RegisterObjectBehaviour(_szName, asBEHAVE_RELEASE, "void f()",
                                              asMETHOD(CScriptHandle, Release), asCALL_THISCALL);
    const bool b = r >= 0;
    BASE_ASSERT(b);
}
} // namespace Scripting
