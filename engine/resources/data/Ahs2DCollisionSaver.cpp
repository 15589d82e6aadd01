/*
 * Builds a document from a C2DCollisionData, one root child per shape, and writes it out. Node
 * names have to match those the loader looks up. Data without shapes gives a root without
 * children.
 */
#include "engine/resources/data/Ahs2DCollisionSaver.h"

#include "base/Assert.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
void CAhs2DCollisionSaver::Save(const CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    if (!_pResource.IsValidHandle())
        Refuse(_pResource, "the handle holds no resource");
    CTypedResourceHandle<C2DCollisionData> Data(_pResource);
    // Data is dereferenced below, so control must not come back from Refuse.
    if (Data.Get() == nullptr)
        Refuse(_pResource, "the handle holds no resource of the saver's type");

    CAhsDocument Document;
    // Rectangles come before disks whatever order they were added in; the loader fills separate
    // lists, so each keeps its own order.
    for (size_t i = 0; i < Data->GetRectCount(); ++i)
    {
        CAhsNode* pRect = Document.GetRoot()->AddChild("Rect");
        pRect->AddChild("Min")->SetValue(Data->GetRect(i).m_Min);
        pRect->AddChild("Max")->SetValue(Data->GetRect(i).m_Max);
    }
    for (size_t i = 0; i < Data->GetDiskCount(); ++i)
    {
        CAhsNode* pDisk = Document.GetRoot()->AddChild("Disk");
        pDisk->AddChild("Center")->SetValue(Data->GetDisk(i).m_Center);
        pDisk->AddChild("Radius")->SetValue(Data->GetDisk(i).m_fRadius);
    }
    WriteDocument(_pResource, Document, _Writer);
}
} // namespace Engine
