// A 1024 x 1024 texture shared by the render textures of a frame: the
// rectangle packer places each requested rectangle with one free texel
// around it, so bilinear sampling at a rectangle's edge never reads a
// neighbour's picture. All rectangles are given back at once each frame.
#pragma once

#include <cstdint>

#include "base/2DBinPacker.h"
#include "base/Uncopyable.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CTextureAtlas : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTextureAtlas, Base::IUncopyable)
public:
    explicit CTextureAtlas(const CTypedResourceHandle<CTexture>& _Texture);
    ~CTextureAtlas() override;

    // Places a rectangle of _pRect's size and writes the place back; false,
    // leaving it as it was, when there is no room.
    bool Insert(CPixelRect* _pRect);
    // Forgets every placed rectangle; ids keep counting on.
    void Clear();

    const CTypedResourceHandle<CTexture>& GetTexture() const { return m_Texture; }
    // Rectangles placed since the last Clear.
    uint32_t GetElementCount() const;
    // Whether an empty atlas of that size has room for the rectangle with
    // its border; an empty rectangle has none.
    static bool CanHold(const CUInt2& _AtlasSize, uint32_t _uWidth, uint32_t _uHeight);

private:
    CTypedResourceHandle<CTexture> m_Texture;
    Base::C2DBinPacker m_Packer;
    // Rectangles placed since creation: the packer's ids, never reused.
    uint32_t m_RectCount = 0;
};
} // namespace Engine
