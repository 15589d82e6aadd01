/*
 * Builds textures on the Direct3D 9 device and moves pixels in and out of them. Create makes the
 * device texture, and CreateWithPixels calls it first and then writes the top level row by row
 * through a lock. CreateFromData and GetLevelData work on whole surfaces instead, pairing a
 * texture level with the surface held by a CD3D9TextureData. They share m_pData, the device
 * texture, which Create replaces and the destructor releases.
 */
#include "engine/render/D3D9Texture.h"

#include <algorithm>
#include <cstring>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/String.h"
#include "engine/render/D3D9TextureData.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/SurfaceTools.h"
#include "platform/d3d9/Texture.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

namespace
{
void AssertResult(D3D::Result _Result)
{
    // Success passes silently; a failure shows the result code as eight hex digits. Create tests
    // the result again itself, so it also copes when the assertion returns.
    if (_Result != D3D::Results::Ok)
    {
        const Base::CString strMessage =
            Base::CString::Format("Error : 0x%08x", static_cast<uint32_t>(_Result));
        Base::AssertMsg(false, "hr == S_OK", strMessage.c_str(), "", 0);
    }
}
} // namespace

uint32_t CD3D9Texture::GetMaxSize() const
{
    // The software device's surfaces have one limit, whatever the format.
    return D3D::CSurface::MaxSize;
}

CD3D9Texture::~CD3D9Texture()
{
    D3D::SafeRelease(m_pData);
}

bool CD3D9Texture::Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage)
{
    CTextureDesc Desc = _Desc;
    // The device format used below has no RGBA order, so the description is changed to ARGB before
    // InitDesc sees it. Pixel data must then be reordered by whoever fills the texture, as
    // CreateWithPixels does.
    if (Desc.m_Format == TextureFormat::RGBA)
    {
        Desc.m_Format = TextureFormat::ARGB;
    }
    InitDesc(Desc, _Usage);
    // Calling Create on a texture that already has a device object drops the old one first, so its
    // reference is not lost when m_pData is overwritten.
    D3D::SafeRelease(m_pData);

    const bool bTarget = _Usage == TextureUsage::RenderTarget;
    const D3D::Format Format = Desc.m_Format == TextureFormat::RGB ? D3D::Format::R8G8B8 : D3D::Format::A8R8G8B8;
    // Direct3D 9 accepts render targets in the default pool only; other textures go to the managed
    // pool, which keeps a system memory copy.
    const D3D::Result Result =
        D3D::CSurfaceTools::CreateTexture(m_pDevice, Desc.m_Width, Desc.m_Height, 0,
                                          bTarget ? D3D::Usage::RenderTarget : 0u, Format,
                                          bTarget ? D3D::Pool::Default : D3D::Pool::Managed, &m_pData);
    AssertResult(Result);
    if (Result != D3D::Results::Ok)
    {
        m_pData = nullptr;
    }
    // A failed creation is reported as such, so callers never fill a texture
    // that has no device object.
    return IsCreated();
}

bool CD3D9Texture::CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                                    const Base::CBuffer& _Pixels)
{
    Create(_Desc, _Usage);
    BASE_ASSERT(m_pData);
    if (!m_pData)
    {
        return false;
    }

    const uint32_t uWidth = m_Desc.m_Width;
    const uint32_t uHeight = m_Desc.m_Height;
    const uint32_t uBytesPerPixel = GetBytesPerPixel(_Desc.m_Format);
    Base::CBuffer Pixels = _Pixels;
    // The test reads _Desc because Create passes on a changed copy: only the caller's description
    // still tells RGBA from ARGB. The bytes 10 20 30 FF become 30 20 10 FF.
    if (_Desc.m_Format == TextureFormat::RGBA)
    {
        SwapRedBlue(Pixels);
    }

    D3D::CLockedRect Locked{};
    if (m_pData->LockRect(0, &Locked, nullptr, 0) != D3D::Results::Ok)
    {
        return false;
    }
    const size_t RowBytes = static_cast<size_t>(uWidth) * uBytesPerPixel;
    const uint8_t* pSource = Pixels.GetData();
    uint8_t* pDest = static_cast<uint8_t*>(Locked.m_pBits);
    for (uint32_t y = 0; y < uHeight; ++y)
    {
        const size_t Offset = y * RowBytes;
        // With 16-byte rows and a 40-byte buffer, rows 0 and 1 are copied; row 2 would end at 48,
        // so the loop stops there.
        if (Offset + RowBytes > Pixels.GetSize())
        {
            break; // a short buffer fills only the rows it holds
        }
        // The device may pad its rows, so the target advances by the pitch while the source is
        // tightly packed. With 9-byte rows and a pitch of 12, row 2 is read at 18 and written at
        // 24.
        uint8_t* pRow = pDest + static_cast<size_t>(y) * static_cast<size_t>(Locked.m_Pitch);
        if (_Desc.m_Format == TextureFormat::RGB)
        {
            // R, G, B in the image; the device keeps B, G, R.
            for (uint32_t x = 0; x < uWidth; ++x)
            {
                pRow[x * 3 + 0] = pSource[Offset + x * 3 + 2];
                pRow[x * 3 + 1] = pSource[Offset + x * 3 + 1];
                pRow[x * 3 + 2] = pSource[Offset + x * 3 + 0];
            }
        }
        else
        {
            std::memcpy(pRow, pSource + Offset, RowBytes);
        }
    }
    m_pData->UnlockRect(0);
    return IsCreated();
}

bool CD3D9Texture::CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage)
{
    if (!InitFromData(_pData, _Usage))
    {
        return false;
    }
    CD3D9TextureData* pSource = Base::DynamicCast<CD3D9TextureData>(_pData);
    D3D::CSurface* pSourceSurface = pSource != nullptr ? pSource->GetSurface() : nullptr;
    // Data of another type, or without a surface, gives nothing to copy from.
    if (pSourceSurface == nullptr)
    {
        Base::Assert(false, "hr == S_OK", "", 0);
        return false;
    }
    D3D::CSurface* pLevel = nullptr;
    m_pData->GetSurfaceLevel(0, &pLevel);
    const D3D::Result Result = D3D::CSurfaceTools::LoadSurfaceFromSurface(
        pLevel, nullptr, pSourceSurface, nullptr, D3D::CopyFilter::Default, 0x000000FFu);
    // GetSurfaceLevel added a reference, which is given back here; the texture keeps its level.
    D3D::SafeRelease(pLevel);
    Base::Assert(Result == D3D::Results::Ok, "hr == S_OK", "", 0);
    return IsCreated();
}

void CD3D9Texture::GetLevelData(uint32_t _uLevel, CTextureData* _pData)
{
    Base::Assert(_pData != nullptr, "_pData", "", 0);
    CD3D9TextureData* pData = Base::DynamicCast<CD3D9TextureData>(_pData);
    // A foreign data type or a missing device texture leaves _pData as it was, as does a level
    // that cannot be fetched.
    if (pData == nullptr || m_pData == nullptr)
    {
        return;
    }
    D3D::CSurface* pLevel = nullptr;
    if (m_pData->GetSurfaceLevel(_uLevel, &pLevel) == D3D::Results::Ok)
    {
        pData->Attach(pLevel);
        D3D::SafeRelease(pLevel);
    }
}
} // namespace Engine
