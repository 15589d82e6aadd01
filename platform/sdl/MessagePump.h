// Empties SDL's event queue once per frame: each event is translated into
// window messages, and each message goes to the window procedure, which may
// take it whole; otherwise the default processing runs, as the desktop's
// would (Alt+F4 asks to close, closing destroys the window and says so).
#pragma once

#include <cstdint>

#include "platform/sdl/WindowMessage.h"

namespace Platform::SDL
{
class IWindowProcedure
{
public:
    virtual ~IWindowProcedure() = default;
    // True when the default processing must not run.
    virtual bool OnWindowMessage(uint32_t _uWindowID, const SWindowMessage& _Message) = 0;
};

// Hands every pending event's messages to the procedure.
void PumpMessages(IWindowProcedure& _Procedure);
// One message, then its default processing unless the procedure took it.
void DeliverMessage(IWindowProcedure& _Procedure, uint32_t _uWindowID, const SWindowMessage& _Message);
} // namespace Platform::SDL
