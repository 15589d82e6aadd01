#include "td/script/SlotWidgetsAPI.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Handle.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptArguments.h"
#include "td/level/SlotButtons.h"
#include "td/script/GameHandlers.h"
#include "td/script/GameSubscriptions.h"

namespace TD
{
namespace
{
using Scripting::CAngelScriptCompiler;
using Scripting::GuiBinding::SScriptType;
using ReuseHandler = ScriptHandler::ReuseTimeOver;

// Each subscription holds one reference on its script handler. A slot
// empties its own event when it dies, so an entry whose slot is gone only
// lets its handler go; one whose slot lives is taken out of the event too.
struct SReuseSubscription
{
    Base::SHandleId m_SlotId;
    CDeckSlot* m_pSlot;
    ReuseHandler* m_pHandler;
    // The script module whose function the handler ran when it was
    // registered; a script may give it its function only afterwards.
    const void* m_pModule;

    bool RunsModule(const void* _pModule) const { return m_pModule == _pModule || ModuleOf(m_pHandler) == _pModule; }

    CDeckSlot* LiveSlot() const
    {
        const GUI::CWindow* pWindow = Base::CHandle<GUI::CWindow>::FromId(m_SlotId).Get();
        return pWindow == m_pSlot ? m_pSlot : nullptr;
    }
};

std::vector<SReuseSubscription>& Subscriptions()
{
    static std::vector<SReuseSubscription> s_Subscriptions;
    return s_Subscriptions;
}

// Called once the entries are out of the list: a handler's end may run
// script code that subscribes again.
void LetGo(const std::vector<SReuseSubscription>& _Gone)
{
    for (const SReuseSubscription& Entry : _Gone)
    {
        if (CDeckSlot* pSlot = Entry.LiveSlot())
            pSlot->UnregisterFromEventReuseTimeOver(Entry.m_pHandler);
        Entry.m_pHandler->Release();
    }
}

uint64_t& SlotsChecked()
{
    static uint64_t s_uChecked = 0;
    return s_uChecked;
}

void PruneDeadSlots()
{
    std::vector<SReuseSubscription>& List = Subscriptions();
    SlotsChecked() += List.size();
    std::vector<SReuseSubscription> Gone;
    auto oEnd = std::remove_if(List.begin(), List.end(),
                               [&Gone](const SReuseSubscription& _Entry)
                               {
                                   if (_Entry.LiveSlot() != nullptr)
                                       return false;
                                   Gone.push_back(_Entry);
                                   return true;
                               });
    List.erase(oEnd, List.end());
    LetGo(Gone);
}

// The size at which the next subscription looks for gone slots.
size_t& PruneAt()
{
    static size_t s_uPruneAt = 1;
    return s_uPruneAt;
}

// Looked over only once the list has doubled since the last look: each
// subscription pays a bounded share, and the entries of gone slots never
// outnumber the rest by much.
void PruneDeadSlotsWhenDoubled()
{
    if (Subscriptions().size() < PruneAt())
        return;
    PruneDeadSlots();
    PruneAt() = std::max<size_t>(1, 2 * Subscriptions().size());
}

void SubscribeReuseTimeOver(CDeckSlot* _pSlot, ReuseHandler* _pHandler)
{
    PruneDeadSlotsWhenDoubled();
    if (_pHandler == nullptr)
        return;
    _pHandler->AddRef();
    _pSlot->RegisterToEventReuseTimeOver(_pHandler);
    Subscriptions().push_back({_pSlot->GetHandleId(), _pSlot, _pHandler, ModuleOf(_pHandler)});
}

// One subscription per call, as the event keeps one entry per subscribe.
void UnsubscribeReuseTimeOver(CDeckSlot* _pSlot, ReuseHandler* _pHandler)
{
    PruneDeadSlots();
    std::vector<SReuseSubscription>& List = Subscriptions();
    auto oIter = std::find_if(List.begin(), List.end(),
                              [_pSlot, _pHandler](const SReuseSubscription& _Entry)
                              { return _Entry.m_pSlot == _pSlot && _Entry.m_pHandler == _pHandler; });
    if (oIter == List.end())
        return;
    const SReuseSubscription Entry = *oIter;
    List.erase(oIter);
    LetGo({Entry});
}

void ForgetSubscriptions(const CAngelScriptCompiler* /*_pCompiler*/)
{
    std::vector<SReuseSubscription> Gone;
    Gone.swap(Subscriptions());
    PruneAt() = 1;
    LetGo(Gone);
}

void RegisterDeckSlotMethods(const SScriptType& _Type)
{
    Scripting::GuiBinding::RegisterButtonMethods<CDeckSlot>(_Type);
    // A reuse time that is no number would never count down: the slot would
    // never be told it is ready again.
    _Type.Function("void SetReuseTime(float)",
                   [](CDeckSlot* _pThis, float _fTime) {
                       if (Scripting::CheckScriptNumber(_fTime, "CDeckSlot.SetReuseTime", "the time"))
                           _pThis->SetReuseTime(_fTime);
                   })
        .Bind<CDeckSlot, &CDeckSlot::Reuse>("void Reuse()")
        .Bind<CDeckSlot, &CDeckSlot::Flash>("void Flash()")
        .Bind<CDeckSlot, &CDeckSlot::GetGauge>("CGauge@ GetGauge()")
        .Function("void RegisterToEventReuseTimeOver(CReuseTimeOverEventHandler@+)",
                  [](CDeckSlot* _pThis, ReuseHandler* _pHandler) { SubscribeReuseTimeOver(_pThis, _pHandler); })
        .Function("void UnregisterFromEventReuseTimeOver(CReuseTimeOverEventHandler@+)",
                  [](CDeckSlot* _pThis, ReuseHandler* _pHandler) { UnsubscribeReuseTimeOver(_pThis, _pHandler); });
}
} // namespace

void RegisterSlotWidgetsAPI(CAngelScriptCompiler* _pCompiler)
{
    using Scripting::GuiBinding::WindowType;
    if (_pCompiler == nullptr || _pCompiler->GetASEngine() == nullptr)
        return;
    Scripting::Detail::RememberStatics(&ForgetSubscriptions);
    const std::vector<Scripting::GuiBinding::SWindowType> Types = {
        WindowType<CDeckSlot, &RegisterDeckSlotMethods>("CDeckSlot", "CreateDeckSlot"),
        WindowType<CToolSlot, &Scripting::GuiBinding::RegisterButtonMethods<CToolSlot>>("CToolSlot",
                                                                                        "CreateToolSlot"),
    };
    // Both types, then the deck slot's handler, which names its type, then
    // the methods, which name the handler.
    Scripting::GuiBinding::DeclareWindowTypes(_pCompiler, Types);
    ReuseHandler::RegisterEvent(_pCompiler, "void ReuseTimeOverEvent(CDeckSlot@)", "CReuseTimeOverEventHandler");
    Scripting::GuiBinding::RegisterWindowTypeMethods(_pCompiler, Types);
}

void ForgetSlotWidgetHandlersOf(const void* _pModule)
{
    if (_pModule == nullptr)
        return;
    std::vector<SReuseSubscription>& List = Subscriptions();
    std::vector<SReuseSubscription> Gone;
    auto oEnd = std::remove_if(List.begin(), List.end(),
                               [&Gone, _pModule](const SReuseSubscription& _Entry)
                               {
                                   if (!_Entry.RunsModule(_pModule))
                                       return false;
                                   Gone.push_back(_Entry);
                                   return true;
                               });
    List.erase(oEnd, List.end());
    LetGo(Gone);
}

unsigned GetSlotWidgetSubscriptionCount()
{
    return static_cast<unsigned>(Subscriptions().size());
}

uint64_t GetSlotWidgetSlotsChecked()
{
    return SlotsChecked();
}
} // namespace TD
