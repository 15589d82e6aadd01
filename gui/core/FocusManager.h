// The one keyboard focus of the GUI, shared by every module: at most one
// form has it, and when the focused form goes away the form focused before
// it, if still shown, gets it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Uncopyable.h"

namespace GUI
{
class CForm;

class CFocusManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CFocusManager, Base::IUncopyable)
public:
    CFocusManager() = default;

    // Every form's FocusChanged reaches here through its module. Re-entered
    // from the LoseFocus and GainFocus calls it makes itself.
    void OnFocusChanged(CForm* _pForm);
    // A form leaving its module: the focus goes back to the previous form
    // when it was the focused one.
    void RemoveForm(CForm* _pForm);
    void FocusPrevious();
    // A form being freed: forgotten without a word to any form, so nothing
    // runs inside its destruction; the focus is nobody's until a form takes it.
    void ForgetForm(const CForm* _pForm);
    // A form being hidden: it may be in the stack without the focus, and
    // must not get it back.
    void OnFormHidden(const CForm* _pForm);

    CForm* GetFocusedForm() const { return m_pFocusedForm; }
    const std::vector<CForm*>& GetFocusStack() const;
    // The entries of the stack looked at or moved to take forms off it,
    // since it was made.
    uint64_t GetStackEntriesVisited() const { return m_uVisited; }

private:
    void MoveToTop(CForm* _pForm);
    // Takes the form off the stack; nothing when it is not there.
    void Take(const CForm* _pForm);

    // Forms that had the focus and are still shown, the latest last, each
    // once; a script may take many forms away one call at a time, each
    // focused when it goes.
    std::list<CForm*> m_FocusStack;
    // Where each form stands in m_FocusStack.
    std::unordered_map<const CForm*, std::list<CForm*>::iterator> m_Places;
    // Forms of the stack hidden (or focused while hidden) since the focus
    // last went back: the only ones that may be hidden there.
    std::unordered_set<const CForm*> m_HiddenSince;
    // m_FocusStack as GetFocusStack answers it.
    mutable std::vector<CForm*> m_StackCopy;
    mutable bool m_bCopyStale = false;
    CForm* m_pFocusedForm = nullptr;
    uint64_t m_uVisited = 0;
};
} // namespace GUI
