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
    return static_cast<uint32_t>(fScaled);
}
} // namespace

uint32_t PackColor(const CColor& _Color)
{
    return (PackChannel(_Color.a) << 24) | (PackChannel(_Color.r) << 16) |
           (PackChannel(_Color.g) << 8) | PackChannel(_Color.b);
}
} // namespace Engine
