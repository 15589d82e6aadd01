/*
 * Packs pixel rectangles into one texture by way of a bin packer limited to a single bin of the
 * texture's size. Insert asks the packer for room under a fresh id, then reads the placed
 * rectangle back from bin 0. Clear empties the packer, so earlier places may be given out again.
 */
#include "engine/render/TextureAtlas.h"

#include "base/Assert.h"

namespace Engine
{
namespace
{
// One free texel on every side of every rectangle: bilinear sampling at a
// rectangle's edge never reads its neighbour.
constexpr uint32_t Padding = 1;

CUInt2 TextureSize(const CTypedResourceHandle<CTexture>& _Texture)
{
    const CTexture* pTexture = _Texture.Get();
    return pTexture != nullptr ? CUInt2(pTexture->GetDesc().m_Width, pTexture->GetDesc().m_Height) : CUInt2(0, 0);
}
} // namespace

CTextureAtlas::CTextureAtlas(const CTypedResourceHandle<CTexture>& _Texture)
    : m_Texture(_Texture), m_Packer(TextureSize(_Texture).x, TextureSize(_Texture).y)
{
    const CUInt2 Size = TextureSize(_Texture);
    m_Packer.SetMaxBinSize(Size.x, Size.y);
    // There is one texture, so a second bin would have no pixels behind it.
    m_Packer.SetMaxBinCount(1);
    m_Packer.SetPadding(Base::PADDING_EVERYWHERE, Padding, Padding);
}

CTextureAtlas::~CTextureAtlas() = default;

bool CTextureAtlas::Insert(CPixelRect* _pRect)
{
    BASE_ASSERT(_pRect);
    if (_pRect == nullptr)
        return false;
    // Only the size of the incoming rectangle counts: (10, 20)-(74, 52) asks for 64 x 32 wherever
    // it lies.
    const int32_t Id = static_cast<int32_t>(m_RectCount);
    if (!m_Packer.Insert(Id, _pRect->x1 - _pRect->x0, _pRect->y1 - _pRect->y0))
        return false;
    Base::C2DBinRect Placed;
    if (m_Packer.GetBinCount() == 0 || !m_Packer.GetBin(0)->GetElementRect(Id, &Placed))
        return false;
    *_pRect = CPixelRect{Placed.m_uX0, Placed.m_uY0, Placed.m_uX1, Placed.m_uY1};
    ++m_RectCount;
    return true;
}

void CTextureAtlas::Clear()
{
    m_Packer.Clear();
}

uint32_t CTextureAtlas::GetElementCount() const
{
    return m_Packer.GetBinCount() > 0 ? static_cast<uint32_t>(m_Packer.GetBin(0)->GetElementCount()) : 0u;
}

bool CTextureAtlas::CanHold(const CUInt2& _AtlasSize, uint32_t _uWidth, uint32_t _uHeight)
{
    // Summed in 64 bits, as a width near the 32-bit limit would wrap and seem to fit. At 1024,
    // 1022 fits and 1023 does not.
    return _uWidth > 0 && _uHeight > 0 && uint64_t(_uWidth) + 2 * Padding <= _AtlasSize.x &&
           uint64_t(_uHeight) + 2 * Padding <= _AtlasSize.y;
}
} // namespace Engine
