// A top-level SDL window: the program's main window. It keeps its SDL id
// after it has been destroyed, so messages still queued for it can be told
// apart; the video subsystem stays started while any window object lives.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace Platform::SDL
{
class CWindow
{
public:
    // A visible window with a caption and a close box, not resizable, whose
    // client area has the given size. IsOpen tells whether SDL made it.
    // _bOpenGL makes it a window an OpenGL context can draw into.
    CWindow(const std::string& _strTitle, int32_t _iX, int32_t _iY, int32_t _iWidth,
            int32_t _iHeight, bool _bOpenGL = false);
    ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    bool IsOpen() const { return m_pWindow != nullptr; }
    // Null once destroyed or when it never opened.
    SDL_Window* GetSDLWindow() const { return m_pWindow; }
    uint32_t GetID() const { return m_uID; }
    // SDL's words on why the window did not open.
    const std::string& GetError() const { return m_strError; }

    // Closes the window; the object stays, and so does its id. A window made
    // for OpenGL is hidden instead and destroyed with the object, so the
    // context drawing into it can be released first.
    void Destroy();
    // Puts the outer frame's corner at the position, as far as the window
    // manager says how large the frame is.
    void MoveFrameTo(int32_t _iX, int32_t _iY);
    // Full screen covers the desktop at its own mode; the frames are scaled.
    void SetFullScreen(bool _bFullScreen);
    // False when the file cannot be read as a BMP image.
    bool SetIconFromFile(const std::string& _strFileName);
    // Pixels 0xAARRGGBB, row by row from the top.
    bool SetIcon(const uint32_t* _pPixels, int32_t _iWidth, int32_t _iHeight);

    // The live window with that id; null when there is none.
    static CWindow* Find(uint32_t _uID);
    // The id of the oldest live window, 0 without one.
    static uint32_t GetMainID();
    // False when the video subsystem or the display cannot say.
    static bool GetDesktopSize(int32_t& _iWidth, int32_t& _iHeight);
    static void ShowCursor(bool _bShow);
    // Whether asking SDL for full screen makes the window cover its display:
    // on X only a window manager does that, and without one the request
    // would leave the window as it is while SDL takes it for the display's
    // size. Any other driver, and an X display with a window manager, say
    // yes.
    static bool IsFullScreenManaged(SDL_Window* _pWindow);

    // Why a window could not reach a screen, empty when it can. A driver
    // asked for (SDL_VIDEODRIVER or its hint) is taken as the user's choice,
    // "offscreen" included. Otherwise, before SDL starts (_szChosenDriver
    // null), DISPLAY or WAYLAND_DISPLAY must name one; once started, SDL
    // must not have fallen back to a driver without a screen. The text says
    // how to run without a display.
    static std::string DescribeMissingDisplay(const char* _szRequestedDriver, const char* _szDisplay,
                                              const char* _szWaylandDisplay, const char* _szChosenDriver);

private:
    SDL_Window* m_pWindow = nullptr;
    // A closed OpenGL window, still alive under its context.
    SDL_Window* m_pClosedWindow = nullptr;
    uint32_t m_uID = 0;
    bool m_bOpenGL = false;
    bool m_bVideoStarted = false;
    std::string m_strError;
};
} // namespace Platform::SDL
