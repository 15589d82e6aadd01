/*
 * Builds progression lists and their steps from parsed text files. Loading a list requests every
 * step file it names, and loading a step may request its preview material; both go through
 * LoadNamedFile, which throws when the named file cannot be used. Each Load keeps a refused file
 * from leaving partial data: the step loader clears the fields it fills and rethrows, the list
 * loader collects handles and adds them only at the end. Texts embedded in a step go to the
 * application's localizer, not into the step.
 */
#include "game/progression/AhsProgressionStepLoader.h"

#include <vector>

#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/AhsNode.h"
#include "game/DataFileRequest.h"
#include "game/progression/ProgressionData.h"
#include "game/progression/ProgressionStepData.h"

namespace Game
{
namespace
{
// Static storage again matters: GetProgressionLoaderTypes returns a span over these rows, not a
// copy.
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"ahsprogression", Engine::ResourceEncoding::Ascii, "ahs", "progression", 1, true,
     &Engine::NewLoaderFactory<CAhsProgressionDataLoaderFactory>, nullptr},
    {"ahsprogressionstep", Engine::ResourceEncoding::Ascii, "ahs", "progressionstep", 1, true,
     &Engine::NewLoaderFactory<CAhsProgressionStepLoaderFactory>, nullptr},
};

// A file named by data: one of no known type would stop the program in the
// resource manager, so it refuses the file that names it instead.
Engine::CResourceHandle LoadNamedFile(const Base::CString& _strOwner, const char* _szKey,
                                      const Base::CFileName& _FileName, Base::CTypeID _Type)
{
    // The checks run from cheap to costly: known type, then existence, and only then the request
    // itself. Each exception names the owner and the key, so the message leads to the file that
    // has to be corrected.
    if (!HasLoaderFor(_FileName))
        throw Base::CException("pInfo && pInfo->m_pLoader", _strOwner + ": \"" + _szKey + "\" names " +
                                                               _FileName.GetFullFileName() + ", a file of no known type");
    // Told here, where the file and the key that name it are known: a queued
    // request failing later could only say that the file cannot be opened.
    if (Engine::GetResourceManager().IsFileMissing(_FileName))
        throw Base::CException("IsFileMissing", _strOwner + ": \"" + _szKey + "\" names " +
                                                                _FileName.GetFullFileName() + ", which does not exist");
    Engine::CResourceHandle Handle = Engine::GetResourceManager().LoadResource(_FileName);
    // The resource's type can be asked only once there is a resource, so this check follows the
    // request. Callers put the result into a typed handle, which is why a file of another type has
    // to stop here. An invalid handle is passed on without an exception, and the caller decides
    // what it means.
    if (Handle.IsValidHandle() && !Handle.GetResource()->IsTypeOf(_Type))
        throw Base::CException("IsTypeOf", _strOwner + ": \"" + _szKey + "\" names " + _FileName.GetFullFileName() +
                                               ", a file of another type");
    return Handle;
}

void AddEmbeddedTexts(const Engine::CAhsNode& _Node)
{
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    // Without an application, a localizer or available texts, the embedded texts are skipped
    // quietly and the step still loads.
    if (pLocalizer == nullptr || !pLocalizer->AreTextsAvailable())
        return;
    Engine::CLocalizedTexts* pTable = pLocalizer->GetLocalizedTexts().Get();
    if (pTable == nullptr)
        return;
    // Read into a local array first and then handed over in one call, so an exception while
    // reading leaves the localizer's table as it was.
    Engine::CLocalizedTextArray Texts;
    Engine::ReadLocalizedTexts(_Node, &Texts, nullptr);
    pTable->AddLocalizedTexts(Texts);
}
} // namespace

std::span<const Engine::CResourceTypeRow> GetProgressionLoaderTypes()
{
    return kLoaderRows;
}

Engine::CResourceHandle CAhsProgressionStepLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CProgressionStepData>(_strName);
}

void CAhsProgressionStepLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                     uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CProgressionStepData> Step(_Resource);
    if (Step.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    try
    {
        // A virtual call: keys read by a subclass's override are covered by the same catch. The
        // override has to clear its own fields, though, since the handler below resets only the
        // four common ones.
        ReadStepData(Step, _Reader, *Document.GetRoot());
    }
    catch (...)
    {
        // Refused, the step is left as created, not with the keys read
        // before the damaged one: a step without its file is offered by no
        // menu as one that can be played.
        Step->m_strNameIdentifier = Base::CString();
        // Every field that ReadStepData sets on the step needs a line here; a new key added there
        // without one would survive a refusal.
        Step->m_strDescriptionIdentifier = Base::CString();
        Step->m_StepFileName = Base::CFileName();
        Step->m_Preview = Engine::CTypedResourceHandle<Engine::CMaterial>();
        throw;
    }
}

void CAhsProgressionStepLoader::ReadStepData(const Engine::CTypedResourceHandle<CProgressionStepData>& _Step,
                                             Base::CStreamReader& /*_Reader*/, const Engine::CAhsNode& _Root)
{
    // Tested again because this method can also be called from outside Load, with a handle that
    // Load has not checked.
    CProgressionStepData* pStep = _Step.Get();
    if (pStep == nullptr)
        return;
    // An absent key leaves its field alone, so the step keeps the value it was created with.
    if (const Engine::CAhsNode* pNode = _Root.FindNode("NameIdentifier"))
        pStep->m_strNameIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("DescriptionIdentifier"))
        pStep->m_strDescriptionIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("StepFileName"))
        pStep->m_StepFileName = pNode->GetValueAsFileName();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("AdditionnalTexts"))
        AddEmbeddedTexts(*pNode);
    const Engine::CAhsNode* pPreview = _Root.FindNode("Preview");
    // A step without a preview is normal and is no error. This return ends the method, so reading
    // of further keys belongs above it.
    if (pPreview == nullptr || !pPreview->GetValueAsFileName().IsValid())
        return;
    // The only key here whose file is requested during the load; StepFileName is merely stored as
    // a name, without a check that the file exists.
    pStep->m_Preview = Engine::CTypedResourceHandle<Engine::CMaterial>(LoadNamedFile(
        pStep->GetName(), "Preview", pPreview->GetValueAsFileName(), Engine::CMaterial::GetStaticType()));
}

Engine::CResourceHandle CAhsProgressionDataLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CProgressionData>(_strName);
}

void CAhsProgressionDataLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                     uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CProgressionData> Data(_Resource);
    // A list that already has steps is left alone before anything is parsed. Without this, loading
    // a list of three twice would give six steps.
    if (Data.Get() == nullptr || Data->GetStepCount() > 0)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    // A file without this node loads as an empty list and raises no error.
    const Engine::CAhsNode* pSteps = Document.GetRoot()->FindNode("Steps");
    if (pSteps == nullptr)
        return;
    // All or nothing: a refused file leaves the data without steps.
    std::vector<CProgressionData::CStepHandle> Steps;
    for (const Engine::CAhsNode* pChild = pSteps->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        // Only the child's value counts, its name is ignored. If the second of three files is of
        // no known type, this throws, the handle collected for the first is dropped with Steps,
        // and the data still counts 0 steps, so a later load is not turned away by the test at the
        // top.
        Engine::CResourceHandle Step = LoadNamedFile(Data->GetName(), "Steps", pChild->GetValueAsFileName(),
                                                     CProgressionStepData::GetStaticType());
        // A name refused by the resource manager was reported there.
        if (Step.IsValidHandle())
            Steps.emplace_back(Step);
    }
    // From here on nothing is requested or checked any more; the steps go in as listed, and that
    // order becomes their index in the progression.
    for (const CProgressionData::CStepHandle& Step : Steps)
        Data->AddStep(Step);
}
} // namespace Game
