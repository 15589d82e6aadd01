/*
 * Puts the skeleton of a composite controller into a fresh ahs document and writes that out as the
 * last step, for the matching loader to read back.
 */
#include "engine/resources/data/AhsCompositeControllerDataSaver.h"

#include "base/Assert.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/data/CompositeControllerData.h"

namespace Engine
{
void CAhsCompositeControllerDataSaver::Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Base::Assert(_Resource.IsValidHandle(), "_pResource.IsValidHandle()", "", 0);
    CTypedResourceHandle<CCompositeControllerData> Data(_Resource);
    // Refuse must not return: the skeleton is reached through Data next.
    if (Data.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    CAhsDocument Document;
    WriteSkeleton(*Document.GetRoot(), *Data->GetSkeleton());
    WriteDocument(_Resource, Document, _Writer);
}

} // namespace Engine
