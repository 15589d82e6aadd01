// What the map draws: actors and the effects, trails and projectiles that
// live on the playing field. The map sorts them by their render key (as an
// unsigned number, ascending) so that what stands lower on the field covers
// what stands higher.
#pragma once

#include <cstdint>

#include "engine/render/Renderable.h"

namespace TD
{
class IRenderableByMap : public Engine::IRenderable
{
    BASE_DECLARE_TYPE(IRenderableByMap, Engine::IRenderable)
public:
    virtual uint32_t GetRenderKey() const = 0;
};
} // namespace TD
