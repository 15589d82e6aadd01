#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/TextureAtlas.h"
#include "tests/engine/render/RenderFixture.h"

using Engine::CPixelRect;
using Engine::CRenderTexture;

namespace
{
std::string Describe(const CPixelRect& _Rect)
{
    return std::to_string(_Rect.x0) + " " + std::to_string(_Rect.y0) + " " + std::to_string(_Rect.x1) + " " +
           std::to_string(_Rect.y1);
}

std::string RectOf(const CRenderTexture& _Texture)
{
    const Engine::CUInt2& Position = _Texture.GetPosition();
    const Engine::CUInt2& Size = _Texture.GetSize();
    return Describe(CPixelRect{Position.x, Position.y, Position.x + Size.x, Position.y + Size.y});
}

// The application's scene and GUI viewports after the default one, so the
// first render texture takes target slot 3.
class RenderTextureTest : public RenderTest::RenderFixture
{
protected:
    RenderTextureTest()
    {
        m_Renderer.CreateViewport(CPixelRect{0, 0, 1024, 768});
        m_Renderer.CreateViewport(CPixelRect{0, 0, 1024, 768});
        m_Renderer.BeginFrame();
    }

    CRenderTexture* Request(uint32_t _uWidth, uint32_t _uHeight)
    {
        return m_Renderer.CreateRenderTexture(CPixelRect{0, 0, _uWidth, _uHeight});
    }

    const Engine::CMaterial* MaterialOf(const CRenderTexture* _pTexture) const
    {
        return _pTexture->GetMaterial().Get();
    }
};

TEST_F(RenderTextureTest, RequestsShareAnAtlasAndGetOneMaterialEach)
{
    m_Renderer.ClearCalls();
    CRenderTexture* pFirst = Request(100, 50);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_EQ(m_Renderer.GetAtlases().GetSize(), 1u);
    const Engine::CTexture* pAtlas = m_Renderer.GetAtlases()[0]->GetTexture().Get();
    ASSERT_NE(pAtlas, nullptr);
    EXPECT_EQ(pAtlas->GetName(), "Atlas0");
    EXPECT_EQ(pAtlas->GetDesc().m_Width, 1024u);
    EXPECT_EQ(pAtlas->GetUsage(), Engine::TextureUsage::RenderTarget);
    EXPECT_EQ(pFirst->GetTargetSlot(), 3);
    EXPECT_EQ(CallsStartingWith({"PushRenderTextureTarget"}), std::vector<std::string>{"PushRenderTextureTarget(3)"});

    // One free texel around every rectangle.
    EXPECT_EQ(RectOf(*pFirst), "1 1 101 51");
    const Engine::CMaterial* pMaterial = MaterialOf(pFirst);
    ASSERT_NE(pMaterial, nullptr);
    EXPECT_EQ(pMaterial->GetName(), "RenderMaterial3Material1");
    EXPECT_EQ(pMaterial->GetUVMin(), CFloat2(1.0f / 1024, 1.0f / 1024));
    EXPECT_EQ(pMaterial->GetUVMax(), CFloat2(101.0f / 1024, 51.0f / 1024));
    EXPECT_EQ(pMaterial->GetDiffuse().Get(), pAtlas);
    EXPECT_TRUE(pMaterial->IsValid());
    const auto Kept = pFirst->GetMaterial();

    // The second request of the frame re-aims the same render texture.
    CRenderTexture* pSecond = Request(100, 50);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(RectOf(*pSecond), "102 1 202 51");
    EXPECT_EQ(MaterialOf(pSecond)->GetName(), "RenderMaterial3Material2");
    EXPECT_EQ(Kept->GetUVMin(), CFloat2(1.0f / 1024, 1.0f / 1024));

    // A new frame gives every rectangle back: numbering and places repeat,
    // and a material still held is the one updated again.
    m_Renderer.BeginFrame();
    CRenderTexture* pAgain = Request(100, 50);
    EXPECT_EQ(RectOf(*pAgain), "1 1 101 51");
    EXPECT_EQ(pAgain->GetMaterial().Get(), Kept.Get());
    EXPECT_EQ(m_Renderer.GetAtlases()[0]->GetElementCount(), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(RenderTextureTest, FullAtlasLeadsToASecondOneThatLaterRequestsFind)
{
    CRenderTexture* pLarge = Request(1000, 1000);
    ASSERT_NE(pLarge, nullptr);
    CRenderTexture* pSecondAtlas = Request(100, 100);
    ASSERT_NE(pSecondAtlas, nullptr);
    ASSERT_EQ(m_Renderer.GetAtlases().GetSize(), 2u);
    EXPECT_EQ(m_Renderer.GetAtlases()[1]->GetTexture()->GetName(), "Atlas1");
    EXPECT_NE(pSecondAtlas, pLarge);
    EXPECT_EQ(pSecondAtlas->GetTargetSlot(), 4);
    EXPECT_EQ(MaterialOf(pSecondAtlas)->GetName(), "RenderMaterial4Material1");

    // The first atlas still refuses; the second takes it without a new texture.
    m_Renderer.ClearCalls();
    EXPECT_EQ(Request(100, 100), pSecondAtlas);
    EXPECT_EQ(m_Renderer.GetAtlases().GetSize(), 2u);
    EXPECT_TRUE(CallsStartingWith({"CreateTexture", "PushRenderTextureTarget"}).empty());
    EXPECT_EQ(MaterialOf(pSecondAtlas)->GetName(), "RenderMaterial4Material2");
}

TEST_F(RenderTextureTest, SizesNoAtlasCanHoldAreRefusedAlikeAndPlayGoesOn)
{
    // 1023 passes a bare size check but not with its border; 1024 and more
    // fail both: all are refused the same way, without making an atlas that
    // would refuse them too, and without ending the program.
    TestSupport::CFatalThrows Fatal;
    const Engine::CUInt2 Refused[] = {{1023, 10}, {10, 1023}, {1024, 10}, {10, 1024},
                                      {1024, 1024}, {5000, 1}, {0, 10}, {10, 0}};
    for (const Engine::CUInt2& Size : Refused)
    {
        SCOPED_TRACE(testing::Message() << Size.x << " x " << Size.y);
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Request(Size.x, Size.y), nullptr);
        EXPECT_TRUE(Reports.Contains("The render texture is empty or larger than an atlas can hold"));
        EXPECT_TRUE(m_Renderer.GetAtlases().IsEmpty());
    }
    EXPECT_NE(Request(1022, 1022), nullptr);
}

// Drawing at (0, 0) lands on the rectangle's corner of the atlas: the whole
// atlas is the projection, offset by the rectangle's place.
TEST_F(RenderTextureTest, DrawingStartsAtTheRectangleCorner)
{
    Request(100, 50);
    CRenderTexture* pTexture = Request(30, 20);
    const Maths::CTransformation& Combined = pTexture->GetTransformation();
    CFloat3 Clip;
    Combined.TransformPoint(&Clip, CFloat3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Clip.x, 2.0f * 102.0f / 1024.0f - 1.0f);
    EXPECT_FLOAT_EQ(Clip.y, 1.0f - 2.0f * 1.0f / 1024.0f);
    Combined.TransformPoint(&Clip, CFloat3(30.0f, 20.0f, 0.0f));
    EXPECT_FLOAT_EQ(Clip.x, 2.0f * 132.0f / 1024.0f - 1.0f);
    EXPECT_FLOAT_EQ(Clip.y, 1.0f - 2.0f * 21.0f / 1024.0f);
}

// Each frame the atlases are emptied and cleared, and their draws replayed
// before any viewport's, so the viewports can show them.
TEST_F(RenderTextureTest, FrameClearsAtlasesAndFlushesThemFirst)
{
    CRenderTexture* pTexture = Request(16, 16);
    Engine::CGeometry Quad(&m_Renderer, 3, 3, true, false, false, Engine::RenderMode::TriangleList);
    pTexture->AddGeometry(Quad, pTexture->GetMaterial());
    Target()->AddGeometry(Quad, pTexture->GetMaterial());
    m_Renderer.ClearCalls();
    m_Renderer.RenderTargets();
    EXPECT_EQ(CallsStartingWith({"BeginTarget"}),
              (std::vector<std::string>{"BeginTarget(3, 1 1 16x16, keep)", "BeginTarget(0, 0 0 1024x768, keep)",
                                        "BeginTarget(1, 0 0 1024x768, keep)", "BeginTarget(2, 0 0 1024x768, keep)"}));

    m_Renderer.ClearCalls();
    m_Renderer.BeginFrame();
    EXPECT_EQ(CallsStartingWith({"BeginTarget(3"}),
              std::vector<std::string>{"BeginTarget(3, 0 0 1024x1024, clear 0xff000000)"});
    EXPECT_TRUE(pTexture->GetBatches().IsEmpty());
    EXPECT_EQ(m_Renderer.GetAtlases()[0]->GetElementCount(), 0u);
}
} // namespace
