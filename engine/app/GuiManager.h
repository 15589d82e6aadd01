// What the application needs of the GUI layer: it is offered every mouse and
// keyboard call before the application raises its own events. The GUI
// library implements it; the engine never depends on that library.
#pragma once

#include "base/TypeInfo.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"

namespace Engine
{
class IGuiManager : public IHandlesMouseEvents, public IHandlesKeyboardEvents
{
    BASE_DECLARE_ROOT_TYPE(IGuiManager)
public:
    ~IGuiManager() override = default;
};
} // namespace Engine
