// The language-neutral compiler: turns script resources into programs and
// keeps each program, keyed by name, while someone still uses it. Asking
// again for a program already made returns it without compiling anything.
#pragma once

#include <map>

#include "base/CRC32.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/Script.h"
#include "engine/resources/data/ScriptProject.h"

namespace Engine
{
class CProgram;

class CScriptCompiler : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CScriptCompiler, Base::IUncopyable)
public:
    CScriptCompiler() = default;
    ~CScriptCompiler() override;

    virtual bool Init() { return true; }
    // Shuts down and deletes every program still held.
    virtual void Shutdown();

    // The program of the project, made and built on the first request. It is
    // returned even when its build failed: callers ask IsCompiled. A project
    // whose declared name is that of a program made from another file gets
    // none: told in the log, null returned.
    CProgram* GetProgram(const CTypedResourceHandle<CScriptProject>& _Project);
    // The program of one script under that name: a source is built, a
    // compiled object only handed over. Null, told, when a program of that
    // name was made from another file.
    CProgram* GetProgram(const Base::CString& _strName, const CTypedResourceHandle<CScript>& _Script);
    // Drops one reference; the last one shuts the program down and deletes it.
    void ReleaseProgram(CProgram* _pProgram);

    // False when a script of that file name is already waiting.
    bool AddScript(const CTypedResourceHandle<CScript>& _Script);

    size_t GetProgramCount() const { return m_Programs.size(); }
    // Whether a program of that name is made and still used.
    bool HasProgram(const Base::CString& _strName) const;

protected:
    virtual void AddScriptsToProgram(CProgram* /*_pProgram*/) {}
    virtual void BuildProgram(CProgram* _pProgram);
    virtual CProgram* CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint) = 0;

    // Keyed by the full file name, so the order of addition does not matter.
    std::map<Base::CString, CTypedResourceHandle<CScript>> m_PendingScripts;

private:
    struct SProgramEntry
    {
        CProgram* m_pProgram = nullptr;
        // The file it was made from (empty for a resource made in code): a
        // name is declared by data, and two files may declare one.
        Base::CString m_strSource;
    };

    // The program kept under the name, with one more reference, or null. One
    // made from another source is not handed over: _bClash tells it.
    CProgram* FindProgram(const Base::CString& _strName, const Base::CString& _strSource, bool& _bClash);
    CProgram* StoreProgram(const Base::CString& _strName, const Base::CString& _strSource, CProgram* _pProgram);
    void ReportClash(const IResource& _Resource, const Base::CString& _strName) const;

    std::map<Base::CCRCString, SProgramEntry> m_Programs;
};
} // namespace Engine
