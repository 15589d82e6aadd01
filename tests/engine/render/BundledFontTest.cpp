// The font shipped in Data/, loaded as the game loads it (through the
// resource manager with header checks, its material and texture made by the
// Direct3D 9 back end on the software device) and drawn through the GUI camera.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "engine/app/Application.h"
#include "engine/render/Camera2D.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "engine/resources/ResourceManager.h"
#include "engine/render/ZRFont.h"
#include "platform/d3d9/Device.h"
#include "tests/support/DeviceHostApplication.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

namespace
{
const std::string kDataFolder = std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/";
constexpr uint32_t FrameWidth = 256;
constexpr uint32_t FrameHeight = 64;

// A logical screen of the frame's size.
class CFontApplication : public TestSupport::CDeviceHostApplication
{
public:
    CFontApplication() : CDeviceHostApplication(FrameWidth, FrameHeight) {}
};

class BundledFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_App.m_Renderer.Init();
        Manager().SetDataFolder(Base::CDirName(kDataFolder));
        Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);
        ASSERT_TRUE(Manager().Init());
        Manager().SetDeferredLoading(false);
        m_Font = Manager().LoadResource(Base::CFileName("Data/Fonts/Sans.ahsfont"));
        ASSERT_NE(m_Font.Get(), nullptr);
    }
    void TearDown() override
    {
        // Draw records hold the material: targets go before the resources.
        m_App.m_Renderer.Release();
        m_Font = Engine::CTypedResourceHandle<Engine::CZRFont>();
    }
    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    TestSupport::CAssertionRecorder m_Reports;
    CFontApplication m_App;
    Engine::CTypedResourceHandle<Engine::CZRFont> m_Font;
};
} // namespace

TEST_F(BundledFontTest, LoadsWithEveryCharacterTheLanguagesWrite)
{
    EXPECT_TRUE(m_Font->IsLoaded());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << (m_Reports.GetCount() ? m_Reports.GetReports()[0] : "");
    for (int c = 33; c < 127; ++c)
        EXPECT_TRUE(m_Font->HasChar(static_cast<uint8_t>(c))) << c;
    // In the 8-bit code page of the game's texts.
    const std::string strLetters = "\xe0\xe2\xe6\xe7\xe9\xe8\xea\xeb\xee\xef\xf4\x9c\xf9\xfb\xfc\xff\xc0\xc9\x8c\x9f"
                                   "\xab\xbb\xe1\xed\xf1\xf3\xfa\xd1\xa1\xbf\xaa\xba\xe4\xf6\xdf\xc4\xd6\xdc\xec\xf2"
                                   "\xe3\xf5\xc3\xd5\xe5\xc5";
    for (char c : strLetters)
        EXPECT_TRUE(m_Font->HasChar(static_cast<uint8_t>(c))) << int(static_cast<uint8_t>(c));
    // Nothing the languages do not need.
    EXPECT_FALSE(m_Font->HasChar(0xD7));
    EXPECT_FALSE(m_Font->HasChar(0x80));
    EXPECT_EQ(m_Font->GetLineHeight(), 22.0f);

    const Engine::CMaterial* pMaterial = m_Font->GetMaterial().Get();
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_NE(pMaterial->GetDiffuse().Get(), nullptr);
    EXPECT_TRUE(pMaterial->GetDiffuse()->IsCreated());
    EXPECT_EQ(pMaterial->GetDiffuse()->GetDesc().m_Width, 256u);
    EXPECT_EQ(pMaterial->GetDiffuse()->GetDesc().m_Height, 256u);
}

TEST_F(BundledFontTest, GlyphsAreSeparateRectanglesOfTheTextureAwayFromItsCorner)
{
    const std::vector<uint8_t> Bytes = RenderTest::ReadBytes(kDataFolder + "Fonts/Sans.png");
    Engine::CImageDescription Description;
    Base::CBuffer Pixels;
    ASSERT_TRUE(Engine::DecodePng(Base::CBuffer(Bytes.data(), Bytes.size()), Description, Pixels));
    ASSERT_EQ(Description.m_Format, Engine::ImageFormatRGBA);

    // Line breaks sample texel (0, 0): it must stay transparent.
    EXPECT_EQ(Pixels.GetData()[3], 0);
    std::set<std::pair<uint32_t, uint32_t>> Covered;
    for (size_t i = 0; i < m_Font->GetCharCount(); ++i)
    {
        const Engine::CFontChar& Char = m_Font->GetChar(i);
        SCOPED_TRACE(int(Char.m_uChar));
        EXPECT_TRUE(Char.IsDrawable());
        EXPECT_LE(Char.m_uRectMaxX, Description.m_Width);
        EXPECT_LE(Char.m_uRectMaxY, Description.m_Height);
        EXPECT_EQ(Char.GetHeight(), 22u);
        size_t uOverlaps = 0;
        for (uint32_t y = Char.m_uRectMinY; y < Char.m_uRectMaxY; ++y)
        {
            for (uint32_t x = Char.m_uRectMinX; x < Char.m_uRectMaxX; ++x)
                uOverlaps += !Covered.insert({x, y}).second;
        }
        EXPECT_EQ(uOverlaps, 0u);
    }
    EXPECT_EQ(Covered.count({0, 0}), 0u);
}

// Two lines through the GUI camera, the software device and the flush match
// the reviewed image pixel for pixel; characters the font lacks (the
// multiplication sign, the euro sign) are left out. OSTRAVEL_UPDATE_GOLDENS=1
// writes the image anew (review it before committing it).
TEST_F(BundledFontTest, TextThroughTheGuiCameraMatchesTheGolden)
{
    Engine::CTextColors Colors;
    Colors.SetDefaultValue(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    Colors.Insert(0, 4, CColor(1.0f, 0.5f, 0.0f, 1.0f));
    const Base::CString strText = "Hello, w\xf6rld! \xc7" "a va?\nGr\xfc\xdf" "e \xd7 se\xf1or \x80";

    Engine::CCamera2D Camera;
    for (int iFrame = 0; iFrame < 3; ++iFrame)
    {
        m_App.m_Renderer.BeginFrame();
        Engine::CRenderTarget* pTarget = m_App.m_Renderer.GetDefaultTarget();
        Camera.Apply(pTarget);
        m_Font->DrawText(Maths::CRectangle(CFloat2(8, 8), CFloat2(248, 60)), strText, GUI::TextAlign::Centered,
                         0.0f, Colors, pTarget);
        m_App.m_Renderer.RenderTargets();
        m_App.m_Renderer.Present();
    }
    ASSERT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = RenderTest::ToRgba(m_App.m_Renderer.GetDevice()->GetFrontImage());
    ASSERT_EQ(Frame.size(), size_t(FrameWidth) * FrameHeight * 4);
    // The corner stays the cleared black; the text left some light.
    EXPECT_EQ(Frame[0] + Frame[1] + Frame[2], 0);
    size_t uLit = 0;
    for (size_t i = 0; i < Frame.size(); i += 4)
        uLit += Frame[i + 1] > 128;
    EXPECT_GT(uLit, 200u);

    RenderTest::ExpectMatchesGolden(Frame, FrameWidth, FrameHeight,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/render/fixtures/BundledFontText.png");
}
