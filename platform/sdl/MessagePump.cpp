#include "platform/sdl/MessagePump.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/sdl/EventTranslator.h"
#include "platform/sdl/ForeignDestroy.h"
#include "platform/sdl/Window.h"

namespace Platform::SDL
{
namespace
{
constexpr uint32_t AltMakeCode = 0x38;
constexpr uint32_t F4MakeCode = 0x3E;

uint32_t GetMakeCode(const SWindowMessage& _Message)
{
    return static_cast<uint32_t>(_Message.m_iLParam >> 16) & 0xFF;
}

// The input keeps one state per button and key and frame, so a press and
// its release handed over in the same frame would leave only the release:
// a quick tap (a touchpad's click, a fast key) would be lost. The release
// waits in SDL's queue for the next frame instead, and whatever came after
// it too, so the order holds.
class CPressesOfOneFrame
{
public:
    void Note(const SDL_Event& _Event)
    {
        if (_Event.type == SDL_MOUSEBUTTONDOWN)
            m_Buttons.push_back(_Event.button.button);
        else if (_Event.type == SDL_KEYDOWN && _Event.key.repeat == 0)
            m_Keys.push_back(_Event.key.keysym.scancode);
    }
    bool Releases(const SDL_Event& _Event) const
    {
        if (_Event.type == SDL_MOUSEBUTTONUP)
            return std::find(m_Buttons.begin(), m_Buttons.end(), _Event.button.button) != m_Buttons.end();
        if (_Event.type == SDL_KEYUP)
            return std::find(m_Keys.begin(), m_Keys.end(), _Event.key.keysym.scancode) != m_Keys.end();
        return false;
    }

private:
    std::vector<uint8_t> m_Buttons;
    std::vector<SDL_Scancode> m_Keys;
};

void DefaultProcessing(IWindowProcedure& _Procedure, uint32_t _uWindowID,
                       const SWindowMessage& _Message)
{
    SWindowMessage Next;
    switch (_Message.m_uMessage)
    {
    case Message::SysKeyDown:
        if (GetMakeCode(_Message) != F4MakeCode)
            return;
        Next.m_uMessage = Message::SysCommand;
        Next.m_uWParam = SysCommand::CloseCommand;
        break;
    case Message::SysKeyUp:
        // Letting go of Alt would open the window menu.
        if (GetMakeCode(_Message) != AltMakeCode)
            return;
        Next.m_uMessage = Message::SysCommand;
        Next.m_uWParam = SysCommand::KeyMenu;
        break;
    case Message::SysCommand:
        if (_Message.m_uWParam != SysCommand::CloseCommand)
            return;
        Next.m_uMessage = Message::Close;
        break;
    case Message::Close:
    {
        CWindow* pWindow = CWindow::Find(_uWindowID);
        if (pWindow == nullptr)
            return;
        pWindow->Destroy();
        Next.m_uMessage = Message::Destroy;
        break;
    }
    default:
        return;
    }
    DeliverMessage(_Procedure, _uWindowID, Next);
}
} // namespace

void DeliverMessage(IWindowProcedure& _Procedure, uint32_t _uWindowID, const SWindowMessage& _Message)
{
    if (!_Procedure.OnWindowMessage(_uWindowID, _Message))
        DefaultProcessing(_Procedure, _uWindowID, _Message);
}

namespace
{
// The number of the frame last shown, and how many of the events at the
// head of SDL's queue came before it was.
uint32_t s_uFrameShown = 0;
int s_iQueuedBeforeLastFrame = 0;
// Per mouse button, the frame on screen at the first press of its latest
// run of clicks: a double-click is one act, begun on that frame.
uint32_t s_auClicksBegan[8] = {};

// The frame the player saw when the event was sent.
uint32_t FrameOf(const SDL_Event& _Event, bool _bBeforeLastFrame)
{
    const uint32_t uFrame = _bBeforeLastFrame && s_uFrameShown > 0 ? s_uFrameShown - 1 : s_uFrameShown;
    if (_Event.type != SDL_MOUSEBUTTONDOWN || _Event.button.button >= std::size(s_auClicksBegan))
        return uFrame;
    uint32_t& uBegan = s_auClicksBegan[_Event.button.button];
    if (_Event.button.clicks <= 1 || uBegan == 0)
        uBegan = uFrame;
    return uBegan;
}
} // namespace

void NoteFrameShown(uint32_t _uFrame)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    s_uFrameShown = _uFrame;
    // What the display sent up to now joins the queue, behind what is still
    // there from earlier frames.
    SDL_PumpEvents();
    s_iQueuedBeforeLastFrame = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (s_iQueuedBeforeLastFrame < 0)
        s_iQueuedBeforeLastFrame = 0;
}

void PumpMessages(IWindowProcedure& _Procedure)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_PumpEvents();
    SDL_Event Event;
    std::vector<SWindowMessage> Messages;
    CPressesOfOneFrame Presses;
    while (SDL_PeepEvents(&Event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        if (Presses.Releases(Event))
            break;
        SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        const bool bBeforeLastFrame = s_iQueuedBeforeLastFrame > 0;
        if (bBeforeLastFrame)
            --s_iQueuedBeforeLastFrame;
        const uint32_t uFrame = FrameOf(Event, bBeforeLastFrame);
        Presses.Note(Event);
        NoteForeignDestroy(Event);
        Messages.clear();
        uint32_t uWindowID = TranslateEvent(Event, Messages);
        if (uWindowID == 0)
            uWindowID = CWindow::GetMainID();
        for (SWindowMessage& Message : Messages)
        {
            Message.m_uFrame = uFrame;
            DeliverMessage(_Procedure, uWindowID, Message);
        }
    }
    // A window destroyed by someone else ends as a closed one does: what is
    // left of it goes, and the procedure hears of its destruction.
    for (const uint32_t uWindowID : TakeForeignlyDestroyed())
    {
        CWindow* pWindow = CWindow::Find(uWindowID);
        if (pWindow == nullptr)
            continue;
        pWindow->Destroy();
        SWindowMessage Destroyed;
        Destroyed.m_uMessage = Message::Destroy;
        DeliverMessage(_Procedure, uWindowID, Destroyed);
    }
}
} // namespace Platform::SDL
