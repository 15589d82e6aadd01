#include "engine/animation/Skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationTrack.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Viewport.h"
#include "engine/swf/SwfImporterOptions.h"
#include "platform/d3d9/Device.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/engine/render/OpenGLRig.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/GoldenImage.h"

using AnimationTest::QuarterTurn;
using AnimationTest::Translation;
using Engine::CSkin;
using Engine::CSkinData;
using Engine::CSkinVertex;
using Engine::CTypedResourceHandle;

namespace
{
constexpr uint32_t FrameWidth = 64;
constexpr uint32_t FrameHeight = 48;

Engine::CD3D9Renderer::CDesktop Desktop()
{
    Engine::CD3D9Renderer::CDesktop Result;
    Result.m_Size = Engine::CUInt2(1920, 1080);
    return Result;
}

std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/animation/fixtures/" + _szName;
}

// A body with an arm and a hand, one quad each, drawn through the software
// device (or OpenGL): at rest the three lie in a row; half a second in, the
// arm has turned a quarter down (taking the hand with it) and the hand is
// tinted.
class SkinTest : public AnimationTest::AnimationFixture
{
protected:
    explicit SkinTest(bool _bOpenGL = false)
    {
        if (_bOpenGL)
        {
            m_pOpenGL = std::make_unique<RenderTest::COpenGLRig>(FrameWidth, FrameHeight);
            m_pRenderer = m_pOpenGL->Get();
        }
        else
        {
            m_pD3D9 = std::make_unique<Engine::CD3D9Renderer>(nullptr, Engine::CUInt2(FrameWidth, FrameHeight),
                                                              Engine::CUInt2(FrameWidth, FrameHeight), false,
                                                              Desktop());
            m_pRenderer = m_pD3D9.get();
        }
        if (m_pRenderer == nullptr)
            return;
        m_App.SetRenderer(m_pRenderer);
        Renderer().Init();
        Renderer().Present(); // applies the reset the creation left pending

        m_Data = m_App.m_Manager.GetNamedResource<CSkinData>("Data/Arm.ahsskin");
        AnimationTest::BuildSkeleton(*m_Data->GetSkeleton(), {{"Body", Translation(0, 0)},
                                                                {"Body/Arm", Translation(0, 0)},
                                                                {"Body/Arm/Hand", Translation(0, 0)}});
        Base::CArray<CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        AddQuad(Vertices, Indices, "Body", 16, 12, 0xFFFF8040u);
        AddQuad(Vertices, Indices, "Body/Arm", 12, 8, 0xFF40FF80u);
        AddQuad(Vertices, Indices, "Body/Arm/Hand", 8, 8, 0xFF8080FFu);
        m_Data->SetVertices(Vertices, true, true, false);
        m_Data->SetIndices(Indices);
        m_Data->SetMaterial(MakeCheckerMaterial());
        m_Data->SetLoaded();

        m_Wave = MakeAnimation("Data/Wave.ahsanimation", 1.0f,
                               {{0.0f, "Body", Translation(8, 8)},
                                {0.0f, "Body/Arm", Translation(16, 0)},
                                {0.0f, "Body/Arm/Hand", Translation(12, 0)},
                                {0.5f, "Body/Arm", QuarterTurn(16, 0)},
                                {0.5f, "Body/Arm/Hand", Translation(12, 0), CColor(1.0f, 1.0f, 0.0f, 1.0f)}});
    }
    ~SkinTest() override
    {
        // Records hold material references: targets go before the resources.
        if (m_pRenderer != nullptr)
            Renderer().Release();
    }
    void SetUp() override
    {
        if (m_pRenderer == nullptr)
            GTEST_SKIP() << m_pOpenGL->GetSkipReason();
    }

    Engine::CRenderer& Renderer() { return *m_pRenderer; }

    void AddQuad(Base::CArray<CSkinVertex>& _Vertices, Base::CArray<uint16_t>& _Indices, const char* _szJoint,
                 float _fWidth, float _fHeight, uint32_t _uColor)
    {
        Engine::CJoint* pJoint = m_Data->GetSkeleton()->GetRoot()->FindJointByPath(Base::CHierarchicalName(_szJoint));
        const uint16_t uFirst = static_cast<uint16_t>(_Vertices.GetSize());
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& Corner : afCorners)
        {
            CSkinVertex Vertex;
            Vertex.m_Position = CFloat3(Corner[0] * _fWidth, Corner[1] * _fHeight, 0.0f);
            Vertex.m_UV = CFloat2(Corner[0], Corner[1]);
            Vertex.m_uColor = _uColor;
            Vertex.m_pJoint = pJoint;
            _Vertices.Add(Vertex);
        }
        for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
            _Indices.Add(static_cast<uint16_t>(uFirst + uIndex));
    }

    // Opaque, so a picture drawn into a texture and shown again equals the
    // picture drawn directly.
    CTypedResourceHandle<Engine::CMaterial> MakeCheckerMaterial()
    {
        const std::vector<uint8_t> Rgba = {255, 255, 255, 255, 160, 160, 160, 255,
                                           96,  96,  96,  255, 224, 224, 224, 255};
        auto Texture = m_App.m_Manager.GetOrCreateTexture("Checker.png");
        Engine::CTextureDesc Desc;
        Desc.m_Width = 2;
        Desc.m_Height = 2;
        Desc.m_Format = Engine::TextureFormat::RGBA;
        EXPECT_TRUE(Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default,
                                              Base::CBuffer(Rgba.data(), Rgba.size())));
        auto Material = m_App.m_Manager.GetNamedResource<Engine::CMaterial>("Checker");
        Material->SetUVMin(CFloat2(0.0f, 0.0f));
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);
        return Material;
    }

    // Logical pixels (origin top left, y down) to clip space.
    static Maths::CTransformation PixelProjection()
    {
        const float afValues[16] = {2.0f / FrameWidth, 0, 0, 0, 0, -2.0f / FrameHeight, 0, 0,
                                    0,                 0, 1, 0, -1, 1,                  0, 1};
        return Maths::CTransformation(afValues);
    }

    Engine::CViewport* Target() { return Renderer().GetDefaultTarget(); }

    void BeginFrame()
    {
        Renderer().BeginFrame();
        Target()->SetProjectionTransformation(PixelProjection());
    }

    std::vector<uint8_t> EndFrame()
    {
        Renderer().RenderTargets();
        if (m_pOpenGL != nullptr)
        {
            // The back buffer, read before the swap leaves it undefined.
            std::vector<uint8_t> Frame = m_pOpenGL->Get()->ReadBackBuffer();
            Renderer().Present();
            return Frame;
        }
        Renderer().Present();
        return RenderTest::ToRgba(m_pD3D9->GetDevice()->GetFrontImage());
    }

    std::vector<uint8_t> DrawFrame(CSkin& _Skin)
    {
        BeginFrame();
        Engine::CRenderTarget* pTarget = Target();
        _Skin.Render(pTarget);
        return EndFrame();
    }

    // The skin drawn into a render texture, shown as a quad where it stood.
    // A second picture is taken in the same frame, into the same atlas; the
    // first must still come out whole.
    std::vector<uint8_t> DrawFrameThroughTexture(CSkin& _Skin)
    {
        BeginFrame();
        const CTypedResourceHandle<Engine::CMaterial> Picture = _Skin.RenderToTexture(Target());
        EXPECT_TRUE(_Skin.RenderToTexture(Target()).IsValidHandle());
        EXPECT_TRUE(Picture.IsValidHandle());
        if (Picture.IsValidHandle())
        {
            const Maths::CRectangle Bounds = _Skin.GetBoundingRectangle();
            const CFloat2 Size(float(uint32_t(Bounds.GetSize().x)), float(uint32_t(Bounds.GetSize().y)));
            Target()->AddQuad(Maths::CRectangle(Bounds.m_Min, Bounds.m_Min + Size), Picture, CColor(1, 1, 1, 1));
        }
        return EndFrame();
    }

    std::unique_ptr<Engine::CD3D9Renderer> m_pD3D9;
    std::unique_ptr<RenderTest::COpenGLRig> m_pOpenGL;
    Engine::CRenderer* m_pRenderer = nullptr;
    CTypedResourceHandle<CSkinData> m_Data;
    CTypedResourceHandle<Engine::CAnimation> m_Wave;
};

std::vector<uint8_t> BlackFrame()
{
    std::vector<uint8_t> Frame;
    for (uint32_t i = 0; i < FrameWidth * FrameHeight; ++i)
        Frame.insert(Frame.end(), {0, 0, 0, 255});
    return Frame;
}

// Channels are truncated after the products, so a channel may land one below
// the exact value.
void ExpectColorNear(uint32_t _uActual, uint32_t _uExpected)
{
    for (int iShift = 0; iShift < 32; iShift += 8)
    {
        const int iActual = int((_uActual >> iShift) & 0xFF);
        const int iExpected = int((_uExpected >> iShift) & 0xFF);
        EXPECT_LE(std::abs(iActual - iExpected), 1) << std::hex << _uActual << " vs " << _uExpected;
    }
}

TEST_F(SkinTest, MeshFollowsTheAnimatedJointsInTwoGoldenFrames)
{
    CSkin Skin(m_Data);
    // Nothing is drawn before an animation plays.
    EXPECT_EQ(DrawFrame(Skin), BlackFrame());

    Skin.PlayAnimation(m_Wave, false);
    RenderTest::ExpectMatchesGolden(DrawFrame(Skin), FrameWidth, FrameHeight, GoldenPath("SkinAtRest.png"));
    Maths::CRectangle Bounds = Skin.GetBoundingRectangle();
    EXPECT_EQ(Bounds.m_Min, CFloat2(8, 8));
    EXPECT_EQ(Bounds.m_Max, CFloat2(44, 20));

    m_App.m_Player.Update(0.6f);
    RenderTest::ExpectMatchesGolden(DrawFrame(Skin), FrameWidth, FrameHeight, GoldenPath("SkinWaving.png"));
    Bounds = Skin.GetBoundingRectangle();
    EXPECT_EQ(Bounds.m_Min, CFloat2(8, 8));
    EXPECT_EQ(Bounds.m_Max, CFloat2(24, 28));
    // Joint, skin and vertex colours multiply: the hand's blue-grey under a
    // yellow joint and a half-red skin.
    Skin.SetColor(CColor(0.5f, 1.0f, 1.0f, 1.0f));
    Engine::CRenderTarget* pTarget = Target();
    Skin.Render(pTarget);
    ExpectColorNear(Skin.GetGeometry()->GetColor(8), 0xFF408000u);
    ExpectColorNear(Skin.GetGeometry()->GetColor(0), 0xFF7F8040u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// The picture drawn into a render texture and shown as a quad over the
// skin's rectangle is the picture drawn directly, texel for pixel.
TEST_F(SkinTest, SkinDrawnThroughARenderTextureMatchesTheDirectFrame)
{
    CSkin Skin(m_Data);
    Skin.PlayAnimation(m_Wave, false);
    m_App.m_Player.Update(0.6f);
    const std::vector<uint8_t> Direct = DrawFrame(Skin);
    const std::vector<uint8_t> Through = DrawFrameThroughTexture(Skin);
    EXPECT_TRUE(Direct == Through);
    RenderTest::ExpectMatchesGolden(Through, FrameWidth, FrameHeight, GoldenPath("SkinWaving.png"));

    // A device reset keeps the atlas a texture target: the next frames still
    // show the skin.
    Renderer().EnableVSync();
    Renderer().Present();
    EXPECT_TRUE(DrawFrameThroughTexture(Skin) == Direct);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// The same skin through OpenGL: both poses match the software device's
// pictures, directly and through a render texture, whose atlas a
// framebuffer object draws into.
class OpenGLSkinTest : public SkinTest
{
protected:
    OpenGLSkinTest() : SkinTest(true) {}
};

constexpr int OpenGLTolerance = 3;

TEST_F(OpenGLSkinTest, PosesAndTheRenderTextureMatchTheSoftwareGoldens)
{
    CSkin Skin(m_Data);
    Skin.PlayAnimation(m_Wave, false);
    RenderTest::ExpectNearGolden(DrawFrame(Skin), FrameWidth, FrameHeight, GoldenPath("SkinAtRest.png"),
                                 OpenGLTolerance);
    m_App.m_Player.Update(0.6f);
    RenderTest::ExpectNearGolden(DrawFrame(Skin), FrameWidth, FrameHeight, GoldenPath("SkinWaving.png"),
                                 OpenGLTolerance);
    EXPECT_GE(Renderer().GetNextTargetSlot(), 1);
    RenderTest::ExpectNearGolden(DrawFrameThroughTexture(Skin), FrameWidth, FrameHeight,
                                 GoldenPath("SkinWaving.png"), OpenGLTolerance);
    // The next frame's request lands in the atlas its packer just emptied.
    RenderTest::ExpectNearGolden(DrawFrameThroughTexture(Skin), FrameWidth, FrameHeight,
                                 GoldenPath("SkinWaving.png"), OpenGLTolerance);
    EXPECT_EQ(Renderer().GetAtlases().GetSize(), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A mesh wholly off the target (two pixels around it included) is left
// out: no record, so nothing for the target to copy nor for the device to
// transform and clip. One that reaches in, or comes within the margin, is
// recorded as ever.
TEST_F(SkinTest, MeshOffTheTargetIsLeftOutAndOneReachingInIsRecorded)
{
    CSkin Skin(m_Data);
    Skin.PlayAnimation(m_Wave, false);
    struct SCase
    {
        const char* m_szLabel;
        float m_fX, m_fY;
        bool m_bRecorded;
    };
    // At rest the mesh covers x 8 to 44 and y 8 to 20 of the 64 x 48 frame.
    const SCase Cases[] = {
        {"on the target", 0, 0, true},
        {"across the right edge", 40, 0, true},
        {"a pixel left of the edge", -45, 0, true},
        {"four pixels left", -48, 0, false},
        {"below", 0, 44, false},
        {"above and left", -60, -40, false},
    };
    for (const SCase& Case : Cases)
    {
        BeginFrame();
        Maths::CTransformation Moved = Target()->PushTransformation();
        Moved.Translate(Case.m_fX, Case.m_fY, 0.0f);
        Target()->SetTransformation(Moved);
        Engine::CRenderTarget* pTarget = Target();
        Skin.Render(pTarget);
        Target()->PopTransformation();
        EXPECT_EQ(Target()->GetBatches().GetSize(), Case.m_bRecorded ? 1u : 0u) << Case.m_szLabel;
        const std::vector<uint8_t> Frame = EndFrame();
        if (!Case.m_bRecorded)
        {
            EXPECT_EQ(Frame, BlackFrame()) << Case.m_szLabel;
        }
    }
    // Left out, the mesh was still placed: back on the target it draws its
    // golden picture.
    RenderTest::ExpectMatchesGolden(DrawFrame(Skin), FrameWidth, FrameHeight, GoldenPath("SkinAtRest.png"));
}

TEST_F(SkinTest, ScaleMultipliesAndScalesTheRootOnly)
{
    CSkin Skin(m_Data);
    Engine::CJoint* pRoot = Skin.GetSkeleton()->GetRoot();
    Skin.Scale(2.0f);
    EXPECT_FLOAT_EQ(Skin.GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(pRoot->GetLocalTransformation().Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(pRoot->GetLocalTransformation().Get(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(pRoot->GetLocalTransformation().Get(2, 2), 1.0f);
    Skin.Scale(0.5f);
    EXPECT_FLOAT_EQ(Skin.GetScale(), 1.0f);
    EXPECT_EQ(std::vector<float>(pRoot->GetLocalTransformation().GetData(), pRoot->GetLocalTransformation().GetData() + 16),
              std::vector<float>(Maths::CTransformation::Identity().GetData(), Maths::CTransformation::Identity().GetData() + 16));
}

// A run-time skin binds each vertex to its own copy of the vertex's joint,
// by name. A search of the tree per vertex made a skin file of many
// vertices and joints cost vertices x joints for every skin made of it.
class SkinCostTest : public AnimationTest::AnimationFixture
{
};

TEST_F(SkinCostTest, ManyVerticesOnALargeSkeletonBindInStepWithBoth)
{
    const uint32_t kJoints = 60000;
    const uint32_t kVertices = 60000;
    CTypedResourceHandle<CSkinData> Data = m_App.m_Manager.GetNamedResource<CSkinData>("Data/Large.ahsskin");
    Engine::CJoint* pRoot = Data->GetSkeleton()->GetRoot();
    for (uint32_t i = 0; i < kJoints; ++i)
        pRoot->CreateChild()->SetName(Base::CHierarchicalName("J" + Base::ConvertToString(i)));
    Engine::CJoint* pLast = pRoot->GetLastChild();
    Base::CArray<CSkinVertex> Vertices;
    Vertices.Reserve(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        CSkinVertex Vertex;
        Vertex.m_pJoint = i % 2 == 0 ? pLast : pRoot;
        Vertices.Add(Vertex);
    }
    Data->SetVertices(Vertices, false, false, false);
    Data->SetLoaded();

    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            const CSkin Skin(Data);
            return Skin.GetGeometry() != nullptr && Skin.GetGeometry()->GetVertexCount() == kVertices &&
                   !m_Reports.Contains("joint the skeleton does not have");
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}
} // namespace

namespace
{
// The fixture's skin as an SWF movie: Body holds a 16 x 12 bitmap and Arm,
// Arm a 12 x 8 one and Hand, Hand an 8 x 8 one, each of one colour.
TestSupport::CBytes ArmMovie()
{
    namespace SwfTag = TestSupport::SwfTag;
    auto Solid = [](uint32_t _uCount, uint32_t _uRgb) {
        TestSupport::CBytes Pixels;
        for (uint32_t i = 0; i < _uCount; ++i)
            Pixels.insert(Pixels.end(), {0xFF, uint8_t(_uRgb >> 16), uint8_t(_uRgb >> 8), uint8_t(_uRgb)});
        return Pixels;
    };
    auto Place = [](uint16_t _uDepth, uint16_t _uId, const char* _szName) {
        return SwfTag::PlaceObject2(SwfTest::Place(_uDepth, _uId, _szName));
    };
    TestSupport::CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 16, 12, Solid(16 * 12, 0xFF8040)))
        .Add(SwfTag::DefineShapeWithBitmap(2, 1, 16 * 20, 12 * 20))
        .Add(SwfTag::DefineBitsLossless2(3, 12, 8, Solid(12 * 8, 0x40FF80)))
        .Add(SwfTag::DefineShapeWithBitmap(4, 3, 12 * 20, 8 * 20))
        .Add(SwfTag::DefineBitsLossless2(5, 8, 8, Solid(8 * 8, 0x8080FF)))
        .Add(SwfTag::DefineShapeWithBitmap(6, 5, 8 * 20, 8 * 20))
        .Add(SwfTag::DefineSprite(10, 1, {Place(1, 6, nullptr), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(11, 1, {Place(1, 4, nullptr), Place(2, 10, "Hand"), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(12, 1, {Place(1, 2, nullptr), Place(2, 11, "Arm"), SwfTag::ShowFrame()}))
        .Add(Place(1, 12, "Body"))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    return Writer.Build();
}
} // namespace

// Imported, the movie's skin draws as the fixture's skin does once that one
// shows its vertex colours on plain white, but for the quads' filtered edges.
TEST_F(SkinTest, SkinImportedFromAnSwfMovieDrawsLikeTheSkinBuiltByHand)
{
    TestSupport::CTempDir Data;
    m_App.m_Manager.SetDataFolder(Base::CDirName(Data.GetPath() + "/"));
    m_App.m_Manager.SetDeferredLoading(false);
    ASSERT_TRUE(m_App.m_Manager.Init());
    {
        const TestSupport::CBytes Movie = ArmMovie();
        std::ofstream File(Data.Join("Arm.swf"), std::ios::binary);
        File.write(reinterpret_cast<const char*>(Movie.data()), std::streamsize(Movie.size()));
    }
    Engine::CSwfSkinImporterOptions Options;
    Options.m_FileName = Base::CFileName("Data/Arm.swf");
    Options.m_TextureDirectory = Options.m_MaterialDirectory = Options.m_CollisionDirectory = Base::CDirName("Data/");
    Options.m_TextureExtension = "png";
    Options.m_MaterialExtension = "ahsmaterial";
    Options.m_CollisionExtension = "ahscollision";
    Options.m_TextureSize[0] = Options.m_TextureSize[1] = 64;
    CTypedResourceHandle<CSkinData> Imported(m_App.m_Manager.ImportResource(&Options));
    ASSERT_TRUE(Imported.IsValidHandle());

    const std::vector<uint8_t> White(2 * 2 * 4, 255);
    auto Texture = m_App.m_Manager.GetOrCreateTexture("White.png");
    Engine::CTextureDesc Desc;
    Desc.m_Width = Desc.m_Height = 2;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    ASSERT_TRUE(Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(White.data(), White.size())));
    auto Plain = m_App.m_Manager.GetNamedResource<Engine::CMaterial>("White");
    Plain->SetUVMin(CFloat2(0.0f, 0.0f));
    Plain->SetUVMax(CFloat2(1.0f, 1.0f));
    Plain->SetDiffuse(Texture);
    m_Data->SetMaterial(Plain);

    CSkin ByHand(m_Data);
    ByHand.PlayAnimation(m_Wave, false);
    CSkin FromMovie(Imported);
    FromMovie.PlayAnimation(m_Wave, false);
    const std::vector<uint8_t> Expected = DrawFrame(ByHand);
    const std::vector<uint8_t> Frame = DrawFrame(FromMovie);
    RenderTest::ExpectMatchesGolden(Frame, FrameWidth, FrameHeight, GoldenPath("SwfSkinAtRest.png"));
    // The page's texel edges are the quads' edges, so the filtering of each
    // quad's top row and left column reaches the page's transparent margin;
    // every other pixel is the hand-built skin's.
    ASSERT_EQ(Frame.size(), Expected.size());
    uint32_t uDiffering = 0;
    for (uint32_t y = 0; y < FrameHeight; ++y)
        for (uint32_t x = 0; x < FrameWidth; ++x)
        {
            const size_t uAt = (size_t(y) * FrameWidth + x) * 4;
            if (std::equal(Frame.begin() + long(uAt), Frame.begin() + long(uAt) + 4, Expected.begin() + long(uAt)))
                continue;
            ++uDiffering;
            EXPECT_TRUE(y == 8 || x == 8 || x == 24 || x == 36) << x << ", " << y;
        }
    EXPECT_GT(uDiffering, 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}
