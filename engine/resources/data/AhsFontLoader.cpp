#include "engine/resources/data/AhsFontLoader.h"

#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/render/Material.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/render/ZRFont.h"

namespace Engine
{
namespace
{
// "x y" as two unsigned numbers. Fewer than two is refused rather than read
// as a corner made up; more than two is reported and the first two are used.
bool ReadCorner(const CAhsNode& _Node, uint32_t& _uX, uint32_t& _uY)
{
    Base::CArray<Base::CString> params;
    _Node.GetValue().Split(" ", params);
    BASE_ASSERT(params.GetSize() == 2);
    if (params.GetSize() < 2)
        return false;
    _uX = DataNumber::ReadUnsigned(_Node.GetName().c_str(), params[0]);
    _uY = DataNumber::ReadUnsigned(_Node.GetName().c_str(), params[1]);
    return true;
}
} // namespace

CResourceHandle CAhsFontLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CZRFont>(_strName);
}

void CAhsFontLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    CTypedResourceHandle<CZRFont> Font(_Resource);
    if (Font.Get() == nullptr)
        return;

    bool bItalic = false;
    bool bBold = false;
    uint8_t uSize = 10;
    const CAhsNode* pRoot = Document.GetRoot();
    if (const CAhsNode* pBold = pRoot->FindNode("Bold"))
        bBold = Base::ConvertToBool(pBold->GetValue());
    if (const CAhsNode* pItalic = pRoot->FindNode("Italic"))
        bItalic = Base::ConvertToBool(pItalic->GetValue());
    // Kept modulo 256, as the size is stored.
    if (const CAhsNode* pSize = pRoot->FindNode("Size"))
        uSize = static_cast<uint8_t>(DataNumber::ReadUnsigned("Size", pSize->GetValue()));

    // The glyphs are read before the material is asked for, so a refused
    // file leaves no request behind.
    std::vector<CFontChar> Chars;
    if (const CAhsNode* pChars = pRoot->FindNode("Chars"))
    {
        for (const CAhsNode* pNode = pChars->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
        {
            CFontChar Char;
            Char.m_uChar = static_cast<uint8_t>(DataNumber::ReadSigned(pNode->GetName().c_str(), pNode->GetValue()));
            bool bComplete = true;
            if (const CAhsNode* pMin = pNode->FindNode("RectMin"))
                bComplete = ReadCorner(*pMin, Char.m_uRectMinX, Char.m_uRectMinY) && bComplete;
            if (const CAhsNode* pMax = pNode->FindNode("RectMax"))
                bComplete = ReadCorner(*pMax, Char.m_uRectMaxX, Char.m_uRectMaxY) && bComplete;
            // The font's line height is the tallest glyph's rows counted
            // unsigned: one turned inside out would make it some four
            // thousand million pixels and every text of the font invisible.
            if (bComplete && (Char.m_uRectMaxX < Char.m_uRectMinX || Char.m_uRectMaxY < Char.m_uRectMinY))
                throw Base::CException("RectMax >= RectMin",
                                       "\"RectMax\" of the glyph " + Base::ConvertToString(uint32_t{Char.m_uChar}) +
                                           " lies before its \"RectMin\"");
            if (bComplete)
                Chars.push_back(Char);
        }
    }

    // A material made in memory is found by its name; otherwise the value is
    // its file. An empty value is what the saver writes for no material.
    if (const CAhsNode* pMaterial = pRoot->FindNode("Material"); pMaterial != nullptr && !pMaterial->GetValue().empty())
    {
        CResourceManager& Manager = GetResourceManager();
        CTypedResourceHandle<CMaterial> Material(Manager.GetLoadedResource(pMaterial->GetValue()));
        if (!Material.IsValidHandle())
            Material = Manager.LoadResource(pMaterial->GetValueAsFileName());
        Font->SetMaterial(Material);
    }
    for (const CFontChar& Char : Chars)
        Font->AddChar(Char);
    Font->SetProperties(bItalic, bBold, uSize);
}
} // namespace Engine
