/*
 * Keeps the state variants of a style class in a singly linked list that the class owns, and picks
 * the one to show for a set of window state flags. The links live in the state classes themselves,
 * and the parent pointer marks one as taken, so it can be in only one list at a time.
 */
#include "gui/style/StyleClass.h"

#include "base/Assert.h"

namespace GUI
{
CStyleClass::CStyleClass(const Base::CCRCString& _Name) : m_Name(_Name)
{
}

CStyleClass::~CStyleClass()
{
    while (m_pStateClasses != nullptr)
    {
        // Read first, because the link is part of the object about to be deleted.
        CStyleStateClass* pNext = m_pStateClasses->m_pNextStateClass;
        delete m_pStateClasses;
        m_pStateClasses = pNext;
    }
}

void CStyleClass::AddStateClass(CStyleStateClass* _pStyleStateClass)
{
    BASE_ASSERT(_pStyleStateClass);
    if (_pStyleStateClass == nullptr)
        return;
    BASE_ASSERT(_pStyleStateClass->m_pParentStyleClass == NULL);
    // A state class already linked elsewhere would be in two lists and
    // deleted twice.
    if (_pStyleStateClass->m_pParentStyleClass != nullptr)
        return;
    _pStyleStateClass->m_pNextStateClass = m_pStateClasses;
    _pStyleStateClass->m_pParentStyleClass = this;
    m_pStateClasses = _pStyleStateClass;
}

// A state class must be removed here before anyone else deletes it, as its destructor does not
// unlink it.
void CStyleClass::RemoveStateClass(CStyleStateClass* _pStyleStateClass)
{
    // Walks the links rather than the objects, so the head and a middle entry are unlinked by the
    // same assignment.
    for (CStyleStateClass** ppLink = &m_pStateClasses; *ppLink != nullptr; ppLink = &(*ppLink)->m_pNextStateClass)
    {
        if (*ppLink != _pStyleStateClass)
            continue;
        *ppLink = _pStyleStateClass->m_pNextStateClass;
        _pStyleStateClass->m_pNextStateClass = nullptr;
        // With the parent cleared, AddStateClass accepts the state class again; until then it
        // belongs to the caller.
        _pStyleStateClass->m_pParentStyleClass = nullptr;
        return;
    }
    Base::Assert(false, "pClass", "", 0);
}

CStyleClass* CStyleClass::GetStateClass(const uint32_t& _uStates)
{
    if (_uStates == 0 || m_pStateClasses == nullptr)
        return this;
    // An exact match wins wherever it stands in the list. Otherwise, asked for 0x3 with 0x1 and
    // then 0x7 listed, 0x1 is taken as a partial match and 0x7 replaces it, since it contains both
    // flags. With only partial matches the first in the list stays, which is the one added last.
    // No shared flag at all gives this class, so the result is never null.
    CStyleClass* pCandidate = nullptr;
    bool bPartial = false;
    for (CStyleStateClass* pState = m_pStateClasses; pState != nullptr; pState = pState->m_pNextStateClass)
    {
        const uint32_t uFlags = pState->m_States;
        if (uFlags == _uStates)
            return pState;
        // Once a partial candidate was taken, every later covering state
        // class replaces the candidate in turn.
        if ((pCandidate == nullptr || bPartial) && (uFlags & _uStates) == _uStates)
            pCandidate = pState;
        else if (pCandidate == nullptr && (uFlags & _uStates) != 0)
        {
            pCandidate = pState;
            bPartial = true;
        }
    }
    return pCandidate != nullptr ? pCandidate : this;
}

CStyleStateClass::CStyleStateClass(const Base::CCRCString& _ClassName, uint32_t _uStates)
    : CStyleClass(_ClassName), m_States(_uStates)
{
}
} // namespace GUI
