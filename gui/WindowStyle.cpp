/*
 * Answers style questions with fixed results, and shares one default handle, built on first use,
 * by reference with the whole process.
 */
#include "gui/WindowStyle.h"

namespace GUI
{
CStyleClass* FindStyleClass(const Engine::CResourceHandle& /*_Style*/, const Base::CCRCString& /*_Name*/)
{
    return nullptr;
}

CStyleClass* GetStateClass(CStyleClass* _pClass, uint32_t /*_States*/)
{
    return _pClass;
}

Engine::CResourceHandle& GetDefaultStyle()
{
    static Engine::CResourceHandle s_DefaultStyle;
    return s_DefaultStyle;
}
} // namespace GUI
