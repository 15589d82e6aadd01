/*
 * Parses a collision document and appends its disks and rectangles to a C2DCollisionData. The
 * shapes are collected in local vectors first and handed over only after the last one was read.
 * Loading adds to what the resource already holds, so a second load into the same resource doubles
 * the shapes unless they are cleared.
 */
#include "engine/resources/data/Ahs2DCollisionLoader.h"

#include <vector>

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
    // Ends the load before anything is taken from the stream.
    if (Data.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);

    // Every shape is read before the first is kept, so a refused file
    // changes nothing.
    const Base::CCRCString DiskID("Disk");
    const Base::CCRCString RectID("Rect");
    std::vector<Maths::CCircle> Disks;
    std::vector<Maths::CRectangle> Rects;
    // Children with another ID are passed over without a report.
    for (CAhsNode* pShape = Document.GetRoot()->GetFirstChild(); pShape != nullptr; pShape = pShape->GetNextSibling())
    {
        if (pShape->GetID() == DiskID)
        {
            // The reference is good only until the next emplace_back, which may move the vector's
            // elements, so it stays inside this pass.
            Maths::CCircle& Disk = Disks.emplace_back();
            if (const CAhsNode* pCenter = pShape->FindNode("Center"))
                Disk.m_Center = DataNumber::ReadFloat2("Center", pCenter->GetValue());
            if (const CAhsNode* pRadius = pShape->FindNode("Radius"))
                Disk.m_fRadius = DataNumber::ReadFloat("Radius", pRadius->GetValue());
        }
        else if (pShape->GetID() == RectID)
        {
            // A missing corner keeps its default of (0, 0): a node with only Max (3, 2) gives (0,
            // 0)-(3, 2).
            Maths::CRectangle& Rect = Rects.emplace_back();
            if (const CAhsNode* pMin = pShape->FindNode("Min"))
                Rect.m_Min = DataNumber::ReadFloat2("Min", pMin->GetValue());
            if (const CAhsNode* pMax = pShape->FindNode("Max"))
                Rect.m_Max = DataNumber::ReadFloat2("Max", pMax->GetValue());
        }
    }
    for (const Maths::CCircle& Disk : Disks)
        Data->AddDisk(Disk);
    for (const Maths::CRectangle& Rect : Rects)
        Data->AddRect(Rect);
}
} // namespace Engine
