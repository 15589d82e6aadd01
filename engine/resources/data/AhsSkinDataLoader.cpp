/*
 * Reads a skin from its ahs body in stages: the lists are parsed into local arrays, the mesh is
 * checked against itself, and the skeleton is read so that each vertex can be given its joint. The
 * material request, the vertices and the indices follow once all of that has passed. Vertices and
 * joint names are parallel lists matched by position, and indices refer to places in the vertex
 * list.
 */
#include "engine/resources/data/AhsSkinDataLoader.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/SkinData.h"

namespace Engine
{
namespace
{
// Parts are separated by semicolons, in the order position, normal, UV, colour, weight, because
// commas already separate one vertex from the next. Fewer than five parts throws; more is reported
// and the first five are used.
CSkinVertex ReadVertex(const Base::CString& _strText)
{
    Base::CArray<Base::CString> parameters;
    _strText.Split(";", parameters);
    BASE_ASSERT(parameters.GetSize() == 5);
    if (parameters.GetSize() < 5)
        throw Base::CException("parameters.GetSize() == 5", "A skin vertex needs five parts: " + _strText);
    CSkinVertex Vertex;
    Vertex.m_Position = DataNumber::ReadFloat3("Vertices", parameters[0]);
    Vertex.m_Normal = DataNumber::ReadFloat3("Vertices", parameters[1]);
    Vertex.m_UV = DataNumber::ReadFloat2("Vertices", parameters[2]);
    Vertex.m_uColor = DataNumber::ReadUnsigned("Vertices", parameters[3]);
    Vertex.m_fWeight = DataNumber::ReadFloat("Vertices", parameters[4]);
    return Vertex;
}

// A missing node gives the default, so these flags are optional, unlike what Require fetches.
bool ReadFlag(const CAhsNode& _Root, const char* _szName, bool _bDefault)
{
    const CAhsNode* pNode = _Root.FindNode(_szName);
    return pNode != nullptr ? Base::ConvertToBool(pNode->GetValue()) : _bDefault;
}

// Throws when the node is missing. The text built for the message is a temporary that lives until
// the call has ended.
const CAhsNode& Require(const CAhsNode& _Root, const char* _szName)
{
    return RequireNode(_Root, _szName, "pNode", (Base::CString("Ahs skin needs a ") + _szName + " node").c_str());
}
} // namespace

CResourceHandle CAhsSkinDataLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CSkinData>(_strName);
}

void CAhsSkinDataLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CSkinData> Skin(_Resource);
    if (Skin.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode& Root = *Document.GetRoot();

    // The counts are only checked for presence: the lists say what there is.
    Require(Root, "FaceCount");
    Require(Root, "VertexCount");

    Base::CArray<Base::CString> JointNames;
    Require(Root, "Joints").GetValue().Split(",", JointNames);

    Base::CArray<Base::CString> Pieces;
    Require(Root, "Indices").GetValue().Split(",", Pieces);
    Base::CArray<uint16_t> Indices;
    Indices.Reserve(Pieces.GetSize());
    for (const Base::CString& strIndex : Pieces)
        Indices.Add(static_cast<uint16_t>(DataNumber::ReadSigned("Indices", strIndex)));

    Pieces.Clear();
    Require(Root, "Vertices").GetValue().Split(",", Pieces);
    Base::CArray<CSkinVertex> Vertices;
    Vertices.Reserve(Pieces.GetSize());
    for (const Base::CString& strVertex : Pieces)
        Vertices.Add(ReadVertex(strVertex));

    const CAhsNode& Diffuse = Require(Root, "Diffuse");
    Require(Root, "Skeleton");

    // A mesh that cannot be drawn is refused here rather than when a
    // run-time skin walks off its vertices or joints.
    for (uint16_t uIndex : Indices)
    {
        // With 4 vertices the indices 0 to 3 pass and 4 is refused.
        if (uIndex >= Vertices.GetSize())
            throw Base::CException("uIndex < Vertices.GetSize()",
                                   "Skin index " + Base::ConvertToString(static_cast<uint32_t>(uIndex)) +
                                       " is beyond the " +
                                       Base::ConvertToString(static_cast<uint32_t>(Vertices.GetSize())) +
                                       " vertices");
    }
    // Name i belongs to vertex i, so each vertex needs one; names beyond the last vertex are
    // ignored.
    if (JointNames.GetSize() < Vertices.GetSize())
        throw Base::CException("JointNames.GetSize() >= Vertices.GetSize()",
                               "The skin names fewer joints than it has vertices");

    // The skeleton must be filled before the lookup is built on its root, and the lookup must
    // exist before a vertex can be bound.
    ReadSkeleton(Root, *Skin->GetSkeleton());
    const CSkinJoints Joints(Skin->GetSkeleton()->GetRoot());
    for (size_t i = 0; i < Vertices.GetSize(); ++i)
    {
        Vertices[i].m_pJoint = Joints.Find(Base::CHierarchicalName(JointNames[i]).GetName());
        if (Vertices[i].m_pJoint == nullptr)
            throw Base::CException("pJoint", "Skin vertex " + Base::ConvertToString(static_cast<uint32_t>(i)) +
                                                 " names the joint '" + JointNames[i] +
                                                 "', which the skeleton does not have");
    }

    // Requested last, so a refused file leaves no request behind.
    Skin->SetMaterial(GetResourceManager().LoadResource(Diffuse.GetValueAsFileName()));
    // A file without these nodes uses vertex colours and UVs but no normals.
    Skin->SetVertices(Vertices, ReadFlag(Root, "UsesVertexColor", true), ReadFlag(Root, "UsesUVs", true),
                      ReadFlag(Root, "UsesNormals", false));
    Skin->SetIndices(Indices);
}
} // namespace Engine
