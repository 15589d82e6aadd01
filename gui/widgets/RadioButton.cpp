#include "gui/widgets/RadioButton.h"

#include <vector>

#include "base/Assert.h"
#include "base/Handle.h"

namespace GUI
{
CRadioButton::~CRadioButton()
{
    Selected.RemoveAllSubscribers();
    Unselected.RemoveAllSubscribers();
}

namespace
{
// A selection under way raises the group's events one after the other: what
// their handlers ask of radio buttons waits until it is done, as if asked
// just after, so no handler's choice is undone by the rest of it.
struct SPendingChoice
{
    Base::CHandle<CWindow> m_Button;
    bool m_bSelect;
};
int s_iSelecting = 0;
std::vector<SPendingChoice>& PendingChoices()
{
    static auto* s_pChoices = new std::vector<SPendingChoice>();
    return *s_pChoices;
}

bool Deferred(CRadioButton* _pButton, bool _bSelect)
{
    if (s_iSelecting == 0)
        return false;
    PendingChoices().push_back(SPendingChoice{Base::CHandle<CWindow>(_pButton), _bSelect});
    return true;
}

// Choices one selection may lead to, one asked by a handler of the one
// before: handlers that take their button back from each other would
// otherwise choose for ever.
constexpr unsigned kMostChoicesInAChain = 1000;
bool s_bApplying = false;

// Each waiting choice in the order asked, on the buttons still alive. The
// choices these ask for join the same list rather than nesting a new walk.
void ApplyPendingChoices()
{
    if (s_bApplying)
        return;
    struct SApplying
    {
        SApplying() { s_bApplying = true; }
        ~SApplying() { s_bApplying = false; }
    } Applying;
    unsigned uApplied = 0;
    while (s_iSelecting == 0 && !PendingChoices().empty())
    {
        if (++uApplied > kMostChoicesInAChain)
        {
            Base::AssertMsg(false, "uApplied <= kMostChoicesInAChain",
                            "Radio button handlers keep choosing each other: their further choices are dropped",
                            __FILE__, __LINE__);
            PendingChoices().clear();
            return;
        }
        const SPendingChoice Choice = PendingChoices().front();
        PendingChoices().erase(PendingChoices().begin());
        auto* pButton = Base::DynamicCast<CRadioButton>(Choice.m_Button.Get());
        if (pButton == nullptr)
            continue;
        if (Choice.m_bSelect)
            pButton->Select();
        else
            pButton->Unselect();
    }
}
} // namespace

void CRadioButton::Select()
{
    if (Deferred(this, true))
        return;
    if (IsSelected())
        return;
    {
        // Counted down however the selection ends (a handler may throw).
        struct SUnderWay
        {
            SUnderWay() { ++s_iSelecting; }
            ~SUnderWay() { --s_iSelecting; }
        } UnderWay;
        SelectInGroup();
    }
    ApplyPendingChoices();
}

void CRadioButton::SelectInGroup()
{
    // The selected members are found first: a handler may take one out of
    // the group.
    std::vector<Base::CHandle<CWindow>> Chosen;
    if (CWindow* pParent = GetParent())
    {
        for (CWindow* pSibling = pParent->GetFirstChild(); pSibling != nullptr; pSibling = pSibling->GetNextSibling())
        {
            const CRadioButton* pRadio = Base::DynamicCast<CRadioButton>(pSibling);
            if (pSibling != this && pRadio != nullptr && pRadio->IsSelected())
                Chosen.emplace_back(pSibling);
        }
    }
    for (const Base::CHandle<CWindow>& Handle : Chosen)
    {
        CRadioButton* pRadio = Base::DynamicCast<CRadioButton>(Handle.Get());
        if (pRadio != nullptr && pRadio->IsSelected())
        {
            pRadio->RemoveStates(WindowState::Selected);
            pRadio->Unselected.Call(pRadio);
        }
    }
    AddStates(WindowState::Selected);
    Selected.Call(this);
}

void CRadioButton::Unselect()
{
    if (Deferred(this, false))
        return;
    if (!IsSelected())
        return;
    RemoveStates(WindowState::Selected);
    Unselected.Call(this);
}
} // namespace GUI
