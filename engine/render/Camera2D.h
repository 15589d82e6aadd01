// The camera of the GUI and of the scene: one unit is one pixel of the
// application's logical screen, the origin is the top-left corner and y grows
// downwards, whatever size the target has on the back buffer.
#pragma once

#include "engine/render/Camera.h"

namespace Engine
{
class CCamera2D : public CCamera
{
    BASE_DECLARE_TYPE(CCamera2D, CCamera)
public:
    // Reads the logical size from the application at each call, so a camera
    // made before the size is known still maps the whole screen.
    void Apply(CRenderTarget* _pTarget) override;
};
} // namespace Engine
