// Everything that draws: display-tree nodes, GUI windows, effects, the level
// and its actors. Drawing only records into the target it is given; nothing
// reaches the device before the renderer flushes the targets.
#pragma once

#include "base/TypeInfo.h"

namespace Engine
{
class CRenderTarget;

class IRenderable
{
    BASE_DECLARE_ROOT_TYPE(IRenderable)
public:
    IRenderable() = default;
    virtual void Render(CRenderTarget*& _pTarget) = 0;
    virtual ~IRenderable() = default;
};
} // namespace Engine
