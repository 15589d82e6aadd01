// Where a window meets the style code: the class lookup in a style, the
// state class of a class, and the process-wide default style (Style.h).
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/style/Style.h"

namespace GUI
{
class CStyleClass;

// The class of that name in the style the handle designates; null when the
// handle is invalid, is no style, or the style has no such class.
CStyleClass* FindStyleClass(const Engine::CResourceHandle& _Style, const Base::CCRCString& _Name);
// The look of a class for a word of window states (the class itself when it
// has no state class for them).
CStyleClass* GetStateClass(CStyleClass* _pClass, uint32_t _States);
} // namespace GUI
