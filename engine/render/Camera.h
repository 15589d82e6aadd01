// A camera sets up a render target's view and projection before anything is
// drawn into it, so drawing code can work in its own units whatever the size
// and place of the target on screen.
#pragma once

#include "base/TypeInfo.h"

namespace Engine
{
class CRenderTarget;

class CCamera
{
    BASE_DECLARE_ROOT_TYPE(CCamera)
public:
    CCamera() = default;
    virtual ~CCamera() = default;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    virtual void Apply(CRenderTarget* _pTarget) = 0;
};
} // namespace Engine
