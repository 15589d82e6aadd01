// The shape of a decoded image as a texture is created from it: size in
// pixels and the pixel format of its rows (8 bits per channel, no padding).
#pragma once

#include <cstdint>

namespace Engine
{
enum EImageFormat : uint32_t
{
    ImageFormatNone = 0,
    ImageFormatRGB = 1,  // 3 bytes per pixel: R, G, B
    ImageFormatRGBA = 3, // 4 bytes per pixel: R, G, B, A
};

class CImageDescription
{
public:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Format = ImageFormatNone;

    // Bytes of one pixel in the format; 0 for no format.
    uint32_t GetBytesPerPixel() const;

    bool operator==(const CImageDescription& _Other) const = default;
};
} // namespace Engine
