/*
 * Wraps one Direct3D 9 surface so that its pixels can be cleared, copied, written and saved from
 * system memory. The surface comes from Create, which makes a new one, or from Attach, which
 * shares an existing one; until one of them succeeds m_pData is null and the pixel methods do
 * nothing or return false. Both hand the size and format to Init, and the row arithmetic of
 * WritePixels and Save rests on these. Clear, CopyRect, WritePixels and Attach report a pixel
 * change before they do anything else.
 */
#include "engine/render/D3D9TextureData.h"

#include <cstring>

#include "base/Assert.h"
#include "base/BinaryStreamWriter.h"
#include "base/Buffer.h"
#include "base/String.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/SurfaceTools.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

namespace
{
D3D::CRect ToDeviceRect(const CPixelRect& _Rect)
{
    return D3D::CRect{static_cast<int32_t>(_Rect.x0), static_cast<int32_t>(_Rect.y0),
                      static_cast<int32_t>(_Rect.x1), static_cast<int32_t>(_Rect.y1)};
}
} // namespace

CD3D9TextureData::~CD3D9TextureData()
{
    D3D::SafeRelease(m_pData);
}

bool CD3D9TextureData::Create(const CUInt2& _Size, TextureFormat::Value _Format)
{
    // An RGBA request is stored as ARGB and remembered in the flag, so that WritePixels knows to
    // turn the bytes round. Init gets the stored format, not the requested one.
    m_bReverseBytes = _Format == TextureFormat::RGBA;
    const TextureFormat::Value Format = m_bReverseBytes ? TextureFormat::ARGB : _Format;
    Init(_Size, Format);
    // The old surface goes first: the call below overwrites the pointer, and the reference it held
    // would be lost.
    D3D::SafeRelease(m_pData);
    const D3D::Result Result = m_pDevice->CreateOffscreenPlainSurface(
        _Size.x, _Size.y, Format == TextureFormat::RGB ? D3D::Format::R8G8B8 : D3D::Format::A8R8G8B8,
        D3D::Pool::Default, &m_pData);
    Base::Assert(Result == D3D::Results::Ok, "hr == S_OK", "", 0);
    if (Result != D3D::Results::Ok)
    {
        m_pData = nullptr;
    }
    return IsCreated();
}

void CD3D9TextureData::Clear()
{
    CTexture::NotePixelChange();
    D3D::CLockedRect Locked{};
    if (m_pData == nullptr || m_pData->LockRect(&Locked, nullptr, 0) != D3D::Results::Ok)
    {
        return;
    }
    uint8_t* pBits = static_cast<uint8_t*>(Locked.m_pBits);
    // Rows are cleared one by one because the pitch, the distance in bytes between row starts, can
    // be larger than the pixels of a row take up.
    for (uint32_t y = 0; y < m_pData->GetHeight(); ++y)
    {
        std::memset(pBits + static_cast<size_t>(y) * static_cast<size_t>(Locked.m_Pitch), 0,
                    static_cast<size_t>(m_pData->GetWidth()) * GetBytesPerPixel());
    }
    m_pData->UnlockRect();
}

bool CD3D9TextureData::CopyRect(CTextureData* _pDest, const CPixelRect* _pDestRect, const CPixelRect* _pSrcRect)
{
    CTexture::NotePixelChange();
    CD3D9TextureData* pDest = Base::DynamicCast<CD3D9TextureData>(_pDest);
    const bool bHasSurface = pDest != nullptr && pDest->m_pData != nullptr;
    Base::Assert(bHasSurface, "SafeObjectCast<CD3D9TextureData>(_pDest)->m_pData", "", 0);
    if (!bHasSurface || m_pData == nullptr)
    {
        return false;
    }
    // These live outside the ifs so that their addresses stay valid through the call. A null
    // argument is passed on as null, not as an empty rectangle.
    D3D::CRect DestRect{};
    D3D::CRect SrcRect{};
    if (_pDestRect != nullptr)
    {
        DestRect = ToDeviceRect(*_pDestRect);
    }
    if (_pSrcRect != nullptr)
    {
        SrcRect = ToDeviceRect(*_pSrcRect);
    }
    const D3D::Result Result = D3D::CSurfaceTools::LoadSurfaceFromSurface(
        pDest->m_pData, _pDestRect != nullptr ? &DestRect : nullptr, m_pData,
        _pSrcRect != nullptr ? &SrcRect : nullptr, D3D::CopyFilter::None, 0x000000FFu);
    Base::Assert(Result == D3D::Results::Ok, "hr == S_OK", "", 0);
    return Result == D3D::Results::Ok;
}

bool CD3D9TextureData::WritePixels(const CPixelRect& _Rect, const Base::CBuffer& _Pixels)
{
    CTexture::NotePixelChange();
    // The subtractions below are unsigned, so an empty or inverted rectangle must be refused first
    // or they would wrap to huge sizes.
    if (m_pData == nullptr || _Rect.x1 <= _Rect.x0 || _Rect.y1 <= _Rect.y0)
    {
        return false;
    }
    // Source rows are packed without padding: a 10 by 4 rectangle at 4 bytes a pixel needs 4 rows
    // of 40, so 160 bytes. The tail of a longer buffer is ignored.
    const size_t RowBytes = static_cast<size_t>(_Rect.x1 - _Rect.x0) * GetBytesPerPixel();
    const uint32_t uRows = _Rect.y1 - _Rect.y0;
    if (_Pixels.GetSize() < RowBytes * uRows)
    {
        Base::Assert(false, "_Pixels.GetSize() >= rect bytes", "", 0);
        return false;
    }
    // The caller's buffer is const, so the reversal works on a copy.
    Base::CBuffer Pixels = _Pixels;
    if (m_bReverseBytes)
    {
        ReverseBytes(Pixels);
    }
    const D3D::CRect Rect = ToDeviceRect(_Rect);
    D3D::CLockedRect Locked{};
    if (m_pData->LockRect(&Locked, &Rect, 0) != D3D::Results::Ok)
    {
        return false;
    }
    // Locking with a rectangle gives the address of its top left pixel, so rows count from 0 here
    // and not from _Rect.y0.
    uint8_t* pBits = static_cast<uint8_t*>(Locked.m_pBits);
    for (uint32_t y = 0; y < uRows; ++y)
    {
        std::memcpy(pBits + static_cast<size_t>(y) * static_cast<size_t>(Locked.m_Pitch),
                    Pixels.GetData() + y * RowBytes, RowBytes);
    }
    m_pData->UnlockRect();
    return true;
}

bool CD3D9TextureData::Save(Base::IBinaryStreamWriter* _pWriter)
{
    Base::Assert(_pWriter != nullptr, "_pWriter", "", 0);
    D3D::CLockedRect Locked{};
    if (_pWriter == nullptr || m_pData == nullptr ||
        m_pData->LockRect(&Locked, nullptr, D3D::LockFlags::ReadOnly) != D3D::Results::Ok)
    {
        return false;
    }
    const size_t RowBytes = static_cast<size_t>(m_Width) * GetBytesPerPixel();
    bool bWritten = true;
    const uint8_t* pBits = static_cast<const uint8_t*>(Locked.m_pBits);
    // Leaves the pitch padding out of the stream. A failed write ends the loop instead of
    // returning, so that the surface is still unlocked.
    for (uint32_t y = 0; y < m_Height && bWritten; ++y)
    {
        bWritten = _pWriter->WriteBytes(pBits + static_cast<size_t>(y) * static_cast<size_t>(Locked.m_Pitch),
                                        static_cast<uint32_t>(RowBytes));
    }
    m_pData->UnlockRect();
    return bWritten;
}

bool CD3D9TextureData::SaveToFile(const Base::CString& _strFileName)
{
    if (m_pData == nullptr)
    {
        return false;
    }
    const D3D::Result Result =
        D3D::CSurfaceTools::SaveSurfaceToFile(_strFileName.c_str(), D3D::ImageFileFormat::Png, m_pData, nullptr);
    Base::Assert(Result == D3D::Results::Ok, "hr == S_OK", "", 0);
    return Result == D3D::Results::Ok;
}

bool CD3D9TextureData::Attach(D3D::CSurface* _pData)
{
    CTexture::NotePixelChange();
    Base::Assert(_pData != nullptr, "_pData", "", 0);
    if (_pData == nullptr)
    {
        return false;
    }
    if (m_pData != nullptr)
    {
        Base::Assert(false, "0", "", 0);
        return false;
    }
    TextureFormat::Value Format = TextureFormat::ARGB;
    switch (_pData->GetFormat())
    {
    case D3D::Format::A8R8G8B8:
    case D3D::Format::X8R8G8B8:
        Format = TextureFormat::ARGB;
        break;
    case D3D::Format::R8G8B8:
        Format = TextureFormat::RGB;
        break;
    default:
        Base::Assert(false, "0", "", 0);
        break;
    }
    Init(CUInt2(_pData->GetWidth(), _pData->GetHeight()), Format);
    // A flag left by an earlier Create must not survive, as the attached surface takes pixels in
    // its own byte order.
    m_bReverseBytes = false;
    m_pData = _pData;
    // The destructor or a later Create gives this reference back.
    m_pData->AddRef();
    return true;
}
} // namespace Engine
