#include "engine/resources/data/Ahs2DCollisionLoader.h"

#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"

namespace Engine
{
CResourceHandle CAhs2DCollisionLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<C2DCollisionData>(_strName);
}

void CAhs2DCollisionLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                 uint32_t _uLength)
{
    CTypedResourceHandle<C2DCollisionData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);

    const Base::CCRCString DiskID("Disk");
    const Base::CCRCString RectID("Rect");
    for (CAhsNode* pShape = Document.GetRoot()->GetFirstChild(); pShape != nullptr; pShape = pShape->GetNextSibling())
    {
        if (pShape->GetID() == DiskID)
        {
            Maths::CCircle Disk;
            if (const CAhsNode* pCenter = pShape->FindNode("Center"))
                Disk.m_Center = pCenter->GetValueAsFloat2();
            if (const CAhsNode* pRadius = pShape->FindNode("Radius"))
                Disk.m_fRadius = Base::ConvertToFloat(pRadius->GetValue());
            Data->AddDisk(Disk);
        }
        else if (pShape->GetID() == RectID)
        {
            Maths::CRectangle Rect;
            if (const CAhsNode* pMin = pShape->FindNode("Min"))
                Rect.m_Min = pMin->GetValueAsFloat2();
            if (const CAhsNode* pMax = pShape->FindNode("Max"))
                Rect.m_Max = pMax->GetValueAsFloat2();
            Data->AddRect(Rect);
        }
    }
}
} // namespace Engine
