#include "gui/style/Style.h"

#include "base/Assert.h"
#include "gui/style/StyleClass.h"

namespace GUI
{
CStyle::~CStyle()
{
    for (auto& Entry : m_Classes)
        delete Entry.second;
    m_Classes.clear();
    m_CreationInstructionSet.Release();
}

CStyleClass* CStyle::FindStyleClass(const Base::CCRCString& _Name) const
{
    const auto oIter = m_Classes.find(_Name);
    return oIter != m_Classes.end() ? oIter->second : nullptr;
}

void CStyle::AddStyleClass(CStyleClass* _pClass)
{
    BASE_ASSERT(_pClass);
    if (_pClass == nullptr)
        return;
    CStyleClass*& pEntry = m_Classes[_pClass->GetName()];
    // The replaced class is owned by nobody else: keeping it would leak it.
    if (pEntry != _pClass)
        delete pEntry;
    pEntry = _pClass;
}

void CStyle::RemoveStyleClass(CStyleClass* _pClass)
{
    BASE_ASSERT(_pClass);
    if (_pClass == nullptr)
        return;
    m_Classes.erase(_pClass->GetName());
}

Engine::CTypedResourceHandle<CStyle>& GetDefaultStyle()
{
    // Kept for the rest of the run; the default style manager lets it go.
    static Engine::CTypedResourceHandle<CStyle> s_DefaultStyle;
    return s_DefaultStyle;
}
} // namespace GUI
