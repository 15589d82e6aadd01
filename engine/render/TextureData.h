// A CPU-side or off-screen image that importers and copies work on. The
// renderer's back end creates the concrete class; this base holds the size
// and format every back end shares and refuses every pixel operation.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace Base
{
class CBuffer;
class CString;
class IBinaryStreamWriter;
} // namespace Base

namespace Engine
{
// 3 for RGB, 4 for ARGB and RGBA; any other value asserts and counts 1.
uint32_t GetBytesPerPixel(TextureFormat::Value _Format);

// Conversions of buffers of 4-byte pixels, each applied to every complete pixel.
// (b0, b1, b2, b3) -> (b3, b2, b1, b0).
void ReverseBytes(Base::CBuffer& _Buffer);
// (b0, b1, b2, b3) -> (b2, b1, b0, b3).
void SwapRedBlue(Base::CBuffer& _Buffer);
// Alpha in byte 0; the three colour bytes are divided by it. Pixels of alpha
// 0 are left alone.
void UnpremultiplyAlpha(Base::CBuffer& _Buffer);

class CTextureData : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTextureData, Base::IUncopyable)
public:
    CTextureData() = default;
    ~CTextureData() override = default;

    // Records the size and format; back ends then make the pixels.
    virtual bool Create(const CUInt2& _Size, TextureFormat::Value _Format);
    virtual bool IsCreated() const { return false; }
    virtual void Clear() {}
    // Null rectangles mean the whole images.
    virtual bool CopyRect(CTextureData* _pDest, const CPixelRect* _pDestRect, const CPixelRect* _pSrcRect);
    // The pixels are rows of the rectangle's width, one after another.
    virtual bool WritePixels(const CPixelRect& _Rect, const Base::CBuffer& _Pixels);
    // The raw pixels, width x height x bytes per pixel.
    virtual bool Save(Base::IBinaryStreamWriter* _pWriter);
    virtual bool SaveToFile(const Base::CString& _strFileName);

    void Init(const CUInt2& _Size, TextureFormat::Value _Format);
    TextureFormat::Value GetFormat() const { return m_Format; }
    CUInt2 GetSize() const { return CUInt2(m_Width, m_Height); }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBytesPerPixel() const { return Engine::GetBytesPerPixel(m_Format); }

protected:
    TextureFormat::Value m_Format = TextureFormat::ARGB;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};
} // namespace Engine
