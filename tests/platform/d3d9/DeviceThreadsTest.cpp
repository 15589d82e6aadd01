// The device draws deferred, in bands of rows on several threads: the
// picture must not depend on the number of threads, and every draw must see
// the textures and targets as they were when it was issued.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/platform/d3d9/DeviceFixture.h"
#include "tests/support/TestSupport.h"

namespace D3D9Test
{
namespace
{
class DeviceThreads : public CDeviceFixture
{
protected:
    void SetUp() override { CreateDevice(203, 157); }

    // A busy scene: clears, sprites at whole, fractional, scaled and rotated
    // positions in every blend row, strips, lines, points, a scissor, and a
    // texture rendered on the device and then sampled. Every pixel of the
    // back buffer afterwards.
    std::vector<uint32_t> DrawScene()
    {
        std::mt19937 Random(77);
        auto Uniform = [&](float _fLow, float _fHigh) {
            return _fLow + (_fHigh - _fLow) * float(Random() % 10000) / 10000.0f;
        };
        std::vector<uint32_t> Texels(16 * 16);
        for (uint32_t& uTexel : Texels)
            uTexel = uint32_t(Random());
        CTexture* pSprite = MakeTexture(16, 16, Texels);

        CTexture* pRendered = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(64, 48, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default,
                                           &pRendered), Results::Ok);
        m_Textures.push_back(pRendered);
        CSurface* pBackBuffer = nullptr;
        CSurface* pRenderedSurface = nullptr;
        m_pDevice->GetRenderTarget(0, &pBackBuffer);
        pRendered->GetSurfaceLevel(0, &pRenderedSurface);

        m_pDevice->SetRenderTarget(0, pRenderedSurface);
        const CMatrix Small = PixelProjection(64, 48);
        m_pDevice->SetTransform(TransformState::Projection, &Small);
        m_pDevice->SetTexture(0, pSprite);
        ClearTarget(0x80102030u);
        for (int i = 0; i < 20; ++i)
            DrawQuad(Quad(Uniform(-8, 60), Uniform(-8, 44), Uniform(0, 70), Uniform(0, 50), uint32_t(Random())));

        m_pDevice->SetRenderTarget(0, pBackBuffer);
        const CMatrix Full = PixelProjection(Width(), Height());
        m_pDevice->SetTransform(TransformState::Projection, &Full);
        ClearTarget(0xFF203040u);
        const CRect Rects[] = {{10, 5, 90, 70}, {150, 100, 300, 300}};
        EXPECT_EQ(m_pDevice->Clear(2, Rects, ClearFlags::Target, 0xFF805010u, 1.0f, 0), Results::Ok);
        const Blend Rows[][2] = {{Blend::SrcAlpha, Blend::InvSrcAlpha}, {Blend::One, Blend::One},
                                 {Blend::One, Blend::Zero}, {Blend::SrcAlpha, Blend::One}};
        for (int i = 0; i < 160; ++i)
        {
            const Blend* pRow = Rows[i % 4];
            m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(pRow[0]));
            m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(pRow[1]));
            m_pDevice->SetTexture(0, i % 3 == 0 ? pRendered : pSprite);
            m_pDevice->SetRenderState(RenderState::ScissorTestEnable, i % 7 == 0);
            const CRect Scissor = {20, 30, 180, 120};
            m_pDevice->SetScissorRect(&Scissor);
            const float x = Uniform(-20, 210), y = Uniform(-20, 160);
            const float fSize = (i % 5 == 0) ? Uniform(4, 120) : 16.0f;
            const float fWhole = (i % 2 == 0) ? std::floor(x) : x, fWholeY = (i % 2 == 0) ? std::floor(y) : y;
            std::vector<TVertex> Sprite = Quad(fWhole, fWholeY, fWhole + fSize, fWholeY + fSize, uint32_t(Random()));
            if (i % 4 == 1)
            {
                // Turned about its centre, with colours varying per corner.
                const float fAngle = Uniform(0, 6.28f), c = std::cos(fAngle), s = std::sin(fAngle);
                for (TVertex& Vertex : Sprite)
                {
                    const float dx = Vertex.x - fWhole - fSize / 2, dy = Vertex.y - fWholeY - fSize / 2;
                    Vertex.x = fWhole + fSize / 2 + dx * c - dy * s;
                    Vertex.y = fWholeY + fSize / 2 + dx * s + dy * c;
                    Vertex.color = uint32_t(Random());
                }
            }
            DrawQuad(Sprite);
        }
        m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 0);
        m_pDevice->SetTexture(0, nullptr);
        std::vector<TVertex> Strip;
        for (int i = 0; i < 12; ++i)
            Strip.push_back({Uniform(0, 203), Uniform(0, 157), 0, uint32_t(Random()), 0, 0});
        std::vector<uint16_t> StripIndices;
        for (uint16_t i = 0; i < 12; ++i)
            StripIndices.push_back(i);
        EXPECT_EQ(Draw(PrimitiveType::TriangleStrip, Strip, StripIndices), Results::Ok);
        EXPECT_EQ(Draw(PrimitiveType::LineList, Strip, StripIndices), Results::Ok);
        EXPECT_EQ(Draw(PrimitiveType::PointList, Strip, StripIndices), Results::Ok);
        // The rendered texture drawn whole once more, over everything.
        m_pDevice->SetTexture(0, pRendered);
        m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
        m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
        DrawQuad(Quad(30.5f, 40.25f, 160.5f, 140.25f));

        EXPECT_EQ(m_pDevice->Present(), Results::Ok);
        pRenderedSurface->Release();
        pBackBuffer->Release();
        return m_pDevice->GetFrontImage();
    }
};

TEST_F(DeviceThreads, TheSceneIsBitIdenticalOnOneThreadAndOnMany)
{
    m_pDevice->SetDrawThreads(1);
    const std::vector<uint32_t> One = DrawScene();
    ASSERT_EQ(One.size(), size_t(Width()) * Height());
    for (const uint32_t uThreads : {2u, 5u, 0u})
    {
        m_pDevice->SetDrawThreads(uThreads);
        Set2DStates();
        const std::vector<uint32_t> Many = DrawScene();
        ASSERT_EQ(Many.size(), One.size());
        size_t uDiffering = 0;
        for (size_t i = 0; i < One.size(); ++i)
            uDiffering += One[i] != Many[i];
        EXPECT_EQ(uDiffering, 0u) << uThreads << " threads";
    }
}

// Work is shared out by the area a scene covers, not by how many draws it
// has: two quads over the whole target go to every thread, a hundred specks
// stay with the caller. Either way the picture is the one thread's.
TEST_F(DeviceThreads, ScenesAreSharedOutByTheAreaTheyCover)
{
    CTexture* pTexture = MakeTexture(2, 2, {0xFFFF0000u, 0x8000FF00u, 0x400000FFu, 0xFFFFFFFFu});
    const struct
    {
        const char* m_szName;
        bool m_bShared;
        std::vector<std::vector<TVertex>> m_Quads;
    } Scenes[] = {
        {"two full quads", true,
         {Quad(-0.5f, -0.5f, 202.5f, 156.5f, 0xFF808080u), Quad(0.25f, 0.75f, 203.0f, 157.0f, 0x80FFFFFFu)}},
        {"a hundred specks", false,
         [] {
             std::vector<std::vector<TVertex>> Quads;
             for (int i = 0; i < 100; ++i)
                 Quads.push_back(Quad(float(i * 2 % 200), float(i), float(i * 2 % 200) + 2.5f, float(i) + 2.5f));
             return Quads;
         }()},
    };
    for (const auto& Scene : Scenes)
    {
        std::vector<uint32_t> Pictures[2];
        for (const uint32_t uThreads : {1u, 4u})
        {
            m_pDevice->SetDrawThreads(uThreads);
            Set2DStates();
            // Cleared in a scene of its own, so only the quads count below.
            ClearTarget(0xFF203040u);
            ASSERT_EQ(m_pDevice->Present(), Results::Ok);
            m_pDevice->SetTexture(0, pTexture);
            m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
            m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
            for (const std::vector<TVertex>& QuadVertices : Scene.m_Quads)
                DrawQuad(QuadVertices);
            ASSERT_EQ(m_pDevice->Present(), Results::Ok);
            if (uThreads == 1)
                EXPECT_EQ(m_pDevice->GetLastDrawBands(), 1u) << Scene.m_szName;
            else if (Scene.m_bShared)
                EXPECT_GT(m_pDevice->GetLastDrawBands(), 4u) << Scene.m_szName;
            else
                EXPECT_EQ(m_pDevice->GetLastDrawBands(), 1u) << Scene.m_szName;
            Pictures[uThreads == 1 ? 0 : 1] = m_pDevice->GetFrontImage();
        }
        EXPECT_EQ(Pictures[0], Pictures[1]) << Scene.m_szName;
    }
}

// Sized from the cores the process may use: under taskset, threads for
// every core of the machine would only take turns on the few allowed.
// Present copies the frame out as the bands finish it: rows a band draws,
// rows below everything the queue draws, and a frame with nothing queued all
// reach the front image as the back buffer holds them, shared out or not.
// Each whole frame follows one shown only in its top row, so that the front
// image holds other pixels in every row the frame must bring.
TEST_F(DeviceThreads, PresentShowsEveryRowAsTheBackBufferHoldsIt)
{
    const CMatrix Full = PixelProjection(Width(), Height());
    const CRect TopRow = {0, 0, int32_t(Width()), 1};
    auto ExpectFrontIsBackBuffer = [&](const char* _szFrame, uint32_t _uThreads) {
        const std::vector<uint32_t>& Front = m_pDevice->GetFrontImage();
        ASSERT_EQ(Front.size(), size_t(Width()) * Height());
        size_t uDiffering = 0;
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                uDiffering += Front[size_t(y) * Width() + x] != Pixel(x, y);
        EXPECT_EQ(uDiffering, 0u) << _szFrame << " on " << _uThreads << " threads";
    };
    for (const uint32_t uThreads : {1u, 5u})
    {
        m_pDevice->SetDrawThreads(uThreads);
        Set2DStates();
        m_pDevice->SetTransform(TransformState::Projection, &Full);
        ClearTarget(0xFF203040u);
        ASSERT_EQ(m_pDevice->Present(), Results::Ok);
        ExpectFrontIsBackBuffer("cleared", uThreads);

        ClearTarget(0xFF605040u);
        ASSERT_EQ(m_pDevice->Present(&TopRow, 1), Results::Ok);
        // Layers of stripes over the upper half: enough area to be shared
        // out, the lower rows left to the calling thread.
        for (int iLayer = 0; iLayer < 4; ++iLayer)
            for (int i = 0; i < 8; ++i)
                DrawQuad(Quad(0.0f, float(i * 10 + iLayer), float(Width()), float(i * 10 + iLayer + 8),
                              0x60000000u | uint32_t(0x1F3F5F * (i + 1) * (iLayer + 1))));
        ASSERT_EQ(m_pDevice->Present(), Results::Ok);
        EXPECT_EQ(m_pDevice->GetLastDrawBands() > 1u, uThreads > 1) << uThreads << " threads";
        ExpectFrontIsBackBuffer("striped", uThreads);

        ClearTarget(0xFF10A040u);
        ASSERT_EQ(m_pDevice->Present(&TopRow, 1), Results::Ok);
        ASSERT_EQ(m_pDevice->Present(), Results::Ok);
        ExpectFrontIsBackBuffer("nothing queued", uThreads);
    }
}

TEST_F(DeviceThreads, TheDefaultCountIsTheCoresOfTheAffinityMask)
{
    cpu_set_t Whole;
    ASSERT_EQ(sched_getaffinity(0, sizeof(Whole), &Whole), 0);
    std::vector<int> Allowed;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &Whole))
            Allowed.push_back(i);
    const TestSupport::CScopedEnvironment NoChoice("OSTRAVEL_DEVICE_THREADS", nullptr);
    for (size_t uCores = 1; uCores <= std::min<size_t>(Allowed.size(), 2); ++uCores)
    {
        cpu_set_t Few;
        CPU_ZERO(&Few);
        for (size_t i = 0; i < uCores; ++i)
            CPU_SET(Allowed[i], &Few);
        ASSERT_EQ(sched_setaffinity(0, sizeof(Few), &Few), 0);
        m_pDevice->SetDrawThreads(0);
        const uint32_t uThreads = m_pDevice->GetDrawThreads();
        ASSERT_EQ(sched_setaffinity(0, sizeof(Whole), &Whole), 0);
        EXPECT_EQ(uThreads, uCores);
    }
}

TEST_F(DeviceThreads, EachDrawSeesItsTextureAsItWasWhenTheDrawWasIssued)
{
    m_pDevice->SetDrawThreads(4);
    CTexture* pTexture = MakeTexture(1, 1, {0xFFFF0000u});
    m_pDevice->SetTexture(0, pTexture);
    ClearTarget(0xFF000000u);
    DrawQuad(Quad(0, 0, 10, 100));
    // Changed between two draws of one scene, before anything was shown.
    CLockedRect Locked;
    ASSERT_EQ(pTexture->LockRect(0, &Locked, nullptr, 0), Results::Ok);
    *static_cast<uint32_t*>(Locked.m_pBits) = 0xFF00FF00u;
    pTexture->UnlockRect(0);
    DrawQuad(Quad(10, 0, 20, 100));
    for (const uint32_t y : {0u, 60u, 99u})
    {
        EXPECT_EQ(Pixel(5, y), 0xFFFF0000u) << y;
        EXPECT_EQ(Pixel(15, y), 0xFF00FF00u) << y;
    }
}
// Scenes of many draws have their vertices transformed and their
// primitives clipped on every thread (a queue of at least 512 primitives is
// shared out): every kind of primitive, partly off the target, must come out
// as on one thread.
TEST_F(DeviceThreads, ManyDrawsComeOutAsOnOneThread)
{
    std::vector<uint32_t> Texels(8 * 8);
    std::mt19937 TexelRandom(5);
    for (uint32_t& uTexel : Texels)
        uTexel = uint32_t(TexelRandom());
    CTexture* pTexture = MakeTexture(8, 8, Texels);
    auto DrawMany = [&] {
        std::mt19937 Random(11);
        auto Uniform = [&](float _fLow, float _fHigh) {
            return _fLow + (_fHigh - _fLow) * float(Random() % 10000) / 10000.0f;
        };
        Set2DStates();
        ClearTarget(0xFF203040u);
        m_pDevice->SetTexture(0, pTexture);
        std::vector<TVertex> Vertices;
        std::vector<uint16_t> Indices;
        for (int i = 0; i < 400; ++i)
        {
            Vertices.clear();
            Indices.clear();
            const uint16_t uCount = uint16_t(3 + Random() % 6);
            for (uint16_t v = 0; v < uCount; ++v)
            {
                Vertices.push_back({Uniform(-60, 260), Uniform(-60, 210), 0, uint32_t(Random()), Uniform(-1, 2), Uniform(-1, 2)});
                Indices.push_back(v);
            }
            const PrimitiveType Types[] = {PrimitiveType::TriangleStrip, PrimitiveType::TriangleList,
                                           PrimitiveType::LineList, PrimitiveType::PointList};
            const PrimitiveType Type = Types[i % 4];
            if (Type == PrimitiveType::TriangleList)
                Indices.resize(Indices.size() / 3 * 3);
            if (Type == PrimitiveType::LineList)
                Indices.resize(Indices.size() / 2 * 2);
            EXPECT_EQ(Draw(Type, Vertices, Indices), Results::Ok);
        }
        EXPECT_EQ(m_pDevice->Present(), Results::Ok);
        return m_pDevice->GetFrontImage();
    };
    m_pDevice->SetDrawThreads(1);
    const std::vector<uint32_t> One = DrawMany();
    for (const uint32_t uThreads : {2u, 5u})
    {
        m_pDevice->SetDrawThreads(uThreads);
        EXPECT_EQ(DrawMany(), One) << uThreads << " threads";
    }
}

TEST_F(DeviceThreads, EachDrawSeesItsVerticesAsTheyWereWhenTheDrawWasIssued)
{
    m_pDevice->SetDrawThreads(4);
    m_pDevice->SetTexture(0, nullptr);
    ClearTarget(0xFF000000u);
    CVertexBuffer* pVertices = nullptr;
    CIndexBuffer* pIndices = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(TVertex), Usage::Dynamic | Usage::WriteOnly, 0, Pool::Default,
                                            &pVertices), Results::Ok);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, Usage::Dynamic | Usage::WriteOnly, Format::Index16, Pool::Default,
                                           &pIndices), Results::Ok);
    void* pData = nullptr;
    ASSERT_EQ(pIndices->Lock(0, 12, &pData, LockFlags::Discard), Results::Ok);
    std::memcpy(pData, QuadIndices.data(), 12);
    pIndices->Unlock();
    m_pDevice->SetStreamSource(0, pVertices, 0, sizeof(TVertex));
    m_pDevice->SetIndices(pIndices);
    // The same buffers rewritten between two draws of one scene.
    const std::vector<TVertex> Quads[] = {Quad(0, 0, 10, 100, 0xFFFF0000u), Quad(10, 0, 20, 100, 0xFF00FF00u)};
    ASSERT_EQ(m_pDevice->BeginScene(), Results::Ok);
    for (const std::vector<TVertex>& QuadVertices : Quads)
    {
        ASSERT_EQ(pVertices->Lock(0, 4 * sizeof(TVertex), &pData, LockFlags::Discard), Results::Ok);
        std::memcpy(pData, QuadVertices.data(), 4 * sizeof(TVertex));
        pVertices->Unlock();
        EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::Ok);
    }
    ASSERT_EQ(pIndices->Lock(0, 12, &pData, LockFlags::Discard), Results::Ok);
    std::memset(pData, 0, 12);
    pIndices->Unlock();
    ASSERT_EQ(m_pDevice->EndScene(), Results::Ok);
    pVertices->Release();
    pIndices->Release();
    for (const uint32_t y : {0u, 60u, 99u})
    {
        EXPECT_EQ(Pixel(5, y), 0xFFFF0000u) << y;
        EXPECT_EQ(Pixel(15, y), 0xFF00FF00u) << y;
    }
}
} // namespace
} // namespace D3D9Test
