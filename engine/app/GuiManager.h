// What the application needs of the GUI layer: it is offered every mouse and
// keyboard call before the application raises its own events, and draws
// into the GUI target each frame. The GUI library implements it; the engine
// never depends on that library.
#pragma once

#include "base/TypeInfo.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"

namespace Engine
{
class CRenderTarget;

class IGuiManager : public IHandlesMouseEvents, public IHandlesKeyboardEvents
{
    BASE_DECLARE_ROOT_TYPE(IGuiManager)
public:
    ~IGuiManager() override = default;
    // Draws the modules, the system module and the cursor into the GUI
    // target, after the scene.
    virtual void Render(CRenderTarget*& /*_pTarget*/) {}
};
} // namespace Engine
