/*
 * Builds programs from single scripts or whole projects and shares them by name. GetProgram looks
 * for an existing program first; otherwise it creates one, collects the source texts in the
 * pending list, builds, and stores the result. Each program returned carries one reference for the
 * caller, who gives it back through ReleaseProgram, and the last release deletes the program. The
 * pending list is shared by all builds, so it has to be emptied after each one.
 */
#include "engine/resources/data/ScriptCompiler.h"

#include "base/Logger.h"
#include "engine/resources/data/Program.h"

namespace Engine
{
namespace
{
// Empty for a resource made in code, so two such resources asking for the same program name count
// as the same source and share the program.
Base::CString SourceOf(const IResource& _Resource)
{
    return _Resource.GetFileName().IsValid() ? _Resource.GetFileName().GetShownName() : Base::CString();
}
} // namespace

CScriptCompiler::~CScriptCompiler()
{
    // Derived compilers shut down in their own destructors; whatever is left
    // must not outlive the compiler that counts its users.
    CScriptCompiler::Shutdown();
}

// Deletes the programs whatever their reference counts, so pointers from GetProgram must no longer
// be used afterwards. Both containers end up empty, which makes a second call harmless.
void CScriptCompiler::Shutdown()
{
    for (auto& Entry : m_Programs)
    {
        Entry.second.m_pProgram->Shutdown();
        delete Entry.second.m_pProgram;
    }
    m_Programs.clear();
    m_PendingScripts.clear();
}

// Has three outcomes: a program with a reference added for the caller, null with _bClash false
// when the name is free, or null with _bClash true when the name belongs to a program from another
// source. Callers must test the flag before creating a program, or they would replace the stored
// one.
CProgram* CScriptCompiler::FindProgram(const Base::CString& _strName, const Base::CString& _strSource, bool& _bClash)
{
    _bClash = false;
    auto oIter = m_Programs.find(Base::CCRCString(_strName));
    if (oIter == m_Programs.end())
        return nullptr;
    // File names are compared as the resource manager does, whatever the case.
    if (oIter->second.m_strSource.ToUpper() != _strSource.ToUpper())
    {
        _bClash = true;
        return nullptr;
    }
    oIter->second.m_pProgram->AddRef();
    return oIter->second.m_pProgram;
}

void CScriptCompiler::ReportClash(const IResource& _Resource, const Base::CString& _strName) const
{
    const auto oIter = m_Programs.find(Base::CCRCString(_strName));
    // An empty source means that the other program came from a resource without a file, so the
    // message calls it "code".
    const Base::CString strOther =
        oIter != m_Programs.end() && !oIter->second.m_strSource.empty() ? oIter->second.m_strSource : "code";
    const Base::CString strSelf = _Resource.GetFileName().IsValid() ? SourceOf(_Resource) : _Resource.GetName();
    Base::CLogger::GetInstance().Log(strSelf + " is not compiled: its program would be named " + _strName +
                                         ", as the program made from " + strOther + " is",
                                     Base::LogLevel::Error);
}

bool CScriptCompiler::HasProgram(const Base::CString& _strName) const
{
    return m_Programs.count(Base::CCRCString(_strName)) != 0;
}

CProgram* CScriptCompiler::StoreProgram(const Base::CString& _strName, const Base::CString& _strSource,
                                       CProgram* _pProgram)
{
    // This is the caller's reference; the map takes none for itself. As FindProgram adds one too,
    // two calls of GetProgram need two releases.
    _pProgram->AddRef();
    m_Programs[Base::CCRCString(_strName)] = SProgramEntry{_pProgram, _strSource};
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
    const Base::CString strSource = SourceOf(*pProject);
    bool bClash = false;
    if (CProgram* pFound = FindProgram(pProject->GetName(), strSource, bClash))
        return pFound;
    if (bClash)
    {
        ReportClash(*pProject, pProject->GetName());
        return nullptr;
    }
    CProgram* pProgram = CreateProgram(pProject->GetName(), pProject->GetEntryPoint());
    if (pProgram == nullptr)
        return nullptr;
    // Only fills the pending list; the program receives the texts in AddScriptsToProgram, which
    // therefore has to run before the build.
    for (size_t i = 0; i < pProject->GetFileCount(); ++i)
        AddScript(pProject->GetFile(i));
    AddScriptsToProgram(pProgram);
    BuildProgram(pProgram);
    // Scripts left here would be added to the next program as well.
    m_PendingScripts.clear();
    return StoreProgram(pProject->GetName(), strSource, pProgram);
}

CProgram* CScriptCompiler::GetProgram(const Base::CString& _strName, const CTypedResourceHandle<CScript>& _Script)
{
    const CScript* pScript = _Script.Get();
    if (pScript == nullptr)
    {
        BASE_ASSERT(pScript);
        return nullptr;
    }
    const Base::CString strSource = SourceOf(*pScript);
    bool bClash = false;
    if (CProgram* pFound = FindProgram(_strName, strSource, bClash))
        return pFound;
    if (bClash)
    {
        ReportClash(*pScript, _strName);
        return nullptr;
    }
    CProgram* pProgram = CreateProgram(_strName, pScript->GetEntryPoint());
    if (pProgram == nullptr)
        return nullptr;
    // Source text takes the pending list and the build. A script of another form, such as a
    // compiled object, is handed straight to the program.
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
    return StoreProgram(_strName, strSource, pProgram);
}

void CScriptCompiler::ReleaseProgram(CProgram* _pProgram)
{
    if (_pProgram == nullptr)
        return;
    _pProgram->RemoveRef();
    if (_pProgram->IsStillUsed())
        return;
    // The search uses the program's own name, so CreateProgram must give it the name it is stored
    // under. Comparing the pointer keeps an entry that belongs to a different program, and erasing
    // before the delete keeps the map from holding a dead pointer.
    auto oIter = m_Programs.find(Base::CCRCString(_pProgram->GetName()));
    if (oIter != m_Programs.end() && oIter->second.m_pProgram == _pProgram)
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
    // emplace keeps the first script under a key, so a file listed twice in a project is compiled
    // once. The result is false for such a repeat, as it is for an empty handle.
    return m_PendingScripts.emplace(strKey, _Script).second;
}

void CScriptCompiler::BuildProgram(CProgram* _pProgram)
{
    // The result of Build is not passed on, so GetProgram stores and returns the program whether
    // or not the build succeeded.
    _pProgram->Build();
}
} // namespace Engine
