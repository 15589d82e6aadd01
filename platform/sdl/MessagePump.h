// Empties SDL's event queue once per frame: each event is translated into
// window messages, and each message goes to the window procedure, which may
// take it whole; otherwise the default processing runs, as the desktop's
// would (Alt+F4 asks to close, closing destroys the window and says so).
// A release of a button or key pressed earlier in the same pump ends the
// pump: it and what follows it come with the next frame, so the per-frame
// input states see the press.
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

// Hands the pending events' messages to the procedure, up to such a release.
void PumpMessages(IWindowProcedure& _Procedure);
// Told once each frame is shown, with its number: the events the display has
// sent so far came while the frame before it was on screen, and their
// messages say so.
void NoteFrameShown(uint32_t _uFrame);
// One message, then its default processing unless the procedure took it.
void DeliverMessage(IWindowProcedure& _Procedure, uint32_t _uWindowID, const SWindowMessage& _Message);
} // namespace Platform::SDL
