/*
 * Fills a visual effect from a parsed document, setting each member as its entry is found.
 * CreateResource makes the empty effect, and Load later fills that same object through its handle.
 */
#include "engine/resources/data/AhsVfxDataLoader.h"

#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/VfxData.h"

namespace Engine
{
CResourceHandle CAhsVfxDataLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CVfxData>(_strName);
}

void CAhsVfxDataLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CVfxData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CResourceManager& Manager = GetResourceManager();
    CAhsDocument Document;
    // Parsing comes before the first setter, so damaged text throws while the effect is still
    // unchanged.
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode* pRoot = Document.GetRoot();

    // The manager refuses names that leave the data folder; the typed
    // handles refuse files of another type.
    if (const CAhsNode* pNode = pRoot->FindNode("CompositeController"))
        Data->SetCompositeController(
            CTypedResourceHandle<CCompositeControllerData>(Manager.LoadResource(pNode->GetValueAsFileName())));
    // Looked up independently of the controller: a file may name either one, both or neither.
    if (const CAhsNode* pNode = pRoot->FindNode("Animation"))
        Data->SetAnimation(CTypedResourceHandle<CAnimation>(Manager.LoadResource(pNode->GetValueAsFileName())));
    if (const CAhsNode* pNode = pRoot->FindNode("Loop"))
        Data->SetLoop(Base::ConvertToBool(pNode->GetValue()));
}
} // namespace Engine
