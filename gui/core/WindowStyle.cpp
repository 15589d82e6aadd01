/*
 * Looks up a style class by name through a resource handle, and a class's state look; null passes
 * through, so one result can feed the other unchecked.
 */
#include "gui/core/WindowStyle.h"

#include "gui/style/StyleClass.h"

namespace GUI
{
CStyleClass* FindStyleClass(const Engine::CResourceHandle& _Style, const Base::CCRCString& _Name)
{
    if (!_Style.IsValidHandle())
        return nullptr;
    const CStyle* pStyle = Base::DynamicCast<CStyle>(_Style.GetResource());
    return pStyle != nullptr ? pStyle->FindStyleClass(_Name) : nullptr;
}

CStyleClass* GetStateClass(CStyleClass* _pClass, uint32_t _States)
{
    return _pClass != nullptr ? _pClass->GetStateClass(_States) : nullptr;
}
} // namespace GUI
