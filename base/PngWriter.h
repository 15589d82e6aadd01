// Encodes 8-bit RGB and RGBA images as PNG files (zlib deflate, a filter
// chosen per row). The graphics device saves surfaces with it and the SWF
// importer its rasterised pages, so it sits below both.
#pragma once

#include <cstdint>

namespace Base
{
class CBuffer;

class CPngWriter
{
public:
    enum class ColorType : uint8_t
    {
        RGB = 2,
        RGBA = 6,
    };

    // _pPixels holds _uHeight rows of _uPitch bytes, each starting with
    // _uWidth pixels of 3 (RGB) or 4 (RGBA) bytes in R, G, B(, A) order.
    // False (and _Out unchanged) for an empty or oversized image.
    static bool Encode(const uint8_t* _pPixels, uint32_t _uWidth, uint32_t _uHeight, uint32_t _uPitch,
                       ColorType _Type, CBuffer& _Out);

    static constexpr uint32_t MaxSize = 1u << 16;
};
} // namespace Base
