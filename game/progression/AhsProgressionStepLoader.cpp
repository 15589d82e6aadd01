#include "game/progression/AhsProgressionStepLoader.h"

#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/AhsNode.h"
#include "game/progression/ProgressionStepData.h"

namespace Game
{
void CAhsProgressionStepLoader::ReadStepData(const Engine::CTypedResourceHandle<CProgressionStepData>& _Step,
                                             Base::CStreamReader& /*_Reader*/, const Engine::CAhsNode& _Root)
{
    CProgressionStepData* pStep = _Step.Get();
    if (pStep == nullptr)
        return;
    if (const Engine::CAhsNode* pNode = _Root.FindNode("NameIdentifier"))
        pStep->m_strNameIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("DescriptionIdentifier"))
        pStep->m_strDescriptionIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = _Root.FindNode("StepFileName"))
        pStep->m_StepFileName = pNode->GetValueAsFileName();
    const Engine::CAhsNode* pPreview = _Root.FindNode("Preview");
    if (pPreview == nullptr || !pPreview->GetValueAsFileName().IsValid())
        return;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Base::CFileName Preview = pPreview->GetValueAsFileName();
    const Engine::CResourceInfo* pInfo =
        Manager.GetLoaderManager() != nullptr ? Manager.GetLoaderManager()->FindInfo(Manager.MapToDataFolder(Preview))
                                              : nullptr;
    // A name from data is refused with the file, never the end of the game.
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
        throw Base::CException("pInfo && pInfo->m_pLoader",
                               pStep->GetName() + ": \"Preview\" names " + Preview.GetFullFileName() +
                                   ", a file of no known type");
    Engine::CResourceHandle Handle = Manager.LoadResource(Preview);
    if (Handle.GetResource() != nullptr && !Handle.GetResource()->IsTypeOf(Engine::CMaterial::GetStaticType()))
        throw Base::CException("IsTypeOf(CMaterial)",
                               pStep->GetName() + ": \"Preview\" names a file of another type");
    pStep->m_Preview = Engine::CTypedResourceHandle<Engine::CMaterial>(Handle);
}
} // namespace Game
