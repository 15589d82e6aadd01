// Windows: geometry kept as fractions and pixels under nested parents, the
// visible rectangle and hit test, visibility and its events, name search,
// state bits and the refused style class.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "gui/core/Window.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using GUI::CWindow;
using Maths::C2DVector;

// Windows built on the harness' 1024 x 768 screen; every window a test
// makes is destroyed with its subtree afterwards.
class WindowTest : public ::testing::Test
{
protected:
    // A window made under a parent is freed with that parent, so only windows without one go into
    // m_Roots. Listing a child there as well would have it destroyed twice.
    CWindow* Make(const char* _szName, CWindow* _pParent = nullptr)
    {
        auto* pWindow = new CWindow(Base::CCRCString(_szName));
        if (_pParent != nullptr)
            _pParent->AddChildOnEnd(pWindow);
        else
            m_Roots.push_back(pWindow);
        return pWindow;
    }
    // The destructor body runs before the members are destroyed, so m_Harness still exists while
    // the windows go. A test that destroys a window itself must keep it out of m_Roots.
    ~WindowTest() override
    {
        for (CWindow* pRoot : m_Roots)
            GUI::DestroyWindow(pRoot);
    }

    TestSupport::CGuiHarness m_Harness;
    std::vector<CWindow*> m_Roots;
};

// EXPECT_FLOAT_EQ allows a few units of rounding, so a computed fraction such as 100/1024 need not
// match bit for bit. Both coordinates are checked even if the first fails.
void ExpectVector(const C2DVector<float>& _Actual, float _fX, float _fY)
{
    EXPECT_FLOAT_EQ(_Actual.x, _fX);
    EXPECT_FLOAT_EQ(_Actual.y, _fY);
}

void ExpectSize(const CSize2f& _Actual, float _fWidth, float _fHeight)
{
    EXPECT_FLOAT_EQ(_Actual.width, _fWidth);
    EXPECT_FLOAT_EQ(_Actual.height, _fHeight);
}

void ExpectRect(const Maths::CRectangle& _Rect, float _fMinX, float _fMinY, float _fMaxX, float _fMaxY)
{
    ExpectVector(_Rect.m_Min, _fMinX, _fMinY);
    ExpectVector(_Rect.m_Max, _fMaxX, _fMaxY);
}

TEST_F(WindowTest, NewWindowFillsTheScreenAndAFreshChildFillsItsParent)
{
    CWindow* pRoot = Make("root");
    ExpectSize(pRoot->GetAbsoluteSize(), 1024, 768);
    ExpectSize(pRoot->GetSize(), 1, 1);

    // Half of 1024 x 768, so the fractions become 512/1024 = 0.5 and 384/768 = 0.5.
    pRoot->SetAbsoluteSize(CSize2f(512, 384));
    ExpectSize(pRoot->GetSize(), 0.5f, 0.5f);
    pRoot->SetAbsolutePosition(C2DVector<float>(100, 50));
    ExpectVector(pRoot->GetPosition(), 100.0f / 1024.0f, 50.0f / 768.0f);

    // Attached after the root was resized, so the child must take the root's current 512 x 384 and
    // not the screen size it would have had without a parent.
    CWindow* pChild = Make("child", pRoot);
    ExpectSize(pChild->GetAbsoluteSize(), 512, 384);
    ExpectSize(pChild->GetSize(), 1, 1);
    ExpectVector(pChild->GetAbsolutePosition(), 0, 0);
    // GetAbsolutePosition is relative to the parent, while GetAbsoluteRect is in screen pixels:
    // the child at (0, 0) starts at the root's (100, 50) and ends at 100 + 512 = 612 and 50 + 384
    // = 434.
    ExpectRect(pChild->GetAbsoluteRect(), 100, 50, 612, 434);
}

// A parent of no pixels leaves its children no fraction to take: 0, never
// the infinity or NaN a division by its size would give, which would reach
// every pixel and hit test below it.
TEST_F(WindowTest, UnderAParentOfNoPixelsFractionsAreZeroAndPixelsStay)
{
    CWindow* pRoot = Make("root");
    pRoot->SetAbsolutePosition(C2DVector<float>(100, 50));
    pRoot->SetAbsoluteSize(CSize2f(0, 0));
    CWindow* pChild = Make("child", pRoot);
    // These pixels have no matching fraction under a 0 x 0 parent, so they have to be stored on
    // their own and cannot be worked out again from the fractions.
    pChild->SetAbsolutePosition(C2DVector<float>(10, 20));
    pChild->SetAbsoluteSize(CSize2f(30, 40));
    CWindow* pGrandChild = Make("grandchild", pChild);
    pGrandChild->SetAbsolutePosition(C2DVector<float>(1, 2));
    ExpectVector(pChild->GetPosition(), 0, 0);
    ExpectSize(pChild->GetSize(), 0, 0);
    ExpectVector(pChild->GetAbsolutePosition(), 10, 20);
    // The pixel offsets still add up below the empty root: the grandchild's corner is 100 + 10 + 1
    // = 111 and 50 + 20 + 2 = 72. Having no size, its rectangle starts and ends at that point.
    ExpectSize(pChild->GetAbsoluteSize(), 30, 40);
    // A fresh window takes its pixels from the fractions above it: none.
    ExpectRect(pGrandChild->GetAbsoluteRect(), 111, 72, 111, 72);
    // The grandchild's own fraction is still a full 1. Its zero pixels come from the child's
    // fraction of 0 above it.
    ExpectSize(pGrandChild->GetSize(), 1, 1);
}

// Fractions under nested parents: each level's pixels come from its
// parent's pixel size; screen positions add up the ancestors'.
TEST_F(WindowTest, NestedFractionsAndPixels)
{
    CWindow* pRoot = Make("root");
    pRoot->SetAbsolutePosition(C2DVector<float>(100, 50));
    pRoot->SetAbsoluteSize(CSize2f(512, 384));
    CWindow* pChild = Make("child", pRoot);
    // Set as fractions, so the pixels are derived from the root's 512 x 384: position 0.5 * 512 =
    // 256 and 0.25 * 384 = 96, size 0.25 * 512 = 128 and 0.5 * 384 = 192.
    pChild->SetPosition(C2DVector<float>(0.5f, 0.25f));
    pChild->SetSize(CSize2f(0.25f, 0.5f));
    CWindow* pGrandChild = Make("grandchild", pChild);
    // The other direction: pixels are given and the fractions follow from the child's 128 x 192,
    // so 32/128 and 48/192 are both 0.25, and 64/128 and 96/192 are both 0.5.
    pGrandChild->SetAbsolutePosition(C2DVector<float>(32, 48));
    pGrandChild->SetAbsoluteSize(CSize2f(64, 96));

    struct SCase
    {
        const CWindow* m_pWindow;
        C2DVector<float> m_Position, m_AbsPosition, m_Screen;
        CSize2f m_Size, m_AbsSize;
    };
    // Columns follow the order of SCase: fraction position, pixel position in the parent, screen
    // position, fraction size, pixel size. The grandchild's screen position is 100 + 256 + 32 =
    // 388 and 50 + 96 + 48 = 194.
    const SCase Cases[] = {
        {pRoot, {100.0f / 1024, 50.0f / 768}, {100, 50}, {100, 50}, {0.5f, 0.5f}, {512, 384}},
        {pChild, {0.5f, 0.25f}, {256, 96}, {356, 146}, {0.25f, 0.5f}, {128, 192}},
        {pGrandChild, {0.25f, 0.25f}, {32, 48}, {388, 194}, {0.5f, 0.5f}, {64, 96}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_pWindow == pRoot ? "root" : Case.m_pWindow == pChild ? "child" : "grandchild");
        ExpectVector(Case.m_pWindow->GetPosition(), Case.m_Position.x, Case.m_Position.y);
        ExpectVector(Case.m_pWindow->GetAbsolutePosition(), Case.m_AbsPosition.x, Case.m_AbsPosition.y);
        ExpectVector(Case.m_pWindow->GetScreenPosition(), Case.m_Screen.x, Case.m_Screen.y);
        ExpectSize(Case.m_pWindow->GetSize(), Case.m_Size.width, Case.m_Size.height);
        ExpectSize(Case.m_pWindow->GetAbsoluteSize(), Case.m_AbsSize.width, Case.m_AbsSize.height);
    }
}

// A child that resizes with its parent keeps its fractions; one that does
// not keeps its pixels and its fractions follow. Down the whole subtree.
TEST_F(WindowTest, ResizingAParentRelaysOutItsSubtree)
{
    struct SCase
    {
        bool m_bResize;
        CSize2f m_AbsSize;
        C2DVector<float> m_AbsPosition;
        CSize2f m_Size;
    };
    // The root doubles from 256 x 384 to 512 x 768. The child starts with size fraction 0.5 and
    // position fraction 0.25. Resizing with the parent gives 0.5 * 512 = 256 and 0.25 * 512 = 128
    // across; keeping its pixels turns the size fraction into 128/512 = 0.25.
    const SCase Cases[] = {
        {true, {256, 384}, {128, 192}, {0.5f, 0.5f}},
        {false, {128, 192}, {64, 96}, {0.25f, 0.25f}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_bResize ? "resizes with parent" : "keeps its pixels");
        // Each case gets its own root, so the second does not start from the doubled size. Both
        // roots stay until the fixture is destroyed.
        CWindow* pRoot = Make("root");
        pRoot->SetAbsoluteSize(CSize2f(256, 384));
        CWindow* pChild = Make("child", pRoot);
        pChild->SetResizeWithParent(Case.m_bResize);
        pChild->SetAbsoluteSize(CSize2f(128, 192));
        pChild->SetAbsolutePosition(C2DVector<float>(64, 96));
        CWindow* pGrandChild = Make("grandchild", pChild);

        // Created after the set-up, so the count at the end covers only the resize and the checks
        // that follow it.
        TestSupport::CAssertionRecorder Reports;
        pRoot->SetAbsoluteSize(CSize2f(512, 768));
        ExpectSize(pChild->GetAbsoluteSize(), Case.m_AbsSize.width, Case.m_AbsSize.height);
        ExpectVector(pChild->GetAbsolutePosition(), Case.m_AbsPosition.x, Case.m_AbsPosition.y);
        ExpectSize(pChild->GetSize(), Case.m_Size.width, Case.m_Size.height);
        // The fresh grandchild follows whatever its parent became.
        ExpectSize(pGrandChild->GetAbsoluteSize(), Case.m_AbsSize.width, Case.m_AbsSize.height);
        EXPECT_EQ(Reports.GetCount(), 0u);
    }
}

TEST_F(WindowTest, PositionedWindowKeepsItsPixelsWhenAttached)
{
    CWindow* pRoot = Make("root");
    pRoot->SetAbsoluteSize(CSize2f(512, 384));
    // Built without Make, because its pixels must be set before it has a parent. A fresh window
    // would instead be stretched to fill the root on attaching, as in the first test.
    auto* pLoose = new CWindow(Base::CCRCString("loose"));
    pLoose->SetAbsoluteSize(CSize2f(128, 96));
    pLoose->SetAbsolutePosition(C2DVector<float>(10, 20));
    // From here the root's destruction frees the window too, so it needs no entry in m_Roots.
    pRoot->AddChildOnEnd(pLoose);
    ExpectSize(pLoose->GetAbsoluteSize(), 128, 96);
    // The fractions are worked out again for the new parent: 128/512 = 0.25 and 96/384 = 0.25.
    // Against the screen the width would have been 128/1024 = 0.125.
    ExpectSize(pLoose->GetSize(), 0.25f, 0.25f);
    ExpectVector(pLoose->GetAbsolutePosition(), 10, 20);
}

TEST_F(WindowTest, VisibleRectangleIsClippedByEveryAncestor)
{
    CWindow* pRoot = Make("root");
    pRoot->SetAbsolutePosition(C2DVector<float>(100, 100));
    pRoot->SetAbsoluteSize(CSize2f(200, 100));
    // Unclipped, the child covers x 250 to 350 and y 80 to 140 on the screen. The root covers 100
    // to 300 and 100 to 200, which leaves 250 to 300 and 100 to 140.
    CWindow* pChild = Make("child", pRoot);
    pChild->SetAbsolutePosition(C2DVector<float>(150, -20));
    pChild->SetAbsoluteSize(CSize2f(100, 60));
    // Its screen corner is 250 - 200 = 50 and 80 + 0 = 80, so unclipped it spans 50 to 350 and 80
    // to 280.
    CWindow* pGrandChild = Make("grandchild", pChild);
    pGrandChild->SetAbsolutePosition(C2DVector<float>(-200, 0));
    pGrandChild->SetAbsoluteSize(CSize2f(300, 200));
    // Starts at (400, 400) on the screen, past the root's bottom right corner at (300, 200).
    // Nothing is left after clipping, and the result is the all-zero rectangle, not an inverted
    // one.
    CWindow* pOutside = Make("outside", pRoot);
    pOutside->SetAbsolutePosition(C2DVector<float>(300, 300));
    pOutside->SetAbsoluteSize(CSize2f(10, 10));

    ExpectRect(pRoot->GetScreenRect(), 100, 100, 300, 200);
    ExpectRect(pChild->GetScreenRect(), 250, 100, 300, 140);
    // Wider than its parent and left of it: only the parent's visible part.
    ExpectRect(pGrandChild->GetScreenRect(), 250, 100, 300, 140);
    ExpectRect(pOutside->GetScreenRect(), 0, 0, 0, 0);

    struct SCase
    {
        const CWindow* m_pWindow;
        C2DVector<float> m_Point;
        bool m_bOver;
    };
    // The hit test uses the clipped rectangle with all its edges included. So (260, 90) misses the
    // child although its unclipped area begins at y 80, while (260, 140) on its bottom edge hits.
    const SCase Cases[] = {
        {pRoot, {300, 200}, true},  // bottom right corner included
        {pRoot, {100, 100}, true},  // top left corner
        {pRoot, {300.01f, 150}, false},
        {pChild, {260, 90}, false}, // above the parent: clipped away
        {pChild, {260, 140}, true},
        {pGrandChild, {120, 120}, false},
        {pOutside, {305, 305}, false},
        {pOutside, {0, 0}, true},   // the degenerate rectangle's one point
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.m_Point.x) + ", " + std::to_string(Case.m_Point.y));
        EXPECT_EQ(Case.m_pWindow->IsPositionOver(Case.m_Point), Case.m_bOver);
    }
}

// Counts what it is asked to do, to see which windows a frame reaches.
class CCountingWindow : public CWindow
{
public:
    using CWindow::CWindow;
    // Counts before calling the base, so a direct call on a hidden window is counted as well. The
    // base call must stay, since it is what passes the frame on to the children.
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        ++m_uRendered;
        CWindow::Render(_pTarget);
    }
    unsigned m_uRendered = 0;
    unsigned m_uStatesChanged = 0;
    // Starts with every bit set, so that a reported previous state of 0 can be told from no
    // notification at all.
    uint32_t m_PreviousStates = 0xFFFFFFFFu;

protected:
    void OnStatesChanged(uint32_t _Previous) override
    {
        ++m_uStatesChanged;
        m_PreviousStates = _Previous;
        CWindow::OnStatesChanged(_Previous);
    }
};

// Keeps the sender of each event in order, so one comparison checks both how often the event came
// and for which window.
class CVisibilityCounter : public CWindow::WindowEvent::Subscriber
{
public:
    void Call(CWindow* _pWindow) override { m_Windows.push_back(_pWindow); }
    std::vector<CWindow*> m_Windows;
};

TEST_F(WindowTest, ShowAndHideRaiseTheirEventsOnlyOnChange)
{
    CWindow* pWindow = Make("window");
    CVisibilityCounter Showed, Hidden;
    pWindow->RegisterToEventShowed(&Showed);
    pWindow->RegisterToEventHidden(&Hidden);

    // A new window is already visible, so neither of these two calls changes anything or raises an
    // event.
    pWindow->Show();
    pWindow->SetVisible(true);
    EXPECT_TRUE(Showed.m_Windows.empty());
    pWindow->Hide();
    // Hide and SetVisible(false) share one flag: the second call finds the window hidden already,
    // which leaves a single event.
    pWindow->SetVisible(false);
    EXPECT_EQ(Hidden.m_Windows, std::vector<CWindow*>{pWindow});
    EXPECT_FALSE(pWindow->IsVisible());
    pWindow->SetVisible(true);
    pWindow->SetVisible(true);
    EXPECT_EQ(Showed.m_Windows, std::vector<CWindow*>{pWindow});

    // The subscribers are locals and the window lives on until the fixture's destructor, so they
    // have to be taken off before they go out of scope.
    pWindow->UnregisterFromEventShowed(&Showed);
    pWindow->UnregisterFromEventHidden(&Hidden);
}

// A hidden window keeps its children's flags but none of them is drawn.
TEST_F(WindowTest, HiddenParentDrawsNoneOfItsSubtree)
{
    auto* pRoot = new CCountingWindow(Base::CCRCString("root"));
    // Make builds only plain CWindow objects, so the counting root is entered by hand to be freed
    // with the others.
    m_Roots.push_back(pRoot);
    auto* pChild = new CCountingWindow(Base::CCRCString("child"));
    auto* pHiddenChild = new CCountingWindow(Base::CCRCString("hidden"));
    auto* pGrandChild = new CCountingWindow(Base::CCRCString("grandchild"));
    pRoot->AddChildOnEnd(pChild);
    pRoot->AddChildOnEnd(pHiddenChild);
    pHiddenChild->AddChildOnEnd(pGrandChild);
    pHiddenChild->Hide();

    // Render takes the pointer by reference, so it needs a variable and not a bare nullptr.
    Engine::CRenderTarget* pTarget = nullptr;
    pRoot->Render(pTarget);
    EXPECT_EQ(pRoot->m_uRendered, 1u);
    EXPECT_EQ(pChild->m_uRendered, 1u);
    // The hidden child's own Render is not even called: its parent checks the flag before passing
    // the frame down.
    EXPECT_EQ(pHiddenChild->m_uRendered, 0u);
    EXPECT_EQ(pGrandChild->m_uRendered, 0u);

    pRoot->Hide();
    // Render is called on the hidden root directly, so no parent filters it and the base Render
    // itself has to stop. The child's count therefore stays at 1.
    pRoot->Render(pTarget);
    EXPECT_EQ(pChild->m_uRendered, 1u);
    // IsVisible answers for the window's own flag alone, whatever its ancestors' flags say.
    EXPECT_TRUE(pChild->IsVisible());
    EXPECT_TRUE(pGrandChild->IsVisible());
}

TEST_F(WindowTest, FindChildSearchesDescendantsDepthFirst)
{
    CWindow* pRoot = Make("Text");
    CWindow* pFirst = Make("First", pRoot);
    // Gives the tree Text > (First > Middle > Text, Text > Only), with the name once deep in the
    // first branch and once directly under the root.
    CWindow* pDeepText = Make("Text", Make("Middle", pFirst));
    CWindow* pLaterText = Make("Text", pRoot);
    CWindow* pOnly = Make("Only", pLaterText);

    // The whole branch of First is searched before the next sibling, so the deeper window is
    // found. A search level by level would return pLaterText.
    EXPECT_EQ(pRoot->FindChild(Base::CCRCString("Text")), pDeepText);
    EXPECT_EQ(pRoot->GetChild(Base::CString("Text")), pDeepText);
    EXPECT_EQ(pRoot->GetChild(Base::CString("Only")), pOnly);
    // The window itself is never compared.
    EXPECT_EQ(pDeepText->FindChild(Base::CCRCString("Text")), nullptr);
    EXPECT_EQ(pRoot->GetChild(Base::CString("Missing")), nullptr);
}

TEST_F(WindowTest, StatesApplyToTheWholeSubtreeAndAlwaysNotify)
{
    auto* pRoot = new CCountingWindow(Base::CCRCString("button"));
    m_Roots.push_back(pRoot);
    auto* pImage = new CCountingWindow(Base::CCRCString("Image"));
    pRoot->AddChildOnEnd(pImage);

    pRoot->AddStates(GUI::WindowState::Over | GUI::WindowState::Down);
    // 0x14 is the Over and Down bits together, set by a single call that also reaches the child.
    EXPECT_EQ(pRoot->GetStates(), 0x14u);
    EXPECT_EQ(pImage->GetStates(), 0x14u);
    EXPECT_EQ(pRoot->m_PreviousStates, 0u);

    // Over is set already, so the states stay 0x14, yet both windows are notified a second time
    // and the previous value equals the current one.
    pRoot->AddStates(GUI::WindowState::Over);
    EXPECT_EQ(pRoot->m_uStatesChanged, 2u);
    EXPECT_EQ(pImage->m_uStatesChanged, 2u);
    EXPECT_EQ(pRoot->m_PreviousStates, 0x14u);

    pRoot->RemoveStates(GUI::WindowState::Down);
    EXPECT_EQ(pImage->GetStates(), uint32_t(GUI::WindowState::Over));
    // An empty mask is the exception and notifies nobody: the count remains 3, from two adds and
    // one remove.
    pRoot->AddStates(0);
    EXPECT_EQ(pRoot->m_uStatesChanged, 3u);
}

// With no style loaded anywhere a style class cannot be applied: the name
// is refused and the old one kept.
TEST_F(WindowTest, StyleClassWithoutAnyStyleIsRefused)
{
    CWindow* pWindow = Make("window");
    EXPECT_FALSE(pWindow->SetStyleClassName(Base::CString("Button")));
    EXPECT_EQ(pWindow->GetStyleClassName(), Base::CCRCString::Null());
    EXPECT_EQ(pWindow->GetStyleClass(), nullptr);

    // Created only now, so that the report it holds must come from the call with the null name.
    TestSupport::CAssertionRecorder Reports;
    pWindow->SetStyleClassName(Base::CCRCString::Null());
    EXPECT_TRUE(Reports.Contains("_styleClassName != CCRCString::Null()"));
}

TEST_F(WindowTest, BadSizesAreReportedAndKept)
{
    CWindow* pWindow = Make("window");
    TestSupport::CAssertionRecorder Reports;
    // A fraction may be zero but not negative, while a pixel size has to be above zero. The two
    // calls break one rule each.
    pWindow->SetSize(CSize2f(-0.5f, 0.5f));
    pWindow->SetAbsoluteSize(CSize2f(100, 0));
    EXPECT_TRUE(Reports.Contains("_vSize.width >= 0.0f"));
    EXPECT_TRUE(Reports.Contains("_vAbsSize.height > 0"));
    // The size is stored in spite of the report. This speaks for the second call only, which has
    // replaced the first one's values.
    ExpectSize(pWindow->GetAbsoluteSize(), 100, 0);
}
} // namespace

namespace
{
// A window of another class, to show a handle's class is checked too.
class CPanel : public CWindow
{
    BASE_DECLARE_TYPE(CPanel, CWindow)
public:
    CPanel() : CWindow(Base::CCRCString("Panel")) {}
};

TEST_F(WindowTest, AStaleHandleIsRefusedWhenANewWindowTakesTheAddress)
{
    // One slot of storage for every window, as a pool allocator gives it.
    alignas(CPanel) unsigned char Storage[sizeof(CPanel)];
    // Placement new into the test's own storage: the panel must end by an explicit destructor
    // call, not by delete, and must not be put into m_Roots.
    auto* pFirst = new (Storage) CPanel();
    const Base::CHandle<CPanel> First(pFirst);
    const Base::CHandle<CWindow> FirstAsWindow(pFirst);
    EXPECT_EQ(First.Get(), pFirst);
    pFirst->~CPanel();

    auto* pSecond = new (Storage) CPanel();
    // The rest of the test means something only if both panels share an address. A handle
    // comparing nothing but addresses would then take the second for the first.
    ASSERT_EQ(static_cast<void*>(pSecond), static_cast<void*>(pFirst));
    EXPECT_EQ(First.Get(), nullptr);
    EXPECT_EQ(FirstAsWindow.Get(), nullptr);
    // A handle made from the new panel works at the same address, so it is the old handles that
    // are refused and not the slot.
    EXPECT_EQ(Base::CHandle<CPanel>(pSecond).Get(), pSecond);
    pSecond->~CPanel();

    // A plain window is no panel.
    CWindow* pPlain = Make("plain");
    EXPECT_EQ(Base::CHandle<CPanel>::FromId(pPlain->GetHandleId()).Get(), nullptr);
    // The same id resolves as a plain window, which shows that the null above came from the class
    // and not from a dead id.
    EXPECT_EQ(Base::CHandle<CWindow>::FromId(pPlain->GetHandleId()).Get(), pPlain);
}

TEST_F(WindowTest, DestroyingAWindowTwiceThroughItsHandleIsReportedAndFreesOnce)
{
    // Kept out of m_Roots, because the test destroys the root itself and the fixture would do so
    // again.
    auto* pRoot = new CWindow(Base::CCRCString("root"));
    CWindow* pChild = new CWindow(Base::CCRCString("child"));
    pRoot->AddChildOnEnd(pChild);
    Base::CHandle<CWindow> Root(pRoot);
    // A copy taken beforehand, since destroying through Root clears that handle only.
    Base::CHandle<CWindow> SameRoot = Root;
    Base::CHandle<CWindow> Child(pChild);

    TestSupport::CAssertionRecorder Assertions;
    EXPECT_TRUE(GUI::DestroyWindow(Root));
    EXPECT_TRUE(Root.IsNull());
    // The subtree went with it.
    EXPECT_FALSE(Child.IsAlive());
    EXPECT_EQ(Assertions.GetCount(), 0u);
    // The root and its child are both gone, so each of these calls returns false and adds one
    // report, two in all.
    EXPECT_FALSE(GUI::DestroyWindow(SameRoot));
    EXPECT_FALSE(GUI::DestroyWindow(Child));
    EXPECT_EQ(Assertions.GetCount(), 2u);
}
} // namespace
