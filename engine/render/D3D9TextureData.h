// An off-screen surface on the Direct3D 9 device that importers fill, copy
// between and save. It can also wrap the level surface of a texture.
#pragma once

#include "engine/render/TextureData.h"

namespace Platform::D3D9
{
class CDevice;
class CSurface;
} // namespace Platform::D3D9

namespace Engine
{
class CD3D9TextureData : public CTextureData
{
    BASE_DECLARE_TYPE(CD3D9TextureData, CTextureData)
public:
    explicit CD3D9TextureData(Platform::D3D9::CDevice* _pDevice) : m_pDevice(_pDevice) {}
    ~CD3D9TextureData() override;

    bool Create(const CUInt2& _Size, TextureFormat::Value _Format) override;
    bool IsCreated() const override { return m_pData != nullptr; }
    void Clear() override;
    bool CopyRect(CTextureData* _pDest, const CPixelRect* _pDestRect, const CPixelRect* _pSrcRect) override;
    bool WritePixels(const CPixelRect& _Rect, const Base::CBuffer& _Pixels) override;
    bool Save(Base::IBinaryStreamWriter* _pWriter) override;
    bool SaveToFile(const Base::CString& _strFileName) override;

    // Holds the surface with a reference of its own; refused when a surface
    // is already held.
    bool Attach(Platform::D3D9::CSurface* _pData);
    Platform::D3D9::CSurface* GetSurface() const { return m_pData; }

private:
    Platform::D3D9::CDevice* m_pDevice;
    Platform::D3D9::CSurface* m_pData = nullptr;
    // RGBA pixels are kept as ARGB: writes reverse each pixel's bytes.
    bool m_bReverseBytes = false;
};
} // namespace Engine
