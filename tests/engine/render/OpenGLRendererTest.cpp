#include "engine/render/OpenGLRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/Geometry.h"
#include "engine/render/OpenGLGeometryBuffer.h"
#include "engine/render/OpenGLTexture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/decoders/TextureLoaders.h"
#include "platform/gl/Api.h"
#include "tests/support/AppFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/engine/render/OpenGLRig.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/Scenes.h"
#include "tests/engine/resources/decoders/PngFiles.h"

namespace
{
using Engine::CUInt2;

// Pictures of llvmpipe against the software device: filtering and blending
// round a little differently, nothing more.
constexpr int Tolerance = 3;

std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/render/fixtures/" + _szName;
}

class OpenGLRendererTest : public ::testing::Test
{
protected:
    OpenGLRendererTest() : m_Rig(RenderTest::TwoQuadWidth, RenderTest::TwoQuadHeight)
    {
        if (m_Rig.Get() == nullptr)
            return;
        m_App.SetRenderer(m_Rig.Get());
        m_Rig.Get()->Init();
    }
    ~OpenGLRendererTest() override
    {
        if (m_Rig.Get() != nullptr)
            m_Rig.Get()->Release();
        m_App.m_Manager.Shutdown();
    }
    void SetUp() override
    {
        if (m_Rig.Get() == nullptr)
            GTEST_SKIP() << m_Rig.GetSkipReason();
    }

    Engine::CWOpenGLRenderer& Renderer() { return *m_Rig.Get(); }
    Engine::CViewport* Target() { return Renderer().GetDefaultTarget(); }

    // Renders the recorded targets and reads the frame before the swap.
    std::vector<uint8_t> EndFrame()
    {
        Renderer().RenderTargets();
        std::vector<uint8_t> Frame = Renderer().ReadBackBuffer();
        Renderer().Present();
        return Frame;
    }

    RenderTest::COpenGLRig m_Rig;
    TestSupport::CAssertionRecorder m_Reports;
    RenderTest::CTestApplication m_App;
};

// The software device's reviewed two-quad picture, drawn through OpenGL.
TEST_F(OpenGLRendererTest, TwoQuadFrameMatchesTheSoftwareGolden)
{
    RenderTest::RecordTwoQuads(Renderer(), m_App.m_Manager);
    const std::vector<uint8_t> Frame = EndFrame();
    ASSERT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
    RenderTest::ExpectNearGolden(Frame, RenderTest::TwoQuadWidth, RenderTest::TwoQuadHeight,
                                 GoldenPath("D3D9TwoQuads.png"), Tolerance);
}

// Counts the calls of one GL entry point that reach GL, passing each on.
template <auto Member> class CCallCounter;
template <class R, class... A, R(OSTRAVEL_GL_CALL* Platform::GL::CFunctions::*Member)(A...)>
class CCallCounter<Member>
{
public:
    CCallCounter()
    {
        s_iCount = 0;
        s_pReal = Platform::GL::Functions().*Member;
        Platform::GL::Functions().*Member = &Call;
    }
    ~CCallCounter() { Platform::GL::Functions().*Member = s_pReal; }
    CCallCounter(const CCallCounter&) = delete;
    CCallCounter& operator=(const CCallCounter&) = delete;

    static inline int s_iCount = 0;

private:
    static R OSTRAVEL_GL_CALL Call(A... _Args)
    {
        ++s_iCount;
        return s_pReal(_Args...);
    }
    static inline R(OSTRAVEL_GL_CALL* s_pReal)(A...) = nullptr;
};
// The texture binds.
using CBindCounter = CCallCounter<&Platform::GL::CFunctions::BindTexture>;
// The frames handed to the driver: each present that swaps waits for the
// driver with one finish.
using CFinishCounter = CCallCounter<&Platform::GL::CFunctions::Finish>;

// Draws in a row with one material bind its texture once; binding the same
// texture again issues nothing, another texture one bind.
TEST_F(OpenGLRendererTest, ConsecutiveDrawsWithOneMaterialBindItOnce)
{
    const std::vector<uint8_t> White = {255, 255, 255, 255};
    auto Plain = RenderTest::MakePixelMaterial(m_App.m_Manager, "plain", 1, 1, White, Engine::MaterialFlagNone);
    auto Other = RenderTest::MakePixelMaterial(m_App.m_Manager, "other", 1, 1, White, Engine::MaterialFlagNone);
    Renderer().BeginFrame();
    Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
    for (int i = 0; i < 4; ++i)
        Target()->AddQuad(Maths::CRectangle(CFloat2(float(i * 8), 0), CFloat2(float(i * 8 + 6), 6)), Plain,
                          CColor(1, 1, 1, 1));
    Renderer().SetTexture(Other->GetDiffuse().Get(), 0);
    {
        CBindCounter Counter;
        Renderer().RenderTargets();
        EXPECT_EQ(CBindCounter::s_iCount, 1);
        Renderer().SetTexture(Plain->GetDiffuse().Get(), 0);
        EXPECT_EQ(CBindCounter::s_iCount, 1);
        Renderer().SetTexture(Other->GetDiffuse().Get(), 0);
        EXPECT_EQ(CBindCounter::s_iCount, 2);
    }
    Renderer().Present();
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// The bytes the geometry buffers hand to GL and read back from it.
class CBufferTraffic
{
public:
    CBufferTraffic()
    {
        Platform::GL::CFunctions& Gl = Platform::GL::Functions();
        s_uUploaded = s_uReadBack = 0;
        s_pRealData = Gl.BufferDataARB;
        s_pRealSubData = Gl.GetBufferSubDataARB;
        Gl.BufferDataARB = &Data;
        Gl.GetBufferSubDataARB = &SubData;
    }
    ~CBufferTraffic()
    {
        Platform::GL::Functions().BufferDataARB = s_pRealData;
        Platform::GL::Functions().GetBufferSubDataARB = s_pRealSubData;
    }
    CBufferTraffic(const CBufferTraffic&) = delete;
    CBufferTraffic& operator=(const CBufferTraffic&) = delete;

    static inline uint64_t s_uUploaded = 0;
    static inline uint64_t s_uReadBack = 0;

private:
    using GLEnum = Platform::GL::Enum;
    using GLSize = Platform::GL::SizeiPtr;
    static void OSTRAVEL_GL_CALL Data(GLEnum _Target, GLSize _Size, const void* _pData, GLEnum _Usage)
    {
        s_uUploaded += uint64_t(_Size);
        s_pRealData(_Target, _Size, _pData, _Usage);
    }
    static void OSTRAVEL_GL_CALL SubData(GLEnum _Target, ptrdiff_t _Offset, GLSize _Size, void* _pData)
    {
        s_uReadBack += uint64_t(_Size);
        s_pRealSubData(_Target, _Offset, _Size, _pData);
    }
    static inline void(OSTRAVEL_GL_CALL* s_pRealData)(GLEnum, GLSize, const void*, GLEnum) = nullptr;
    static inline void(OSTRAVEL_GL_CALL* s_pRealSubData)(GLEnum, ptrdiff_t, GLSize, void*) = nullptr;
};

// Pages a heavy frame opened stay for later frames; a light frame after it
// sends only what it wrote itself, and reads nothing back.
TEST_F(OpenGLRendererTest, FramesAfterAHeavyOneSendOnlyTheirOwnGeometry)
{
    const std::vector<uint8_t> White = {255, 255, 255, 255};
    auto Plain = RenderTest::MakePixelMaterial(m_App.m_Manager, "plain", 1, 1, White, Engine::MaterialFlagNone);
    Engine::CGeomertryBufferManager* pPages = Target()->GetGeometryBufferManager();

    // Each mesh fills most of a vertex page and of an index page.
    Engine::CGeometry Heavy(&Renderer(), 10000, 10000, true, true, false, Engine::RenderMode::TriangleList);
    Renderer().BeginFrame();
    for (int i = 0; i < 3; ++i)
        Target()->AddGeometry(Heavy, Plain);
    EndFrame();
    ASSERT_EQ(pPages->GetVertexPageCount(), 3u);
    ASSERT_EQ(pPages->GetIndexPageCount(), 3u);

    for (int iFrame = 0; iFrame < 2; ++iFrame)
    {
        SCOPED_TRACE("light frame " + std::to_string(iFrame));
        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
        Target()->AddQuad(Maths::CRectangle(CFloat2(2, 2), CFloat2(9, 9)), Plain, CColor(1, 1, 1, 1));
        const uint64_t uWritten =
            pPages->GetVertexPage(0)->m_Data.GetSize() + pPages->GetIndexPage(0)->m_Data.GetSize();
        {
            CBufferTraffic Traffic;
            Renderer().RenderTargets();
            EXPECT_EQ(CBufferTraffic::s_uUploaded, uWritten);
            EXPECT_EQ(CBufferTraffic::s_uReadBack, 0u);
        }
        Renderer().Present();
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// Half-transparent red over opaque blue, per material flag: AdditiveAlpha
// adds the colour weighted by its alpha, and Additive wins when both are set.
TEST_F(OpenGLRendererTest, MaterialFlagsPickTheBlend)
{
    struct SCase
    {
        int32_t m_Flags;
        uint8_t m_Red;
        uint8_t m_Blue;
    };
    const SCase Cases[] = {
        {Engine::MaterialFlagNone, 128, 127},
        {Engine::MaterialFlagAdditiveAlpha, 128, 255},
        {Engine::MaterialFlagAdditive, 255, 255},
        {Engine::MaterialFlagAdditive | Engine::MaterialFlagAdditiveAlpha, 255, 255},
    };
    auto Ground =
        RenderTest::MakePixelMaterial(m_App.m_Manager, "ground", 1, 1, {0, 0, 255, 255}, Engine::MaterialFlagNone);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Flags);
        const Base::CString strName = Base::CString::Format("glass%d", Case.m_Flags);
        auto Glass =
            RenderTest::MakePixelMaterial(m_App.m_Manager, strName.c_str(), 1, 1, {255, 0, 0, 128}, Case.m_Flags);
        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(16, 16)), Ground, CColor(1, 1, 1, 1));
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(16, 16)), Glass, CColor(1, 1, 1, 1));
        const std::vector<uint8_t> Frame = EndFrame();
        const size_t uCentre = (8 * 64 + 8) * 4;
        EXPECT_NEAR(Frame[uCentre], Case.m_Red, Tolerance);
        EXPECT_NEAR(Frame[uCentre + 1], 0, Tolerance);
        EXPECT_NEAR(Frame[uCentre + 2], Case.m_Blue, Tolerance);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// RGB rows whose length is no multiple of four, and the devices' 32-bit
// layout (blue, green, red, alpha in memory), arrive with their colours.
// Each colour fills a block of 2 x 2 texels, so filtering at a block's
// centre sees that colour alone.
TEST_F(OpenGLRendererTest, RgbAndArgbTexturesKeepTheirColours)
{
    const uint8_t Colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}, {255, 255, 0},
                                  {0, 255, 255}};
    for (Engine::TextureFormat::Value Format : {Engine::TextureFormat::RGB, Engine::TextureFormat::ARGB})
    {
        SCOPED_TRACE(int(Format));
        std::vector<uint8_t> Pixels;
        for (uint32_t y = 0; y < 4; ++y)
        {
            for (uint32_t x = 0; x < 6; ++x)
            {
                const uint8_t* pColor = Colors[(y / 2) * 3 + x / 2];
                if (Format == Engine::TextureFormat::RGB)
                    Pixels.insert(Pixels.end(), {pColor[0], pColor[1], pColor[2]});
                else
                    Pixels.insert(Pixels.end(), {pColor[2], pColor[1], pColor[0], 255});
            }
        }
        auto Texture = m_App.m_Manager.GetOrCreateTexture(Base::CString::Format("rows%d.png", int(Format)));
        Engine::CTextureDesc Desc;
        Desc.m_Width = 6;
        Desc.m_Height = 4;
        Desc.m_Format = Format;
        ASSERT_TRUE(Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default,
                                              Base::CBuffer(Pixels.data(), Pixels.size())));
        auto Material =
            m_App.m_Manager.GetNamedResource<Engine::CMaterial>(Base::CString::Format("rows%d", int(Format)));
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);

        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(48, 32)), Material, CColor(1, 1, 1, 1));
        const std::vector<uint8_t> Frame = EndFrame();
        for (uint32_t uBlock = 0; uBlock < 6; ++uBlock)
        {
            // Block centres: x 8, 24, 40; y 8, 24.
            const size_t uPixel = size_t(8 + 16 * (uBlock / 3)) * 64 + 8 + 16 * (uBlock % 3);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(Frame[uPixel * 4 + c], Colors[uBlock][c], 2) << "block " << uBlock << " channel " << c;
        }
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Through OpenGL the largest texture is the driver's: a picture one pixel
// wider is refused from its header, naming it; the largest loads.
TEST_F(OpenGLRendererTest, APictureWiderThanTheDriverTakesIsRefused)
{
    Platform::GL::Int iMax = 0;
    Platform::GL::Functions().GetIntegerv(Platform::GL::Value::MaxTextureSize, &iMax);
    ASSERT_GT(iMax, 0);
    const uint32_t uMax = uint32_t(iMax);
    Engine::CPngLoader Loader;
    for (const uint32_t uWidth : {uMax + 1, uMax})
    {
        SCOPED_TRACE(uWidth);
        TestPng::CHeader Header;
        Header.m_Width = uWidth;
        const TestPng::Bytes File = TestPng::MakeFile(Header, TestPng::RandomPixels(Header, 3), {0});
        Base::CBuffer Data(File.data(), File.size());
        Base::CStreamReader Reader(&Data);
        const std::string strName = "wide" + std::to_string(uWidth) + ".png";
        auto Texture = m_App.m_Manager.GetOrCreateTexture(strName.c_str());
        EXPECT_EQ(Texture->GetMaxSize(), uMax);
        TestSupport::CAssertionRecorder Reports;
        Loader.Load(Texture, Reader, uint32_t(File.size()));
        EXPECT_EQ(Texture->IsCreated(), uWidth == uMax);
        if (uWidth > uMax)
        {
            ASSERT_EQ(Reports.GetCount(), 1u);
            EXPECT_TRUE(Reports.Contains("PNG image of " + std::to_string(uWidth) +
                                         " x 1 pixels is larger than the drawing device takes (" +
                                         std::to_string(uMax) + " x " + std::to_string(uMax) + ") in " + strName))
                << Reports.GetReports()[0];
        }
        else
            EXPECT_EQ(Reports.GetCount(), 0u);
    }
}

// A declaration without colour is reported, and the draw still happens.
TEST_F(OpenGLRendererTest, DrawWithoutColourIsReported)
{
    Engine::CVertexMemberList Members;
    Members.Add(Engine::CVertexMember(0, Engine::VertexMemberType::Float3, Engine::VertexMemberUsage::Position));
    Engine::CVertexDeclaration* pDeclaration = Renderer().CreateVertexDeclaration(Members);
    Engine::CVertexBuffer* pVertices = Renderer().CreateVertexBuffer(36);
    Engine::CIndexBuffer* pIndices = Renderer().CreateIndexBuffer(6);
    const float afVertices[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    const uint16_t auIndices[3] = {0, 1, 2};
    pVertices->Write(Base::CBuffer(afVertices, sizeof(afVertices)), 0);
    pIndices->Write(Base::CBuffer(auIndices, sizeof(auIndices)), 0);
    Base::CBuffer ReadBack;
    pVertices->Read(&ReadBack);
    ASSERT_EQ(ReadBack.GetSize(), sizeof(afVertices));
    EXPECT_EQ(std::memcmp(ReadBack.GetData(), afVertices, sizeof(afVertices)), 0);

    Renderer().BeginFrame();
    Renderer().SetMaterial(nullptr, 0);
    Renderer().SetVertexDeclaration(pDeclaration);
    Renderer().SetVertexBuffer(pVertices, 0, 12);
    Renderer().SetIndexBuffer(pIndices);
    Renderer().SetTransform(Maths::CTransformation());
    Renderer().DrawIndexed(Engine::RenderMode::TriangleList, 0, 0, 3, 0, 3);
    EXPECT_TRUE(m_Reports.Contains("m_bUseColor"));
    const std::vector<uint8_t> Frame = Renderer().ReadBackBuffer();
    // The lower-left half of the window is covered, in GL's current colour.
    EXPECT_NE(Frame[(40 * 64 + 4) * 4], 0);
    Renderer().DestroyVertexBuffer(pVertices);
    Renderer().DestroyIndexBuffer(pIndices);
    Renderer().DestroyVertexDeclaration(pDeclaration);
}

// Switching to full screen waits for the next present, which asks SDL for
// it; back to a window, the next present frames it again.
TEST_F(OpenGLRendererTest, FullScreenSwitchesReachTheWindowAtPresent)
{
    Renderer().Present(); // the placement the creation left pending
    EXPECT_FALSE(Renderer().IsResizePending());
    Renderer().SetFullScreen(true);
    EXPECT_TRUE(Renderer().IsResizePending());
    EXPECT_EQ(SDL_GetWindowFlags(m_Rig.GetWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    Renderer().Present();
    EXPECT_FALSE(Renderer().IsResizePending());
    EXPECT_NE(SDL_GetWindowFlags(m_Rig.GetWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    // Every viewport follows the back buffer.
    EXPECT_EQ(Target()->GetSize(), Renderer().GetBackBufferSize());

    Renderer().SetFullScreen(false);
    SDL_SetWindowPosition(m_Rig.GetWindow(), 40, 30);
    Renderer().Present();
    EXPECT_EQ(SDL_GetWindowFlags(m_Rig.GetWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    // Back in a window, its frame goes to the middle of the desktop, where
    // the default renderer puts it.
    int iX = -1;
    int iY = -1;
    int iTop = 0;
    int iLeft = 0;
    SDL_GetWindowPosition(m_Rig.GetWindow(), &iX, &iY);
    SDL_GetWindowBordersSize(m_Rig.GetWindow(), &iTop, &iLeft, nullptr, nullptr);
    SDL_DisplayMode Desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &Desktop), 0) << SDL_GetError();
    EXPECT_EQ(iX, (Desktop.w - 64) / 2 + iLeft);
    EXPECT_EQ(iY, (Desktop.h - 48) / 2 + iTop);
    EXPECT_EQ(Renderer().GetBackBufferSize(), CUInt2(64, 48));
}

// Headless, nothing paces the swaps whatever the swap interval: asked for
// vertical sync, the renderer says so once and holds each frame to the
// display's refresh itself (60 Hz when unknown); without it, frames run free.
TEST_F(OpenGLRendererTest, VerticalSyncWithoutADisplayIsPacedByTheRenderer)
{
    TestSupport::CLogRecorder Log;
    EXPECT_FALSE(Renderer().IsSelfPaced());
    Renderer().EnableVSync();
    EXPECT_TRUE(Renderer().IsSelfPaced());
    Renderer().DisableVSync();
    EXPECT_FALSE(Renderer().IsSelfPaced());
    Renderer().EnableVSync();
    EXPECT_EQ(Log.Count("cannot sync frames to the display"), 1u);

    Renderer().Present();
    const auto Start = std::chrono::steady_clock::now();
    constexpr int Frames = 6;
    for (int i = 0; i < Frames; ++i)
        Renderer().Present();
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    // Only a lower bound: a busy machine makes frames later, never sooner.
    EXPECT_GE(fSeconds, (Frames - 1) / 60.0);
}

// A frame that repeats the last one is not handed to the driver, yet still
// held to the display's refresh: the idle program sleeps instead of
// spinning. A redraw asked for hands the same frame over again.
TEST_F(OpenGLRendererTest, KeptFramesAreNotSwappedButStillPaced)
{
    const std::vector<uint8_t> White = {255, 255, 255, 255};
    auto Plain = RenderTest::MakePixelMaterial(m_App.m_Manager, "plain", 1, 1, White, Engine::MaterialFlagNone);
    Renderer().Present(); // the placement the creation left pending
    Renderer().SetKeepUnchangedFrames(true);
    Renderer().EnableVSync();
    auto Frame = [&] {
        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
        Target()->AddQuad(Maths::CRectangle(CFloat2(4, 4), CFloat2(20, 20)), Plain, CColor(1, 1, 1, 1));
        Renderer().RenderTargets();
        Renderer().Present();
    };
    Frame();
    ASSERT_FALSE(Renderer().IsFrameKept());

    CFinishCounter Finishes;
    const auto Start = std::chrono::steady_clock::now();
    constexpr int Frames = 6;
    for (int i = 0; i < Frames; ++i)
    {
        Frame();
        EXPECT_TRUE(Renderer().IsFrameKept());
    }
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    EXPECT_EQ(Finishes.s_iCount, 0);
    // Only a lower bound: a busy machine makes frames later, never sooner.
    EXPECT_GE(fSeconds, (Frames - 1) / 60.0);

    Renderer().RequestRedraw();
    Frame();
    EXPECT_FALSE(Renderer().IsFrameKept());
    EXPECT_EQ(Finishes.s_iCount, 1);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// With no display the back buffer keeps its picture from frame to frame: a
// frame that changes a few draws is drawn only where they reach, and the
// picture is exactly the one the whole frame draws.
TEST_F(OpenGLRendererTest, FramesDrawnInPartMatchTheWholeFrame)
{
    const std::vector<uint8_t> Texels = {250, 40, 30, 255, 20, 200, 60, 200, 30, 50, 240, 128, 240, 240, 20, 255};
    auto Mixed = RenderTest::MakePixelMaterial(m_App.m_Manager, "mixed", 2, 2, Texels, Engine::MaterialFlagNone);
    const std::vector<uint8_t> Grey = {120, 120, 120, 255};
    auto Plain = RenderTest::MakePixelMaterial(m_App.m_Manager, "grey", 1, 1, Grey, Engine::MaterialFlagNone);
    Renderer().Present(); // the placement the creation left pending
    Renderer().SetKeepUnchangedFrames(true);

    struct SScene
    {
        Maths::CRectangle m_Moving;
        bool m_bCover;
    };
    auto Record = [&](const SScene& _Scene) {
        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
        Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(64, 48)), Plain, CColor(1, 1, 1, 1));
        Target()->AddQuad(_Scene.m_Moving, Mixed, CColor(1, 1, 1, 1));
        if (_Scene.m_bCover)
            Target()->AddQuad(Maths::CRectangle(CFloat2(20.5f, 10.25f), CFloat2(37.75f, 30.5f)), Mixed,
                              CColor(0.5f, 1, 1, 0.6f));
    };
    const struct
    {
        const char* m_szName;
        SScene m_Scene;
        bool m_bInPart;
    } Steps[] = {
        {"first", {Maths::CRectangle(CFloat2(4.3f, 5.6f), CFloat2(17.1f, 16.9f)), false}, false},
        {"moved", {Maths::CRectangle(CFloat2(5.7f, 6.2f), CFloat2(18.4f, 17.3f)), false}, true},
        {"a cover over the field", {Maths::CRectangle(CFloat2(5.7f, 6.2f), CFloat2(18.4f, 17.3f)), true}, true},
        {"moved under the cover", {Maths::CRectangle(CFloat2(14.2f, 9.9f), CFloat2(29.6f, 21.1f)), true}, true},
        {"the cover gone", {Maths::CRectangle(CFloat2(14.2f, 9.9f), CFloat2(29.6f, 21.1f)), false}, true},
    };
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(Step.m_szName);
        Record(Step.m_Scene);
        Renderer().RenderTargets();
        EXPECT_EQ(!Renderer().GetRedrawnAreas().empty(), Step.m_bInPart);
        const std::vector<uint8_t> Drawn = Renderer().ReadBackBuffer();
        Renderer().Present();
        // The same records again, drawn whole.
        Renderer().RequestRedraw();
        Renderer().RenderTargets();
        EXPECT_TRUE(Renderer().GetRedrawnAreas().empty());
        EXPECT_TRUE(Renderer().ReadBackBuffer() == Drawn) << "the picture differs from the whole frame's";
        Renderer().Present();
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// What a render texture's request draws past its rectangle is cut off at
// the rectangle's edge, in the atlas the framebuffer object draws into.
TEST_F(OpenGLRendererTest, RenderTexturePicturesStayInsideTheirRectangles)
{
    RenderTest::RecordNeighbourPictures(Renderer(), m_App.m_Manager);
    const std::vector<uint8_t> Frame = EndFrame();
    const auto Pixel = [&](size_t _uX, size_t _uY) {
        const size_t uAt = (_uY * RenderTest::TwoQuadWidth + _uX) * 4;
        return std::vector<uint8_t>(Frame.begin() + ptrdiff_t(uAt), Frame.begin() + ptrdiff_t(uAt + 4));
    };
    EXPECT_EQ(Pixel(4, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(20, 4), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A material whose rectangle is empty is not valid: it draws with texturing
// off, in the vertex colour alone.
TEST_F(OpenGLRendererTest, InvalidMaterialDrawsUntextured)
{
    const std::vector<uint8_t> Red = {255, 0, 0, 255};
    auto Material = RenderTest::MakePixelMaterial(m_App.m_Manager, "flat", 1, 1, Red, Engine::MaterialFlagNone);
    Material->SetUVMax(CFloat2(1.0f, 0.0f));
    ASSERT_FALSE(Material->IsValid());
    Renderer().BeginFrame();
    Target()->SetProjectionTransformation(RenderTest::PixelProjection(64, 48));
    Target()->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(16, 16)), Material, CColor(0, 1, 0, 1));
    const std::vector<uint8_t> Frame = EndFrame();
    const size_t uCentre = (8 * 64 + 8) * 4;
    EXPECT_EQ(Frame[uCentre], 0);
    EXPECT_EQ(Frame[uCentre + 1], 255);
}

// The CPU-side pixels: writes and copies stay inside both images, whatever
// rectangles they are given; saving writes the raw pixels; saving to a file
// is not available.
TEST(OpenGLTextureData, WritesAndCopiesStayInsideTheImages)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::COpenGLTextureData Source;
    ASSERT_TRUE(Source.Create(CUInt2(3, 2), Engine::TextureFormat::RGB));
    std::vector<uint8_t> Bytes(18);
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = uint8_t(i + 1);
    EXPECT_TRUE(Source.WritePixels(Engine::CPixelRect{0, 0, 3, 2}, Base::CBuffer(Bytes.data(), Bytes.size())));
    // Too few pixels, or a rectangle past the image: refused and reported.
    EXPECT_FALSE(Source.WritePixels(Engine::CPixelRect{0, 0, 3, 2}, Base::CBuffer(Bytes.data(), 17)));
    EXPECT_FALSE(Source.WritePixels(Engine::CPixelRect{2, 0, 4, 1}, Base::CBuffer(Bytes.data(), 6)));
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(Source.GetPixels().GetData(), Source.GetPixels().GetData() + 18), Bytes);

    struct CCase
    {
        const char* m_szName;
        Engine::CPixelRect m_Dest;
        Engine::CPixelRect m_Source;
        // The destination's 2 x 2 pixels' first bytes afterwards (0 untouched).
        std::vector<uint8_t> m_Expected;
        size_t m_uReports;
    };
    const CCase Cases[] = {
        {"corner", {1, 1, 2, 2}, {2, 1, 3, 2}, {0, 0, 0, 16}, 0},
        {"source wider than destination", {0, 0, 2, 2}, {0, 0, 3, 2}, {1, 4, 10, 13}, 0},
        {"destination past the image", {1, 0, 5, 9}, {0, 0, 3, 2}, {0, 1, 0, 10}, 1},
        {"source past the image", {0, 0, 2, 2}, {2, 1, 8, 8}, {16, 0, 0, 0}, 1},
    };
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        Reports.Clear();
        Engine::COpenGLTextureData Dest;
        ASSERT_TRUE(Dest.Create(CUInt2(2, 2), Engine::TextureFormat::RGB));
        EXPECT_TRUE(Source.CopyRect(&Dest, &Case.m_Dest, &Case.m_Source));
        const uint8_t* pPixels = Dest.GetPixels().GetData();
        EXPECT_EQ(std::vector<uint8_t>({pPixels[0], pPixels[3], pPixels[6], pPixels[9]}), Case.m_Expected);
        EXPECT_EQ(Reports.GetCount(), Case.m_uReports);
    }

    // Another pixel size is refused.
    Reports.Clear();
    Engine::COpenGLTextureData Wide;
    ASSERT_TRUE(Wide.Create(CUInt2(2, 2), Engine::TextureFormat::ARGB));
    EXPECT_FALSE(Source.CopyRect(&Wide, nullptr, nullptr));
    EXPECT_EQ(Reports.GetCount(), 1u);

    Reports.Clear();
    Base::CBuffer Saved;
    {
        Base::CStreamWriter Writer(&Saved);
        EXPECT_TRUE(Source.Save(&Writer));
    }
    EXPECT_EQ(Saved.GetSize(), 18u);
    EXPECT_FALSE(Source.SaveToFile("picture.png"));
    EXPECT_TRUE(Reports.Contains("OpenGLTexture data cannot be saved for now"));
}

void* WithoutBufferObjects(const char* _szName)
{
    if (std::strcmp(_szName, "glGenBuffersARB") == 0)
        return nullptr;
    return SDL_GL_GetProcAddress(_szName);
}

// A driver without the ARB buffer functions is refused with the message
// that sends the player to the other renderer.
TEST(OpenGLRendererStart, MissingBufferFunctionsAreAnIncompatibleVersion)
{
    RenderTest::COpenGLRig Rig(64, 48, &WithoutBufferObjects);
    if (Rig.Get() == nullptr && Rig.GetError().find("Incompatible") == std::string::npos)
        GTEST_SKIP() << Rig.GetSkipReason();
    EXPECT_EQ(Rig.Get(), nullptr);
    EXPECT_EQ(Rig.GetError(), "Incompatible OpenGL version, try to update your graphic drivers or launch with "
                              "DirectX renderer");
    EXPECT_FALSE(Platform::GL::Functions().m_bContextAlive);
}
} // namespace
