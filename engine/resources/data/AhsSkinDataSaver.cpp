/*
 * Turns a skin resource into a text document and writes it out in one go at the end. Save first
 * checks the handle and its type, then walks the vertices once to build two parallel lists, joint
 * names and vertex texts, in which the same position means the same vertex. The nodes are then
 * added in the order the format needs, with WriteSkeleton supplying the joint tree. The code after
 * each Refuse relies on that call not returning, and the writer is not touched until
 * WriteDocument, so a refused skin leaves no partial output.
 */
#include "engine/resources/data/AhsSkinDataSaver.h"

#include "base/Assert.h"
#include "base/maths/MathsText.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/data/SkinData.h"

namespace Engine
{
namespace
{
// Joins the five pieces with semicolons, leaving the comma free to separate whole vertices. The
// loader refuses a vertex with fewer than five pieces, so all five are written even when the
// skin's flags say that colour, UVs or normals do not count.
Base::CString VertexText(const CSkinVertex& _Vertex)
{
    return Base::ConvertToString(_Vertex.m_Position) + ";" + Base::ConvertToString(_Vertex.m_Normal) + ";" +
           Base::ConvertToString(_Vertex.m_UV) + ";" + Base::ConvertToString(_Vertex.m_uColor) + ";" +
           Base::ConvertToString(_Vertex.m_fWeight);
}
} // namespace

void CAhsSkinDataSaver::Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Base::Assert(_Resource.IsValidHandle(), "_pResource.IsValidHandle()", "", 0);
    if (!_Resource.IsValidHandle())
        Refuse(_Resource, "the handle holds no resource");
    CTypedResourceHandle<CSkinData> Skin(_Resource);
    if (Skin.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    const Base::CArray<CSkinVertex>& Vertices = Skin->GetVertices();
    const Base::CArray<uint16_t>& Indices = Skin->GetIndices();

    // Only names that the loader brings back to the same joint are written.
    const CSkinJoints Joints(Skin->GetSkeleton()->GetRoot());
    Base::CString strJoints;
    Base::CString strVertices;
    for (size_t i = 0; i < Vertices.GetSize(); ++i)
    {
        const CJoint* pJoint = Vertices[i].m_pJoint;
        BASE_ASSERT_MSG(pJoint != nullptr, "A skin vertex without a joint cannot be saved");
        if (pJoint == nullptr)
            Refuse(_Resource, "a skin vertex without a joint cannot be saved");
        // The file keeps a joint's name and not its identity. If two joints share a name, the
        // search can return just one of them, so a vertex on the other is refused here instead of
        // moving to the wrong joint on loading.
        if (Joints.Find(pJoint->GetName().GetName()) != pJoint)
            Refuse(_Resource, "skin vertex " + Base::ConvertToString(static_cast<uint32_t>(i)) + " is on the joint '" +
                                  pJoint->GetName().GetName() + "', which its name does not find in the skeleton");
        // The joints are listed separated by commas: a name holding one
        // would be read back as two.
        if (pJoint->GetName().GetName().Find(",") != Base::CString::npos)
            Refuse(_Resource, "skin vertex " + Base::ConvertToString(static_cast<uint32_t>(i)) + " is on the joint '" +
                                  pJoint->GetName().GetName() + "', whose name holds a comma the file cannot keep");
        // Both lists get their separator from the same test, so they stay in step: three vertices
        // on joints A, A and B give "A,A,B" and three vertex texts.
        const Base::CString strSeparator = i == 0 ? "" : ",";
        strJoints += strSeparator + pJoint->GetName().GetName();
        strVertices += strSeparator + VertexText(Vertices[i]);
    }
    Base::CString strIndices;
    for (size_t i = 0; i < Indices.GetSize(); ++i)
        strIndices += (i == 0 ? "" : ",") + Base::ConvertToString(static_cast<uint32_t>(Indices[i]));

    CAhsDocument Document;
    CAhsNode* pRoot = Document.GetRoot();
    // Three indices make one triangle, so 36 indices are written as 12 faces. The division is done
    // in floating point, so a count that is no multiple of three keeps its fraction.
    pRoot->AddChild("FaceCount")->SetValue(static_cast<float>(Indices.GetSize()) / 3.0f);
    pRoot->AddChild("VertexCount")->SetValue(static_cast<uint32_t>(Vertices.GetSize()));
    // Placed before the skeleton, whose nodes carry joint names: a depth-first search for "Joints"
    // meets this list before a joint of that name.
    pRoot->AddChild("Joints")->SetValue(strJoints);
    WriteSkeleton(*pRoot, *Skin->GetSkeleton());
    pRoot->AddChild("Indices")->SetValue(strIndices);
    pRoot->AddChild("Vertices")->SetValue(strVertices);
    pRoot->AddChild("UsesVertexColor")->SetValue(Skin->UsesVertexColor());
    pRoot->AddChild("UsesUVs")->SetValue(Skin->UsesUVs());
    pRoot->AddChild("UsesNormals")->SetValue(Skin->UsesNormals());
    const CMaterial* pMaterial = Skin->GetMaterial().Get();
    // A skin without a material still gets its "Diffuse" node, with an empty value.
    pRoot->AddChild("Diffuse")->SetValue(pMaterial != nullptr ? pMaterial->GetName() : Base::CString());
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace Engine
