/*
 * Fills a material from its ahs body: the nodes and the number of UV values are checked first,
 * then the rectangle and flags are set, and the texture is requested and attached last. A missing
 * node or a short UV throws before the material is changed or a texture requested.
 */
#include "engine/resources/data/AhsMaterialLoader.h"

#include "base/Exception.h"
#include "engine/render/Material.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"

namespace Engine
{
CResourceHandle CAhsMaterialLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CMaterial>(_strName);
}

void CAhsMaterialLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CMaterial> Material(_Resource);
    if (Material.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode& Root = *Document.GetRoot();

    const CAhsNode& Diffuse = RequireNode(Root, "Diffuse", "pDiffuseNode", "Ahs material needs a Diffuse node");
    const CAhsNode& UV = RequireNode(Root, "UV", "pUVNode", "Ahs material needs a UV node");
    Base::CArray<Base::CString> Pieces;
    UV.GetValue().Split(" ", Pieces);
    // Pieces past the fourth are ignored. "0 0 0.5 1" gives the minimum (0, 0) and the maximum
    // (0.5, 1).
    if (Pieces.GetSize() < 4)
        throw Base::CException("Pieces.GetSize() >= 4", "The UV of a material needs four numbers: " + UV.GetValue());

    // Setting the texture marks the material loaded and raises its Loaded
    // event, so everything else must be in place before it.
    const CFloat2 UVMin(DataNumber::ReadFloat("UV", Pieces[0]), DataNumber::ReadFloat("UV", Pieces[1]));
    const CFloat2 UVMax(DataNumber::ReadFloat("UV", Pieces[2]), DataNumber::ReadFloat("UV", Pieces[3]));
    Material->SetUVMin(UVMin);
    Material->SetUVMax(UVMax);
    // Without the node the material keeps the flags it has, which fits the saver leaving the node
    // out when no flag is set.
    if (const CAhsNode* pFlags = Root.FindNode("Flags"))
        Material->SetFlags(ConvertToMaterialFlags(pFlags->GetValue()));

    const CTypedResourceHandle<CTexture> Texture(GetResourceManager().LoadResource(Diffuse.GetValueAsFileName()));
    if (Texture.Get() == nullptr)
        throw Base::CException("Texture.IsValidHandle()", "Cannot use the texture " + Diffuse.GetValue());
    Material->SetDiffuse(Texture);
}
} // namespace Engine
