/*
 * Writes a font as an ahs document: the material reference, the style values and one node per
 * character, built in memory and passed to WriteDocument at the end. Both handle checks come
 * first, so a refused font never reaches the writer.
 */
#include "engine/resources/data/AhsFontSaver.h"

#include "base/Assert.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/render/ZRFont.h"

namespace Engine
{
namespace
{
// Gives "x y" with one space, the form the loader's ReadCorner splits: 3 and 17 become "3 17".
Base::CString CornerText(uint32_t _uX, uint32_t _uY)
{
    return Base::ConvertToString(_uX) + " " + Base::ConvertToString(_uY);
}
} // namespace

void CAhsFontSaver::Save(const CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    if (!_pResource.IsValidHandle())
        Refuse(_pResource, "the handle holds no resource");
    CTypedResourceHandle<CZRFont> Font(_pResource);
    if (Font.Get() == nullptr)
        Refuse(_pResource, "the handle holds no resource of the saver's type");

    CAhsDocument Document;
    CAhsNode* pRoot = Document.GetRoot();
    // The file the material came from reads back the same material; one made
    // in memory has only its name.
    Base::CString strMaterial;
    const CResourceHandle& Material = Font->GetMaterial();
    if (Material.IsValidHandle())
    {
        strMaterial = Material.GetResource()->GetFileName().GetFullFileName();
        if (strMaterial.empty())
            strMaterial = Material.GetResource()->GetName();
    }
    pRoot->AddChild("Material")->SetValue(strMaterial);
    pRoot->AddChild("Bold")->SetValue(Font->IsBold());
    pRoot->AddChild("Italic")->SetValue(Font->IsItalic());
    pRoot->AddChild("Size")->SetValue(static_cast<uint32_t>(Font->GetSize()));
    CAhsNode* pChars = pRoot->AddChild("Chars");
    for (size_t i = 0; i < Font->GetCharCount(); ++i)
    {
        const CFontChar& Char = Font->GetChar(i);
        // The characters share one node name; the loader walks the children in order and tells
        // them apart by value.
        CAhsNode* pChar = pChars->AddChild("Char");
        // Written as a number: the character code 65 becomes the text "65", which the loader
        // parses back.
        pChar->SetValue(static_cast<uint32_t>(Char.m_uChar));
        pChar->AddChild("RectMin")->SetValue(CornerText(Char.m_uRectMinX, Char.m_uRectMinY));
        pChar->AddChild("RectMax")->SetValue(CornerText(Char.m_uRectMaxX, Char.m_uRectMaxY));
    }
    WriteDocument(_pResource, Document, _Writer);
}
} // namespace Engine
