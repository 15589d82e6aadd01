// What the application needs of the GUI layer: a drawable rendered into the
// GUI target after the scene, offered every mouse and keyboard call before
// the application raises its own events. The GUI library implements it; the
// engine never depends on that library.
#pragma once

#include "base/TypeInfo.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/render/Renderable.h"

namespace Engine
{
class IGuiManager : public IRenderable, public IHandlesMouseEvents, public IHandlesKeyboardEvents
{
    BASE_DECLARE_TYPE(IGuiManager, IRenderable)
public:
    ~IGuiManager() override = default;
};
} // namespace Engine
