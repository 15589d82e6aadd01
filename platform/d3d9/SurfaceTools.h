// The texture helpers the renderer uses besides the device: creating a
// texture, copying between surfaces with conversion, scaling and a colour
// key, and saving a surface as a PNG file.
#pragma once

#include <cstdint>

#include "platform/d3d9/Types.h"

namespace Base
{
class CBuffer;
}

namespace Platform::D3D9
{
class CDevice;
class CSurface;
class CTexture;

namespace CopyFilter
{
constexpr uint32_t None = 1;   // no scaling: the overlap is copied, the rest becomes transparent black
constexpr uint32_t Point = 2;
constexpr uint32_t Linear = 3;
constexpr uint32_t Default = 0xFFFFFFFFu; // a plain copy at equal sizes, else linear
} // namespace CopyFilter

enum class ImageFileFormat : uint32_t
{
    Png = 3,
};

class CSurfaceTools
{
public:
    // Levels 0 asks for a full chain; the device keeps one level.
    static Result CreateTexture(CDevice* _pDevice, uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels,
                                uint32_t _uUsage, Format _Format, Pool _Pool, CTexture** _ppTexture);

    // Copies a rectangle (null = the whole surface) of _pSrc into one of
    // _pDest, converting the format. A source pixel equal to _uColorKey
    // (0xAARRGGBB, formats without alpha read as opaque) becomes transparent
    // black; a key of 0 disables this. Rectangles outside their surface,
    // locked surfaces and unknown filters are refused.
    static Result LoadSurfaceFromSurface(CSurface* _pDest, const CRect* _pDestRect, CSurface* _pSrc,
                                         const CRect* _pSrcRect, uint32_t _uFilter, uint32_t _uColorKey);

    // Writes the rectangle as PNG: RGBA for A8R8G8B8, RGB otherwise. The file
    // is written beside its final name and renamed over it when complete.
    static Result SaveSurfaceToFile(const char* _szFileName, ImageFileFormat _Format, CSurface* _pSrc,
                                    const CRect* _pSrcRect);
    static Result SaveSurfaceToMemory(Base::CBuffer& _Out, ImageFileFormat _Format, CSurface* _pSrc,
                                      const CRect* _pSrcRect);
};
} // namespace Platform::D3D9
