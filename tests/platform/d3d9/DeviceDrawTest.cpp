// Exact-pixel checks of the software device's rasterisation, texture stage,
// sampling and blending.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/d3d9/DeviceFixture.h"

namespace D3D9Test
{
namespace
{
class DeviceDraw : public CDeviceFixture
{
};

// Sixteen opaque texels, no two alike: red climbs by 16, green falls by 16 and blue climbs by 7.
// Texel 1, for example, is 0xFF10EF07. A shifted, swapped or mixed texel therefore cannot pass for
// its neighbour.
std::vector<uint32_t> Distinct4x4()
{
    std::vector<uint32_t> Pixels;
    for (uint32_t i = 0; i < 16; ++i)
        Pixels.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7));
    return Pixels;
}

TEST_F(DeviceDraw, ClearFillsTheViewportOrTheGivenRectanglesInsideIt)
{
    ClearTarget(0xFF112233u);
    EXPECT_EQ(Pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(Pixel(15, 15), 0xFF112233u);

    // Left and top are included, right and bottom are not: the first rectangle covers x from 2 to
    // 4 on row 3 only. The second runs to 40, far past the last pixel at 15.
    const CRect Rects[] = {{2, 3, 5, 4}, {14, 14, 40, 40}};
    ASSERT_EQ(m_pDevice->Clear(2, Rects, ClearFlags::Target, 0x80ABCDEFu, 1.0f, 0), Results::Ok);
    EXPECT_EQ(Pixel(2, 3), 0x80ABCDEFu);
    EXPECT_EQ(Pixel(4, 3), 0x80ABCDEFu);
    EXPECT_EQ(Pixel(5, 3), 0xFF112233u);
    EXPECT_EQ(Pixel(2, 4), 0xFF112233u);
    EXPECT_EQ(Pixel(15, 15), 0x80ABCDEFu); // the second rectangle is cut at the target

    // Starts at (4, 4) and is 4 by 4, so the clear reaches pixels 4 to 7 each way; pixels 3 and 8
    // must keep the colour of the first clear.
    const CViewport Viewport = {4, 4, 4, 4, 0, 1};
    ASSERT_EQ(m_pDevice->SetViewport(&Viewport), Results::Ok);
    ClearTarget(0xFF000000u);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(3, 4), 0xFF112233u);
    EXPECT_EQ(Pixel(8, 7), 0xFF112233u);
}

TEST_F(DeviceDraw, HalfTexelShiftedQuadCopiesTexelsOneToOne)
{
    const std::vector<uint32_t> Texels = Distinct4x4();
    for (TextureFilter Filter : {TextureFilter::Linear, TextureFilter::Point})
    {
        SCOPED_TRACE(int(Filter));
        m_pDevice->SetSamplerState(0, SamplerState::MagFilter, uint32_t(Filter));
        m_pDevice->SetSamplerState(0, SamplerState::MinFilter, uint32_t(Filter));
        m_pDevice->SetTexture(0, MakeTexture(4, 4, Texels));
        ClearTarget(0xFF000000u);
        // Pixel centres lie on whole coordinates, so a quad from 1.5 to 5.5 puts pixel 2 at (2 -
        // 1.5) / 4 = 0.125, the exact centre of the first of four texels. Linear filtering then
        // has nothing to mix and must agree with point filtering.
        DrawQuad(Quad(2 - 0.5f, 3 - 0.5f, 6 - 0.5f, 7 - 0.5f));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(Pixel(2 + x, 3 + y), Texels[y * 4 + x]) << x << "," << y;
        // These pixels lie just outside the left, right and bottom edges and show that the shift
        // did not widen the quad.
        EXPECT_EQ(Pixel(1, 3), 0xFF000000u);
        EXPECT_EQ(Pixel(6, 3), 0xFF000000u);
        EXPECT_EQ(Pixel(2, 7), 0xFF000000u);
    }
}

TEST_F(DeviceDraw, UnshiftedQuadFallsBetweenTexels)
{
    // Without the half-texel shift pixel centres land on texel corners: the
    // second column averages texels 0 and 1.
    m_pDevice->SetTexture(0, MakeTexture(2, 1, {0xFF000000u, 0xFFFEFEFEu}));
    ClearTarget(0xFF000000u);
    DrawQuad(Quad(0, 0, 2, 1));
    // Here the sample falls half a texel before the first one, and clamping gives texel 0 alone.
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    // Pixel 1 samples at u = 0.5, halfway between the two texel centres, so 0x00 and 0xFE average
    // to 0x7F.
    EXPECT_EQ(Pixel(1, 0), 0xFF7F7F7Fu);
}

TEST_F(DeviceDraw, QuadEdgesOnPixelCentresFollowTheTopLeftRule)
{
    ClearTarget(0xFF000000u);
    // The edges run exactly through pixel centres: those on the left and top edges belong to the
    // quad and those on the right and bottom do not, which lights columns 2 to 5 and rows 2 to 4.
    DrawQuad(Quad(2, 2, 6, 5, 0xFFFFFFFFu));
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
        {
            const bool bInside = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(Pixel(x, y), bInside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(DeviceDraw, SharedEdgesCoverEveryPixelExactlyOnce)
{
    // Additive blending of a dim colour counts how often a pixel is drawn.
    m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::One));
    // With both factors at one, a pixel left out stays 0x000000, one drawn once is 0x101010 and
    // one drawn twice is 0x202020. The alpha is full from the clear and stays there.
    m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Blend::One));
    ClearTarget(0xFF000000u);
    std::vector<TVertex> Vertices;
    std::vector<uint16_t> Indices;
    // A fan around an off-grid centre plus a grid of tiles whose diagonals
    // alternate, all edges through pixel centres or at odd slopes.
    const float Cx = 8.3f, Cy = 7.7f;
    // Points around the border of the 16 by 16 target, in order, so that the fan covers all of it.
    const float Ring[][2] = {{0, 0}, {5, 0}, {16, 0}, {16, 6}, {16, 16}, {9, 16}, {0, 16}, {0, 3}};
    Vertices.push_back({Cx, Cy, 0, 0xFF101010u, 0, 0});
    for (const auto& P : Ring)
        Vertices.push_back({P[0], P[1], 0, 0xFF101010u, 0, 0});
    for (uint16_t i = 0; i < 8; ++i)
    {
        Indices.push_back(0);
        Indices.push_back(uint16_t(1 + i));
        // The remainder closes the fan: for i = 7 the last corner is 1 + 8 % 8 = 1, the first ring
        // vertex again.
        Indices.push_back(uint16_t(1 + (i + 1) % 8));
    }
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Vertices, Indices), Results::Ok);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(x, y), 0xFF101010u) << x << "," << y;

    ClearTarget(0xFF000000u);
    Vertices.clear();
    Indices.clear();
    for (uint16_t ty = 0; ty < 4; ++ty)
        for (uint16_t tx = 0; tx < 4; ++tx)
        {
            // Each tile has its own four vertices, so shared edges come from equal coordinates and
            // not from shared indices.
            const uint16_t Base = uint16_t(Vertices.size());
            for (const auto& Q : Quad(tx * 4.0f, ty * 4.0f, tx * 4.0f + 4, ty * 4.0f + 4, 0xFF101010u))
                Vertices.push_back(Q);
            const bool bFlip = (tx + ty) % 2 != 0;
            // Quad corners run top left, top right, bottom left, bottom right. This order splits
            // the tile from top right to bottom left, and the flipped one from top left to bottom
            // right.
            const uint16_t Tile[] = {0, 1, 2, 2, 1, 3};
            const uint16_t Flipped[] = {0, 1, 3, 0, 3, 2};
            for (uint16_t k : bFlip ? Flipped : Tile)
                Indices.push_back(uint16_t(Base + k));
        }
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Vertices, Indices), Results::Ok);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(x, y), 0xFF101010u) << x << "," << y;
}

TEST_F(DeviceDraw, VertexColourModulatesTheTexture)
{
    m_pDevice->SetTexture(0, MakeTexture(1, 1, {0xFF808080u}));
    ClearTarget(0xFF000000u);
    // Each channel is multiplied as a fraction of 255: 0x80 by 0x80 gives 128 * 128 / 255, about
    // 64 or 0x40, and 0x40 and 0x20 halve to 0x20 and 0x10 in the same way.
    DrawQuad(Quad(0, 0, 4, 4, 0xFF804020u));
    EXPECT_EQ(Pixel(1, 1), 0xFF402010u);

    // Colours differing per vertex are interpolated at pixel centres.
    m_pDevice->SetTexture(0, nullptr);
    std::vector<TVertex> Ramp = Quad(0, 0, 15, 1, 0xFF000000u);
    // Vertices 1 and 3 are the right-hand corners. Blue climbs from 0 to 240 over 15 pixels, so
    // each column adds exactly 16 and no rounding enters the expected values.
    Ramp[1].color = Ramp[3].color = 0xFF0000F0u;
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Ramp, QuadIndices), Results::Ok);
    for (uint32_t x = 0; x < 15; ++x)
        EXPECT_EQ(Pixel(x, 0), 0xFF000000u | (x * 16)) << x;
}

// A texel stretched over many pixels is one colour only where its filter
// neighbours hold the same value: a differing neighbour still shades the
// pixels that reach it, an equal one leaves every pixel that colour.
TEST_F(DeviceDraw, StretchedTexelsShadeWithTheirNeighbours)
{
    for (const uint32_t uNeighbour : {0xFFFFFFFFu, 0xFF000000u})
    {
        m_pDevice->SetTexture(0, MakeTexture(2, 1, {0xFF000000u, uNeighbour}));
        // The background is neither of the texel colours, so a pixel that was never drawn cannot
        // pass the black checks.
        ClearTarget(0xFF204060u);
        // Half the texture's width over 16 pixels puts pixel x at x / 16 - 0.5 texels from the
        // first centre. Pixel 7 is still before that centre and stays pure, while pixel 15 lies at
        // 0.4375 and takes that share of its neighbour, about 0x6F when it is white.
        DrawQuad(Quad(0, 0, 16, 1, 0xFFFFFFFFu, 0, 0, 0.5f, 1));
        EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
        EXPECT_EQ(Pixel(7, 0), 0xFF000000u);
        if (uNeighbour == 0xFF000000u)
            EXPECT_EQ(Pixel(15, 0), 0xFF000000u);
        else
            EXPECT_GT(Pixel(15, 0) & 0xFFu, 0x40u) << std::hex << Pixel(15, 0);
    }
}

struct CBlendCase
{
    const char* m_szName;
    Blend m_Src, m_Dest;
    // The whole target pixel, alpha included, since the blend factors apply to alpha as they do to
    // colour.
    uint32_t m_uExpected;
};

TEST_F(DeviceDraw, EachBlendRowOverAKnownBackground)
{
    // The source is 0x80C08040 over 0xFF204060. For "alpha" red is 192 * 128/255 + 32 * 127/255,
    // about 112 or 0x70. For "additive" red is 0xC0 + 0x20 = 0xE0, and the alpha stops at 0xFF.
    // For "additive alpha" half of 0xC0 is added to 0x20, which gives 0x80.
    const CBlendCase Cases[] = {
        {"alpha", Blend::SrcAlpha, Blend::InvSrcAlpha, 0xBF706050u},
        {"additive", Blend::One, Blend::One, 0xFFE0C0A0u},
        {"additive alpha", Blend::SrcAlpha, Blend::One, 0xFF808080u},
        {"replace", Blend::One, Blend::Zero, 0x80C08040u},
    };
    for (const CBlendCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Case.m_Src));
        m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Case.m_Dest));
        ClearTarget(0xFF204060u);
        DrawQuad(Quad(0, 0, 4, 4, 0x80C08040u));
        EXPECT_EQ(Pixel(2, 2), Case.m_uExpected);
        // A pixel outside the quad shows that blending touched nothing but what was drawn.
        EXPECT_EQ(Pixel(5, 5), 0xFF204060u);
    }
    // With blending off the factors left over from the last case no longer matter and the source
    // is written as it is, its alpha too.
    m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
    ClearTarget(0xFF204060u);
    DrawQuad(Quad(0, 0, 4, 4, 0x80C08040u));
    EXPECT_EQ(Pixel(2, 2), 0x80C08040u);
}

struct CStageCase
{
    TextureOp m_Op;
    uint32_t m_uTexel, m_uDiffuse, m_uExpected;
};

TEST_F(DeviceDraw, AddAndModulateStages)
{
    // Texel and vertex colour differ, so choosing the wrong argument shows. Modulate gives 64 * 32
    // / 255, about 8, Add gives 0x40 + 0x20 = 0x60, and 0xC0 + 0x80 runs past 0xFF and is held
    // there.
    const CStageCase Cases[] = {
        {TextureOp::Modulate, 0xFF404040u, 0xFF202020u, 0xFF080808u},
        {TextureOp::Add, 0xFF404040u, 0xFF202020u, 0xFF606060u},
        {TextureOp::Add, 0xFFC0C0C0u, 0xFF808080u, 0xFFFFFFFFu}, // saturates
        {TextureOp::SelectArg1, 0xFF404040u, 0xFF202020u, 0xFF404040u},
        {TextureOp::SelectArg2, 0xFF404040u, 0xFF202020u, 0xFF202020u},
    };
    for (const CStageCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_uExpected);
        ASSERT_EQ(m_pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(Case.m_Op)), Results::Ok);
        m_pDevice->SetTexture(0, MakeTexture(1, 1, {Case.m_uTexel}));
        ClearTarget(0xFF000000u);
        DrawQuad(Quad(0, 0, 4, 4, Case.m_uDiffuse));
        EXPECT_EQ(Pixel(1, 1), Case.m_uExpected);
    }

    // The alpha operation is separate: add on colour, modulate on alpha.
    m_pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::Add));
    // Without blending the stage's alpha reaches the target unchanged and can be read back there.
    m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
    m_pDevice->SetTexture(0, MakeTexture(1, 1, {0x80404040u}));
    ClearTarget(0xFF000000u);
    DrawQuad(Quad(0, 0, 4, 4, 0x80202020u));
    // Colour is added, 0x40 + 0x20 = 0x60, while alpha is still multiplied, 128 * 128 / 255, about
    // 0x40. Adding the alphas would have run up to 0xFF.
    EXPECT_EQ(Pixel(1, 1), 0x40606060u);
}

TEST_F(DeviceDraw, LinearSamplingAtTextureEdgesClampsOrWraps)
{
    // A black and a white texel stretched over 8 pixels.
    m_pDevice->SetTexture(0, MakeTexture(2, 1, {0xFF000000u, 0xFFFFFFFFu}));
    // Pixel x samples at (x + 0.5) / 4 - 0.5 texels: pixel 2 at 0.125 gives 32 and pixel 3 at
    // 0.375 gives 96. Pixels 0, 1, 6 and 7 fall outside the two centres and hold the edge texel.
    const uint32_t Clamped[] = {0, 0, 32, 96, 159, 223, 255, 255};
    // Outside the two centres the opposite edge is mixed in: pixel 0 at -0.375 takes 0.375 of the
    // white texel, which is 96, and pixel 7 at 1.375 keeps 0.625 of it, which is 159. The four
    // middle pixels match the clamped row.
    const uint32_t Wrapped[] = {96, 32, 32, 96, 159, 223, 223, 159};
    for (bool bClamp : {true, false})
    {
        SCOPED_TRACE(bClamp ? "clamp" : "wrap");
        const uint32_t Mode = uint32_t(bClamp ? TextureAddress::Clamp : TextureAddress::Wrap);
        m_pDevice->SetSamplerState(0, SamplerState::AddressU, Mode);
        ClearTarget(0xFF000000u);
        DrawQuad(Quad(-0.5f, -0.5f, 7.5f, 0.5f));
        for (uint32_t x = 0; x < 8; ++x)
        {
            const uint32_t v = bClamp ? Clamped[x] : Wrapped[x];
            EXPECT_EQ(Pixel(x, 0), 0xFF000000u | v << 16 | v << 8 | v) << x;
        }
    }
}

TEST_F(DeviceDraw, TexturesWithoutAlphaSampleOpaque)
{
    for (Format TexFormat : {Format::X8R8G8B8, Format::R8G8B8})
    {
        SCOPED_TRACE(int(TexFormat));
        // The texels carry zero in the alpha byte, which neither format has a channel for; the
        // results must read as fully opaque all the same.
        m_pDevice->SetTexture(0, MakeTexture(2, 1, {0x00123456u, 0x00ABCDEFu}, TexFormat));
        ClearTarget(0xFF000000u);
        DrawQuad(Quad(-0.5f, -0.5f, 1.5f, 0.5f));
        EXPECT_EQ(Pixel(0, 0), 0xFF123456u);
        EXPECT_EQ(Pixel(1, 0), 0xFFABCDEFu);
    }
}

TEST_F(DeviceDraw, StripsDrawEveryTriangleWhateverTheirWinding)
{
    // Under the default culling (counter-clockwise) the strip keeps both
    // triangles of the quad while the same order as a list loses one.
    m_pDevice->SetRenderState(RenderState::CullMode, uint32_t(Cull::CounterClockwise));
    const std::vector<TVertex> Vertices = Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    ClearTarget(0xFF000000u);
    // The strip's second triangle is 1, 2, 3, wound opposite to the first. A strip reverses the
    // winding of every second triangle, so culling treats both alike.
    ASSERT_EQ(Draw(PrimitiveType::TriangleStrip, Vertices, {0, 1, 2, 3}), Results::Ok);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);

    ClearTarget(0xFF000000u);
    // A list has no such reversal: 0, 1, 2 stays and 1, 2, 3 is culled. Pixel (0, 0) stands for
    // the first triangle and (3, 3) for the second.
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Vertices, {0, 1, 2, 1, 2, 3}), Results::Ok);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);

    // The other culling mode must swap the outcome, which shows that the missing half was culled
    // and not simply undrawn.
    m_pDevice->SetRenderState(RenderState::CullMode, uint32_t(Cull::Clockwise));
    ClearTarget(0xFF000000u);
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Vertices, {0, 1, 2, 1, 2, 3}), Results::Ok);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
}

TEST_F(DeviceDraw, LinesDrawTheirStartPixelButNotTheirEnd)
{
    struct CLineCase
    {
        float x0, y0, x1, y1;
        // The pixels expected to be lit. Going from 5 to 1 lights 5 to 2 and leaves out 1, so the
        // pixel left out depends on the line's direction and not on the larger coordinate.
        std::vector<std::pair<uint32_t, uint32_t>> Lit;
    };
    const CLineCase Cases[] = {
        {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const CLineCase& Case : Cases)
    {
        ClearTarget(0xFF000000u);
        const std::vector<TVertex> Vertices = {{Case.x0, Case.y0, 0, 0xFFFF0000u, 0, 0},
                                               {Case.x1, Case.y1, 0, 0xFFFF0000u, 0, 0}};
        ASSERT_EQ(Draw(PrimitiveType::LineList, Vertices, {0, 1}), Results::Ok);
        uint32_t uLit = 0;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                uLit += Pixel(x, y) == 0xFFFF0000u;
        // The count catches extra pixels, which the check of the listed ones below would miss.
        EXPECT_EQ(uLit, Case.Lit.size());
        for (const auto& [x, y] : Case.Lit)
            EXPECT_EQ(Pixel(x, y), 0xFFFF0000u) << x << "," << y;
    }
}

TEST_F(DeviceDraw, PointsLightThePixelWhoseCentreIsNearest)
{
    ClearTarget(0xFF000000u);
    // Centres lie on whole coordinates: 9.49 rounds to 9 and 1.51 to 2, while the exact tie at 6.5
    // goes down to 6. The point at x = -3 is off the target and must light nothing.
    const std::vector<TVertex> Vertices = {{2.0f, 3.0f, 0, 0xFF00FF00u, 0, 0},
                                           {6.5f, 6.5f, 0, 0xFF0000FFu, 0, 0},
                                           {9.49f, 1.51f, 0, 0xFFFF0000u, 0, 0},
                                           {-3.0f, 1.0f, 0, 0xFFFFFFFFu, 0, 0}};
    ASSERT_EQ(Draw(PrimitiveType::PointList, Vertices, {0, 1, 2, 3}), Results::Ok);
    EXPECT_EQ(Pixel(2, 3), 0xFF00FF00u);
    EXPECT_EQ(Pixel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(Pixel(9, 2), 0xFFFF0000u);
    uint32_t uLit = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            uLit += Pixel(x, y) != 0xFF000000u;
    // Three points are on the target, each lighting one pixel; a larger count would mean a point
    // spread out or the outer one was pulled in.
    EXPECT_EQ(uLit, 3u);
}

TEST_F(DeviceDraw, DrawingStaysInsideTheViewportAndScissor)
{
    ClearTarget(0xFF000000u);
    const CViewport Viewport = {4, 4, 8, 8, 0, 1};
    ASSERT_EQ(m_pDevice->SetViewport(&Viewport), Results::Ok);
    // The projection matches the viewport's 8 by 8 size, so the quad coordinates below count from
    // the viewport's corner and not from the target's.
    const CMatrix Projection = PixelProjection(8, 8);
    m_pDevice->SetTransform(TransformState::Projection, &Projection);
    // Far outside the guard band as well.
    DrawQuad(Quad(-1.0e6f, -20, 30, 1.0e6f, 0xFFFFFFFFu));
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
        {
            const bool bInside = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(Pixel(x, y), bInside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }

    // The scissor is in target pixels, unlike the quads here, and leaves out its right and bottom:
    // x 5 to 6 and y 6 to 8.
    const CRect Scissor = {5, 6, 7, 9};
    m_pDevice->SetScissorRect(&Scissor);
    m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 1);
    DrawQuad(Quad(-10, -10, 20, 20, 0xFF00FF00u));
    EXPECT_EQ(Pixel(5, 6), 0xFF00FF00u);
    EXPECT_EQ(Pixel(6, 8), 0xFF00FF00u);
    // Pixels just past the scissor's right and bottom edges keep the white of the earlier draw.
    EXPECT_EQ(Pixel(7, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 9), 0xFFFFFFFFu);
}

TEST_F(DeviceDraw, GeometryBehindTheNearPlaneIsClipped)
{
    // z goes from -1 at the top to +1 at the bottom: the upper half is in
    // front of the near plane and is cut away.
    ClearTarget(0xFF000000u);
    std::vector<TVertex> Vertices = Quad(0, 0, 16, 16, 0xFFFFFFFFu);
    // Vertices 0 and 1 are the top corners. Over 16 rows z is y / 8 - 1, which reaches the near
    // plane at 0 exactly on row 8, so that row is the first one drawn.
    Vertices[0].z = Vertices[1].z = -1.0f;
    Vertices[2].z = Vertices[3].z = 1.0f;
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Vertices, QuadIndices), Results::Ok);
    for (uint32_t y = 0; y < 16; ++y)
        EXPECT_EQ(Pixel(5, y), y >= 8 ? 0xFFFFFFFFu : 0xFF000000u) << y;
}

TEST_F(DeviceDraw, RenderIntoATextureThenSampleIt)
{
    CTexture* pTarget = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &pTarget),
              Results::Ok);
    // The texture goes into the fixture's list and is not released here, unlike the two surfaces,
    // which this test releases itself.
    m_Textures.push_back(pTarget);
    CSurface* pBackBuffer = nullptr;
    CSurface* pSurface = nullptr;
    // Fetched before the target is switched, because it is needed to switch back. The call adds a
    // reference, matched by the Release at the end.
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &pBackBuffer), Results::Ok);
    ASSERT_EQ(pTarget->GetSurfaceLevel(0, &pSurface), Results::Ok);

    ASSERT_EQ(m_pDevice->SetRenderTarget(0, pSurface), Results::Ok);
    const CMatrix Small = PixelProjection(8, 8);
    // The projection maps pixels for one target size, so it has to change with each target; the 16
    // by 16 one would shrink the quad on this surface.
    m_pDevice->SetTransform(TransformState::Projection, &Small);
    ClearTarget(0xFF0000FFu);
    DrawQuad(Quad(4, 0, 8, 8, 0xFFFF0000u));
    EXPECT_EQ(TargetPixel(pSurface, 3, 0), 0xFF0000FFu);
    EXPECT_EQ(TargetPixel(pSurface, 4, 0), 0xFFFF0000u);

    // The back buffer is restored before the texture is bound for sampling, so the texture is
    // never the target and the source of the same draw.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, pBackBuffer), Results::Ok);
    const CMatrix Full = PixelProjection(16, 16);
    m_pDevice->SetTransform(TransformState::Projection, &Full);
    m_pDevice->SetTexture(0, pTarget);
    ClearTarget(0xFF000000u);
    // The half-pixel shift copies the 8 by 8 texture texel for texel, so the border between blue
    // and red must be found at column 4 again.
    DrawQuad(Quad(-0.5f, -0.5f, 7.5f, 7.5f));
    for (uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(x, 2), x < 4 ? 0xFF0000FFu : 0xFFFF0000u) << x;
    EXPECT_EQ(Pixel(8, 2), 0xFF000000u);
    pSurface->Release();
    pBackBuffer->Release();
}

TEST_F(DeviceDraw, DeclarationsAreReadByOffsetNotByFormatOrder)
{
    // Texture coordinates first, then colour, then position: an order the
    // flexible-format bits cannot express.
    struct CShuffled
    {
        float u, v;
        uint32_t color;
        float x, y, z;
    };
    // The offsets follow the struct: coordinates at 0, colour after two floats at 8, position
    // after four more bytes at 12. The elements are listed in another order, so reading them one
    // after another would mix up the fields.
    const CVertexElement Elements[] = {
        {0, 12, DeclType::Float3, 0, DeclUsage::Position, 0},
        {0, 8, DeclType::Color, 0, DeclUsage::Color, 0},
        {0, 0, DeclType::Float2, 0, DeclUsage::TexCoord, 0},
        DeclEnd,
    };
    CVertexDeclaration* pDeclaration = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(Elements, &pDeclaration), Results::Ok);
    m_pDevice->SetTexture(0, MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u}));
    const CShuffled Vertices[] = {{0, 0, 0xFF808080u, -0.5f, -0.5f, 0},
                                  {1, 0, 0xFF808080u, 1.5f, -0.5f, 0},
                                  {0, 1, 0xFF808080u, -0.5f, 0.5f, 0},
                                  {1, 1, 0xFF808080u, 1.5f, 0.5f, 0}};
    CVertexBuffer* pVertices = nullptr;
    CIndexBuffer* pIndices = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(sizeof(Vertices), Usage::Dynamic, 0, Pool::Default, &pVertices), Results::Ok);
    // Twelve bytes hold the six 16-bit indices of a quad's two triangles.
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, Usage::Dynamic, Format::Index16, Pool::Default, &pIndices), Results::Ok);
    void* pData = nullptr;
    // A zero offset and a zero size lock the whole buffer.
    pVertices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, Vertices, sizeof(Vertices));
    pVertices->Unlock();
    pIndices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, QuadIndices.data(), 12);
    pIndices->Unlock();
    ClearTarget(0xFF000000u);
    m_pDevice->SetVertexDeclaration(pDeclaration);
    m_pDevice->SetStreamSource(0, pVertices, 0, sizeof(CShuffled));
    m_pDevice->SetIndices(pIndices);
    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::Ok);
    m_pDevice->EndScene();
    // Half-bright vertices over full red and green texels give 0x80 in one channel, so this pixel
    // and the next are right only if position, colour and coordinates were all read from their own
    // offsets.
    EXPECT_EQ(Pixel(0, 0), 0xFF800000u);
    EXPECT_EQ(Pixel(1, 0), 0xFF008000u);
    // Unbound first, so that the device is not left with a declaration this test is about to
    // release.
    m_pDevice->SetVertexDeclaration(nullptr);
    pDeclaration->Release();
    pVertices->Release();
    pIndices->Release();
}

TEST_F(DeviceDraw, BaseVertexOffsetsEveryIndex)
{
    // The red quad fills vertices 0 to 3 and the green one 4 to 7. The index buffer names only 0
    // to 3, so the base alone decides which is drawn.
    std::vector<TVertex> Vertices = Quad(0, 0, 2, 2, 0xFFFF0000u);
    for (const TVertex& V : Quad(4, 4, 6, 6, 0xFF00FF00u))
        Vertices.push_back(V);
    CVertexBuffer* pVertices = nullptr;
    CIndexBuffer* pIndices = nullptr;
    m_pDevice->CreateVertexBuffer(uint32_t(Vertices.size() * sizeof(TVertex)), Usage::Dynamic, 0, Pool::Default, &pVertices);
    m_pDevice->CreateIndexBuffer(12, Usage::Dynamic, Format::Index16, Pool::Default, &pIndices);
    void* pData = nullptr;
    pVertices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, Vertices.data(), Vertices.size() * sizeof(TVertex));
    pVertices->Unlock();
    pIndices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, QuadIndices.data(), 12);
    pIndices->Unlock();
    m_pDevice->SetStreamSource(0, pVertices, 0, sizeof(TVertex));
    m_pDevice->SetIndices(pIndices);
    ClearTarget(0xFF000000u);
    m_pDevice->BeginScene();
    // With a base of 4 the indices 0 to 3 reach vertices 4 to 7. Ignoring the base would draw the
    // red quad and light pixel (0, 0).
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), Results::Ok);
    m_pDevice->EndScene();
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    pVertices->Release();
    pIndices->Release();
}
} // namespace
} // namespace D3D9Test

namespace D3D9Test
{
namespace
{
class DeviceSampling : public CDeviceFixture
{
protected:
    // A larger target than the drawing tests use, as the mappings here reach coordinates near 38
    // and the scissors run to 40.
    void SetUp() override { CreateDevice(40, 40); }

    // Draws _Vertices with a 16 x 16 noise texture in the given format and
    // returns the whole target.
    std::vector<uint32_t> Render(Format _Format, const std::vector<TVertex>& _Vertices)
    {
        std::vector<uint32_t> Texels(16 * 16);
        // The fixed seed gives the same noise on each call, so two renders can differ only through
        // the format, the vertices or the device state.
        uint32_t uSeed = 12345;
        for (uint32_t& uTexel : Texels)
        {
            uSeed = uSeed * 1103515245u + 12345u;
            // The generator's upper 24 bits become the colour and the alpha is forced full, so
            // formats with and without alpha must give the same picture.
            uTexel = 0xFF000000u | (uSeed >> 8);
        }
        m_pDevice->SetTexture(0, MakeTexture(16, 16, Texels, _Format));
        ClearTarget(0xFF000000u);
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_EQ(Draw(PrimitiveType::TriangleList, _Vertices, QuadIndices), Results::Ok);
        std::vector<uint32_t> Pixels;
        // Stored row by row, so pixel (x, y) is at y * Width() + x; the tests below index the
        // result that way.
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                Pixels.push_back(Pixel(x, y));
        return Pixels;
    }
};

TEST_F(DeviceSampling, EveryMappingMatchesTheByteByBytePath)
{
    // 24-bit textures always take the one-pixel-at-a-time path; 32-bit ones
    // take the row and pair paths where they can. Both must agree exactly.
    struct CCase
    {
        const char* m_szName;
        std::vector<TVertex> m_Vertices;
    };
    std::vector<TVertex> Rotated = Quad(0, 0, 1, 1, 0xFFC08040u);
    // Top left, top right, bottom left and bottom right of the unit quad, placed as a diamond.
    // Quad supplies just the colours and texture coordinates; its positions are replaced.
    const float Corners[4][2] = {{20, 2}, {37, 19}, {3, 19}, {20, 36}};
    for (int i = 0; i < 4; ++i)
    {
        Rotated[i].x = Corners[i][0] + 0.3f;
        Rotated[i].y = Corners[i][1] + 0.1f;
    }
    // The texture is 16 texels wide, so the first four quads are drawn at its own size and differ
    // only in where the samples fall between texels. The overhanging one starts left of and above
    // the target, so its first spans begin cut.
    const CCase Cases[] = {
        {"one to one", Quad(3.5f, 4.5f, 19.5f, 20.5f, 0xFFFFFFFFu)},
        {"half texel across", Quad(3.0f, 4.5f, 19.0f, 20.5f, 0xFFFFFFFFu)},
        {"quarter texel both ways", Quad(3.25f, 4.75f, 19.25f, 20.75f, 0xFF80C0FFu)},
        {"overhanging edges", Quad(-7.6f, -3.3f, 8.4f, 12.7f, 0xFFFFFFFFu)},
        {"magnified", Quad(1.3f, 2.6f, 38.1f, 37.4f, 0xFFFFFFFFu)},
        {"minified", Quad(5.2f, 5.1f, 13.3f, 12.2f, 0xFFFFFFFFu)},
        {"rotated", Rotated},
    };
    for (bool bClamp : {true, false})
        for (const CCase& Case : Cases)
        {
            SCOPED_TRACE(std::string(Case.m_szName) + (bClamp ? " clamp" : " wrap"));
            const uint32_t Mode = uint32_t(bClamp ? TextureAddress::Clamp : TextureAddress::Wrap);
            m_pDevice->SetSamplerState(0, SamplerState::AddressU, Mode);
            m_pDevice->SetSamplerState(0, SamplerState::AddressV, Mode);
            // The 24-bit render is the yardstick for both 32-bit formats under the same addressing
            // mode.
            const std::vector<uint32_t> Reference = Render(Format::R8G8B8, Case.m_Vertices);
            EXPECT_EQ(Render(Format::A8R8G8B8, Case.m_Vertices), Reference);
            EXPECT_EQ(Render(Format::X8R8G8B8, Case.m_Vertices), Reference);
        }
}

// A scissor decides which pixels a draw writes, never what it writes there:
// a frame redrawn only where it changed must match the frame drawn whole.
// Spans cut by the scissor's left edge take their values from where the
// uncut span begins.
TEST_F(DeviceSampling, AScissorChoosesPixelsNeverTheirValues)
{
    std::vector<TVertex> Rotated = Quad(0, 0, 1, 1, 0xFFC08040u);
    const float Corners[4][2] = {{20, 2}, {37, 19}, {3, 19}, {20, 36}};
    for (int i = 0; i < 4; ++i)
    {
        Rotated[i].x = Corners[i][0] + 0.3f;
        Rotated[i].y = Corners[i][1] + 0.1f;
    }
    // Coordinates that cover just part of the texture, with corner colours that differ in alpha
    // too, so colour, alpha and texture all vary along each span.
    std::vector<TVertex> Gouraud = Quad(0.5f, 0.5f, 30.5f, 20.5f, 0xFFFFFFFFu, 0.1f, 0.2f, 0.83f, 0.91f);
    Gouraud[1].color = 0xFF000000u;
    Gouraud[3].color = 0x80FF0000u;
    const struct
    {
        const char* m_szName;
        std::vector<TVertex> m_Vertices;
    } Cases[] = {
        {"magnified", Quad(1.3f, 2.6f, 38.1f, 37.4f, 0xFFFFFFFFu)},
        {"minified", Quad(5.2f, 5.1f, 13.3f, 12.2f, 0xFFFFFFFFu)},
        {"rotated", Rotated},
        {"gouraud", Gouraud},
        {"overhanging", Quad(-7.6f, -3.3f, 36.4f, 52.7f, 0xC0FFFFFFu, 0.0f, 0.0f, 3.3f, 2.7f)},
        // Skewed mappings where starting a span's sums at the scissor's
        // edge instead of the triangle's rounds one sample differently.
        {"skewed",
         {{24.6379089f, -4.86114502f, 0, 0xFFFFFFFFu, -0.471786499f, 0.11831665f},
          {6.52420044f, 10.7012939f, 0, 0xFF203040u, 0.875411987f, -0.932800293f},
          {21.2275696f, 15.9022522f, 0, 0x80FF8000u, 1.84591675f, 0.325454712f},
          {11.444397f, 41.2921143f, 0, 0xFFFFFFFFu, 0.963027954f, 1.27151489f}}},
        {"skewed the other way",
         {{11.8777466f, 41.018219f, 0, 0xFFFFFFFFu, 0.39402771f, 0.0575256348f},
          {39.568634f, 36.0385132f, 0, 0xFF203040u, 1.35743713f, 1.3085022f},
          {41.37146f, -2.3815918f, 0, 0x80FF8000u, 1.61740112f, -0.325210571f},
          {-0.783996582f, -4.7505188f, 0, 0xFFFFFFFFu, 0.117630005f, 0.109573364f}}},
    };
    // An inner block, strips along the left and right sides, and a single pixel at (5, 19). The
    // different left edges cut the same spans at different places.
    const CRect Scissors[] = {{13, 7, 29, 31}, {0, 0, 7, 40},  {21, 0, 40, 40}, {5, 19, 6, 20},
                              {38, 3, 40, 39}, {20, 0, 40, 40}, {27, 0, 40, 40}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        const std::vector<uint32_t> Whole = Render(Format::A8R8G8B8, Case.m_Vertices);
        for (const CRect& Scissor : Scissors)
        {
            SCOPED_TRACE(testing::Message() << Scissor.m_Left << "," << Scissor.m_Top << " to " << Scissor.m_Right
                                            << "," << Scissor.m_Bottom);
            // Cleared while the scissor is still off, so the whole target is black and any pixel
            // written outside the scissor shows.
            ClearTarget(0xFF000000u);
            m_pDevice->SetScissorRect(&Scissor);
            m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 1);
            // The texture and the sampler states are still those of the Render call above, so the
            // scissor is the only thing that differs.
            EXPECT_EQ(Draw(PrimitiveType::TriangleList, Case.m_Vertices, QuadIndices), Results::Ok);
            // Switched off again so that the next clear and the next whole render are not cut.
            m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 0);
            std::vector<uint32_t> Part;
            for (uint32_t y = 0; y < Height(); ++y)
                for (uint32_t x = 0; x < Width(); ++x)
                    Part.push_back(Pixel(x, y));
            uint32_t uWrong = 0;
            for (int32_t y = 0; y < int32_t(Height()); ++y)
                for (int32_t x = 0; x < int32_t(Width()); ++x)
                {
                    const bool bInside = x >= Scissor.m_Left && x < Scissor.m_Right && y >= Scissor.m_Top &&
                                         y < Scissor.m_Bottom;
                    const size_t i = size_t(y) * Width() + size_t(x);
                    // Inside, the pixel must equal the whole render exactly; outside, it must
                    // still be the cleared black. Counting gives one failure for each scissor and
                    // not one for each pixel.
                    uWrong += Part[i] != (bInside ? Whole[i] : 0xFF000000u);
                }
            EXPECT_EQ(uWrong, 0u);
        }
    }
}

TEST_F(DeviceSampling, HalfTexelOffsetAveragesNeighbours)
{
    m_pDevice->SetTexture(0, MakeTexture(4, 2, {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFC0C0C0u,
                                                0xFF202020u, 0xFF606060u, 0xFFA0A0A0u, 0xFFE0E0E0u}));
    ClearTarget(0xFF000000u);
    // Shifted half a texel right and down: every pixel mixes four texels
    // equally (the first column and row clamp onto the edge).
    DrawQuad(Quad(0, 0, 4, 2));
    // Pixel (1, 1) averages 0x00, 0x40, 0x20 and 0x60 to 0x30. On the top row the clamp repeats
    // the first texel row, so pixel (1, 0) is the mean of 0x00 and 0x40, which is 0x20.
    const uint32_t Expected[2][4] = {{0x00, 0x20, 0x60, 0xA0}, {0x10, 0x30, 0x70, 0xB0}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            const uint32_t v = Expected[y][x];
            EXPECT_EQ(Pixel(x, y), 0xFF000000u | v << 16 | v << 8 | v) << x << "," << y;
        }
}

TEST_F(DeviceSampling, GouraudColourOverATexture)
{
    std::vector<TVertex> Vertices = Quad(0.5f, 0.5f, 30.5f, 20.5f, 0xFFFFFFFFu);
    // The right-hand corners turn black and half-transparent red while the left ones stay white,
    // so the colour changes across each span and, on the right, down the quad.
    Vertices[1].color = 0xFF000000u;
    Vertices[3].color = 0x80FF0000u;
    const std::vector<uint32_t> Reference = Render(Format::R8G8B8, Vertices);
    EXPECT_EQ(Render(Format::A8R8G8B8, Vertices), Reference);
    // Compares columns 2 and 28 of row 5 on the 40-wide target. Equal pictures alone would also
    // pass if nothing had been drawn.
    EXPECT_NE(Reference[5 * 40 + 2], Reference[5 * 40 + 28]);
}
} // namespace
} // namespace D3D9Test
