// An image on the drawing device, held as a resource. The renderer's back
// end creates the concrete texture class; drawing code only reads its size
// (the half-texel shift of quads) through the description.
#pragma once

#include <cstdint>

#include "engine/resources/Resource.h"

namespace Base
{
class CBuffer;
}

namespace Engine
{
class CTextureData;

namespace TextureFormat
{
enum Value : int32_t
{
    RGB = 1,
    ARGB = 2,
    RGBA = 3,
};
} // namespace TextureFormat

namespace TextureUsage
{
enum Value : int32_t
{
    Default = 0,
    RenderTarget = 1,
};
} // namespace TextureUsage

class CTextureDesc
{
public:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    TextureFormat::Value m_Format = TextureFormat::ARGB;
};

class CTexture : public IResource
{
    BASE_DECLARE_TYPE(CTexture, IResource)
public:
    CTexture() = default;
    ~CTexture() override = default;

    // A device texture of the data's size and format, filled from it.
    virtual bool CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage);
    // Pixels are rows of width x bytes per pixel, top row first.
    virtual bool CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                                  const Base::CBuffer& _Pixels);
    virtual bool Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage);
    // Attaches the surface of one level to a texture-data object where the
    // back end keeps surfaces.
    virtual void GetLevelData(uint32_t /*_uLevel*/, CTextureData* /*_pData*/) {}
    virtual bool IsCreated() const { return false; }
    // The widest and tallest texture the drawing device takes, 0 when the
    // texture has no device to ask.
    virtual uint32_t GetMaxSize() const { return 0; }

    const CTextureDesc& GetDesc() const { return m_Desc; }
    void SetDesc(const CTextureDesc& _Desc) { m_Desc = _Desc; }
    // Stores both and marks the texture loaded.
    void InitDesc(const CTextureDesc& _Desc, TextureUsage::Value _Usage);
    // Takes size and format from the data and creates the device texture.
    bool InitFromData(CTextureData* _pData, TextureUsage::Value _Usage);
    TextureUsage::Value GetUsage() const { return m_Usage; }

    // Counts every change to the pixels of any texture or texture data
    // (creation, writes, copies, clears, a level handed out for writing):
    // a frame that repeats the last one's draws under the same count shows
    // the same picture.
    static uint64_t GetPixelSerial();
    static void NotePixelChange();

protected:
    CTextureDesc m_Desc;
    TextureUsage::Value m_Usage = TextureUsage::Default;
};
} // namespace Engine
