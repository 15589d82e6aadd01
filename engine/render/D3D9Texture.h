// A texture on the Direct3D 9 device: created from a description, a pixel
// buffer or a texture-data object, and able to hand its level surfaces to
// texture data for copies and saves.
#pragma once

#include "engine/render/Texture.h"

namespace Platform::D3D9
{
class CDevice;
class CTexture;
} // namespace Platform::D3D9

namespace Engine
{
class CD3D9Texture : public CTexture
{
    BASE_DECLARE_TYPE(CD3D9Texture, CTexture)
public:
    explicit CD3D9Texture(Platform::D3D9::CDevice* _pDevice) : m_pDevice(_pDevice) {}
    ~CD3D9Texture() override;

    bool CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage) override;
    bool CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                          const Base::CBuffer& _Pixels) override;
    bool Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage) override;
    void GetLevelData(uint32_t _uLevel, CTextureData* _pData) override;
    bool IsCreated() const override { return m_pData != nullptr; }
    uint32_t GetMaxSize() const override;

    Platform::D3D9::CTexture* GetDeviceTexture() const { return m_pData; }

private:
    Platform::D3D9::CDevice* m_pDevice;
    Platform::D3D9::CTexture* m_pData = nullptr;
};
} // namespace Engine
