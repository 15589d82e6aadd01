#include "engine/render/D3D9Renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/render/CgShaderManager.h"
#include "engine/render/ShaderCompiler.h"
#include "engine/render/D3D9Texture.h"
#include "engine/render/D3D9VertexDeclaration.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureData.h"
#include "engine/render/ShaderParameter.h"
#include "engine/render/Viewport.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/VertexDeclaration.h"
#include "tests/support/GoldenImage.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/Scenes.h"

namespace
{
namespace D3D = Platform::D3D9;
using ::testing::ElementsAre;
using Engine::CD3D9Renderer;
using Engine::CUInt2;
using Engine::CVertexMember;
using Engine::CVertexMemberList;
namespace Type = Engine::VertexMemberType;
namespace Usage = Engine::VertexMemberUsage;

constexpr uint32_t FrameWidth = 64;
constexpr uint32_t FrameHeight = 48;

CD3D9Renderer::CDesktop Desktop(CUInt2 _Size, CUInt2 _FrameExtra = CUInt2(0, 0))
{
    CD3D9Renderer::CDesktop Result;
    Result.m_Size = _Size;
    Result.m_FrameExtra = _FrameExtra;
    return Result;
}

// Collects the log lines written while it lives.
class CLogLines : public Base::CLogger::CListener
{
public:
    CLogLines() { Base::CLogger::GetInstance().AddListener(this); }
    ~CLogLines() override { Base::CLogger::GetInstance().RemoveListener(this); }
    size_t Count(const std::string& _strEnding) const
    {
        size_t uCount = 0;
        for (const std::string& strLine : m_Lines)
            uCount += strLine.size() >= _strEnding.size() &&
                      strLine.compare(strLine.size() - _strEnding.size(), _strEnding.size(), _strEnding) == 0;
        return uCount;
    }

    // The last word of every line, in order.
    std::vector<std::string> Endings() const
    {
        std::vector<std::string> Words;
        for (const std::string& strLine : m_Lines)
        {
            const size_t uEnd = strLine.find_last_not_of(" \r\n");
            const size_t uStart = strLine.find_last_of(' ', uEnd);
            Words.push_back(uEnd == std::string::npos ? std::string()
                                                      : strLine.substr(uStart == std::string::npos ? 0 : uStart + 1,
                                                                       uEnd - (uStart == std::string::npos ? 0 : uStart + 1) + 1));
        }
        return Words;
    }

    void Call(const Base::CString& _strLine) override { m_Lines.emplace_back(_strLine.c_str()); }

private:
    std::vector<std::string> m_Lines;
};

class D3D9RendererTest : public ::testing::Test
{
protected:
    D3D9RendererTest() : m_Renderer(nullptr, CUInt2(FrameWidth, FrameHeight), CUInt2(FrameWidth, FrameHeight),
                                    false, Desktop(CUInt2(1920, 1080)))
    {
        m_App.SetRenderer(&m_Renderer);
        m_Renderer.Init();
    }
    ~D3D9RendererTest() override
    {
        // Records hold material references: targets go before the resources.
        m_Renderer.Release();
    }

    D3D::CDevice* Device() const { return m_Renderer.GetDevice(); }
    Engine::CViewport* Target() { return m_Renderer.GetDefaultTarget(); }

    Engine::CTypedResourceHandle<Engine::CMaterial> MakeMaterial(const char* _szName, uint32_t _uWidth,
                                                                 uint32_t _uHeight,
                                                                 const std::vector<uint8_t>& _Rgba,
                                                                 int32_t _Flags)
    {
        return RenderTest::MakePixelMaterial(m_App.m_Manager, _szName, _uWidth, _uHeight, _Rgba, _Flags);
    }

    void BeginFrame()
    {
        m_Renderer.BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(FrameWidth, FrameHeight));
    }

    void EndFrame()
    {
        m_Renderer.RenderTargets();
        m_Renderer.Present();
    }

    uint32_t FrontPixel(uint32_t _uX, uint32_t _uY) const
    {
        const auto& Image = Device()->GetFrontImage();
        return Image.at(size_t(_uY) * m_Renderer.GetBackBufferSize().x + _uX);
    }

    TestSupport::CAssertionRecorder m_Reports;
    RenderTest::CTestApplication m_App;
    CD3D9Renderer m_Renderer;
};

const std::vector<uint8_t> Plain = {255, 255, 255, 255};

std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/render/fixtures/" + _szName;
}

// A textured quad and an additive, half-transparent quad over it, through
// render target, flush, back end and software device, match the reviewed
// image pixel for pixel. OSTRAVEL_UPDATE_GOLDENS=1 writes the image anew
// (review it before committing it).
TEST_F(D3D9RendererTest, TwoQuadFrameMatchesTheGolden)
{
    static_assert(FrameWidth == RenderTest::TwoQuadWidth && FrameHeight == RenderTest::TwoQuadHeight);
    RenderTest::RecordTwoQuads(m_Renderer, m_App.m_Manager);
    EndFrame();
    ASSERT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = RenderTest::ToRgba(Device()->GetFrontImage());
    ASSERT_EQ(Frame.size(), size_t(FrameWidth) * FrameHeight * 4);
    // Probes a reader can check by hand: the cleared background; the glow
    // (0.25, 0.5, 1) x white added to black, whatever its alpha; and the same
    // added to the grey where the half-transparent white texel blends over black.
    EXPECT_EQ(FrontPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(FrontPixel(60, 44), 0xFF000000u);
    EXPECT_EQ(FrontPixel(44, 38), 0xFF3F7FFFu);
    EXPECT_EQ(FrontPixel(30, 30), 0xFFBFFFFFu);

    RenderTest::ExpectMatchesGolden(Frame, FrameWidth, FrameHeight, GoldenPath("D3D9TwoQuads.png"));
}

// A device lost during Present is reset as soon as it allows it, and the
// frame after that draws again.
TEST_F(D3D9RendererTest, LostDeviceIsResetAndTheNextFrameDraws)
{
    auto Glow = MakeMaterial("glow", 1, 1, Plain, Engine::MaterialFlagNone);
    auto DrawFrame = [&](const CColor& _Color) {
        BeginFrame();
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(16, 16)), Glow, _Color);
        EndFrame();
    };
    DrawFrame(CColor(1, 0, 0, 1)); // the first present applies the pending reset
    ASSERT_EQ(Device()->GetPresentCount(), 1u);
    EXPECT_EQ(FrontPixel(4, 4), 0xFFFF0000u);

    CLogLines Log;
    // Not resettable yet: presents fail and nothing resets.
    Device()->InjectDeviceLoss(false);
    DrawFrame(CColor(0, 1, 0, 1));
    EXPECT_EQ(Device()->GetPresentCount(), 1u);
    EXPECT_EQ(Log.Count("Reset"), 0u);

    // The system gives the device back: the next present resets it once.
    Device()->AllowReset();
    DrawFrame(CColor(0, 1, 0, 1));
    EXPECT_EQ(Device()->GetPresentCount(), 1u);
    // Each reset logs the windowed flag, then "Reset".
    EXPECT_EQ(Log.Endings(), (std::vector<std::string>{"true", "Reset"}));
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D::Results::Ok);

    DrawFrame(CColor(0, 0, 1, 1));
    EXPECT_EQ(Device()->GetPresentCount(), 2u);
    EXPECT_EQ(FrontPixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(FrontPixel(20, 20), 0xFF000000u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(D3D9RendererTest, VerticalSyncAndFullScreenWaitForTheNextPresent)
{
    m_Renderer.Present(); // applies the reset the creation left pending
    EXPECT_FALSE(m_Renderer.IsResetPending());
    EXPECT_EQ(Device()->GetPresentParams().m_PresentationInterval, D3D::PresentInterval::Immediate);

    CLogLines Log;
    m_Renderer.EnableVSync();
    EXPECT_TRUE(m_Renderer.IsResetPending());
    EXPECT_FALSE(m_Renderer.IsResizePending());
    m_Renderer.Present();
    EXPECT_EQ(Device()->GetPresentParams().m_PresentationInterval, D3D::PresentInterval::One);

    // Two switches without a frame between them: one reset, one resize.
    m_Renderer.SetFullScreen(true);
    m_Renderer.SetFullScreen(false);
    EXPECT_TRUE(m_Renderer.IsResetPending());
    EXPECT_TRUE(m_Renderer.IsResizePending());
    m_Renderer.Present();
    EXPECT_FALSE(m_Renderer.IsResetPending());
    EXPECT_FALSE(m_Renderer.IsResizePending());
    EXPECT_EQ(Log.Endings(), (std::vector<std::string>{"true", "Reset", "true", "Reset"})); // windowed both times
    EXPECT_TRUE(Device()->GetPresentParams().m_bWindowed);

    m_Renderer.SetFullScreen(true);
    m_Renderer.Present();
    EXPECT_FALSE(Device()->GetPresentParams().m_bWindowed);
    EXPECT_EQ(m_Renderer.GetBackBufferSize(), CUInt2(1920, 1080));
    EXPECT_EQ(Target()->GetSize(), CUInt2(1920, 1080));
    m_Renderer.DisableVSync();
    m_Renderer.Present();
    EXPECT_EQ(Device()->GetPresentParams().m_PresentationInterval, D3D::PresentInterval::Immediate);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// A window taller than the desktop gets a back buffer shrunk by the excess,
// in the logical aspect ratio.
TEST(D3D9RendererDisplay, WindowLargerThanTheDesktopShrinks)
{
    TestSupport::CAssertionRecorder Reports;
    CD3D9Renderer Renderer(nullptr, CUInt2(1024, 768), CUInt2(1024, 768), false,
                           Desktop(CUInt2(1280, 700), CUInt2(8, 30)));
    // 768 + 30 - 700 = 98 rows too many; 670 x 4 / 3 = 893.33.
    EXPECT_EQ(Renderer.GetBackBufferSize(), CUInt2(893, 670));
    EXPECT_EQ(Renderer.GetPresentParameters().m_BackBufferWidth, 893u);
    EXPECT_EQ(Renderer.GetDevice()->GetPresentParams().m_BackBufferHeight, 670u);
    EXPECT_TRUE(Renderer.IsResetPending());
    EXPECT_TRUE(Renderer.IsResizePending());
    EXPECT_EQ(Reports.GetCount(), 0u);
}

// A screen lower than the window asked for: the back buffer is fitted to
// it from the start, and the first frames, drawn before the window is
// placed, draw every target on it without a refused viewport.
TEST(D3D9RendererDisplay, TheFirstFramesOfAShrunkWindowFitTheirBackBuffer)
{
    TestSupport::CAssertionRecorder Reports;
    RenderTest::CTestApplication App;
    CD3D9Renderer Renderer(nullptr, CUInt2(1024, 768), CUInt2(1024, 768), false, Desktop(CUInt2(1280, 720)));
    App.SetRenderer(&Renderer);
    Renderer.Init();
    ASSERT_EQ(Renderer.GetBackBufferSize(), CUInt2(960, 720));
    Engine::CViewport* pOwn = Renderer.CreateViewport(Engine::CPixelRect{0, 0, 1024, 768});
    pOwn->SetWindowSize(Renderer.GetBackBufferSize());
    for (int i = 0; i < 2; ++i)
    {
        Renderer.BeginFrame();
        Renderer.RenderTargets();
        Renderer.Present();
    }
    EXPECT_EQ(Renderer.GetDefaultTarget()->GetSize(), CUInt2(960, 720));
    EXPECT_EQ(Reports.GetCount(), 0u) << (Reports.GetCount() > 0 ? Reports.GetReports()[0] : "");
    Renderer.Release();
}

TEST(D3D9RendererDisplay, DeviceThatCannotBeMadeThrows)
{
    TestSupport::CAssertionRecorder Reports;
    try
    {
        CD3D9Renderer Renderer(nullptr, CUInt2(1024, 768), CUInt2(9000, 9000), false,
                               Desktop(CUInt2(10000, 10000)));
        FAIL() << "no exception";
    }
    catch (const Base::CException& Error)
    {
        EXPECT_STREQ(Error.GetExpression().c_str(), "hr == S_OK");
        EXPECT_STREQ(Error.GetMessage().c_str(), "Failed to create Direct3D9 Device (-2005530516)");
    }
}

// Init's default viewport and the application's two take slots 0 to 2 on the
// back buffer; a texture target takes the next and keeps its texture across
// a device reset, while the others follow the new back buffer.
TEST_F(D3D9RendererTest, TargetSlotsFollowTheirSurfacesAcrossResets)
{
    m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, FrameWidth, FrameHeight});
    m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, FrameWidth, FrameHeight});
    EXPECT_EQ(m_Renderer.GetNextTargetSlot(), 3);

    auto Atlas = m_App.m_Manager.GetOrCreateTexture("Atlas0");
    Engine::CTextureDesc Desc;
    Desc.m_Width = 16;
    Desc.m_Height = 16;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    ASSERT_TRUE(Atlas->Create(Desc, Engine::TextureUsage::RenderTarget));
    auto* pAtlas = Base::DynamicCast<Engine::CD3D9Texture>(Atlas.Get());
    ASSERT_NE(pAtlas, nullptr);
    m_Renderer.PushTextureTarget(pAtlas);
    EXPECT_EQ(m_Renderer.GetNextTargetSlot(), 4);
    EXPECT_EQ(m_Renderer.GetTargetSurface(3), pAtlas->GetDeviceTexture()->GetSurface());

    D3D::CSurface* pOldBackBuffer = m_Renderer.GetTargetSurface(0);
    m_Renderer.EnableVSync();
    m_Renderer.Present();
    D3D::CSurface* pBackBuffer = nullptr;
    ASSERT_EQ(Device()->GetBackBuffer(0, 0, &pBackBuffer), D3D::Results::Ok);
    EXPECT_NE(pBackBuffer, pOldBackBuffer);
    for (int32_t iSlot = 0; iSlot < 3; ++iSlot)
        EXPECT_EQ(m_Renderer.GetTargetSurface(iSlot), pBackBuffer) << iSlot;
    EXPECT_EQ(m_Renderer.GetTargetSurface(3), pAtlas->GetDeviceTexture()->GetSurface());
    D3D::SafeRelease(pBackBuffer);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// A window the device cannot make a back buffer for (the window manager may
// size it so) leaves the device waiting for a reset: it is asked once, not at
// every frame, until the size changes again.
TEST_F(D3D9RendererTest, AResetTheDeviceRefusesIsNotRepeatedEveryFrame)
{
    m_Renderer.Present();
    CLogLines Log;
    m_Renderer.FollowWindowSize(CUInt2(D3D::CSurface::MaxSize + 1, FrameHeight));
    for (int i = 0; i < 5; ++i)
    {
        BeginFrame();
        EndFrame();
    }
    EXPECT_EQ(Log.Count("Reset"), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 1u);

    m_Renderer.FollowWindowSize(CUInt2(FrameWidth, FrameHeight));
    m_Renderer.Present();
    EXPECT_EQ(Log.Count("Reset"), 2u);
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D::Results::Ok);
    const uint32_t uPresents = Device()->GetPresentCount();
    BeginFrame();
    EndFrame();
    EXPECT_EQ(Device()->GetPresentCount(), uPresents + 1);
    EXPECT_EQ(m_Reports.GetCount(), 1u);
}

TEST_F(D3D9RendererTest, DeclarationsMapMembersToDeviceElements)
{
    const CVertexMemberList Members = {
        CVertexMember(0, Type::Float3, Usage::Position), CVertexMember(12, Type::Color, Usage::Color),
        CVertexMember(16, Type::Float2, Usage::TexCoord), CVertexMember(24, Type::Float3, Usage::Normal),
        CVertexMember(36, Type::Dword, Usage::BlendWeight), CVertexMember(40, Type::Float2, Usage::TexCoord1)};
    auto* pDeclaration = Base::DynamicCast<Engine::CD3D9VertexDeclaration>(
        m_Renderer.GetVertexDeclaration(m_Renderer.RegisterVertexDeclaration(Members)));
    ASSERT_NE(pDeclaration, nullptr);
    EXPECT_EQ(pDeclaration->GetFvf(), 0x152u);
    ASSERT_NE(pDeclaration->GetDeviceDeclaration(), nullptr);
    std::vector<std::string> Elements;
    for (const D3D::CVertexElement& Element : pDeclaration->GetDeviceDeclaration()->GetElements())
        Elements.push_back(std::to_string(Element.m_Stream) + " " + std::to_string(Element.m_Offset) + " " +
                           std::to_string(int(Element.m_Type)) + " " + std::to_string(int(Element.m_Usage)) + " " +
                           std::to_string(int(Element.m_UsageIndex)));
    EXPECT_THAT(Elements, ElementsAre("0 0 2 0 0", "0 12 4 10 0", "0 16 1 5 0", "0 24 2 3 0", "0 36 0 1 0",
                                      "0 40 1 5 1", "255 0 17 0 0"));
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(D3D9RendererTest, UnhandledMemberTypesAndUsagesAreReported)
{
    const CVertexMemberList Members = {CVertexMember(0, Type::Float3, Usage::Position),
                                       CVertexMember(12, Type::Value(9), Usage::TexCoord),
                                       CVertexMember(16, Type::Float2, Usage::Value(9))};
    auto* pDeclaration = Base::DynamicCast<Engine::CD3D9VertexDeclaration>(
        m_Renderer.GetVertexDeclaration(m_Renderer.RegisterVertexDeclaration(Members)));
    ASSERT_NE(pDeclaration, nullptr);
    EXPECT_TRUE(m_Reports.Contains("Vertex type not handled"));
    EXPECT_TRUE(m_Reports.Contains("_vertexMembers[i].m_Type == VertexMemberType::Float2"));
    EXPECT_TRUE(m_Reports.Contains("Vertex usage not handled"));
    // The shared declaration also reports the type it cannot size.
    EXPECT_TRUE(m_Reports.Contains("Unknown vertexmembertype"));
    EXPECT_EQ(m_Reports.GetCount(), 4u);
    // The unknown type is read as one float; the unknown usage is left out.
    const auto& Elements = pDeclaration->GetDeviceDeclaration()->GetElements();
    ASSERT_EQ(Elements.size(), 3u);
    EXPECT_EQ(Elements[1].m_Type, D3D::DeclType::Float1);
}
} // namespace

namespace
{
// Shader use is off: no shader is made, and setting or destroying none is
// harmless. The shader runtime's context is there all the same. Switched on,
// text the device cannot assemble still gives no shader.
TEST_F(D3D9RendererTest, ShadersStayOffWithTheRuntimeReady)
{
    Engine::CShaderManager* pManager = m_Renderer.GetShaderManager();
    EXPECT_NE(Base::DynamicCast<Engine::CCgShaderManager>(pManager), nullptr);
    ASSERT_NE(pManager, nullptr);
    EXPECT_NE(Base::DynamicCast<Engine::CD3D9VertexShaderCompiler>(pManager->GetVertexCompiler()), nullptr);
    EXPECT_NE(Base::DynamicCast<Engine::CD3D9PixelShaderCompiler>(pManager->GetPixelCompiler()), nullptr);
    EXPECT_EQ(m_Renderer.CreateVertexShader("vs_2_0\nmov oPos, v0\n"), nullptr);
    EXPECT_EQ(m_Renderer.CreatePixelShader("ps_1_1\nmov r0, v0\n"), nullptr);
    m_Renderer.SetVertexShader(nullptr);
    m_Renderer.SetPixelShader(nullptr);
    m_Renderer.DestroyVertexShader(nullptr);
    m_Renderer.DestroyPixelShader(nullptr);
    const float afConstants[16] = {};
    Engine::CShaderParameter Parameter(0);
    m_Renderer.SetShaderParameter(&Parameter, afConstants);

    struct CShadersOn : CD3D9Renderer
    {
        using CD3D9Renderer::CD3D9Renderer;
        void SwitchOn() { m_bUseVertexShader = m_bUsePixelShader = true; }
    } Renderer(nullptr, CUInt2(FrameWidth, FrameHeight), CUInt2(FrameWidth, FrameHeight), false,
               Desktop(CUInt2(1920, 1080)));
    Renderer.SwitchOn();
    EXPECT_EQ(Renderer.CreateVertexShader("vs_2_0\nmov oPos, v0\n"), nullptr);
    Renderer.SetVertexShader(nullptr);
    Renderer.SetShaderParameter(&Parameter, afConstants);
    Renderer.Release();
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}
// What a render texture's request draws past its rectangle is cut off at
// the rectangle's edge: it never shows in the picture of a neighbouring
// request of the same frame.
TEST_F(D3D9RendererTest, RenderTexturePicturesStayInsideTheirRectangles)
{
    RenderTest::RecordNeighbourPictures(m_Renderer, m_App.m_Manager);
    EndFrame();
    EXPECT_EQ(FrontPixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(FrontPixel(20, 4), 0xFF000000u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

namespace FrameSteps
{
// What one frame shows; each step of a sequence changes one thing in it, or nothing.
struct SScene
{
    Maths::CRectangle m_Quad = Maths::CRectangle(CFloat2(8, 8), CFloat2(24, 20));
    CColor m_Color = CColor(1, 1, 1, 1);
    int32_t m_Flags = Engine::MaterialFlagNone;
    CColor m_Clear = CColor(0, 0, 0, 1);
    uint8_t m_uTexel = 200;
    float m_fShiftX = 0.0f;
    bool m_bSecondQuad = false;
    bool m_bSecondFirst = false;
    CColor m_InnerColor = CColor(0, 1, 0, 1);
    bool m_bRedraw = false;
};

// How a step's frame reaches the window when unchanged frames are kept.
enum class Drawn
{
    Not,
    Whole,
    // Only inside the rectangles its changed draws reach.
    InPart,
};

struct SStep
{
    const char* m_szName;
    std::function<void(SScene&)> m_Change;
    Drawn m_Drawn;
};

const std::vector<SStep>& Steps()
{
    static const std::vector<SStep> s_Steps = {
        {"first frame", [](SScene&) {}, Drawn::Whole},
        {"the same again", [](SScene&) {}, Drawn::Not},
        {"and again", [](SScene&) {}, Drawn::Not},
        {"quad one pixel right", [](SScene& _Scene) { _Scene.m_Quad.m_Min.x += 1.0f; }, Drawn::InPart},
        {"unchanged after a move", [](SScene&) {}, Drawn::Not},
        // Half transparent, so the additive flag that follows shows.
        {"vertex colour", [](SScene& _Scene) { _Scene.m_Color = CColor(1, 0.5f, 1, 0.5f); }, Drawn::InPart},
        {"material flags", [](SScene& _Scene) { _Scene.m_Flags = Engine::MaterialFlagAdditive; }, Drawn::InPart},
        {"texel rewritten", [](SScene& _Scene) { _Scene.m_uTexel = 90; }, Drawn::Whole},
        {"unchanged after a texel", [](SScene&) {}, Drawn::Not},
        {"clear colour", [](SScene& _Scene) { _Scene.m_Clear = CColor(0, 0, 0.5f, 1); }, Drawn::Whole},
        {"view shifted", [](SScene& _Scene) { _Scene.m_fShiftX = 3.0f; }, Drawn::InPart},
        {"a second quad", [](SScene& _Scene) { _Scene.m_bSecondQuad = true; }, Drawn::InPart},
        {"the quads' order", [](SScene& _Scene) { _Scene.m_bSecondFirst = true; }, Drawn::InPart},
        // Half under the render texture's quad, half under the second quad,
        // which are drawn after it.
        {"quad slid under the others",
         [](SScene& _Scene) { _Scene.m_Quad = Maths::CRectangle(CFloat2(30.5f, 20.25f), CFloat2(50.5f, 38.75f)); },
         Drawn::InPart},
        {"the second quad gone", [](SScene& _Scene) { _Scene.m_bSecondQuad = false; }, Drawn::InPart},
        {"render texture's content", [](SScene& _Scene) { _Scene.m_InnerColor = CColor(1, 0, 0, 1); }, Drawn::Whole},
        {"unchanged with a render texture", [](SScene&) {}, Drawn::Not},
        {"redraw asked for", [](SScene& _Scene) { _Scene.m_bRedraw = true; }, Drawn::Whole},
        {"unchanged after the redraw", [](SScene& _Scene) { _Scene.m_bRedraw = false; }, Drawn::Not},
    };
    return s_Steps;
}
} // namespace FrameSteps

class D3D9KeptFramesTest : public D3D9RendererTest
{
protected:
    D3D9KeptFramesTest()
    {
        m_Tile = MakeMaterial("tile", 1, 1, {200, 200, 200, 255}, Engine::MaterialFlagNone);
        m_Glow = MakeMaterial("glow", 1, 1, Plain, Engine::MaterialFlagNone);
        m_Renderer.Present(); // applies the reset the creation left pending
        // The render texture's atlas is new in the first frame and cleared
        // from the second on: every run starts after that first frame.
        Draw(FrameSteps::SScene());
    }

    void WriteTexel(uint8_t _uValue)
    {
        Engine::CTextureData* pData = m_Renderer.CreateTextureData();
        m_Tile->GetDiffuse()->GetLevelData(0, pData);
        const uint8_t aPixel[4] = {_uValue, _uValue, _uValue, 255};
        EXPECT_TRUE(pData->WritePixels(Engine::CPixelRect{0, 0, 1, 1}, Base::CBuffer(aPixel, 4)));
        m_Renderer.DestroyTextureData(pData);
    }

    void Draw(const FrameSteps::SScene& _Scene)
    {
        m_Tile->SetFlags(_Scene.m_Flags);
        if (_Scene.m_uTexel != m_uTexel)
        {
            WriteTexel(_Scene.m_uTexel);
            m_uTexel = _Scene.m_uTexel;
        }
        if (_Scene.m_bRedraw)
            m_Renderer.RequestRedraw();
        Target()->SetClearColor(_Scene.m_Clear);
        BeginFrame();
        Maths::CTransformation View;
        View.SetTranslationMatrix(CFloat3(_Scene.m_fShiftX, 0.0f, 0.0f));
        Target()->SetViewTransformation(View);

        Engine::CRenderTexture* pInner = m_Renderer.CreateRenderTexture(Engine::CPixelRect{0, 0, 8, 8});
        ASSERT_NE(pInner, nullptr);
        pInner->AddQuad(Maths::CRectangle(CFloat2(2, 2), CFloat2(6, 6)), m_Glow, _Scene.m_InnerColor);

        const Maths::CRectangle Second(CFloat2(16, 12), CFloat2(40, 30));
        const CColor HalfBlue(0.2f, 0.4f, 1.0f, 0.5f);
        if (_Scene.m_bSecondQuad && _Scene.m_bSecondFirst)
            Target()->AddQuad(Second, m_Glow, HalfBlue);
        Target()->AddQuad(_Scene.m_Quad, m_Tile, _Scene.m_Color);
        if (_Scene.m_bSecondQuad && !_Scene.m_bSecondFirst)
            Target()->AddQuad(Second, m_Glow, HalfBlue);
        Target()->AddQuad(Maths::CRectangle(CFloat2(44, 30), CFloat2(60, 46)), pInner->GetMaterial(),
                          CColor(1, 1, 1, 1));
        EndFrame();
    }

    // The front image after each step, and how the step drew it.
    void Run(bool _bKeep, std::vector<std::vector<uint32_t>>& _Frames, std::vector<FrameSteps::Drawn>& _Drawn)
    {
        m_Renderer.SetKeepUnchangedFrames(_bKeep);
        FrameSteps::SScene Scene;
        for (const FrameSteps::SStep& Step : FrameSteps::Steps())
        {
            Step.m_Change(Scene);
            const uint32_t uPresents = Device()->GetPresentCount();
            Draw(Scene);
            _Frames.push_back(Device()->GetFrontImage());
            _Drawn.push_back(Device()->GetPresentCount() == uPresents ? FrameSteps::Drawn::Not
                             : m_Renderer.GetRedrawnAreas().empty() ? FrameSteps::Drawn::Whole
                                                                     : FrameSteps::Drawn::InPart);
        }
    }

    Engine::CTypedResourceHandle<Engine::CMaterial> m_Tile;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Glow;
    uint8_t m_uTexel = 200;
};

// A renderer that keeps unchanged frames presents only the frames where
// something changed, draws only where draws into the window changed, and
// after every step the window shows exactly what drawing every frame shows.
TEST_F(D3D9KeptFramesTest, OnlyChangedFramesAreDrawnAndEveryPictureIsTheSame)
{
    std::vector<std::vector<uint32_t>> EveryFrame, KeepFrames;
    std::vector<FrameSteps::Drawn> EveryDrawn, KeptDrawn;
    Run(false, EveryFrame, EveryDrawn);
    // The same steps from the same start, the texel included.
    WriteTexel(200);
    m_uTexel = 200;
    Run(true, KeepFrames, KeptDrawn);

    const std::vector<FrameSteps::SStep>& Steps = FrameSteps::Steps();
    ASSERT_EQ(KeepFrames.size(), Steps.size());
    for (size_t i = 0; i < Steps.size(); ++i)
    {
        SCOPED_TRACE(Steps[i].m_szName);
        EXPECT_EQ(EveryDrawn[i], FrameSteps::Drawn::Whole);
        EXPECT_EQ(KeptDrawn[i], Steps[i].m_Drawn);
        EXPECT_TRUE(KeepFrames[i] == EveryFrame[i]) << "the picture differs from the one drawn every frame";
    }
    // The steps change what they say: a repeat would hide a kept change.
    for (size_t i = 1; i < Steps.size(); ++i)
    {
        if (Steps[i].m_Drawn != FrameSteps::Drawn::Not && std::string(Steps[i].m_szName) != "redraw asked for")
        {
            EXPECT_FALSE(EveryFrame[i] == EveryFrame[i - 1]) << Steps[i].m_szName;
        }
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A device lost while a frame is kept is reset, and the same frame is then
// drawn again rather than left to the emptied back buffer.
TEST_F(D3D9KeptFramesTest, FrameKeptAcrossADeviceLossIsDrawnAfterTheReset)
{
    m_Renderer.SetKeepUnchangedFrames(true);
    const FrameSteps::SScene Scene;
    Draw(Scene);
    Draw(Scene);
    ASSERT_TRUE(m_Renderer.IsFrameKept());
    const std::vector<uint32_t> Picture = Device()->GetFrontImage();
    const uint32_t uPresents = Device()->GetPresentCount();

    Device()->InjectDeviceLoss(true);
    Draw(Scene);
    EXPECT_TRUE(m_Renderer.IsFrameKept());
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D::Results::Ok);
    Draw(Scene);
    EXPECT_FALSE(m_Renderer.IsFrameKept());
    EXPECT_EQ(Device()->GetPresentCount(), uPresents + 1);
    EXPECT_TRUE(Device()->GetFrontImage() == Picture);
    Draw(Scene);
    EXPECT_TRUE(m_Renderer.IsFrameKept());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}
} // namespace
