/*
 * Turns a vertex description, given as flexible-format bits or as an element list, into the byte
 * offsets of the parts the device reads. FromFvf works the offsets out by walking the parts in a
 * fixed order, while Create takes the offsets the list states and uses DeclTypeSize to check types
 * and measure them. Both fill a local layout and hand it over only after the last check, so
 * refused bits leave the caller's layout untouched and a refused list yields a null declaration.
 */
#include "platform/d3d9/VertexDeclaration.h"

#include <algorithm>

namespace Platform::D3D9
{
uint32_t DeclTypeSize(DeclType _Type)
{
    switch (_Type)
    {
    case DeclType::Float1:
    case DeclType::Color:
        return 4;
    case DeclType::Float2:
        return 8;
    case DeclType::Float3:
        return 12;
    case DeclType::Float4:
        return 16;
    default:
        return 0;
    }
}

bool CVertexLayout::FromFvf(uint32_t _uFvf, CVertexLayout& _Layout)
{
    // A bit outside this mask could add bytes that are not counted below and so shift the offsets
    // after it; the whole format is refused instead.
    constexpr uint32_t uKnown = Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::TexCountMask;
    if ((_uFvf & ~uKnown) != 0 || (_uFvf & Fvf::Xyz) == 0)
        return false;
    const uint32_t uTexCount = (_uFvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    if (uTexCount > 8)
        return false;
    CVertexLayout Layout;
    uint32_t uOffset = 0;
    Layout.m_PositionOffset = 0;
    Layout.m_PositionType = DeclType::Float3;
    uOffset += 12;
    if (_uFvf & Fvf::Normal)
        uOffset += 12;
    if (_uFvf & Fvf::Diffuse)
    {
        Layout.m_ColorOffset = int32_t(uOffset);
        uOffset += 4;
    }
    if (uTexCount > 0)
        Layout.m_TexCoordOffset = int32_t(uOffset);
    // A texture coordinate set counts as two floats, 8 bytes, in line with the Float2 default of
    // m_TexCoordType. Position, normal, diffuse and one set put the colour at 24 and the
    // coordinates at 28, with an extent of 36.
    uOffset += 8 * uTexCount;
    Layout.m_uExtent = uOffset;
    _Layout = Layout;
    return true;
}

Result CVertexDeclaration::Create(const CVertexElement* _pElements,
                                  CVertexDeclaration** _ppDeclaration)
{
    if (!_pElements || !_ppDeclaration)
        return Results::InvalidCall;
    *_ppDeclaration = nullptr;
    std::vector<CVertexElement> Elements;
    CVertexLayout Layout;
    // The caller must end the list with stream 0xFF. The size test gives up at a 65th element,
    // which bounds the walk.
    for (const CVertexElement* p = _pElements; p->m_Stream != 0xFF; ++p)
    {
        if (Elements.size() >= 64 || p->m_Stream != 0)
            return Results::InvalidCall;
        const uint32_t uSize = DeclTypeSize(p->m_Type);
        if (uSize == 0)
            return Results::InvalidCall;
        switch (p->m_Usage)
        {
        case DeclUsage::Position:
            if (p->m_UsageIndex != 0 || p->m_Type == DeclType::Float1 || p->m_Type == DeclType::Color)
                return Results::InvalidCall;
            Layout.m_PositionOffset = p->m_Offset;
            Layout.m_PositionType = p->m_Type;
            break;
        case DeclUsage::Color:
            if (p->m_UsageIndex == 0)
            {
                if (p->m_Type != DeclType::Color)
                    return Results::InvalidCall;
                Layout.m_ColorOffset = p->m_Offset;
            }
            break;
        case DeclUsage::TexCoord:
            if (p->m_UsageIndex == 0)
            {
                if (p->m_Type == DeclType::Color)
                    return Results::InvalidCall;
                Layout.m_TexCoordOffset = p->m_Offset;
                Layout.m_TexCoordType = p->m_Type;
            }
            break;
        case DeclUsage::Normal:
        case DeclUsage::BlendWeight:
            break; // carried, not read by the fixed-function path
        default:
            return Results::InvalidCall;
        }
        // Elements may come in any order and leave gaps, so the extent is the furthest end, not a
        // sum: a Float3 at 0 and a Color at 20 give 24.
        Layout.m_uExtent = std::max(Layout.m_uExtent, uint32_t(p->m_Offset) + uSize);
        Elements.push_back(*p);
    }
    // Catches a list without a position, the empty list included.
    if (!Layout.IsValid())
        return Results::InvalidCall;
    Elements.push_back(DeclEnd);
    CVertexDeclaration* pDeclaration = new CVertexDeclaration();
    pDeclaration->m_Elements = std::move(Elements);
    pDeclaration->m_Layout = Layout;
    *_ppDeclaration = pDeclaration;
    return Results::Ok;
}
} // namespace Platform::D3D9
