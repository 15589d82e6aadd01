// A named list of script sources that the script compiler builds into one
// program. The project's resource name keys the program, so the loader gives
// the project the name its file declares.
#pragma once

#include <cstddef>

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/Script.h"

namespace Engine
{
class CScriptProject : public IResource
{
    BASE_DECLARE_TYPE(CScriptProject, IResource)
public:
    static CScriptProject* Create() { return new CScriptProject(); }

    // Appends a copy of the handle, which keeps the script alive with the project.
    void AddFile(const CTypedResourceHandle<CTypedScript<ScriptForm::Source>>& _Script) { m_Files.Add(_Script); }
    size_t GetFileCount() const { return m_Files.GetSize(); }
    const CTypedResourceHandle<CTypedScript<ScriptForm::Source>>& GetFile(size_t _index) const { return m_Files[_index]; }

    // Empty: the program made from the project starts at "main" until told otherwise.
    const Base::CString& GetEntryPoint() const { return m_strEntryPoint; }

private:
    Base::CArray<CTypedResourceHandle<CTypedScript<ScriptForm::Source>>> m_Files;
    Base::CString m_strEntryPoint;
};
} // namespace Engine
