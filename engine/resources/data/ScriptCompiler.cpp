#include "engine/resources/data/ScriptCompiler.h"

#include "engine/resources/data/Program.h"

namespace Engine
{
CScriptCompiler::~CScriptCompiler()
{
    // Derived compilers shut down in their own destructors; whatever is left
    // must not outlive the compiler that counts its users.
    CScriptCompiler::Shutdown();
}

void CScriptCompiler::Shutdown()
{
    for (auto& Entry : m_Programs)
    {
        Entry.second->Shutdown();
        delete Entry.second;
    }
    m_Programs.clear();
    m_PendingScripts.clear();
}

CProgram* CScriptCompiler::FindProgram(const Base::CString& _strName)
{
    auto oIter = m_Programs.find(Base::CCRCString(_strName));
    if (oIter == m_Programs.end())
        return nullptr;
    oIter->second->AddRef();
    return oIter->second;
}

bool CScriptCompiler::HasProgram(const Base::CString& _strName) const
{
    return m_Programs.count(Base::CCRCString(_strName)) != 0;
}

CProgram* CScriptCompiler::StoreProgram(const Base::CString& _strName, CProgram* _pProgram)
{
    _pProgram->AddRef();
    m_Programs[Base::CCRCString(_strName)] = _pProgram;
    return _pProgram;
}

CProgram* CScriptCompiler::GetProgram(const CTypedResourceHandle<CScriptProject>& _Project)
{
    const CScriptProject* pProject = _Project.Get();
    if (pProject == nullptr)
    {
        BASE_ASSERT(pProject);
        return nullptr;
    }
    if (CProgram* pFound = FindProgram(pProject->GetName()))
        return pFound;
    CProgram* pProgram = CreateProgram(pProject->GetName(), pProject->GetEntryPoint());
    if (pProgram == nullptr)
        return nullptr;
    for (size_t i = 0; i < pProject->GetFileCount(); ++i)
        AddScript(pProject->GetFile(i));
    AddScriptsToProgram(pProgram);
    BuildProgram(pProgram);
    m_PendingScripts.clear();
    return StoreProgram(pProject->GetName(), pProgram);
}

CProgram* CScriptCompiler::GetProgram(const Base::CString& _strName, const CTypedResourceHandle<CScript>& _Script)
{
    const CScript* pScript = _Script.Get();
    if (pScript == nullptr)
    {
        BASE_ASSERT(pScript);
        return nullptr;
    }
    if (CProgram* pFound = FindProgram(_strName))
        return pFound;
    CProgram* pProgram = CreateProgram(_strName, pScript->GetEntryPoint());
    if (pProgram == nullptr)
        return nullptr;
    if (pScript->IsTypeOf(CTypedScript<ScriptForm::Source>::GetStaticType()))
    {
        AddScript(_Script);
        AddScriptsToProgram(pProgram);
        BuildProgram(pProgram);
        m_PendingScripts.clear();
    }
    else
    {
        pProgram->MarkBuilt(_Script);
    }
    return StoreProgram(_strName, pProgram);
}

void CScriptCompiler::ReleaseProgram(CProgram* _pProgram)
{
    if (_pProgram == nullptr)
        return;
    _pProgram->RemoveRef();
    if (_pProgram->IsStillUsed())
        return;
    auto oIter = m_Programs.find(Base::CCRCString(_pProgram->GetName()));
    if (oIter != m_Programs.end() && oIter->second == _pProgram)
        m_Programs.erase(oIter);
    _pProgram->Shutdown();
    delete _pProgram;
}

bool CScriptCompiler::AddScript(const CTypedResourceHandle<CScript>& _Script)
{
    const CScript* pScript = _Script.Get();
    if (pScript == nullptr)
        return false;
    // A script made in code has no file: its resource name stands in.
    const Base::CString strKey = pScript->GetFileName().GetFullFileName().empty()
                                     ? pScript->GetName()
                                     : Base::CString(pScript->GetFileName().GetFullFileName());
    return m_PendingScripts.emplace(strKey, _Script).second;
}

void CScriptCompiler::BuildProgram(CProgram* _pProgram)
{
    _pProgram->Build();
}
} // namespace Engine
