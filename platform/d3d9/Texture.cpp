/*
 * Wraps a single surface as a texture with one level. Create checks the texture's own rules and
 * leaves size and format to CSurface::Create; the level methods refuse any level but 0 and pass
 * the rest to the surface, including its checks on null pointers and locks.
 */
#include "platform/d3d9/Texture.h"

#include "platform/d3d9/Surface.h"

namespace Platform::D3D9
{
Result CTexture::Create(uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels, uint32_t _uUsage,
                        Format _Format, Pool _Pool, CTexture** _ppTexture)
{
    if (!_ppTexture)
        return Results::InvalidCall;
    *_ppTexture = nullptr;
    if (_uLevels > 1)
        return Results::InvalidCall;
    // Render targets live in the default pool only, as on the real device.
    if ((_uUsage & Usage::RenderTarget) && _Pool != Pool::Default)
        return Results::InvalidCall;
    // The texture takes over this reference without adding one; its destructor gives it back.
    CSurface* pSurface = CSurface::Create(_uWidth, _uHeight, _Format, _Pool, _uUsage);
    if (!pSurface)
        return Results::InvalidCall;
    *_ppTexture = new CTexture(pSurface);
    return Results::Ok;
}

CTexture::~CTexture()
{
    // Drops only the texture's own reference, so a surface handed out by GetSurfaceLevel can
    // outlive the texture.
    SafeRelease(m_pSurface);
}

Result CTexture::GetLevelDesc(uint32_t _uLevel, CSurfaceDesc* _pDesc) const
{
    if (_uLevel != 0)
        return Results::InvalidCall;
    return m_pSurface->GetDesc(_pDesc);
}

Result CTexture::GetSurfaceLevel(uint32_t _uLevel, CSurface** _ppSurface)
{
    if (!_ppSurface)
        return Results::InvalidCall;
    *_ppSurface = nullptr;
    if (_uLevel != 0)
        return Results::InvalidCall;
    // This reference belongs to the caller, who must release it.
    m_pSurface->AddRef();
    *_ppSurface = m_pSurface;
    return Results::Ok;
}

Result CTexture::LockRect(uint32_t _uLevel, CLockedRect* _pLocked, const CRect* _pRect,
                          uint32_t _uFlags)
{
    if (_uLevel != 0)
        return Results::InvalidCall;
    return m_pSurface->LockRect(_pLocked, _pRect, _uFlags);
}

Result CTexture::UnlockRect(uint32_t _uLevel)
{
    if (_uLevel != 0)
        return Results::InvalidCall;
    return m_pSurface->UnlockRect();
}
} // namespace Platform::D3D9
