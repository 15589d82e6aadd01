// What a GUI command sees while a component is built: the window the next
// command applies to and the name a creation command gives a window when the
// command itself names none.
#pragma once

#include "base/CRC32.h"
#include "base/TypeInfo.h"

namespace GUI
{
class CWindow;

class CGuiCommandContext
{
    BASE_DECLARE_ROOT_TYPE(CGuiCommandContext)
public:
    CGuiCommandContext() = default;
    virtual ~CGuiCommandContext() = default;

    // Not owned; a creation command replaces it with the window it made.
    CWindow* m_pCurrentWindow = nullptr;
    Base::CCRCString m_Name;
};
} // namespace GUI
