// A texture the device can sample: one level (level 0) held as a surface.
// Mip chains are not kept; the sampler never uses them.
#pragma once

#include <cstdint>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
class CSurface;

class CTexture : public CObject
{
public:
    // Levels 0 (a full chain asked for) and 1 both give one level.
    static Result Create(uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels, uint32_t _uUsage,
                         Format _Format, Pool _Pool, CTexture** _ppTexture);

    uint32_t GetLevelCount() const { return 1; }
    Result GetLevelDesc(uint32_t _uLevel, CSurfaceDesc* _pDesc) const;
    // Adds a reference to the surface it returns.
    Result GetSurfaceLevel(uint32_t _uLevel, CSurface** _ppSurface);
    Result LockRect(uint32_t _uLevel, CLockedRect* _pLocked, const CRect* _pRect, uint32_t _uFlags);
    Result UnlockRect(uint32_t _uLevel);

    CSurface* GetSurface() const { return m_pSurface; }

private:
    explicit CTexture(CSurface* _pSurface) : m_pSurface(_pSurface) {}
    ~CTexture() override;

    CSurface* m_pSurface;
};
} // namespace Platform::D3D9
