// The script side of the in-level deck and tool bars: the two slot button
// types, their factories and destroyers, and the deck slot's reuse
// countdown with its ReuseTimeOver event. Registered after the rest of the
// game's script interface, on a compiler that already has the GUI's.
#pragma once

#include <cstdint>

namespace Scripting
{
class CAngelScriptCompiler;
}

namespace TD
{
void RegisterSlotWidgetsAPI(Scripting::CAngelScriptCompiler* _pCompiler);

// Script handlers held by ReuseTimeOver subscriptions, those of slots
// already gone included until the next subscription call lets them go.
unsigned GetSlotWidgetSubscriptionCount();
// How many subscriptions the looks for gone slots went over, for tests.
uint64_t GetSlotWidgetSlotsChecked();

// A script program is going (a level's, as its level goes): its handlers
// leave the slots' events, which may outlive it in a module of the menus.
void ForgetSlotWidgetHandlersOf(const void* _pModule);
} // namespace TD
