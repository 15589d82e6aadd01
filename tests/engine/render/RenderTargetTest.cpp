/*
 * Checks what a render target stores when quads, lines and geometries are added, and what its
 * flush then sends to the device. A test adds draws to the default target, then reads the vertex
 * bytes straight from the target's first page, or flushes and compares the recorded calls as text.
 * Vertices and indices of successive draws run on in shared pages, so the numbers in the expected
 * DrawIndexed strings depend on everything added before. Bad input is expected to leave an entry
 * in m_Reports while the test carries on. The last test flushes nothing and asks just whether
 * boxes lie outside the viewport.
 */
#include "engine/render/RenderTarget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/Geometry.h"
#include "tests/engine/render/RenderFixture.h"

namespace
{
using ::testing::ElementsAre;
using Engine::CUInt2;
using Maths::CRectangle;

// The vertex helpers work before any flush, because adding a draw already writes its vertices.
// They count from the start of the page, so QuadUV and QuadColor see the quad added first unless
// the target was cleared in between.
class RenderTargetTest : public RenderTest::RenderFixture
{
protected:
    // Left, top, right and bottom, with y growing downwards.
    static CRectangle Rect(float _x0, float _y0, float _x1, float _y1)
    {
        return CRectangle(CFloat2(_x0, _y0), CFloat2(_x1, _y1));
    }

    // Vertex _uVertex of the current frame, read from page 0 of the default
    // target as the device will receive it.
    template <class T>
    T ReadVertex(uint32_t _uVertex, uint32_t _uStride, uint32_t _uOffset)
    {
        // Data that went to a later page would not be seen here; the tests add far too little for
        // that.
        const Engine::CGeometryPage* pPage = Target()->GetGeometryBufferManager()->GetVertexPage(0);
        T Value{};
        // The stride must be that of the vertices being read: the UV of quad vertex 3 lies at 3 *
        // 24 + 16 = byte 88.
        pPage->m_Data.CopyTo(&Value, size_t(_uVertex) * _uStride + _uOffset, sizeof(T));
        return Value;
    }
    // A quad vertex is 24 bytes: position at 0 (12 bytes), packed colour at 12 (4 bytes), UV at 16
    // (8 bytes).
    CFloat2 QuadUV(uint32_t _uVertex) { return ReadVertex<CFloat2>(_uVertex, 24, 16); }
    uint32_t QuadColor(uint32_t _uVertex) { return ReadVertex<uint32_t>(_uVertex, 24, 12); }

    // Forgets the calls recorded while the test was set up, so that the expectations see those of
    // this flush alone.
    void Flush()
    {
        m_Renderer.ClearCalls();
        Target()->Flush();
    }
};

// In the DrawIndexed strings the second number is the first vertex, the fourth the vertex count,
// and the last two are the first index and the index count. The second quad therefore starts at
// vertex 4 and index 4, after the four of each that the first one took.
TEST_F(RenderTargetTest, QuadsWithTheSameMaterialSetItOnce)
{
    auto Grass = MakeMaterial({"grass"});
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Target()->AddQuad(Rect(10, 0, 20, 10), Grass, colorWhite());
    Flush();
    // Every state once, the transformation once per draw; the states may come
    // in any order, but all before the first draw, and the draws in the order
    // they were added.
    EXPECT_EQ(FlushCallCounts(), (std::map<std::string, size_t>{{"BeginScene", 1},
                                                                {"SetVertexDeclaration(decl0)", 1},
                                                                {"SetVertexBuffer(vb0, 0, 24)", 1},
                                                                {"SetIndexBuffer(ib0)", 1},
                                                                {"SetMaterial(grass, 0)", 1},
                                                                {"SetTransform", 2},
                                                                {"DrawIndexed(2, 0, 0, 4, 0, 4) 2 primitives", 1},
                                                                {"DrawIndexed(2, 4, 0, 4, 4, 4) 2 primitives", 1},
                                                                {"EndScene", 1}}));
    // The counts above say nothing about order, so the sequence is looked at separately from here
    // on.
    const std::vector<std::string> Calls = FlushCalls();
    EXPECT_EQ(Calls.front(), "BeginScene");
    EXPECT_EQ(Calls.back(), "EndScene");
    const auto oFirstDraw = std::find_if(Calls.begin(), Calls.end(),
                                         [](const std::string& _strCall) { return _strCall.rfind("DrawIndexed", 0) == 0; });
    // A state that was not sent makes std::find return end(), which is not before the first draw,
    // so a missing state fails here as well as a late one.
    for (const char* szState : {"SetVertexDeclaration(decl0)", "SetVertexBuffer(vb0, 0, 24)", "SetIndexBuffer(ib0)",
                                "SetMaterial(grass, 0)"})
        EXPECT_LT(std::find(Calls.begin(), Calls.end(), szState), oFirstDraw) << szState;
    // Each draw must directly follow its own transformation; two SetTransform calls followed by
    // two draws would give the same counts.
    EXPECT_THAT(CallsStartingWith({"SetTransform", "DrawIndexed"}),
                ElementsAre("SetTransform", "DrawIndexed(2, 0, 0, 4, 0, 4) 2 primitives", "SetTransform",
                            "DrawIndexed(2, 4, 0, 4, 4, 4) 2 primitives"));
}

// The last number in SetMaterial is the flags value, so the same material with other flags counts
// as a change.
TEST_F(RenderTargetTest, MaterialIsSentAgainWhenResourceOrFlagsChange)
{
    auto Grass = MakeMaterial({"grass"});
    auto Stone = MakeMaterial({"stone", 64, 64, CFloat2(0, 0), CFloat2(1, 1), Engine::MaterialFlagAdditive});
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Target()->AddQuad(Rect(0, 0, 10, 10), Stone, colorWhite());
    // Grass was bound before, but stone has replaced it, so it has to be sent a second time.
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    // Flags are those of the material when the draw was added.
    Grass->SetFlags(Engine::MaterialFlagAdditiveAlpha);
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    // Put back before the flush on purpose: if the flags were read while flushing, the last two
    // draws would look alike and three SetMaterial calls would be sent instead of four.
    Grass->SetFlags(Engine::MaterialFlagNone);
    Flush();
    EXPECT_THAT(CallsStartingWith({"SetMaterial"}),
                ElementsAre("SetMaterial(grass, 0)", "SetMaterial(stone, 1)", "SetMaterial(grass, 0)",
                            "SetMaterial(grass, 2)"));
    // A repeated or changed material affects the state calls; each of the four quads still gets
    // its own draw.
    EXPECT_EQ(CallsStartingWith({"DrawIndexed"}).size(), 4u);
}

// Nothing may be assumed to be still bound from the flush before, and flushing does not empty the
// queue, so the same calls come out twice.
TEST_F(RenderTargetTest, EveryFlushBindsEverythingAgainAndKeepsTheRecords)
{
    auto Grass = MakeMaterial({"grass"});
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Flush();
    const std::map<std::string, size_t> First = FlushCallCounts();
    Flush();
    EXPECT_EQ(FlushCallCounts(), First);
    // Begin, declaration, vertex buffer, index buffer, material, transformation, draw and end make
    // eight.
    EXPECT_EQ(FlushCalls().size(), 8u);
}

TEST_F(RenderTargetTest, EmptyQueueStillBeginsAndEndsTheScene)
{
    // Compared with the full call list, not the filtered one, so an upload for the empty queue
    // would fail the test too.
    Flush();
    EXPECT_THAT(m_Renderer.GetCalls(), ElementsAre("BeginScene", "EndScene"));
}

TEST_F(RenderTargetTest, DeclarationChangeRebindsTheVertexBufferOnlyWhenTheStrideChanges)
{
    auto Grass = MakeMaterial({"grass"});
    // Position and normal: 24 bytes like the quad; position and colour: 16.
    Engine::CGeometry Normals(3, 3, false, false, true, Engine::RenderMode::TriangleList);
    Engine::CGeometry Coloured(3, 3, true, false, false, Engine::RenderMode::TriangleList);
    // The missing rebind expected below means something only if both layouts really have the same
    // stride.
    ASSERT_EQ(Normals.GetStride(), 24u);

    // The quad's layout is registered on first use, after the two geometries have taken decl0 and
    // decl1, and so becomes decl2. Adding the quad before making them would change the expected
    // numbers.
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Target()->AddGeometry(Normals, Grass);
    Target()->AddGeometry(Coloured, Grass);
    Flush();
    EXPECT_THAT(CallsStartingWith({"SetVertexDeclaration", "SetVertexBuffer", "SetIndexBuffer", "DrawIndexed"}),
                ElementsAre("SetVertexDeclaration(decl2)", "SetVertexBuffer(vb0, 0, 24)", "SetIndexBuffer(ib0)",
                            "DrawIndexed(2, 0, 0, 4, 0, 4) 2 primitives", "SetVertexDeclaration(decl0)",
                            "DrawIndexed(1, 4, 0, 3, 4, 3) 1 primitives", "SetVertexDeclaration(decl1)",
                            "SetVertexBuffer(vb0, 0, 16)", "DrawIndexed(1, 11, 0, 3, 7, 3) 1 primitives"));
    // The 16-byte vertices start on a whole 16-byte element after the 168
    // bytes before them, where the device will look for vertex 11.
    const Engine::CGeometryPage* pPage = Target()->GetGeometryBufferManager()->GetVertexPage(0);
    // 4 * 24 + 3 * 24 = 168 bytes come first, and 168 / 16 = 10.5 is rounded up to vertex 11,
    // leaving 8 bytes of padding. The total is 176 + 48 = 224 bytes.
    EXPECT_EQ(pPage->m_Data.GetSize(), 11u * 16 + 3 * 16);
}

TEST_F(RenderTargetTest, DrawKeepsTheTransformationInForceWhenItWasAdded)
{
    auto Grass = MakeMaterial({"grass"});
    Maths::CTransformation Own;
    Own.SetTranslationMatrix(CFloat3(1.0f, 0.0f, 0.0f));
    Maths::CTransformation View;
    View.SetTranslationMatrix(CFloat3(0.0f, 2.0f, 0.0f));
    Maths::CTransformation Projection;
    Projection.ScaleX(2.0f);
    Target()->SetViewTransformation(View);
    Target()->SetProjectionTransformation(Projection);

    // Own is multiplied onto the current top and the result put in its place, so it applies to
    // draws added before the pop.
    Maths::CTransformation Top = Target()->PushTransformation();
    Top *= Own;
    Target()->SetTransformation(Top);
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    // Popped before the flush, so the first quad can keep Own only if the transformation was
    // stored when it was added.
    Target()->PopTransformation();
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Flush();

    // Only the transformation changes between the two: each draw follows its
    // own SetTransform, and nothing else is sent again.
    EXPECT_THAT(CallsStartingWith({"SetTransform", "DrawIndexed"}),
                ElementsAre("SetTransform", "DrawIndexed(2, 0, 0, 4, 0, 4) 2 primitives", "SetTransform",
                            "DrawIndexed(2, 4, 0, 4, 4, 4) 2 primitives"));
    // The eight calls of a single quad, plus one more transformation and one more draw.
    EXPECT_EQ(FlushCalls().size(), 10u);
    // Model, then view, then projection: x + 1 then y + 2, then x doubled.
    const std::vector<Maths::CTransformation>& Sent = m_Renderer.GetTransforms();
    // The elements are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(Sent.size(), 2u);
    EXPECT_EQ(Sent[0][0], 2.0f);
    // Elements 12 and 13 hold the translation. (0 + 1) * 2 = 2 shows that the projection's scale
    // comes after the move; the other way round x would be 0 * 2 + 1 = 1.
    EXPECT_EQ(Sent[0][12], 2.0f);
    EXPECT_EQ(Sent[0][13], 2.0f);
    // The second quad was added after the pop, so the shift by Own is gone while the view's y + 2
    // remains.
    EXPECT_EQ(Sent[1][12], 0.0f);
    EXPECT_EQ(Sent[1][13], 2.0f);
}

TEST_F(RenderTargetTest, PoppingTheBaseTransformationIsRefused)
{
    Maths::CTransformation Moved;
    Moved.SetTranslationMatrix(CFloat3(3.0f, 4.0f, 0.0f));
    Target()->SetTransformation(Moved);
    Target()->PopTransformation();
    // The report carries the text of the failed condition, so rewording that condition breaks this
    // check.
    EXPECT_TRUE(m_Reports.Contains("m_TransformationStack.size() > 1"));
    // The refused pop must leave the base entry and its value in place.
    EXPECT_EQ(Target()->GetTransformation().GetTranslation().x, 3.0f);
    // The stack still works afterwards.
    Target()->PushTransformation();
    Target()->SetTransformation(Maths::CTransformation());
    Target()->PopTransformation();
    // The identity was set on the pushed entry; popping it brings back the base translation of (3,
    // 4).
    EXPECT_EQ(Target()->GetTransformation().GetTranslation().y, 4.0f);
}

TEST_F(RenderTargetTest, QuadUVsAreShiftedByHalfATexel)
{
    // 256 x 128 texture: half a texel is 1/512 across and 1/256 down.
    auto Tile = MakeMaterial({"tile", 256, 128, CFloat2(0.25f, 0.5f), CFloat2(0.75f, 1.0f)});
    Target()->AddQuad(Rect(0, 0, 64, 32), Tile, colorWhite());
    const float tx = 1.0f / 512.0f;
    const float ty = 1.0f / 256.0f;
    // All these values are sums of powers of two, exact in a float, so they can be compared
    // without a tolerance. Vertices run top left, top right, bottom left, bottom right.
    EXPECT_EQ(QuadUV(0), CFloat2(0.25f + tx, 0.5f + ty));
    EXPECT_EQ(QuadUV(1), CFloat2(0.75f + tx, 0.5f + ty));
    EXPECT_EQ(QuadUV(2), CFloat2(0.25f + tx, 1.0f + ty));
    EXPECT_EQ(QuadUV(3), CFloat2(0.75f + tx, 1.0f + ty));
    // The shift is applied to the UVs alone; the positions stay on the rectangle's corners.
    EXPECT_EQ(ReadVertex<CFloat3>(3, 24, 0).x, 64.0f);
    EXPECT_EQ(ReadVertex<CFloat3>(2, 24, 0).y, 32.0f);
}

TEST_F(RenderTargetTest, TextureWithoutASizeGivesNoShift)
{
    // Not created yet: no texel to take half of, and no division by zero.
    auto Pending = MakeMaterial({"pending", 0, 0, CFloat2(0.25f, 0.5f), CFloat2(0.75f, 1.0f)});
    Target()->AddQuad(Rect(0, 0, 64, 32), Pending, colorWhite());
    EXPECT_EQ(QuadUV(0), CFloat2(0.25f, 0.5f));
    EXPECT_EQ(QuadUV(3), CFloat2(0.75f, 1.0f));
}

TEST_F(RenderTargetTest, ClippedQuadCutsTheUVsInProportion)
{
    // The default UVs cover the whole texture, so the expected values are plain fractions of the
    // image: 50 / 100 = 0.5 and 75 / 100 = 0.75. The half texel is added after the cut.
    auto Tile = MakeMaterial({"tile", 256, 128});
    // The right half of the top three quarters of a 100 x 100 image.
    Target()->AddQuad(Rect(0, 0, 100, 100), Rect(50, 0, 100, 75), Tile, colorWhite());
    const float tx = 1.0f / 512.0f;
    const float ty = 1.0f / 256.0f;
    EXPECT_EQ(QuadUV(0), CFloat2(0.5f + tx, 0.0f + ty));
    EXPECT_EQ(QuadUV(3), CFloat2(1.0f + tx, 0.75f + ty));
    // The positions come from the clip rectangle, not from the full one.
    EXPECT_EQ(ReadVertex<CFloat3>(0, 24, 0).x, 50.0f);
    EXPECT_EQ(ReadVertex<CFloat3>(3, 24, 0).y, 75.0f);
}

TEST_F(RenderTargetTest, CornerQuadIsATriangleListWithoutShift)
{
    auto Tile = MakeMaterial({"tile", 256, 128, CFloat2(0.25f, 0.5f), CFloat2(0.75f, 1.0f)});
    // Same corner order as a rectangle: top left, top right, bottom left, bottom right, here
    // slightly turned.
    const CFloat2 Corners[4] = {CFloat2(0, 0), CFloat2(10, 2), CFloat2(-2, 10), CFloat2(8, 12)};
    Target()->AddQuad(Corners, Tile, CColor(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(QuadUV(0), CFloat2(0.25f, 0.5f));
    EXPECT_EQ(QuadUV(1), CFloat2(0.75f, 0.5f));
    EXPECT_EQ(QuadUV(2), CFloat2(0.25f, 1.0f));
    EXPECT_EQ(QuadUV(3), CFloat2(0.75f, 1.0f));
    EXPECT_EQ(ReadVertex<CFloat3>(2, 24, 0).x, -2.0f);
    // Alpha 0.5 gives 127.5, cut to 0x7f; red is full, green and blue are zero.
    EXPECT_EQ(QuadColor(3), 0x7fff0000u);
    Flush();
    EXPECT_THAT(CallsStartingWith({"DrawIndexed"}), ElementsAre("DrawIndexed(1, 0, 0, 4, 0, 6) 2 primitives"));
    // Six 16-bit indices, counted from the draw's first vertex. Both triangles, 0 1 2 and 1 3 2,
    // wind the same way, so culling would treat them alike.
    uint16_t aIndices[6] = {};
    Target()->GetGeometryBufferManager()->GetIndexPage(0)->m_Data.CopyTo(aIndices, 0, sizeof(aIndices));
    EXPECT_THAT(aIndices, ElementsAre(0, 1, 2, 1, 3, 2));
}

TEST_F(RenderTargetTest, ColoursArePackedAsAARRGGBBWithTruncation)
{
    struct SCase
    {
        CColor m_Color;
        uint32_t m_uPacked;
    };
    const SCase Cases[] = {
        {CColor(1.0f, 1.0f, 1.0f, 1.0f), 0xffffffffu},
        {CColor(0.0f, 0.0f, 0.0f, 0.0f), 0x00000000u},
        // 127.5 -> 127, 63.75 -> 63, 254.745 -> 254.
        {CColor(1.0f, 0.5f, 0.25f, 0.999f), 0xfeff7f3fu},
        {CColor(0.0f, 0.0f, 1.0f, 0.5f), 0x7f0000ffu},
        // Out of range channels stay inside their own byte.
        {CColor(2.0f, -1.0f, 0.5f, 1.0f), 0xffff007fu},
    };
    auto Grass = MakeMaterial({"grass"});
    for (const SCase& Case : Cases)
    {
        // The packing is checked by itself first and then through a quad, which must store the
        // same value in all four vertices.
        EXPECT_EQ(Engine::PackColor(Case.m_Color), Case.m_uPacked) << std::hex << Case.m_uPacked;
        // Without this each new quad would follow the earlier ones, and QuadColor would go on
        // reading the first case's colour.
        Target()->Clear();
        Target()->AddQuad(Rect(0, 0, 1, 1), Grass, Case.m_Color);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(QuadColor(i), Case.m_uPacked) << std::hex << Case.m_uPacked;
    }
}

TEST_F(RenderTargetTest, LinesDrawUntexturedWithoutAMaterial)
{
    auto Grass = MakeMaterial({"grass"});
    Target()->AddLine(CFloat3(0, 0, 0), CFloat3(10, 5, 1), colorRed());
    Target()->AddLine(CFloat3(1, 1, 0), CFloat3(2, 2, 0), colorRed());
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    Target()->AddLine(CFloat3(0, 0, 0), CFloat3(10, 5, 1), colorRed());
    // The two lines fill 4 * 16 = 64 bytes, so the 24-byte quad starts at vertex 3 (byte 72) and
    // ends at byte 168; the last line starts at vertex 11 (byte 176). Indices need no such
    // rounding and start at 0, 2, 4 and 8.
    Flush();
    // The first line binds "no material" even though the record it is
    // compared with has none either.
    EXPECT_THAT(CallsStartingWith({"SetMaterial", "DrawIndexed"}),
                ElementsAre("SetMaterial(none, 0)", "DrawIndexed(4, 0, 0, 2, 0, 2) 1 primitives",
                            "DrawIndexed(4, 2, 0, 2, 2, 2) 1 primitives", "SetMaterial(grass, 0)",
                            "DrawIndexed(2, 3, 0, 4, 4, 4) 2 primitives", "SetMaterial(none, 0)",
                            "DrawIndexed(4, 11, 0, 2, 8, 2) 1 primitives"));
    // Line vertices are 16 bytes, position and colour without a UV. Vertex 1 is the end point of
    // the first line.
    EXPECT_EQ(ReadVertex<CFloat3>(1, 16, 0).z, 1.0f);
    EXPECT_EQ(ReadVertex<uint32_t>(1, 16, 12), 0xffff0000u);
    // A line without a material is normal use and must not be reported, unlike a quad with an
    // invalid one.
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(RenderTargetTest, InvalidMaterialIsReportedAndTheQuadDrawsUntextured)
{
    Engine::CTypedResourceHandle<Engine::CMaterial> None;
    Target()->AddQuad(Rect(0, 0, 10, 10), None, colorWhite());
    const CFloat2 Corners[4] = {CFloat2(0, 0), CFloat2(1, 0), CFloat2(0, 1), CFloat2(1, 1)};
    Target()->AddQuad(Corners, None, colorWhite());
    // One report for each AddQuad, made when the quad is added and not when it is flushed.
    EXPECT_EQ(m_Reports.GetCount(), 2u);
    EXPECT_TRUE(m_Reports.Contains("_pMaterial.IsValidHandle()"));
    // With no material to take UVs from, even the bottom right corner gets zero.
    EXPECT_EQ(QuadUV(3), CFloat2(0.0f, 0.0f));
    Flush();
    // Two untextured quads in a row share one binding of "no material".
    EXPECT_THAT(CallsStartingWith({"SetMaterial"}), ElementsAre("SetMaterial(none, 0)"));
    EXPECT_EQ(CallsStartingWith({"DrawIndexed"}).size(), 2u);
}

TEST_F(RenderTargetTest, RecordsTheRendererCannotDescribeOrDrawAreReportedAndTheRestDrawn)
{
    auto Grass = MakeMaterial({"grass"});
    // Made without a renderer: its layout was never registered.
    Engine::CGeometry Unregistered(nullptr, 3, 3, true, true, false, Engine::RenderMode::TriangleList);
    Engine::CGeometry Odd(3, 3, true, true, false, Engine::RenderMode::Value(7));
    // Drops anything reported while the geometries were made, so the reports checked below come
    // from adding and flushing.
    m_Reports.Clear();

    Target()->AddGeometry(Unregistered, Grass);
    Target()->AddGeometry(Odd, Grass);
    Target()->AddQuad(Rect(0, 0, 10, 10), Grass, colorWhite());
    // The unregistered geometry is not drawn but keeps its three vertices and indices, so the next
    // draw starts at 3 and the quad at 6. The unknown mode is still sent, with 0 primitives.
    Flush();
    EXPECT_TRUE(m_Reports.Contains("_declarationID.IsValid()"));
    EXPECT_TRUE(m_Reports.Contains("Unkown render mode"));
    EXPECT_THAT(CallsStartingWith({"DrawIndexed"}),
                ElementsAre("DrawIndexed(7, 3, 0, 3, 3, 3) 0 primitives", "DrawIndexed(2, 6, 0, 4, 6, 4) 2 primitives"));
}
} // namespace

// Boxes in pixels of the 1024 x 768 target (the projection maps them to
// clip space as the cameras do): outside only when no point of the box comes
// within two pixels of the viewport, and never when that cannot be told.
TEST_F(RenderTargetTest, BoxesAreOutsideOnlyWhenWhollyBeyondTheViewportAndItsMargin)
{
    // The projection and every box below are written for this size.
    ASSERT_EQ(Target()->GetSize(), CUInt2(1024, 768));
    // Maps x 0..1024 to -1..1 and y 0..768 to 1..-1, so pixel (0, 0) is the top left corner of
    // clip space and y is flipped.
    Maths::CTransformation Pixels;
    Pixels[0] = 2.0f / 1024.0f;
    Pixels[5] = -2.0f / 768.0f;
    Pixels[12] = -1.0f;
    Pixels[13] = 1.0f;
    Target()->SetProjectionTransformation(Pixels);
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* m_szLabel;
        CFloat3 m_Min, m_Max;
        bool m_bOutside;
    };
    // With the margin the viewport reaches from -2 to 1026 across and from -2 to 770 down: a box
    // ending at x = -1 is kept, one ending at -3 is outside. Being beyond a single edge is enough.
    // Empty, infinite and NaN boxes give false, so a doubtful drawing is kept and not lost.
    const SCase Cases[] = {
        {"inside", {100, 100, 0}, {200, 150, 0}, false},
        {"across the left edge", {-50, 100, 0}, {10, 150, 0}, false},
        {"covering the viewport", {-5000, -5000, -1}, {5000, 5000, 1}, false},
        {"one pixel left, within the margin", {-60, 100, 0}, {-1, 150, 0}, false},
        {"three pixels left", {-60, 100, 0}, {-3, 150, 0}, true},
        {"three pixels right", {1027, 100, 0}, {1100, 150, 0}, true},
        {"one pixel right", {1025, 100, 0}, {1100, 150, 0}, false},
        {"three pixels above", {100, -90, 0}, {200, -3, 0}, true},
        {"three pixels below", {100, 771, 0}, {200, 900, 0}, true},
        {"beside it, over every row", {2000, -5000, 0}, {2100, 5000, 0}, true},
        {"a point outside", {-10, -10, 0}, {-10, -10, 0}, true},
        {"depth does not matter", {-60, 100, -1000}, {-3, 150, 1000}, true},
        {"empty (min above max)", {300, 300, 0}, {200, 200, 0}, false},
        {"infinite", {-Inf, 100, 0}, {-3, 150, 0}, false},
        {"not a number", {NaN, 100, 0}, {-3, 150, 0}, false},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(Target()->IsOutside(Case.m_Min, Case.m_Max), Case.m_bOutside) << Case.m_szLabel;

    // The drawing's own transformation counts: a quarter turn about the
    // origin takes the box at x 100..200, y 10..20 to x -20..-10, above the
    // left edge's rows; moved right it comes back in.
    Maths::CTransformation Turn;
    Turn.SetRotationZ(1.5707964f);
    Target()->PushTransformation();
    Target()->SetTransformation(Turn);
    const CFloat3 Min(100, 10, 0), Max(200, 20, 0);
    // Turned, the box ends at x = -10, beyond the margin; unturned, the same numbers would lie
    // well inside.
    EXPECT_TRUE(Target()->IsOutside(Min, Max));
    Maths::CTransformation TurnAndMove = Turn;
    // The move applies after the turn: x -20..-10 becomes -5..5, across the left edge, and y
    // 100..200 becomes 400..500.
    TurnAndMove.Translate(15.0f, 300.0f, 0.0f);
    Target()->SetTransformation(TurnAndMove);
    EXPECT_FALSE(Target()->IsOutside(Min, Max));
    // Brings the base transformation back, so the next box is in plain pixels again.
    Target()->PopTransformation();

    // A projection that divides by w is left to the device.
    Maths::CTransformation Dividing = Pixels;
    // Makes w depend on x: at x = -60 it is 1 - 0.06 = 0.94 instead of 1.
    Dividing[3] = 0.001f;
    Target()->SetProjectionTransformation(Dividing);
    // The same box as "three pixels left", which was outside under the plain projection.
    EXPECT_FALSE(Target()->IsOutside(CFloat3(-60, 100, 0), CFloat3(-3, 150, 0)));
}
