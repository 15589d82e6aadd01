// A two-dimensional block of pixels: the back buffer, a texture's level, or an
// off-screen plain surface. Rows are packed (pitch = width x bytes per pixel);
// locking hands out the memory of a rectangle checked against the surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
// Drawing a device has queued but not yet run. A surface that queued work
// reads or writes finishes that work before anyone else touches its pixels.
class IPendingWork
{
public:
    virtual void Finish() = 0;

protected:
    ~IPendingWork() = default;
};

class CSurface : public CObject
{
public:
    // Null when the size is 0 or too large, or the format holds no colour
    // pixels. Render-target surfaces must be 32-bit formats.
    static CSurface* Create(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool,
                            uint32_t _uUsage);

    Result GetDesc(CSurfaceDesc* _pDesc) const;
    // A null rectangle locks the whole surface. A rectangle that is empty or
    // reaches outside the surface, or a second lock, is refused.
    Result LockRect(CLockedRect* _pLocked, const CRect* _pRect, uint32_t _uFlags);
    Result UnlockRect();

    uint32_t GetWidth() const { return m_uWidth; }
    uint32_t GetHeight() const { return m_uHeight; }
    Format GetFormat() const { return m_Format; }
    uint32_t GetPitch() const { return m_uPitch; }
    bool IsLocked() const { return m_bLocked; }
    bool IsRenderTarget() const { return (m_uUsage & Usage::RenderTarget) != 0; }
    // The pixels, after any queued drawing that touches them has run.
    uint8_t* GetBits()
    {
        FinishPendingWork();
        return m_Pixels.data();
    }
    const uint8_t* GetBits() const
    {
        FinishPendingWork();
        return m_Pixels.data();
    }
    // The pixels as they are, for the drawing that the queue runs itself.
    uint8_t* GetBitsForDrawing() { return m_Pixels.data(); }
    const uint8_t* GetBitsForDrawing() const { return m_Pixels.data(); }

    // Set by the queue that holds work on this surface, cleared by it once
    // the work has run.
    void SetPendingWork(IPendingWork* _pWork, uint32_t _uUses)
    {
        m_pPendingWork = _pWork;
        m_uPendingUses = _uUses;
    }
    IPendingWork* GetPendingWork() const { return m_pPendingWork; }
    uint32_t GetPendingUses() const { return m_uPendingUses; }

    // One pixel as 0xAARRGGBB (formats without alpha read as opaque) and back.
    uint32_t ReadPixel(uint32_t _uX, uint32_t _uY) const;
    void WritePixel(uint32_t _uX, uint32_t _uY, uint32_t _uColor);

    static constexpr uint32_t MaxSize = 8192;

private:
    void FinishPendingWork() const
    {
        if (m_pPendingWork)
            m_pPendingWork->Finish();
    }

    CSurface(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool, uint32_t _uUsage);

    uint32_t m_uWidth;
    uint32_t m_uHeight;
    uint32_t m_uPitch;
    Format m_Format;
    Pool m_Pool;
    uint32_t m_uUsage;
    bool m_bLocked = false;
    std::vector<uint8_t> m_Pixels;
    IPendingWork* m_pPendingWork = nullptr;
    uint32_t m_uPendingUses = 0;
};
} // namespace Platform::D3D9
