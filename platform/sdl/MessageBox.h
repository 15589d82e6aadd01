// The error box of a fatal error on the desktop. It never shows where no one
// could answer it (no display, a CI run), since a box there would block.
#pragma once

namespace Platform::SDL
{
bool CanShowMessageBox();
// Titled "Error"; does nothing where CanShowMessageBox is false. Returns
// when the player closes it or a quit signal comes.
void ShowErrorBox(const char* _szText);
} // namespace Platform::SDL
