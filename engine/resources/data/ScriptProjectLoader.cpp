#include "engine/resources/data/ScriptProjectLoader.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/ScriptLoader.h"
#include "engine/resources/data/ScriptProject.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
CResourceHandle CScriptProjectLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CScriptProject>(_strName);
}

void CScriptProjectLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CScriptProject> Project(_Resource);
    if (Project.Get() == nullptr)
        return;
    CResourceManager& Manager = GetResourceManager();
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode& Name = RequireNode(*Document.GetRoot(), "Name", "Document.GetRoot()->FindNode(\"Name\")",
                                       ("The script project " + Project->GetName() + " has no Name").c_str());
    // An empty name would leave the project's program without a key.
    if (Name.GetValue().empty())
        throw Base::CException("!Name.GetValue().empty()",
                               "The script project " + Project->GetName() + " has an empty Name");

    Manager.RenameResource(Project, Name.GetValue());

    const CAhsNode* pFiles = Document.GetRoot()->FindNode("Files");
    if (pFiles == nullptr)
        return;
    for (const CAhsNode* pFile = pFiles->GetFirstChild(); pFile != nullptr; pFile = pFile->GetNextSibling())
    {
        // Only script texts are sources: anything else (a project listing
        // itself or another project, a texture) is not even loaded, so no
        // project can pull in projects without end.
        const Base::CFileName FileName = pFile->GetValueAsFileName();
        const CResourceInfo* pInfo =
            Manager.GetLoaderManager() != nullptr ? Manager.GetLoaderManager()->FindInfo(FileName) : nullptr;
        if (FileName.IsValid() &&
            (pInfo == nullptr || pInfo->m_pLoader == nullptr || !pInfo->m_pLoader->IsTypeOf(CScriptLoader::GetStaticType())))
        {
            const Base::CString strMessage = "The script project " + Name.GetValue() + " leaves out \"" +
                                             pFile->GetValue() + "\", which is no script source";
            Base::AssertMsg(false, "IsScriptSource(pFile)", strMessage.c_str(), "", 0);
            continue;
        }
        // The manager refuses names that leave the data folder, with a report.
        const CResourceHandle Loaded = Manager.LoadResource(FileName);
        if (!Loaded.IsValidHandle())
        {
            const Base::CString strMessage = "The script project " + Name.GetValue() + " leaves out the source \"" +
                                             pFile->GetValue() + "\", which cannot be loaded";
            Base::AssertMsg(false, "Loaded.IsValidHandle()", strMessage.c_str(), "", 0);
            continue;
        }
        // A file of another type is reported by the typed handle, which then
        // holds nothing: the project keeps only real sources.
        const CTypedResourceHandle<CTypedScript<ScriptForm::Source>> Script(Loaded);
        if (Script.Get() != nullptr)
            Project->AddFile(Script);
    }
}
} // namespace Engine
