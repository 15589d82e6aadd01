/*
 * Owns the memory of one pixel surface and converts single pixels between their stored layout and
 * 0xAARRGGBB. Create turns away sizes and formats that the address arithmetic could not handle.
 * LockRect, ReadPixel and WritePixel first run any drawing queued on the surface, so they work on
 * its result. The lock flag stops a second LockRect but not the pixel methods, which also check no
 * bounds; callers must do both.
 */
#include "platform/d3d9/Surface.h"

#include <cstring>

namespace Platform::D3D9
{
uint32_t BytesPerPixel(Format _Format)
{
    switch (_Format)
    {
    case Format::R8G8B8:
        return 3;
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return 4;
    default:
        return 0;
    }
}

CSurface* CSurface::Create(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool,
                           uint32_t _uUsage)
{
    // With sides of at most 8192 the pitch stays within 32768 bytes, and the casts to int32_t in
    // LockRect lose nothing.
    if (_uWidth == 0 || _uHeight == 0 || _uWidth > MaxSize || _uHeight > MaxSize)
        return nullptr;
    if (BytesPerPixel(_Format) == 0)
        return nullptr;
    // The tile renderer fills a target as 32-bit words, one per pixel, which 3-byte pixels would
    // not fit.
    if ((_uUsage & Usage::RenderTarget) && BytesPerPixel(_Format) != 4)
        return nullptr;
    return new CSurface(_uWidth, _uHeight, _Format, _Pool, _uUsage);
}

CSurface::CSurface(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool,
                   uint32_t _uUsage)
    : m_uWidth(_uWidth), m_uHeight(_uHeight), m_uPitch(_uWidth * BytesPerPixel(_Format)),
      m_Format(_Format), m_Pool(_Pool), m_uUsage(_uUsage)
{
    // Four spare bytes let the sampler read a whole 32-bit word at the last
    // pixel of a 3-byte surface.
    m_Pixels.assign(size_t(m_uPitch) * m_uHeight + 4, 0);
}

Result CSurface::GetDesc(CSurfaceDesc* _pDesc) const
{
    if (!_pDesc)
        return Results::InvalidCall;
    *_pDesc = {m_Format, m_uUsage, m_Pool, m_uWidth, m_uHeight};
    return Results::Ok;
}

Result CSurface::LockRect(CLockedRect* _pLocked, const CRect* _pRect, uint32_t /*_uFlags*/)
{
    if (!_pLocked || m_bLocked)
        return Results::InvalidCall;
    FinishPendingWork();
    CRect Rect = {0, 0, int32_t(m_uWidth), int32_t(m_uHeight)};
    if (_pRect)
    {
        Rect = *_pRect;
        if (Rect.m_Left < 0 || Rect.m_Top < 0 || Rect.m_Right > int32_t(m_uWidth) ||
            Rect.m_Bottom > int32_t(m_uHeight) || Rect.m_Left >= Rect.m_Right ||
            Rect.m_Top >= Rect.m_Bottom)
            return Results::InvalidCall;
    }
    m_bLocked = true;
    _pLocked->m_Pitch = int32_t(m_uPitch);
    // The pitch stays that of the whole surface. With 3-byte pixels and a width of 10, a rectangle
    // at left 2, top 3 starts at byte 3 * 30 + 2 * 3 = 96.
    _pLocked->m_pBits =
        m_Pixels.data() + size_t(Rect.m_Top) * m_uPitch + size_t(Rect.m_Left) * BytesPerPixel(m_Format);
    return Results::Ok;
}

Result CSurface::UnlockRect()
{
    if (!m_bLocked)
        return Results::InvalidCall;
    m_bLocked = false;
    return Results::Ok;
}

uint32_t CSurface::ReadPixel(uint32_t _uX, uint32_t _uY) const
{
    FinishPendingWork();
    const uint8_t* p = m_Pixels.data() + size_t(_uY) * m_uPitch + size_t(_uX) * BytesPerPixel(m_Format);
    switch (m_Format)
    {
    case Format::R8G8B8:
        // Blue is stored first: bytes 10 20 30 (hex) read as 0xFF302010.
        return 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case Format::X8R8G8B8:
    {
        uint32_t uValue;
        std::memcpy(&uValue, p, 4);
        return uValue | 0xFF000000u;
    }
    default:
    {
        uint32_t uValue;
        std::memcpy(&uValue, p, 4);
        return uValue;
    }
    }
}

void CSurface::WritePixel(uint32_t _uX, uint32_t _uY, uint32_t _uColor)
{
    FinishPendingWork();
    uint8_t* p = m_Pixels.data() + size_t(_uY) * m_uPitch + size_t(_uX) * BytesPerPixel(m_Format);
    // Three-byte pixels drop the alpha. X8R8G8B8 stores it as given, and ReadPixel covers it with
    // 0xFF.
    if (m_Format == Format::R8G8B8)
    {
        p[0] = uint8_t(_uColor);
        p[1] = uint8_t(_uColor >> 8);
        p[2] = uint8_t(_uColor >> 16);
    }
    else
        std::memcpy(p, &_uColor, 4);
}
} // namespace Platform::D3D9
