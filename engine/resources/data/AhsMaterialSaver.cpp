/*
 * Writes a material as the ahs nodes its loader looks for. The handle, the resource type and the
 * texture are checked in turn, and only then is the document built and written, so a refused
 * material leaves the writer untouched.
 */
#include "engine/resources/data/AhsMaterialSaver.h"

#include "base/Assert.h"
#include "base/maths/MathsText.h"
#include "engine/render/Material.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
void CAhsMaterialSaver::Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Base::Assert(_Resource.IsValidHandle(), "_pResource.IsValidHandle()", "", 0);
    if (!_Resource.IsValidHandle())
        Refuse(_Resource, "the handle holds no resource");
    CTypedResourceHandle<CMaterial> Material(_Resource);
    if (Material.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    const CTexture* pTexture = Material->GetDiffuse().Get();
    BASE_ASSERT_MSG(pTexture != nullptr, "A material without a texture cannot be saved");
    if (pTexture == nullptr)
        Refuse(_Resource, "a material without a texture cannot be saved");

    CAhsDocument Document;
    CAhsNode* pRoot = Document.GetRoot();
    // The texture's resource name: for a file, the name it was requested
    // under, so the material reads back the same file.
    pRoot->AddChild("Diffuse")->SetValue(pTexture->GetName());
    // The loader splits this at spaces and needs four numbers, so the two corners are joined by a
    // space, minimum first.
    pRoot->AddChild("UV")->SetValue(Base::ConvertToString(Material->GetUVMin()) + " " +
                                    Base::ConvertToString(Material->GetUVMax()));
    // Without this node the loader sets no flags.
    if (Material->GetFlags() != MaterialFlagNone)
        pRoot->AddChild("Flags")->SetValue(ConvertToString(static_cast<MaterialFlags>(Material->GetFlags())));
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace Engine
