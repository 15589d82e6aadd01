// A frame whose content scrolls: its scroll bars, the children named "VScroll"
// and "HScroll", get as range how far the other children reach beyond the
// frame, and a change of a bar's value moves those children by the
// difference, so positions set between two scrolls stay as they were meant.
#pragma once

#include "base/EventSubscriber.h"
#include "gui/forms/Frame.h"
#include "gui/widgets/ScrollBar.h"

namespace GUI
{
class CScrollableFrame : public CFrame
{
    BASE_DECLARE_TYPE(CScrollableFrame, CFrame)
public:
    explicit CScrollableFrame(const Base::CCRCString& _Name);
    ~CScrollableFrame() override;

    CScrollBar* GetVScroll() const { return m_pVScroll; }
    CScrollBar* GetHScroll() const { return m_pHScroll; }

    // The children's update, then the bars follow the content.
    void Update(float _fDeltaTime) override;
    // The bars stay, scrolled back to 0.
    void DestroyAllComponents() override;
    void DestroyAllComponents(ChildDestroyer _pDestroy) override;
    // Over the frame, the wheel scrolls the vertical bar when it is shown,
    // else the horizontal one; otherwise the children are offered it.
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;

    void OnScroll(CScrollBar* _pBar);

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;

private:
    // The bars' ranges from the content's extent; a bar hides when the
    // content fits and it is not scrolled. Runs at every update, and before
    // the wheel acts on content changed since.
    void UpdateScrollBars();
    bool IsScrollBar(const CWindow* _pChild) const
    {
        return _pChild == m_pVScroll || _pChild == m_pHScroll;
    }

    Base::CEventMemberSubscriber<CScrollableFrame, void(CScrollBar*)> m_ScrollSubscriber;
    CScrollBar* m_pVScroll = nullptr;
    CScrollBar* m_pHScroll = nullptr;
    float m_fLastVScroll = 0.0f;
    float m_fLastHScroll = 0.0f;
    // Children added or removed since the bars last measured the content:
    // measuring at each change would cost a frame built or emptied child by
    // child the square of its children; the next update measures once.
    bool m_bContentChanged = false;
};
} // namespace GUI
