// Told when the main window gains or loses the keyboard focus.
#pragma once

namespace Engine
{
class IHandlesFocusEvents
{
public:
    virtual ~IHandlesFocusEvents() = default;
    virtual void OnFocusLost() = 0;
    virtual void OnFocusGained() = 0;
};
} // namespace Engine
