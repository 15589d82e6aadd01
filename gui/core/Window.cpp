/*
 * Keeps a window's geometry, visibility and look, and carries changes of size, style and state
 * down its subtree. Position and size are each kept twice, in pixels and as a fraction of the
 * parent, or of the screen when there is none; a setter writes one and derives the other, and a
 * size change then lays out the children. Positions are relative to the parent, so screen
 * coordinates come from adding up the ancestors. DestroyWindow takes a window out of the tree
 * before freeing it.
 */
#include "gui/core/Window.h"

#include <cmath>

#include "base/Assert.h"
#include "gui/core/GuiManager.h"
#include "gui/core/WindowStyle.h"

namespace GUI
{
namespace
{
// A window's own relative geometry still untouched since construction.
constexpr float InitialGeometryTolerance = 0.000001f;

CWindow::DestroyListener& TheDestroyListener()
{
    static CWindow::DestroyListener s_pListener = nullptr;
    return s_pListener;
}

CSize2f GetScreenSize()
{
    const Engine::CUInt2 Resolution = GetScreenResolution();
    return CSize2f(float(Resolution.x), float(Resolution.y));
}

// A reference of zero pixels leaves no fraction to take: 0 rather than an
// infinite or undefined one that would spread through the subtree.
float Fraction(float _fPixels, float _fReference)
{
    return _fReference != 0.0f ? _fPixels / _fReference : 0.0f;
}
} // namespace

CWindow::CWindow(const Base::CCRCString& _Name)
    : m_vAbsSize(GetScreenSize()), m_Style(GetDefaultStyle()), m_Name(_Name)
{
}

CWindow::~CWindow()
{
    // Derived parts are gone already: no holder may reach the window now.
    ReleaseHandleId();
    if (TheDestroyListener() != nullptr)
        TheDestroyListener()(this);
}

void CWindow::SetDestroyListener(DestroyListener _pListener)
{
    TheDestroyListener() = _pListener;
}

CSize2f CWindow::GetReferenceSize() const
{
    return GetParent() != nullptr ? GetParent()->m_vAbsSize : GetScreenSize();
}

void CWindow::UpdateRelativePosition()
{
    const CSize2f Reference = GetReferenceSize();
    m_vPosition.x = Fraction(m_vAbsPosition.x, Reference.width);
    m_vPosition.y = Fraction(m_vAbsPosition.y, Reference.height);
}

void CWindow::UpdateAbsolutePosition()
{
    const CSize2f Reference = GetReferenceSize();
    m_vAbsPosition.x = m_vPosition.x * Reference.width;
    m_vAbsPosition.y = m_vPosition.y * Reference.height;
}

void CWindow::UpdateRelativeSize()
{
    const CSize2f Reference = GetReferenceSize();
    m_vSize.width = Fraction(m_vAbsSize.width, Reference.width);
    m_vSize.height = Fraction(m_vAbsSize.height, Reference.height);
    // The fraction has to be set before this runs, because children that resize multiply it into
    // their own size.
    LayoutChildren();
}

// Multiplies the fractions of the window and all its ancestors by the screen size, so those of the
// ancestors must be up to date. On a 1920 wide screen, 0.5 in a parent of 0.5 gives 480 pixels.
void CWindow::UpdateAbsoluteSize()
{
    BASE_ASSERT(IsResizedWithParent());
    CSize2f Product = m_vSize;
    for (const CWindow* pAncestor = GetParent(); pAncestor != nullptr; pAncestor = pAncestor->GetParent())
    {
        Product.width *= pAncestor->m_vSize.width;
        Product.height *= pAncestor->m_vSize.height;
    }
    const CSize2f Screen = GetScreenSize();
    m_vAbsSize = CSize2f(Product.width * Screen.width, Product.height * Screen.height);
    LayoutChildren();
}

// A child that resizes keeps its fractions and gets new pixels; any other keeps its pixels and
// gets new fractions. When the parent shrinks from 800 to 400, a resizing child of 0.5 goes from
// 400 to 200 pixels, while a fixed one of 200 pixels goes from 0.25 to 0.5. Both size updates call
// this again for the child's own children.
void CWindow::LayoutChildren()
{
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (pChild->m_bResizeWithParent)
        {
            pChild->UpdateAbsoluteSize();
            pChild->UpdateAbsolutePosition();
        }
        else
        {
            pChild->UpdateRelativeSize();
            pChild->UpdateRelativePosition();
        }
    }
}

void CWindow::OnParentChanged(CWindow* /*_pPreviousParent*/)
{
    // Offset 0 and size 1 are taken to mean that nothing has placed the window yet: if it resizes,
    // it fills its new parent. Otherwise it keeps its pixels, and a width of 400 in a parent of
    // 800 becomes 0.5.
    const bool bInitial = std::fabs(m_vPosition.x) < InitialGeometryTolerance &&
                          std::fabs(m_vPosition.y) < InitialGeometryTolerance &&
                          std::fabs(m_vSize.width - 1.0f) < InitialGeometryTolerance &&
                          std::fabs(m_vSize.height - 1.0f) < InitialGeometryTolerance;
    if (m_bResizeWithParent && bInitial)
    {
        UpdateAbsoluteSize();
        UpdateAbsolutePosition();
    }
    else
    {
        UpdateRelativeSize();
        UpdateRelativePosition();
    }
}

// The children need no update: their positions are relative to this window, and GetScreenPosition
// adds its offset when asked.
void CWindow::SetPosition(const Maths::C2DVector<float>& _vPosition)
{
    m_vPosition = _vPosition;
    UpdateAbsolutePosition();
}

void CWindow::SetPosX(float _fX)
{
    SetPosition(Maths::C2DVector<float>(_fX, m_vPosition.y));
}

void CWindow::SetPosY(float _fY)
{
    SetPosition(Maths::C2DVector<float>(m_vPosition.x, _fY));
}

void CWindow::SetAbsolutePosition(const Maths::C2DVector<float>& _vAbsPosition)
{
    m_vAbsPosition = _vAbsPosition;
    UpdateRelativePosition();
}

void CWindow::SetAbsoluteX(float _fX)
{
    SetAbsolutePosition(Maths::C2DVector<float>(_fX, m_vAbsPosition.y));
}

void CWindow::SetAbsoluteY(float _fY)
{
    SetAbsolutePosition(Maths::C2DVector<float>(m_vAbsPosition.x, _fY));
}

void CWindow::SetSize(const CSize2f& _vSize)
{
    BASE_ASSERT(_vSize.width >= 0.0f);
    BASE_ASSERT(_vSize.height >= 0.0f);
    m_vSize = _vSize;
    UpdateAbsoluteSize();
}

void CWindow::SetWidth(float _fWidth)
{
    SetSize(CSize2f(_fWidth, m_vSize.height));
}

void CWindow::SetHeight(float _fHeight)
{
    SetSize(CSize2f(m_vSize.width, _fHeight));
}

void CWindow::SetAbsoluteSize(const CSize2f& _vAbsSize)
{
    BASE_ASSERT(_vAbsSize.width > 0);
    BASE_ASSERT(_vAbsSize.height > 0);
    m_vAbsSize = _vAbsSize;
    UpdateRelativeSize();
}

void CWindow::SetAbsoluteWidth(float _fWidth)
{
    SetAbsoluteSize(CSize2f(_fWidth, m_vAbsSize.height));
}

void CWindow::SetAbsoluteHeight(float _fHeight)
{
    SetAbsoluteSize(CSize2f(m_vAbsSize.width, _fHeight));
}

Maths::C2DVector<float> CWindow::GetScreenPosition() const
{
    Maths::C2DVector<float> Position = m_vAbsPosition;
    // An offset of 10 in a parent at 100 in a root at 50 gives 160.
    for (const CWindow* pAncestor = GetParent(); pAncestor != nullptr; pAncestor = pAncestor->GetParent())
        Position += pAncestor->m_vAbsPosition;
    return Position;
}

Maths::CRectangle CWindow::GetAbsoluteRect() const
{
    const Maths::C2DVector<float> Position = GetScreenPosition();
    return Maths::CRectangle(Position, Position + Maths::C2DVector<float>(m_vAbsSize.width, m_vAbsSize.height));
}

// Clipped by each ancestor in turn through the recursion, while a root window is not clipped to
// the screen. A window fully outside its parent gives a rectangle of no area at the origin.
Maths::CRectangle CWindow::GetScreenRect() const
{
    const Maths::CRectangle Own = GetAbsoluteRect();
    if (GetParent() == nullptr)
        return Own;
    Maths::CRectangle Visible;
    if (!Maths::Intersect(Own, GetParent()->GetScreenRect(), &Visible))
        return Maths::CRectangle(Maths::C2DVector<float>(0.0f, 0.0f), Maths::C2DVector<float>(0.0f, 0.0f));
    return Visible;
}

bool CWindow::IsPositionOver(const Maths::C2DVector<float>& _vPoint) const
{
    const Maths::CRectangle Rect = GetScreenRect();
    return Rect.m_Min.x <= _vPoint.x && _vPoint.x <= Rect.m_Max.x && Rect.m_Min.y <= _vPoint.y &&
           _vPoint.y <= Rect.m_Max.y;
}

void CWindow::Show()
{
    if (m_bVisible)
        return;
    // Set before the hook and the event, so handlers see the new state and a nested Show returns
    // at once.
    m_bVisible = true;
    OnShow();
    Showed.Call(this);
}

void CWindow::Hide()
{
    if (!m_bVisible)
        return;
    m_bVisible = false;
    OnHide();
    Hidden.Call(this);
}

void CWindow::SetVisible(bool _bVisible)
{
    if (_bVisible)
        Show();
    else
        Hide();
}

// Goes depth first: a child's whole subtree is searched before its next sibling, so a match deep
// under the first child wins over a direct second child. The window itself is not compared.
CWindow* CWindow::FindChild(const Base::CCRCString& _Name) const
{
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (pChild->m_Name == _Name)
            return pChild;
        if (CWindow* pFound = pChild->FindChild(_Name))
            return pFound;
    }
    return nullptr;
}

bool CWindow::ApplyStyleClass()
{
    // A window without a class name has no look to take from a style, so no
    // style can lack its class: it is refused, never the fatal case below.
    if (m_StyleClassName == Base::CCRCString::Null())
        return false;
    CStyleClass* pPrevious = m_pStyleClass;
    m_pStyleClass = FindStyleClass(m_Style, m_StyleClassName);
    if (m_pStyleClass != nullptr)
    {
        m_pStateStyleClass = GetStateClass(m_pStyleClass, m_States);
        OnStyleChanged();
        return true;
    }
    const Engine::CResourceHandle& Default = GetDefaultStyle();
    if (!Default.IsValidHandle())
        return false;
    // Class names come from files and scripts, and the default style is the
    // last one chosen, which may lack a class as well: reported and refused,
    // the window keeps its look.
    if (FindStyleClass(Default, m_StyleClassName) == nullptr)
        Base::AssertMsg(false, "m_pStyleClass", "Style class not found in current style nor in default style",
                        __FILE__, __LINE__);
    m_pStyleClass = pPrevious;
    return false;
}

bool CWindow::SetStyleClassName(const Base::CCRCString& _StyleClassName)
{
    Base::Assert(_StyleClassName != Base::CCRCString::Null(), "_styleClassName != CCRCString::Null()", "", 0);
    const Base::CCRCString Previous = m_StyleClassName;
    // ApplyStyleClass reads the name from the member, so it is set first and put back on refusal.
    m_StyleClassName = _StyleClassName;
    const bool bApplied = ApplyStyleClass();
    if (!bApplied)
        m_StyleClassName = Previous;
    return bApplied;
}

void CWindow::SetStyle(const Engine::CResourceHandle& _Style)
{
    const Engine::CResourceHandle Previous = m_Style;
    m_Style = _Style;
    // A window without a class (the GUI's own fade form, plain containers)
    // takes every style and hands it on to its subtree.
    if (m_StyleClassName != Base::CCRCString::Null() && !ApplyStyleClass())
    {
        // A refusal ends here: the children are not offered the style, so the whole subtree below
        // keeps its own.
        m_Style = Previous;
        return;
    }
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        pChild->SetStyle(_Style);
}

// The whole subtree gets the same mask, whatever bits each window had. From states 5, adding 2
// gives 7, and then removing 4 gives 3. A window's children have already changed when its own
// OnStatesChanged runs, which happens even if none of its bits differ.
void CWindow::ApplyStates(uint32_t _States, bool _bAdd)
{
    if (_States == 0)
        return;
    const uint32_t Previous = m_States;
    m_States = _bAdd ? (m_States | _States) : (m_States & ~_States);
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        pChild->ApplyStates(_States, _bAdd);
    OnStatesChanged(Previous);
}

void CWindow::AddStates(uint32_t _States)
{
    ApplyStates(_States, true);
}

void CWindow::RemoveStates(uint32_t _States)
{
    ApplyStates(_States, false);
}

void CWindow::OnStatesChanged(uint32_t /*_PreviousStates*/)
{
    if (m_pStyleClass == nullptr)
        return;
    m_pStateStyleClass = GetStateClass(m_pStyleClass, m_States);
    OnStyleChanged();
}

void CWindow::Update(float _fDeltaTime)
{
    // A child's update may run handlers that take it or a sibling away.
    VisitChildrenUntil(
        [_fDeltaTime](CWindow& _Child)
        {
            _Child.Update(_fDeltaTime);
            // False lets the visit go on to the next child. No visibility is tested here, unlike
            // in Render.
            return false;
        });
}

void CWindow::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!m_bVisible)
        return;
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (pChild->m_bVisible)
            pChild->Render(_pTarget);
    }
}

void ReportWrongPart()
{
    Base::AssertMsg(false, "!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one",
                    __FILE__, __LINE__);
}

void DestroyWindow(CWindow* _pWindow)
{
    if (_pWindow == nullptr)
        return;
    // Children go first, while the window is still whole; the parent is unlinked before the delete
    // so that it keeps no pointer to freed memory.
    _pWindow->DestroyChildren();
    if (CWindow* pParent = _pWindow->GetParent())
        pParent->RemoveChild(_pWindow);
    delete _pWindow;
}

bool DestroyWindow(Base::CHandle<CWindow>& _Window)
{
    return Base::DestroyThroughHandle(_Window, [](CWindow* _pWindow) { DestroyWindow(_pWindow); });
}
} // namespace GUI
