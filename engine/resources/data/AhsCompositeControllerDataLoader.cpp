/*
 * Parses the ahs body into a document that lives only for the call and fills the skeleton already
 * held by the resource's data object from its root.
 */
#include "engine/resources/data/AhsCompositeControllerDataLoader.h"

#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/ResourceLoading.h"

namespace Engine
{
CResourceHandle CAhsCompositeControllerDataLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CCompositeControllerData>(_strName);
}

void CAhsCompositeControllerDataLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                             uint32_t _uLength)
{
    CTypedResourceHandle<CCompositeControllerData> Data(_Resource);
    // A handle without data of this type ends the load quietly, before anything is taken from the
    // reader.
    if (Data.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    ReadSkeleton(*Document.GetRoot(), *Data->GetSkeleton());
}

} // namespace Engine
