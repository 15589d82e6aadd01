/*
 * Checks the renderer's bookkeeping by reading back the calls that a recording back end keeps as
 * text. Covered are the sharing of vertex declarations, window and viewport sizes, the calls of
 * one frame, the reset between frames and the release of device objects. The tests on the fixture
 * work on its m_Renderer and read problems from m_Reports, so several clear one of the two just
 * before the step they measure. The display-mode, window-size and primitive-count tests build what
 * they need themselves.
 */
#include "engine/render/Renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixture.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Engine::CUInt2;
using Engine::CVertexMember;
using Engine::CVertexMemberList;
namespace Type = Engine::VertexMemberType;
namespace Usage = Engine::VertexMemberUsage;

// Adds nothing to the fixture and just gives these tests a suite name of their own. m_Renderer,
// m_Reports, Target() and the helpers are inherited.
class RendererTest : public RenderTest::RenderFixture
{
};

// A back end whose window and desktop sizes the test sets, to reach the
// shared display-mode computation.
class CDisplayRenderer : public Engine::CRecordingRenderer
{
public:
    using Engine::CRecordingRenderer::CRecordingRenderer;
    // Runs the size computation directly, so a test needs neither Init nor SetFullScreen; the
    // outcome is read with GetBackBufferSize.
    void Fit(CUInt2 _Desktop, CUInt2 _FrameExtra) { ComputeBackBufferSize(_Desktop, _FrameExtra); }
};

TEST_F(RendererTest, EqualMemberListsShareOneDeclaration)
{
    const CVertexMemberList Quad = {CVertexMember(0, Type::Float3, Usage::Position),
                                    CVertexMember(12, Type::Color, Usage::Color),
                                    CVertexMember(16, Type::Float2, Usage::TexCoord)};
    // Each of the next four lists differs from Quad in one respect: an offset, a type, a usage or
    // the length. A comparison that skipped one of these would hand out an id already taken.
    const CVertexMemberList OtherOffset = {CVertexMember(0, Type::Float3, Usage::Position),
                                           CVertexMember(12, Type::Color, Usage::Color),
                                           CVertexMember(20, Type::Float2, Usage::TexCoord)};
    const CVertexMemberList OtherType = {CVertexMember(0, Type::Float3, Usage::Position),
                                         CVertexMember(12, Type::Dword, Usage::Color),
                                         CVertexMember(16, Type::Float2, Usage::TexCoord)};
    const CVertexMemberList OtherUsage = {CVertexMember(0, Type::Float3, Usage::Position),
                                          CVertexMember(12, Type::Color, Usage::Color),
                                          CVertexMember(16, Type::Float2, Usage::TexCoord1)};
    const CVertexMemberList Shorter = {CVertexMember(0, Type::Float3, Usage::Position),
                                       CVertexMember(12, Type::Color, Usage::Color)};

    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(Quad).Get(), 0u);
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(Quad).Get(), 0u);
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(OtherOffset).Get(), 1u);
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(OtherType).Get(), 2u);
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(OtherUsage).Get(), 3u);
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(Shorter).Get(), 4u);
    // Quad is asked for again after four other lists, so the search has to cover all declarations
    // and not just the latest one.
    EXPECT_EQ(m_Renderer.RegisterVertexDeclaration(Quad).Get(), 0u);
    // Seven registrations of five distinct lists: the two repeats of Quad must not reach the
    // device.
    EXPECT_EQ(CallsStartingWith({"CreateVertexDeclaration"}).size(), 5u);

    Engine::CVertexDeclaration* pQuad = m_Renderer.GetVertexDeclaration(Engine::CVertexDeclarationID(0));
    ASSERT_NE(pQuad, nullptr);
    // 12 bytes of Float3, 4 of Color and 8 of Float2 give 24; without the Float2, the shorter list
    // below gives 16.
    EXPECT_EQ(pQuad->GetStride(), 24u);
    EXPECT_EQ(pQuad->GetMembers(), Quad);
    EXPECT_EQ(m_Renderer.GetVertexDeclaration(Engine::CVertexDeclarationID(4))->GetStride(), 16u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(RendererTest, DeclarationIdsNotGivenOutAreReportedAndGiveNothing)
{
    m_Renderer.RegisterVertexDeclaration({CVertexMember(0, Type::Float3, Usage::Position)});
    // One declaration is registered, so 0 is the sole id given out. The default id fails the
    // validity half of the reported condition, and 1, the first index past the end, fails the
    // range half.
    for (Engine::CVertexDeclarationID Id : {Engine::CVertexDeclarationID(), Engine::CVertexDeclarationID(1)})
    {
        // Cleared per id, so that the second id cannot pass on the report left by the first.
        m_Reports.Clear();
        EXPECT_EQ(m_Renderer.GetVertexDeclaration(Id), nullptr);
        EXPECT_TRUE(m_Reports.Contains(
            "_declarationID.IsValid() && _declarationID.Get() < m_VertexDeclarations.GetSize()"));
    }
}

TEST_F(RendererTest, MemberSizesAndUnknownType)
{
    const std::pair<Type::Value, uint32_t> Cases[] = {{Type::Float1, 4}, {Type::Float2, 8},
                                                      {Type::Float3, 12}, {Type::Float4, 16},
                                                      {Type::Color, 4},  {Type::Dword, 4}};
    for (const auto& [TypeValue, uSize] : Cases)
        EXPECT_EQ(Engine::GetVertexMemberSize(TypeValue), uSize) << TypeValue;
    // Checked before the unknown type is used, which shows that the six known types report
    // nothing.
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    // The type value 9 is reported and adds no bytes, so the stride stays at the 12 of the Float3.
    Engine::CVertexDeclaration Declaration({CVertexMember(0, Type::Float3, Usage::Position),
                                            CVertexMember(12, Type::Value(9), Usage::Color)});
    EXPECT_EQ(Declaration.GetStride(), 12u);
    EXPECT_TRUE(m_Reports.Contains("Unknown vertexmembertype"));
}

TEST_F(RendererTest, FullScreenChangeAppliesTheDisplayModeOnlyWhenItDiffers)
{
    // The renderer starts windowed, so asking for windowed mode changes nothing and applies no
    // display mode.
    EXPECT_FALSE(m_Renderer.SetFullScreen(false));
    EXPECT_TRUE(CallsStartingWith({"ApplyDisplayMode"}).empty());

    m_Renderer.SetDesktop(CUInt2(1920, 1080), CUInt2(6, 29));
    EXPECT_TRUE(m_Renderer.SetFullScreen(true));
    // The repeat also returns true although nothing is applied, so the result tells the mode in
    // force and not whether it changed.
    EXPECT_TRUE(m_Renderer.SetFullScreen(true));
    EXPECT_EQ(CallsStartingWith({"ApplyDisplayMode"}).size(), 1u);
    EXPECT_TRUE(m_Renderer.IsFullScreen());
    // Full screen takes the whole desktop; the 6 x 29 frame is not subtracted.
    EXPECT_EQ(m_Renderer.GetBackBufferSize(), CUInt2(1920, 1080));
    // The default viewport follows the back buffer; it fills the window.
    EXPECT_EQ(Target()->GetSize(), CUInt2(1920, 1080));
}

// The height is fitted first and the width follows from the aspect; then the width is tested with
// that result. With "both", 1024 x 768 becomes 894 x 671, and 894 + 6 = 900 fits in 1000, so no
// second step is needed. "exactly the frame" has 1024 + 6 = 1030 and 768 + 29 = 797, which shows
// that an exact fit does not shrink.
TEST(RendererDisplayMode, WindowShrinksToTheDesktopKeepingTheLogicalAspect)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bFullScreen;
        CUInt2 m_Desktop;
        CUInt2 m_Expected;
        // The requested window size. Cases that leave it out use the logical size itself.
        CUInt2 m_Window = CUInt2(1024, 768);
    };
    // A frame that adds 6 x 29 pixels.
    const SCase Cases[] = {
        {"fits", false, CUInt2(1920, 1080), CUInt2(1024, 768)},
        // Framed height 797 on 700: 97 off the height, width 671 x 4 / 3 truncated.
        {"desktop too short", false, CUInt2(1920, 700), CUInt2(894, 671)},
        // Framed width 1030 on 1000: 30 off the width, height 994 x 3 / 4 truncated.
        {"desktop too narrow", false, CUInt2(1000, 1000), CUInt2(994, 745)},
        // Taller first when both overflow.
        {"both", false, CUInt2(1000, 700), CUInt2(894, 671)},
        {"exactly the frame", false, CUInt2(1030, 797), CUInt2(1024, 768)},
        {"full screen", true, CUInt2(1280, 1024), CUInt2(1280, 1024)},
        // The frame counts in the height: 1051 rows and the frame's 29.
        {"far too large", false, CUInt2(1920, 1080), CUInt2(1401, 1051), CUInt2(4000, 3000)},
        // Fitted in height, still 607 too wide: fitted in width as well.
        {"too large on a narrow desktop", false, CUInt2(800, 1080), CUInt2(794, 595), CUInt2(4000, 3000)},
    };
    for (const SCase& Case : Cases)
    {
        // A new renderer per case, so a back buffer shrunk by one case cannot influence the next.
        CDisplayRenderer Renderer(CUInt2(1024, 768), Case.m_Window, Case.m_bFullScreen);
        Renderer.Fit(Case.m_Desktop, CUInt2(6, 29));
        EXPECT_EQ(Renderer.GetBackBufferSize(), Case.m_Expected) << Case.m_szName;
        // Just the back buffer is fitted; the requested window size must come through unchanged.
        EXPECT_EQ(Renderer.GetWindowSize(), Case.m_Window) << Case.m_szName;
    }
}

// The larger 4:3 rectangle that fits is centred, and the space left over is split in two. For 1920
// x 1080 the width is 1080 x 4 / 3 = 1440 and the left edge (1920 - 1440) / 2 = 240. For 1001 x
// 900 the top edge is (900 - 751) / 2 = 74.5, cut to 74.
TEST(ViewportWindowSize, LogicalScreenKeepsItsAspectInsideTheWindow)
{
    struct SCase
    {
        CUInt2 m_Window;
        CUInt2 m_Position;
        CUInt2 m_Size;
    };
    const SCase Cases[] = {
        {CUInt2(1024, 768), CUInt2(0, 0), CUInt2(1024, 768)},
        {CUInt2(1920, 1080), CUInt2(240, 0), CUInt2(1440, 1080)},
        {CUInt2(1440, 1080), CUInt2(0, 0), CUInt2(1440, 1080)},
        {CUInt2(1024, 1024), CUInt2(0, 128), CUInt2(1024, 768)},
        {CUInt2(800, 1000), CUInt2(0, 200), CUInt2(800, 600)},
        {CUInt2(1366, 768), CUInt2(171, 0), CUInt2(1024, 768)},
        // 1000 x 3 / 4 = 750 exactly; 1001 rounds 750.75 up.
        {CUInt2(1001, 900), CUInt2(0, 74), CUInt2(1001, 751)},
    };
    Engine::CRecordingRenderer Renderer(CUInt2(1024, 768), CUInt2(1024, 768));
    Renderer.Init();
    Engine::CViewport* pScene = Renderer.CreateViewport(Engine::CPixelRect{0, 0, 1024, 768});
    // One viewport goes through all sizes in turn, so each result must come from the logical
    // rectangle and not from the size the previous case left.
    for (const SCase& Case : Cases)
    {
        pScene->SetWindowSize(Case.m_Window);
        EXPECT_EQ(pScene->GetPosition(), Case.m_Position) << Case.m_Window.x << "x" << Case.m_Window.y;
        EXPECT_EQ(pScene->GetSize(), Case.m_Size) << Case.m_Window.x << "x" << Case.m_Window.y;

        // The default target fills the window, so it gets no bars whatever the aspect.
        Renderer.GetDefaultTarget()->SetWindowSize(Case.m_Window);
        EXPECT_EQ(Renderer.GetDefaultTarget()->GetPosition(), CUInt2(0, 0));
        EXPECT_EQ(Renderer.GetDefaultTarget()->GetSize(), Case.m_Window);
    }
}

TEST_F(RendererTest, ViewportsTakeTheNextTargetSlotInCreationOrder)
{
    EXPECT_EQ(Target()->GetTargetSlot(), 0);
    EXPECT_TRUE(Target()->IsFillWindow());
    EXPECT_EQ(Target()->GetSize(), CUInt2(1024, 768));
    // The rectangle holds left, top, right and bottom, not a size: 110 - 10 = 100 wide and 70 - 20
    // = 50 high.
    Engine::CViewport* pScene = m_Renderer.CreateViewport(Engine::CPixelRect{10, 20, 110, 70});
    Engine::CViewport* pGui = m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, 1024, 768});
    EXPECT_EQ(pScene->GetTargetSlot(), 1);
    EXPECT_EQ(pGui->GetTargetSlot(), 2);
    EXPECT_EQ(pScene->GetPosition(), CUInt2(10, 20));
    EXPECT_EQ(pScene->GetSize(), CUInt2(100, 50));
    EXPECT_FALSE(pScene->IsFillWindow());
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(m_Renderer.GetViewports().GetSize(), 3u);
    EXPECT_EQ(m_Renderer.GetViewports()[0], Target());
    EXPECT_EQ(m_Renderer.GetViewports()[1], pScene);
    EXPECT_EQ(m_Renderer.GetViewports()[2], pGui);
}

TEST_F(RendererTest, FrameClearsTheBackBufferAndReplaysEveryViewportEvenWhenEmpty)
{
    Engine::CViewport* pScene = m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, 1024, 768});
    // Setting a clear colour does not by itself make the viewport clear: its BeginTarget below
    // still says "keep".
    pScene->SetClearColor(CColor(1.0f, 0.0f, 0.0f, 1.0f));
    m_Renderer.ClearCalls();

    m_Renderer.BeginFrame();
    m_Renderer.RenderTargets();
    m_Renderer.Present();
    // ElementsAre demands exactly these calls in this order. The back buffer is cleared once, in
    // black, before slots 0 and 1 are replayed over it.
    EXPECT_THAT(m_Renderer.GetCalls(),
                ElementsAre("Set2DStates", "BeginTarget(0, 0 0 1024x768, clear 0xff000000)",
                            "BeginTarget(0, 0 0 1024x768, keep)", "BeginScene", "EndScene",
                            "BeginTarget(1, 0 0 1024x768, keep)", "BeginScene", "EndScene", "Present"));
}

TEST_F(RendererTest, BeginFrameDropsLastFramesDrawsAndTransformations)
{
    auto Grass = MakeMaterial({"grass"});
    Maths::CTransformation Moved;
    Moved.SetTranslationMatrix(CFloat3(5.0f, 6.0f, 0.0f));
    // Both transformations are moved, as either one surviving into the next frame would displace
    // its quads.
    Target()->SetViewTransformation(Moved);
    Target()->SetTransformation(Moved);
    Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(8, 8)), Grass, colorWhite());
    ASSERT_EQ(Target()->GetBatches().GetSize(), 1u);

    m_Renderer.BeginFrame();
    EXPECT_TRUE(Target()->GetBatches().IsEmpty());
    EXPECT_EQ(Target()->GetTransformation().GetTranslation().x, 0.0f);

    Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(8, 8)), Grass, colorWhite());
    ASSERT_EQ(Target()->GetBatches().GetSize(), 1u);
    // Vertex numbering starts again at 0, so the new frame does not build up behind the old one.
    EXPECT_EQ(Target()->GetBatches()[0].m_FirstVertex, 0);
    EXPECT_EQ(Target()->GetBatches()[0].m_BatchTransformation.GetTranslation().x, 0.0f);
}

TEST(RendererPrimitives, CountPerRenderModeAndUnknownMode)
{
    namespace Mode = Engine::RenderMode;
    // Six vertices make 6 / 3 triangles in a list, 6 - 2 in a strip, 6 points or 6 / 2 lines.
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::TriangleList, 6), 2u);
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::TriangleStrip, 6), 4u);
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::PointList, 6), 6u);
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::LineList, 6), 3u);
    // One vertex is too few for a strip; 1 - 2 in unsigned arithmetic would wrap to a huge count,
    // so 0 is expected.
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::TriangleStrip, 1), 0u);

    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::Value(0), 6), 0u);
    EXPECT_EQ(Engine::CRenderer::GetPrimitiveCount(Mode::Value(5), 6), 0u);
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_TRUE(Reports.Contains("Unkown render mode"));
}

TEST_F(RendererTest, ReleaseGivesEveryDeviceObjectBack)
{
    Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(8, 8)), MakeMaterial({"grass"}), colorWhite());
    // Drops the calls made so far, so the list compared below holds those of Release alone.
    m_Renderer.ClearCalls();
    m_Renderer.Release();
    // Each object once, in any order.
    EXPECT_THAT(m_Renderer.GetCalls(), UnorderedElementsAre("DestroyVertexDeclaration(decl0)",
                                                            "DestroyVertexBuffer(vb0)", "DestroyIndexBuffer(ib0)"));
    EXPECT_EQ(m_Renderer.GetDefaultTarget(), nullptr);
    EXPECT_TRUE(m_Renderer.GetViewports().IsEmpty());
    // A second Release must do nothing: the count stays at the three calls of the first.
    m_Renderer.Release();
    EXPECT_EQ(m_Renderer.GetCalls().size(), 3u);
}
} // namespace
