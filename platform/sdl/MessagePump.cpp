#include "platform/sdl/MessagePump.h"

#include <SDL.h>

#include <vector>

#include "platform/sdl/EventTranslator.h"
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

void PumpMessages(IWindowProcedure& _Procedure)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event Event;
    std::vector<SWindowMessage> Messages;
    while (SDL_PollEvent(&Event) != 0)
    {
        Messages.clear();
        uint32_t uWindowID = TranslateEvent(Event, Messages);
        if (uWindowID == 0)
            uWindowID = CWindow::GetMainID();
        for (const SWindowMessage& Message : Messages)
            DeliverMessage(_Procedure, uWindowID, Message);
    }
}
} // namespace Platform::SDL
