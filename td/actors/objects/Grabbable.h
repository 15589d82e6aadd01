// What the player's hand can grab on the map: cogs and crates.
#pragma once

#include "base/TypeInfo.h"

namespace TD
{
class IGrabbable
{
    BASE_DECLARE_ROOT_TYPE(IGrabbable)
public:
    virtual void Grab() = 0;
    virtual ~IGrabbable() = default;
};
} // namespace TD
