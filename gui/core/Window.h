// The base of every element of the user interface: a node of the window tree
// and a drawable, with a position and a size kept both as fractions of its
// parent and in pixels, a visibility flag with its events, a name to be found
// by, a tag for scripts, a style with a style class, and the state bits the
// style reacts to.
#pragma once

#include <cstdint>
#include <vector>

#include "base/CRC32.h"
#include "base/Event.h"
#include "base/Handle.h"
#include "base/Node.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Size2f.h"
#include "base/maths/Vector2.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/core/WindowState.h"

namespace GUI
{
class CStyleClass;

class CWindow : public Base::CNode<CWindow>, public Engine::IRenderable, public Base::CHandled<CWindow>
{
    BASE_DECLARE_TYPE2(CWindow, Base::CNode<CWindow>, Engine::IRenderable)
public:
    using WindowEvent = Base::CEvent<void(CWindow*)>;

    // Visible, unstyled, without parent, filling the screen.
    explicit CWindow(const Base::CCRCString& _Name);
    // Leaves the children alone: DestroyWindow takes a whole subtree.
    ~CWindow() override;

    // Holders that may outlive a window keep a Base::CHandle to it. The one
    // listener (the script interface) hears of each window's end while the
    // window's own events still exist (those of derived classes are gone by
    // then); the window's handle no longer resolves by then.
    using DestroyListener = void (*)(CWindow* _pWindow);
    static void SetDestroyListener(DestroyListener _pListener);

    // Geometry. Setting one of a pair derives the other from the reference:
    // the parent's pixel size, or the screen for a window without parent.
    const Maths::C2DVector<float>& GetPosition() const { return m_vPosition; }
    float GetPosX() const { return m_vPosition.x; }
    float GetPosY() const { return m_vPosition.y; }
    const CSize2f& GetSize() const { return m_vSize; }
    float GetWidth() const { return m_vSize.width; }
    float GetHeight() const { return m_vSize.height; }
    const Maths::C2DVector<float>& GetAbsolutePosition() const { return m_vAbsPosition; }
    float GetAbsoluteX() const { return m_vAbsPosition.x; }
    float GetAbsoluteY() const { return m_vAbsPosition.y; }
    const CSize2f& GetAbsoluteSize() const { return m_vAbsSize; }
    float GetAbsoluteWidth() const { return m_vAbsSize.width; }
    float GetAbsoluteHeight() const { return m_vAbsSize.height; }

    void SetPosition(const Maths::C2DVector<float>& _vPosition);
    void SetPosX(float _fX);
    void SetPosY(float _fY);
    void SetAbsolutePosition(const Maths::C2DVector<float>& _vAbsPosition);
    void SetAbsoluteX(float _fX);
    void SetAbsoluteY(float _fY);
    void SetSize(const CSize2f& _vSize);
    void SetWidth(float _fWidth);
    void SetHeight(float _fHeight);
    void SetAbsoluteSize(const CSize2f& _vAbsSize);
    void SetAbsoluteWidth(float _fWidth);
    void SetAbsoluteHeight(float _fHeight);

    void SetResizeWithParent(bool _bResize) { m_bResizeWithParent = _bResize; }
    bool IsResizedWithParent() const { return m_bResizeWithParent; }

    // Pixels from the screen's top left corner.
    Maths::C2DVector<float> GetScreenPosition() const;
    Maths::CRectangle GetAbsoluteRect() const;
    // The part left visible by every ancestor; (0, 0)-(0, 0) when none is.
    Maths::CRectangle GetScreenRect() const;
    // Edges included.
    bool IsPositionOver(const Maths::C2DVector<float>& _vPoint) const;

    // Each raises its event only when the flag changes; the children keep
    // their own flags.
    void Show();
    void Hide();
    void SetVisible(bool _bVisible);
    bool IsVisible() const { return m_bVisible; }

    void SetTag(uint32_t _Tag) { m_Tag = _Tag; }
    uint32_t GetTag() const { return m_Tag; }
    void SetName(const Base::CCRCString& _Name) { m_Name = _Name; }
    const Base::CCRCString& GetName() const { return m_Name; }
    // Descendants only, depth first in sibling order.
    CWindow* FindChild(const Base::CCRCString& _Name) const;
    CWindow* GetChild(const Base::CString& _strName) const { return FindChild(Base::CCRCString(_strName)); }
    using Base::CNode<CWindow>::GetChild;

    // Calls _Visit with each child, first to last, as the children stand at
    // the call, until it returns true (then true). A visit may run handlers
    // that destroy a child or move it elsewhere: a child taken out of this
    // window meanwhile is skipped, never reached through a stale link, and
    // the children after it are still visited.
    template <class Visit> bool VisitChildrenUntil(Visit&& _Visit);

    void RegisterToEventShowed(WindowEvent::Subscriber* _pS) { Showed.AddSubscriber(_pS); }
    void UnregisterFromEventShowed(WindowEvent::Subscriber* _pS) { Showed.RemoveSubscriber(_pS); }
    void RegisterToEventHidden(WindowEvent::Subscriber* _pS) { Hidden.AddSubscriber(_pS); }
    void UnregisterFromEventHidden(WindowEvent::Subscriber* _pS) { Hidden.RemoveSubscriber(_pS); }

    // False, with the old name kept, when the style refuses the class.
    bool SetStyleClassName(const Base::CCRCString& _StyleClassName);
    bool SetStyleClassName(const Base::CString& _strName) { return SetStyleClassName(Base::CCRCString(_strName)); }
    const Base::CCRCString& GetStyleClassName() const { return m_StyleClassName; }
    CStyleClass* GetStyleClass() const { return m_pStyleClass; }
    CStyleClass* GetStateStyleClass() const { return m_pStateStyleClass; }
    const Engine::CResourceHandle& GetStyle() const { return m_Style; }
    // The whole subtree takes the style, unless this window's class is
    // missing from it: then nothing changes.
    void SetStyle(const Engine::CResourceHandle& _Style);
    bool ApplyStyleClass();

    uint32_t GetStates() const { return m_States; }
    // Applied to the whole subtree, children first.
    void AddStates(uint32_t _States);
    void RemoveStates(uint32_t _States);

    virtual void Update(float _fDeltaTime);
    // Draws the visible children in sibling order. A window that draws
    // something draws it first and then calls this.
    void Render(Engine::CRenderTarget*& _pTarget) override;

    WindowEvent Showed;
    WindowEvent Hidden;

protected:
    void OnParentChanged(CWindow* _pPreviousParent) override;
    virtual void OnShow() {}
    virtual void OnHide() {}
    // Derived windows take their look from m_pStateStyleClass here.
    virtual void OnStyleChanged() {}
    virtual void OnStatesChanged(uint32_t _PreviousStates);

    void UpdateRelativePosition();
    void UpdateAbsolutePosition();
    void UpdateRelativeSize();
    void UpdateAbsoluteSize();

    CStyleClass* m_pStateStyleClass = nullptr;

private:
    // The pixel size fractions are taken of.
    CSize2f GetReferenceSize() const;
    void LayoutChildren();
    void ApplyStates(uint32_t _States, bool _bAdd);

    Maths::C2DVector<float> m_vPosition;
    Maths::C2DVector<float> m_vAbsPosition;
    CSize2f m_vSize{1.0f, 1.0f};
    CSize2f m_vAbsSize;
    uint32_t m_Tag = 0;
    Engine::CResourceHandle m_Style;
    Base::CCRCString m_StyleClassName;
    CStyleClass* m_pStyleClass = nullptr;
    uint32_t m_States = 0;
    Base::CCRCString m_Name;
    bool m_bVisible = true;
    bool m_bResizeWithParent = true;
};

template <class Visit> bool CWindow::VisitChildrenUntil(Visit&& _Visit)
{
    std::vector<Base::SHandleId> Children;
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        Children.push_back(pChild->GetHandleId());
    for (const Base::SHandleId& Id : Children)
    {
        CWindow* pChild = Base::CHandle<CWindow>::FromId(Id).Get();
        if (pChild != nullptr && pChild->GetParent() == this && _Visit(*pChild))
            return true;
    }
    return false;
}

// Deletes the window with its whole subtree, deepest windows first, after
// detaching it from its parent.
void DestroyWindow(CWindow* _pWindow);

// A child named for a part its parent binds ("Image", "Text", a dialog's
// buttons) as that part's class, or null: a child of another class (a
// creation file's or a script's mistake) is reported and left unbound.
void ReportWrongPart();
template <class TPart> TPart* AsPart(CWindow* _pChild)
{
    TPart* pPart = Base::DynamicCast<TPart>(_pChild);
    if (pPart == nullptr)
        ReportWrongPart();
    return pPart;
}
// The same through a handle, which is emptied: a window already gone is
// reported (false) and nothing is freed.
bool DestroyWindow(Base::CHandle<CWindow>& _Window);
} // namespace GUI
