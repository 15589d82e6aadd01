/*
 * Gives the byte size of a pixel format; the enum value is no size, as RGBA is 3 but takes 4
 * bytes.
 */
#include "engine/resources/decoders/ImageDescription.h"

namespace Engine
{
uint32_t CImageDescription::GetBytesPerPixel() const
{
    switch (m_Format)
    {
    case ImageFormatRGB:
        return 3;
    case ImageFormatRGBA:
        return 4;
    default:
        return 0;
    }
}
} // namespace Engine
