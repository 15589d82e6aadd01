// Windows destroyed by someone else: a tool or a window manager may destroy
// the X window behind an SDL window at any time. The X server then answers
// every later request on it with an error, and X's default answer to an
// error ends the program on the spot, without its release. Watched windows
// have those errors taken as the news that the window is gone, as is the
// server's notice of the destruction; the message pump then closes the
// window the usual way. Other video drivers have nothing to watch.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Platform::SDL
{
// Starts watching the window with that SDL id.
void WatchForForeignDestroy(SDL_Window* _pWindow, uint32_t _uID);
// Takes the server's notice of a destruction from a pumped event.
void NoteForeignDestroy(const SDL_Event& _Event);
// The SDL ids of watched windows destroyed by someone else since the last
// call, each told once.
std::vector<uint32_t> TakeForeignlyDestroyed();
// SDL_HideWindow for a watched window. SDL waits for the server's notice
// that the window is unmapped, which never comes for a window already
// destroyed: that one is told of its unmapping by a notice of our own.
void HideWatchedWindow(SDL_Window* _pWindow, uint32_t _uID);
// SDL_DestroyWindow for a watched window (it hides a shown window first, as
// HideWatchedWindow does). For one already destroyed the
// server's answer is awaited at once, while the errors are still taken as
// that news: SDL puts X's default handler back before its last wait when
// its video ends, and that handler would end the program.
void DestroyWatchedWindow(SDL_Window* _pWindow, uint32_t _uID);
// What the server's notice or errors would record (tests).
void MarkForeignlyDestroyed(uint32_t _uID);
// Whether the server refused a shared-memory image put since the last call:
// a driver copying a back buffer that no longer has the window's size asks
// for a rectangle outside its own image. The handler of watched windows
// takes that error as news too, for the frame's presenter, instead of
// letting X end the program.
bool TakeRefusedImagePut();
} // namespace Platform::SDL
