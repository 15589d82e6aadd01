// Where a window meets the style code: the class lookup in a style, the
// state class of a class, and the process-wide default style. Until styles
// exist a style knows no class and the default style stays invalid, so every
// window keeps its plain look.
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "engine/resources/ResourceHandle.h"

namespace GUI
{
class CStyleClass;

// The class of that name in the style the handle designates; null when the
// handle is invalid or the style has no such class.
CStyleClass* FindStyleClass(const Engine::CResourceHandle& _Style, const Base::CCRCString& _Name);
// The look of a class for a word of window states (the class itself when it
// has no state class for them).
CStyleClass* GetStateClass(CStyleClass* _pClass, uint32_t _States);
// Every new window starts with a copy; the GUI manager assigns each style it
// has loaded.
Engine::CResourceHandle& GetDefaultStyle();
} // namespace GUI
