/*
 * Converts colours between four float channels and one packed 32-bit value, clamping only when
 * packing.
 */
#include "engine/render/RenderTypes.h"

namespace Engine
{
namespace
{
uint32_t PackChannel(float _fValue)
{
    const float fScaled = _fValue * 255.0f;
    // Also catches NaN, which fails every comparison.
    if (!(fScaled > 0.0f))
        return 0u;
    if (fScaled >= 255.0f)
        return 255u;
    // Truncates, so a round trip can darken a channel slightly: 0.5 scales to 127.5, packs as 127
    // and unpacks to about 0.498.
    return static_cast<uint32_t>(fScaled);
}
} // namespace

uint32_t PackColor(const CColor& _Color)
{
    return (PackChannel(_Color.a) << 24) | (PackChannel(_Color.r) << 16) |
           (PackChannel(_Color.g) << 8) | PackChannel(_Color.b);
}

CColor UnpackColor(uint32_t _uColor)
{
    return CColor(float((_uColor >> 16) & 0xFF) / 255.0f, float((_uColor >> 8) & 0xFF) / 255.0f,
                  float(_uColor & 0xFF) / 255.0f, float(_uColor >> 24) / 255.0f);
}
} // namespace Engine
