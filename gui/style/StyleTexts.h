// The text forms that style and creation files use for orientations, text
// alignments and window states.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/render/TextAlign.h"
#include "gui/core/Orientation.h"

namespace GUI
{
// Exact names only; any other text is reported and read as LeftToRight.
Orientation::Type OrientationFromString(const Base::CString& _strText);
// Any text but the three other names, "LeftAligned" included, is LeftAligned,
// without a report.
TextAlign::Type TextAlignFromString(const Base::CString& _strText);
// State names joined by "|"; unknown pieces are ignored, the empty text is 0.
uint32_t StatesFromString(const Base::CString& _strText);

// The value's name; a value outside the enumeration gives the empty text.
Base::CString OrientationToString(Orientation::Type _Orientation);
Base::CString TextAlignToString(TextAlign::Type _Align);
// The names of the set bits from Over to Selected, joined by "|".
Base::CString StatesToString(uint32_t _uStates);
} // namespace GUI
