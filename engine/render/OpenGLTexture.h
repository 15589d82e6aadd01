// Textures of the OpenGL back end. The pixels are kept on the CPU side in a
// texture-data object beside the GL texture object, so copies and saves work
// without reading the GPU back. A render-target texture also gets its GL
// storage at creation, so a framebuffer object can draw into it.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "engine/render/TextureData.h"

namespace Engine
{
class COpenGLTextureData : public CTextureData
{
    BASE_DECLARE_TYPE(COpenGLTextureData, CTextureData)
public:
    COpenGLTextureData() = default;

    bool Create(const CUInt2& _Size, TextureFormat::Value _Format) override;
    bool IsCreated() const override { return !m_Pixels.IsEmpty(); }
    void Clear() override;
    // Rectangles reaching past either image are reported and clipped to it;
    // a destination of another pixel size is refused.
    bool CopyRect(CTextureData* _pDest, const CPixelRect* _pDestRect, const CPixelRect* _pSrcRect) override;
    // A rectangle past the image, or fewer pixels than it covers, is refused.
    bool WritePixels(const CPixelRect& _Rect, const Base::CBuffer& _Pixels) override;
    bool Save(Base::IBinaryStreamWriter* _pWriter) override;
    // Not available under OpenGL: reported, nothing written.
    bool SaveToFile(const Base::CString& _strFileName) override;

    const Base::CBuffer& GetPixels() const { return m_Pixels; }

private:
    Base::CBuffer m_Pixels;
};

class COpenGLTexture : public CTexture
{
    BASE_DECLARE_TYPE(COpenGLTexture, CTexture)
public:
    static constexpr uint32_t NoName = 0xFFFFFFFFu;

    COpenGLTexture() = default;
    ~COpenGLTexture() override;

    bool CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage) override;
    bool CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                          const Base::CBuffer& _Pixels) override;
    bool Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage) override;
    bool IsCreated() const override { return m_pData != nullptr; }
    // The driver's GL_MAX_TEXTURE_SIZE; 0 without a context.
    uint32_t GetMaxSize() const override;

    uint32_t GetName() const { return m_Name; }
    COpenGLTextureData* GetData() const { return m_pData; }

private:
    void DestroyDeviceTexture();
    // Uploads the CPU-side pixels as level 0.
    void Upload();

    uint32_t m_Name = NoName;
    COpenGLTextureData* m_pData = nullptr;
};
} // namespace Engine
