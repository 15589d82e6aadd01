/*
 * Checks the path of a mesh from its own vertex and index data to the device. A geometry picks a
 * layout from its optional members. Adding it to a render target copies the data into shared
 * vertex and index pages and records a batch with page numbers and first positions, and a flush
 * uploads the pages and binds them. Clear starts a frame again at the first page. The renderer
 * logs device calls as text, and the vertex and index streams roll over to new pages independently
 * of each other.
 */
#include "engine/render/Geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/GeometryBuffer.h"
#include "tests/engine/render/RenderFixture.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Engine::CGeometry;
using Engine::CGeomertryBufferManager;
namespace Mode = Engine::RenderMode;

class GeometryTest : public RenderTest::RenderFixture
{
protected:
    // A mesh of the quad layout (24-byte vertices) of the given size.
    CGeometry Mesh(uint32_t _uVertices, uint32_t _uIndices)
    {
        // The three flags are colour, UVs and normals. A position of 12 bytes, a colour of 4 and a
        // UV of 8 make the 24.
        return CGeometry(_uVertices, _uIndices, true, true, false, Mode::TriangleList);
    }
    CGeomertryBufferManager* Pages() { return Target()->GetGeometryBufferManager(); }
    const Engine::CRenderTarget::CMaterialBatch& Batch(size_t _Index)
    {
        return Target()->GetBatches()[_Index];
    }
};

TEST_F(GeometryTest, LayoutsPlaceTheOptionalMembersInOrder)
{
    struct SCase
    {
        bool m_bColor, m_bUVs, m_bNormals;
        uint32_t m_uStride;
        uint8_t m_uColor, m_uUV, m_uNormal;
    };
    // A stride is 12 bytes of position plus 4 for colour, 8 for UVs and 12 for normals, in that
    // order. With all three, UVs start at 12 + 4 = 16 and normals at 16 + 8 = 24. An absent member
    // has offset 0, which is also where the position lies, so the Has methods must be asked first.
    const SCase Cases[] = {
        {false, false, false, 12, 0, 0, 0}, {true, false, false, 16, 12, 0, 0},
        {false, true, false, 20, 0, 12, 0},  {true, true, false, 24, 12, 16, 0},
        {false, false, true, 24, 0, 0, 12},  {true, false, true, 28, 12, 0, 16},
        {false, true, true, 32, 0, 12, 20},  {true, true, true, 36, 12, 16, 24},
    };
    for (const SCase& Case : Cases)
    {
        CGeometry Geometry(3, 6, Case.m_bColor, Case.m_bUVs, Case.m_bNormals, Mode::TriangleList);
        const std::string strCase = std::to_string(Case.m_uStride) + " bytes";
        EXPECT_EQ(Geometry.GetStride(), Case.m_uStride) << strCase;
        EXPECT_EQ(Geometry.GetColorOffset(), Case.m_uColor) << strCase;
        EXPECT_EQ(Geometry.GetUVOffset(), Case.m_uUV) << strCase;
        EXPECT_EQ(Geometry.GetNormalOffset(), Case.m_uNormal) << strCase;
        EXPECT_EQ(Geometry.HasVertexColor(), Case.m_bColor) << strCase;
        EXPECT_EQ(Geometry.HasUVs(), Case.m_bUVs) << strCase;
        EXPECT_EQ(Geometry.HasNormals(), Case.m_bNormals) << strCase;
        EXPECT_EQ(Geometry.GetVertexCount(), 3u) << strCase;
        EXPECT_EQ(Geometry.GetIndexCount(), 6u) << strCase;
        EXPECT_EQ(Geometry.GetVertexData().GetSize(), 3u * Case.m_uStride) << strCase;
        Engine::CVertexDeclaration* pDeclaration = m_Renderer.GetVertexDeclaration(Geometry.GetDeclarationID());
        ASSERT_NE(pDeclaration, nullptr) << strCase;
        EXPECT_EQ(pDeclaration->GetStride(), Case.m_uStride) << strCase;
    }
    // Every combination is its own layout.
    EXPECT_EQ(CallsStartingWith({"CreateVertexDeclaration"}).size(), 8u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(GeometryTest, EqualLayoutsShareADeclaration)
{
    // Counts and draw modes differ on purpose: the declaration depends on the members alone.
    CGeometry Quad(4, 4, true, true, false, Mode::TriangleStrip);
    CGeometry Skin(100, 300, true, true, false, Mode::TriangleList);
    CGeometry ColourOnly(2, 2, true, false, false, Mode::LineList);
    EXPECT_EQ(Quad.GetDeclarationID(), Skin.GetDeclarationID());
    EXPECT_NE(Quad.GetDeclarationID(), ColourOnly.GetDeclarationID());
    EXPECT_EQ(CallsStartingWith({"CreateVertexDeclaration"}).size(), 2u);
}

TEST_F(GeometryTest, AccessorsWriteTheirMemberOfTheRightVertex)
{
    CGeometry Geometry(3, 3, true, true, false, Mode::TriangleList);
    Geometry.GetPosition(2) = CFloat3(1.0f, 2.0f, 3.0f);
    Geometry.GetColor(2) = 0x80402010u;
    Geometry.GetUV(2) = CFloat2(0.5f, 0.25f);
    Geometry.GetIndex(1) = 7;

    const Base::CBuffer& Data = Geometry.GetVertexData();
    float afPosition[3];
    // Vertex 2 starts at 2 * 24 = 48. Its colour follows at 48 + 12 = 60 and its UV at 60 + 4 =
    // 64.
    Data.CopyTo(afPosition, 48, sizeof(afPosition));
    EXPECT_THAT(afPosition, ElementsAre(1.0f, 2.0f, 3.0f));
    uint32_t uColor = 0;
    Data.CopyTo(&uColor, 60, 4);
    EXPECT_EQ(uColor, 0x80402010u);
    float afUV[2];
    Data.CopyTo(afUV, 64, sizeof(afUV));
    EXPECT_THAT(afUV, ElementsAre(0.5f, 0.25f));
    uint16_t uIndex = 0;
    // Indices are 16 bits wide, so index 1 sits at byte 2.
    Geometry.GetIndexData().CopyTo(&uIndex, 2, 2);
    EXPECT_EQ(uIndex, 7u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    Geometry.Resize(5, 9);
    EXPECT_EQ(Geometry.GetVertexCount(), 5u);
    EXPECT_EQ(Geometry.GetIndexCount(), 9u);
}

TEST_F(GeometryTest, MissingMembersAndBadIndicesAreReportedWithoutTouchingTheData)
{
    CGeometry Plain(2, 2, false, false, false, Mode::LineList);
    Plain.GetPosition(0) = CFloat3(1.0f, 1.0f, 1.0f);
    // Taken after a valid write, so the comparison has nonzero bytes to lose.
    const Base::CBuffer Before = Plain.GetVertexData();

    struct SCase
    {
        const char* m_szReport;
        std::function<void()> m_Write;
    };
    // With two vertices and two indices, 2 is the first index past the end. The accessors return
    // references, so a refused one still has to give the caller something to write to that is not
    // the mesh's data.
    const SCase Cases[] = {
        {"m_Flags & GeometryFlags::HasVertexColor", [&] { Plain.GetColor(0) = 0xffffffffu; }},
        {"m_Flags & GeometryFlags::HasUVs", [&] { Plain.GetUV(0) = CFloat2(9.0f, 9.0f); }},
        {"m_Flags & GeometryFlags::HasNormals", [&] { Plain.GetNormal(0) = CFloat3(9.0f, 9.0f, 9.0f); }},
        {"_index < GetVertexCount()", [&] { Plain.GetPosition(2) = CFloat3(9.0f, 9.0f, 9.0f); }},
        {"_index < GetIndexCount()", [&] { Plain.GetIndex(2) = 9; }},
    };
    for (const SCase& Case : Cases)
    {
        // Without this a report from an earlier row could satisfy a later one.
        m_Reports.Clear();
        Case.m_Write();
        EXPECT_TRUE(m_Reports.Contains(Case.m_szReport)) << Case.m_szReport;
        EXPECT_EQ(Plain.GetVertexData(), Before) << Case.m_szReport;
    }
}

TEST_F(GeometryTest, FirstAdditionOfAFrameStartsAtTheFirstPage)
{
    auto Grass = MakeMaterial({"grass"});
    // 10,000 vertices take 240,000 of the page's 262,144 bytes. The next 24,000 do not fit, which
    // makes the second page that the following frame must not start on.
    Target()->AddGeometry(Mesh(10000, 10), Grass);
    Target()->AddGeometry(Mesh(1000, 10), Grass);
    ASSERT_EQ(Pages()->GetVertexPageCount(), 2u);

    Target()->Clear();
    m_Renderer.ClearCalls();
    Target()->AddGeometry(Mesh(3, 3), Grass);
    EXPECT_EQ(Batch(0).m_VertexPage, 0);
    EXPECT_EQ(Batch(0).m_FirstVertex, 0);
    EXPECT_EQ(Batch(0).m_IndexPage, 0);
    EXPECT_EQ(Batch(0).m_FirstIndex, 0);
    // The device buffers are kept from frame to frame.
    EXPECT_TRUE(CallsStartingWith({"Create"}).empty());
}

TEST_F(GeometryTest, AdditionThatDoesNotFitGoesToTheStartOfTheNextPage)
{
    auto Grass = MakeMaterial({"grass"});
    // 240,000 bytes of vertices leave 22,144 in the first page; 24,000 more
    // do not fit. 16,000 indices leave 768 bytes; 400 more do not fit.
    Target()->AddGeometry(Mesh(10000, 16000), Grass);
    Target()->AddGeometry(Mesh(1000, 400), Grass);
    Target()->AddGeometry(Mesh(100, 30), Grass);
    ASSERT_EQ(Target()->GetBatches().GetSize(), 3u);
    EXPECT_EQ(Batch(1).m_VertexPage, 1);
    EXPECT_EQ(Batch(1).m_FirstVertex, 0);
    EXPECT_EQ(Batch(1).m_IndexPage, 1);
    EXPECT_EQ(Batch(1).m_FirstIndex, 0);
    // The third mesh continues behind the second on page 1. It does not go back to fill the gap on
    // page 0.
    EXPECT_EQ(Batch(2).m_VertexPage, 1);
    EXPECT_EQ(Batch(2).m_FirstVertex, 1000);
    EXPECT_EQ(Batch(2).m_IndexPage, 1);
    EXPECT_EQ(Batch(2).m_FirstIndex, 400);
    // The unused end of a page is not padded, so the size is what was written.
    EXPECT_EQ(Pages()->GetVertexPage(0)->m_Data.GetSize(), 240000u);

    m_Renderer.ClearCalls();
    Target()->Flush();
    // Batches 1 and 2 share both pages, so the three batches need two bindings per stream.
    EXPECT_THAT(CallsStartingWith({"SetVertexBuffer", "SetIndexBuffer"}),
                ElementsAre("SetVertexBuffer(vb0, 0, 24)", "SetIndexBuffer(ib0)", "SetVertexBuffer(vb1, 0, 24)",
                            "SetIndexBuffer(ib1)"));
}

TEST_F(GeometryTest, PageRollsOverOnlyForTheStreamThatIsFull)
{
    auto Grass = MakeMaterial({"grass"});
    // 2,730 quads fill 262,080 bytes of the vertex page; the next one rolls
    // over while its indices still fit the first index page.
    for (int i = 0; i < 2731; ++i)
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(1, 1)), Grass, colorWhite());
    // The 2,731st quad. At 4 * 24 = 96 bytes each, the first 2,730 leave 64 bytes free, too few
    // for one more.
    const auto& Last = Batch(2730);
    EXPECT_EQ(Last.m_VertexPage, 1);
    EXPECT_EQ(Last.m_FirstVertex, 0);
    EXPECT_EQ(Last.m_IndexPage, 0);
    // Four indices per quad come to 10,920 before this one, or 21,840 of the 32,768 bytes.
    EXPECT_EQ(Last.m_FirstIndex, 2730 * 4);

    m_Renderer.ClearCalls();
    Target()->Flush();
    // The index buffer and the material stay bound across the change of vertex page, so neither is
    // set again.
    EXPECT_THAT(CallsStartingWith({"SetVertexBuffer", "SetIndexBuffer", "SetMaterial"}),
                ElementsAre("SetVertexBuffer(vb0, 0, 24)", "SetIndexBuffer(ib0)", "SetMaterial(grass, 0)",
                            "SetVertexBuffer(vb1, 0, 24)"));
}

TEST_F(GeometryTest, MeshLargerThanAPageIsRefusedAndReportedOncePerTarget)
{
    auto Grass = MakeMaterial({"grass"});
    // A second target, to show that the report is held back per target and not for the whole
    // renderer.
    Engine::CViewport* pGui = m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, 1024, 768});
    // 11,000 vertices are 264,000 bytes; 16,385 indices are 32,770 bytes.
    CGeometry TooManyVertices = Mesh(11000, 3);
    CGeometry TooManyIndices = Mesh(3, 16385);
    // 10,922 vertices are 262,128 bytes, the largest whole number that fits. 16,384 indices fill
    // the 32,768 bytes exactly.
    CGeometry Fits = Mesh(10922, 16384);
    m_Reports.Clear();

    Target()->AddGeometry(TooManyVertices, Grass);
    Target()->AddGeometry(TooManyIndices, Grass);
    Target()->AddGeometry(TooManyVertices, Grass);
    EXPECT_EQ(m_Reports.GetCount(), 1u);
    EXPECT_TRUE(m_Reports.Contains("Geometry larger than a geometry page is not drawn"));
    // A mesh is dropped whole even if one of its streams would have fitted.
    EXPECT_TRUE(Target()->GetBatches().IsEmpty());

    pGui->AddGeometry(TooManyIndices, Grass);
    EXPECT_EQ(m_Reports.GetCount(), 2u);

    // Exactly a page is fine, and the target goes on drawing.
    Target()->AddGeometry(Fits, Grass);
    ASSERT_EQ(Target()->GetBatches().GetSize(), 1u);
    EXPECT_EQ(Batch(0).m_VertexPage, 0);
    EXPECT_EQ(Pages()->GetVertexPage(0)->m_Data.GetSize(), 10922u * 24);
    EXPECT_EQ(m_Reports.GetCount(), 2u);
}

TEST_F(GeometryTest, RefusedDeviceBuffersDropTheDrawWithoutOverrunningAPage)
{
    auto Grass = MakeMaterial({"grass"});
    // From here the renderer refuses to make buffers, so not even a first page can be opened.
    m_Renderer.SetRefuseBuffers(true);
    Target()->AddGeometry(Mesh(3, 3), Grass);
    EXPECT_TRUE(Target()->GetBatches().IsEmpty());

    m_Renderer.SetRefuseBuffers(false);
    Target()->AddGeometry(Mesh(10000, 3), Grass);
    // Refusing again affects new buffers. The page opened by the previous addition stays in use.
    m_Renderer.SetRefuseBuffers(true);
    // No room left in the first page and no second page to be had.
    Target()->AddGeometry(Mesh(1000, 3), Grass);
    // Room left for this one.
    Target()->AddGeometry(Mesh(100, 3), Grass);
    ASSERT_EQ(Target()->GetBatches().GetSize(), 2u);
    // The dropped mesh took no room: this one begins straight after the first 10,000 vertices.
    EXPECT_EQ(Batch(1).m_FirstVertex, 10000);
    EXPECT_EQ(Pages()->GetVertexPageCount(), 1u);
    EXPECT_EQ(Pages()->GetVertexPage(0)->m_Data.GetSize(), 10100u * 24);
    // Unlike a mesh that is too large, a refused buffer is not reported as an assertion.
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(GeometryTest, FlushUploadsWhatTheFrameWrote)
{
    auto Grass = MakeMaterial({"grass"});
    CGeometry Triangle = Mesh(3, 3);
    Triangle.GetPosition(1) = CFloat3(4.0f, 5.0f, 6.0f);
    Triangle.GetIndex(2) = 2;
    Target()->AddGeometry(Triangle, Grass);
    Target()->Flush();

    // The recording buffers keep the uploaded bytes, so the test can compare what reached the
    // device with the mesh.
    auto* pVertices = Base::DynamicCast<Engine::CRecordingVertexBuffer>(Pages()->GetVertexPage(0)->m_pBuffer);
    auto* pIndices = Base::DynamicCast<Engine::CRecordingIndexBuffer>(Pages()->GetIndexPage(0)->m_pBuffer);
    ASSERT_NE(pVertices, nullptr);
    ASSERT_NE(pIndices, nullptr);
    EXPECT_EQ(pVertices->GetSize(), CGeomertryBufferManager::VertexPageSize);
    EXPECT_EQ(pIndices->GetSize(), CGeomertryBufferManager::IndexPageSize);
    // The device buffer is a whole page long, so the comparison is cut to the mesh's own 3 * 24 =
    // 72 bytes.
    Base::CBuffer Uploaded(pVertices->GetContents().GetData(), Triangle.GetVertexData().GetSize());
    EXPECT_EQ(Uploaded, Triangle.GetVertexData());
    // Three indices of two bytes each.
    Base::CBuffer UploadedIndices(pIndices->GetContents().GetData(), 6);
    EXPECT_EQ(UploadedIndices, Triangle.GetIndexData());
}

TEST_F(GeometryTest, ReleasedGeometryIsRebuiltOnDemand)
{
    auto Grass = MakeMaterial({"grass"});
    Target()->AddGeometry(Mesh(3, 3), Grass);
    m_Renderer.ClearCalls();
    Target()->ReleaseGeometry();
    // Which buffer goes first does not matter.
    EXPECT_THAT(m_Renderer.GetCalls(), UnorderedElementsAre("DestroyIndexBuffer(ib0)", "DestroyVertexBuffer(vb0)"));
    // -1 means that no page is open.
    EXPECT_EQ(Pages()->GetCurrentVertexPage(), -1);

    // The records made before the release have lost their pages; a flush
    // before the next frame's Clear skips them instead of reading freed buffers.
    m_Renderer.ClearCalls();
    Target()->Flush();
    // The scene is still opened and closed, but nothing is bound or drawn in between.
    EXPECT_THAT(m_Renderer.GetCalls(), ElementsAre("BeginScene", "EndScene"));

    Target()->Clear();
    Target()->AddGeometry(Mesh(3, 3), Grass);
    EXPECT_EQ(Batch(0).m_VertexPage, 0);
    // The numbering goes on at 1, which shows that new buffers were made instead of the destroyed
    // ones being used again.
    EXPECT_THAT(CallsStartingWith({"Create"}),
                ElementsAre("CreateVertexBuffer(262144) vb1", "CreateIndexBuffer(32768) ib1"));
}

TEST_F(GeometryTest, BufferWritePastTheEndIsRefused)
{
    Engine::CRecordingVertexBuffer Buffer(16, "vb");
    const uint8_t aBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Ends at 8 + 8 = 16, exactly the size. The next write would end at 17 and is refused whole,
    // not cut short.
    Buffer.Write(Base::CBuffer(aBytes, 8), 8);
    Buffer.Write(Base::CBuffer(aBytes, 8), 9);
    EXPECT_EQ(m_Reports.GetCount(), 1u);
    EXPECT_TRUE(m_Reports.Contains("_start + _data.GetSize() <= GetSize()"));
    Base::CBuffer Read;
    Buffer.Read(&Read);
    // The first half was not written and reads as zeros. The second half holds the first write
    // unshifted.
    const uint8_t aExpected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Read, Base::CBuffer(aExpected, 16));
}
} // namespace
