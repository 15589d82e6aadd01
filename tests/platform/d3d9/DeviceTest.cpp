// The software device's lifetime (creation, presentation, loss and reset)
// and its refusal of calls it cannot honour.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <limits>

#include "base/Buffer.h"
#include "platform/d3d9/Shader.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace D3D9Test
{
namespace
{
// Adds a pair of buffers that stay bound for a whole test, so that tests can issue raw
// DrawIndexedPrimitive calls with arguments that the fixture's Draw would never produce.
class Device : public CDeviceFixture
{
protected:
    // Buffers for one quad, bound to the device; released by the fixture.
    void BindQuadBuffers(const std::vector<TVertex>& _Vertices, const std::vector<uint16_t>& _Indices)
    {
        // Call this once per test: a second call would overwrite the member pointers and lose the
        // first pair of buffers. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(uint32_t(_Vertices.size() * sizeof(TVertex)), Usage::Dynamic, 0,
                                                Pool::Default, &m_pVertices), Results::Ok);
        ASSERT_EQ(m_pDevice->CreateIndexBuffer(uint32_t(_Indices.size() * 2), Usage::Dynamic, Format::Index16,
                                               Pool::Default, &m_pIndices), Results::Ok);
        void* pData = nullptr;
        // A size of 0 locks the whole buffer, so the copy below may fill it to the end.
        m_pVertices->Lock(0, 0, &pData, 0);
        std::memcpy(pData, _Vertices.data(), _Vertices.size() * sizeof(TVertex));
        m_pVertices->Unlock();
        m_pIndices->Lock(0, 0, &pData, 0);
        std::memcpy(pData, _Indices.data(), _Indices.size() * 2);
        m_pIndices->Unlock();
        m_pDevice->SetStreamSource(0, m_pVertices, 0, sizeof(TVertex));
        m_pDevice->SetIndices(m_pIndices);
    }
    void TearDown() override
    {
        // The buffers have to go first, because the base TearDown releases the device that created
        // them.
        SafeRelease(m_pVertices);
        SafeRelease(m_pIndices);
        CDeviceFixture::TearDown();
    }
    // Compares the whole bound target and stops at the first mismatch. Width and Height keep the
    // size given to CreateDevice, so after a Reset to another size this would not cover the new
    // target exactly.
    bool TargetIs(uint32_t _uColor) const
    {
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                if (Pixel(x, y) != _uColor)
                    return false;
        return true;
    }

    CVertexBuffer* m_pVertices = nullptr;
    CIndexBuffer* m_pIndices = nullptr;
};

// Starts each case from valid parameters and spoils one thing, so a refusal can be put down to
// that thing alone.
TEST_F(Device, CreationRefusesBadParameters)
{
    CPresentParams Good;
    Good.m_BackBufferWidth = 8;
    Good.m_BackBufferHeight = 8;
    struct CCase
    {
        const char* m_szName;
        // A plain function pointer is enough because the lambdas capture nothing; the adapter case
        // changes no parameter and relies on m_uAdapter instead.
        void (*m_pBreak)(CPresentParams&);
        uint32_t m_uAdapter;
    };
    const CCase Cases[] = {
        {"adapter 1", [](CPresentParams&) {}, 1},
        {"no size and no window", [](CPresentParams& _P) { _P.m_BackBufferWidth = 0; }, 0},
        {"too large", [](CPresentParams& _P) { _P.m_BackBufferHeight = 100000; }, 0},
        {"24-bit back buffer", [](CPresentParams& _P) { _P.m_BackBufferFormat = Format::R8G8B8; }, 0},
        {"two back buffers", [](CPresentParams& _P) { _P.m_BackBufferCount = 2; }, 0},
        {"32-bit depth", [](CPresentParams& _P) { _P.m_bEnableAutoDepthStencil = true; _P.m_AutoDepthStencilFormat = Format::Index32; }, 0},
    };
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // A fresh copy per case keeps one case's damage from leaking into the next.
        CPresentParams Params = Good;
        Case.m_pBreak(Params);
        // Starts as a non-null junk pointer that is never dereferenced here, so the null check
        // below proves that the failed call cleared the output.
        CDevice* pDevice = reinterpret_cast<CDevice*>(this);
        EXPECT_EQ(m_pFactory->CreateDevice(Case.m_uAdapter, nullptr, &Params, &pDevice), Results::InvalidCall);
        EXPECT_EQ(pDevice, nullptr);
    }
}

TEST_F(Device, PresentCopiesTheBackBufferToTheFrontImage)
{
    ClearTarget(0xFF336699u);
    EXPECT_EQ(m_pDevice->Present(), Results::Ok);
    // ASSERT, because the next line indexes into the image. With 16 pixels a row, element 17 is
    // column 1 of row 1, so the check reaches past the first row.
    ASSERT_EQ(m_pDevice->GetFrontImage().size(), 16u * 16u);
    EXPECT_EQ(m_pDevice->GetFrontImage()[17], 0xFF336699u);
    EXPECT_EQ(m_pDevice->GetPresentCount(), 1u);
    // Not inside a scene.
    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->Present(), Results::InvalidCall);
    m_pDevice->EndScene();
}

// Walks through the whole loss cycle: lost with reset refused, then reset allowed but not yet
// done, then healed by a Reset that also changes the size.
TEST_F(Device, InjectedLossIsReportedByPresentAndHealedByReset)
{
    ClearTarget(0xFF000000u);
    // Passing false makes Reset itself fail until AllowReset is called; the reset test below uses
    // the default argument and can reset straight away.
    m_pDevice->InjectDeviceLoss(false);
    EXPECT_EQ(m_pDevice->Present(), Results::DeviceLost);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), Results::DeviceLost);
    CPresentParams Params = m_pDevice->GetPresentParams();
    EXPECT_EQ(m_pDevice->Reset(Params), Results::DeviceLost);

    // While lost, clears and draws succeed but change nothing.
    ClearTarget(0xFFFFFFFFu);
    // Setting states must still succeed while lost, since Set2DStates asserts Ok for each one.
    Set2DStates();
    EXPECT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 16, 16), QuadIndices), Results::Ok);
    // The black from before the loss has to survive both the white clear and the white quad.
    EXPECT_TRUE(TargetIs(0xFF000000u));
    m_pDevice->AllowReset();
    // Allowing the reset changes what TestCooperativeLevel reports, but Present keeps failing
    // until Reset has actually run.
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), Results::DeviceNotReset);
    EXPECT_EQ(m_pDevice->Present(), Results::DeviceLost);

    // Only the width changes, so the new front image must hold 24 * 16 = 384 pixels and the
    // viewport must widen to 24 with it.
    Params.m_BackBufferWidth = 24;
    ASSERT_EQ(m_pDevice->Reset(Params), Results::Ok);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), Results::Ok);
    EXPECT_EQ(m_pDevice->Present(), Results::Ok);
    EXPECT_EQ(m_pDevice->GetFrontImage().size(), 24u * 16u);
    CViewport Viewport;
    m_pDevice->GetViewport(&Viewport);
    EXPECT_EQ(Viewport.m_Width, 24u);
}

TEST_F(Device, ResetRestoresDefaultStatesAndTheBackBufferTarget)
{
    CTexture* pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &pTexture), Results::Ok);
    // Handing the texture to the fixture's list means TearDown releases it, even if an ASSERT
    // below ends the test early.
    m_Textures.push_back(pTexture);
    CSurface* pSurface = nullptr;
    pTexture->GetSurfaceLevel(0, &pSurface);
    m_pDevice->SetRenderTarget(0, pSurface);
    CPresentParams Params = m_pDevice->GetPresentParams();
    m_pDevice->InjectDeviceLoss();
    // Reset succeeds although a default-pool texture and its surface are still held and bound as
    // the target.
    ASSERT_EQ(m_pDevice->Reset(Params), Results::Ok);
    CSurface* pTarget = nullptr;
    CSurface* pBackBuffer = nullptr;
    m_pDevice->GetRenderTarget(0, &pTarget);
    m_pDevice->GetBackBuffer(0, 0, &pBackBuffer);
    EXPECT_EQ(pTarget, pBackBuffer);
    // pSurface is still referenced at this point, so its address cannot have been reused by the
    // new back buffer and the comparison is meaningful.
    EXPECT_NE(pTarget, pSurface);
    pTarget->Release();
    pBackBuffer->Release();
    pSurface->Release();
    uint32_t uValue = 0;
    // The fixture had set lighting to 0 and blending to 1, so reading 1 and 0 shows that Reset put
    // the defaults back. Code that draws after a Reset therefore has to call Set2DStates again.
    m_pDevice->GetRenderState(RenderState::Lighting, &uValue);
    EXPECT_EQ(uValue, 1u);
    m_pDevice->GetRenderState(RenderState::AlphaBlendEnable, &uValue);
    EXPECT_EQ(uValue, 0u);
    // Lighting is not implemented, so draws are refused until it is off.
    EXPECT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 4), QuadIndices), Results::InvalidCall);
}

// Sends one unacceptable value per case through the device's setters, clears and scene calls, and
// checks that the earlier state is still in force.
TEST_F(Device, UnsupportedStatesAreRefusedAndLeaveTheStateAlone)
{
    struct CCase
    {
        const char* m_szName;
        Result (*m_pCall)(CDevice&);
    };
    // The device pointer cast to a texture or surface serves only as a non-null value, so the
    // refusal must come without reading through it. The first viewport case spans 8 + 9 = 17
    // columns on a 16 wide target. Order matters at the end: "second scene" closes the scene it
    // opened, so that "end without scene" really starts with none open.
    const CCase Cases[] = {
        {"unknown render state", [](CDevice& _D) { return _D.SetRenderState(RenderState(9999), 1); }},
        {"blend factor dest colour", [](CDevice& _D) { return _D.SetRenderState(RenderState::SrcBlend, 9); }},
        {"blend op subtract", [](CDevice& _D) { return _D.SetRenderState(RenderState::BlendOp, 2); }},
        {"cull mode 0", [](CDevice& _D) { return _D.SetRenderState(RenderState::CullMode, 0); }},
        {"boolean 2", [](CDevice& _D) { return _D.SetRenderState(RenderState::AlphaBlendEnable, 2); }},
        {"stage op dot product", [](CDevice& _D) { return _D.SetTextureStageState(0, TextureStageState::ColorOp, 24); }},
        {"stage arg specular", [](CDevice& _D) { return _D.SetTextureStageState(0, TextureStageState::ColorArg1, 4); }},
        {"stage 1 modulate", [](CDevice& _D) { return _D.SetTextureStageState(1, TextureStageState::ColorOp, 4); }},
        {"stage 8", [](CDevice& _D) { return _D.SetTextureStageState(8, TextureStageState::ColorOp, 1); }},
        {"address border", [](CDevice& _D) { return _D.SetSamplerState(0, SamplerState::AddressU, 4); }},
        {"anisotropic filter", [](CDevice& _D) { return _D.SetSamplerState(0, SamplerState::MagFilter, 3); }},
        {"sampler 1", [](CDevice& _D) { return _D.SetSamplerState(1, SamplerState::MagFilter, 2); }},
        {"texture on stage 1", [](CDevice& _D) { return _D.SetTexture(1, reinterpret_cast<CTexture*>(&_D)); }},
        {"texture transform", [](CDevice& _D) { const CMatrix M = CMatrix::Identity(); return _D.SetTransform(TransformState(16), &M); }},
        {"fvf with rhw", [](CDevice& _D) { return _D.SetFVF(0x004 | Fvf::Diffuse); }},
        {"fvf with specular", [](CDevice& _D) { return _D.SetFVF(Fvf::Xyz | 0x080); }},
        {"depth surface", [](CDevice& _D) { return _D.SetDepthStencilSurface(reinterpret_cast<CSurface*>(&_D)); }},
        {"viewport past the target", [](CDevice& _D) { const CViewport V = {8, 0, 9, 16, 0, 1}; return _D.SetViewport(&V); }},
        {"empty viewport", [](CDevice& _D) { const CViewport V = {0, 0, 0, 16, 0, 1}; return _D.SetViewport(&V); }},
        {"clear depth without depth buffer", [](CDevice& _D) { return _D.Clear(0, nullptr, ClearFlags::ZBuffer, 0, 1, 0); }},
        {"clear without flags", [](CDevice& _D) { return _D.Clear(0, nullptr, 0, 0, 1, 0); }},
        {"second scene", [](CDevice& _D) { _D.BeginScene(); const Result R = _D.BeginScene(); _D.EndScene(); return R; }},
        {"end without scene", [](CDevice& _D) { return _D.EndScene(); }},
    };
    uint32_t uSrcBlend = 0;
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        EXPECT_EQ(Case.m_pCall(*m_pDevice), Results::InvalidCall);
        // Source blend is read back after each case because one of them tries to overwrite that
        // very state. The draw after the loop covers the other states indirectly.
        m_pDevice->GetRenderState(RenderState::SrcBlend, &uSrcBlend);
        EXPECT_EQ(uSrcBlend, uint32_t(Blend::SrcAlpha));
    }
    // The fixture's states still draw.
    ClearTarget(0xFF000000u);
    EXPECT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 4), QuadIndices), Results::Ok);
    // The quad covers pixels 0 to 3 both ways, so (1, 1) lies well inside it, away from any edge
    // rule.
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
}

// Covers textures, plain surfaces, index and vertex buffers and vertex declarations, each with
// arguments that differ from an accepted call in one respect.
TEST_F(Device, ResourceCreationRefusesUnsupportedFormatsAndSizes)
{
    struct CCase
    {
        const char* m_szName;
        uint32_t m_uWidth, m_uHeight, m_uLevels, m_uUsage;
        Format m_Format;
        Pool m_Pool;
    };
    // The last two rows separate the two render target rules: the first has the right pool but a
    // 24-bit format, the second a usable format but the managed pool.
    const CCase Cases[] = {
        {"depth format", 4, 4, 1, 0, Format::D16, Pool::Managed},
        {"index format", 4, 4, 1, 0, Format::Index16, Pool::Managed},
        {"unknown format", 4, 4, 1, 0, Format(77), Pool::Managed},
        {"zero width", 0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed},
        {"too large", 9000, 4, 1, 0, Format::A8R8G8B8, Pool::Managed},
        {"mip chain", 4, 4, 3, 0, Format::A8R8G8B8, Pool::Managed},
        {"24-bit render target", 4, 4, 1, Usage::RenderTarget, Format::R8G8B8, Pool::Default},
        {"managed render target", 4, 4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Managed},
    };
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // Junk but non-null, so that the null check after the call shows the output was cleared on
        // failure.
        CTexture* pTexture = reinterpret_cast<CTexture*>(this);
        EXPECT_EQ(m_pDevice->CreateTexture(Case.m_uWidth, Case.m_uHeight, Case.m_uLevels, Case.m_uUsage,
                                           Case.m_Format, Case.m_Pool, &pTexture), Results::InvalidCall);
        EXPECT_EQ(pTexture, nullptr);
    }
    CSurface* pSurface = nullptr;
    EXPECT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, Format::D16, Pool::Default, &pSurface), Results::InvalidCall);
    CIndexBuffer* pIndices = nullptr;
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(64, 0, Format::Index32, Pool::Default, &pIndices), Results::InvalidCall);
    CVertexBuffer* pVertices = nullptr;
    EXPECT_EQ(m_pDevice->CreateVertexBuffer(0, 0, 0, Pool::Default, &pVertices), Results::InvalidCall);
    // A plain surface is no render target.
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, Format::A8R8G8B8, Pool::Default, &pSurface), Results::Ok);
    EXPECT_EQ(m_pDevice->SetRenderTarget(0, pSurface), Results::InvalidCall);
    pSurface->Release();

    // An element gives its stream, offset, type, method, usage and usage index. Each list needs
    // DeclEnd, because only a pointer is passed and the length is not.
    const CVertexElement NoPosition[] = {{0, 0, DeclType::Color, 0, DeclUsage::Color, 0}, DeclEnd};
    const CVertexElement SecondStream[] = {{1, 0, DeclType::Float3, 0, DeclUsage::Position, 0}, DeclEnd};
    const CVertexElement BadType[] = {{0, 0, DeclType(9), 0, DeclUsage::Position, 0}, DeclEnd};
    // The colour offset of 12 is right, as three floats take 12 bytes, which leaves the Float4
    // colour type as the only thing to refuse.
    const CVertexElement FloatColor[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                         {0, 12, DeclType::Float4, 0, DeclUsage::Color, 0},
                                         DeclEnd};
    for (const CVertexElement* pElements : {NoPosition, SecondStream, BadType, FloatColor})
    {
        CVertexDeclaration* pDeclaration = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexDeclaration(pElements, &pDeclaration), Results::InvalidCall);
        EXPECT_EQ(pDeclaration, nullptr);
    }
}

// Checks the bounds of surface, texture and buffer locks, and that a resource can be locked only
// once at a time.
TEST_F(Device, LocksOutsideTheResourceAreRefused)
{
    CSurface* pSurface = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(8, 4, Format::R8G8B8, Pool::Default, &pSurface), Results::Ok);
    // Rectangles are left, top, right, bottom on an 8 by 4 surface. In turn they pass the right
    // edge, pass the bottom, start at a negative column, have no width, and have left beyond
    // right.
    const CRect BadRects[] = {{0, 0, 9, 4}, {0, 0, 8, 5}, {-1, 0, 2, 2}, {3, 1, 3, 2}, {4, 3, 2, 4}};
    CLockedRect Locked = {};
    for (const CRect& Rect : BadRects)
        EXPECT_EQ(pSurface->LockRect(&Locked, &Rect, 0), Results::InvalidCall);
    // Right and bottom are exclusive, so 8 and 4 just touch the edges and are allowed.
    const CRect Inner = {2, 1, 8, 4};
    ASSERT_EQ(pSurface->LockRect(&Locked, &Inner, 0), Results::Ok);
    EXPECT_EQ(Locked.m_Pitch, 24); // packed rows, 3 bytes a pixel
    // The rectangle starts at row 1, column 2: one row of 24 bytes plus 2 pixels of 3 bytes. The
    // pitch stays that of the full row, not of the 6 pixel wide rectangle.
    EXPECT_EQ(static_cast<uint8_t*>(Locked.m_pBits), pSurface->GetBits() + 24 + 6);
    EXPECT_EQ(pSurface->LockRect(&Locked, nullptr, 0), Results::InvalidCall); // already locked
    EXPECT_EQ(pSurface->UnlockRect(), Results::Ok);
    EXPECT_EQ(pSurface->UnlockRect(), Results::InvalidCall);
    pSurface->Release();

    CTexture* pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &pTexture), Results::Ok);
    // The texture was created with one level, so level 1 does not exist for locking or for
    // fetching a surface.
    EXPECT_EQ(pTexture->LockRect(1, &Locked, nullptr, 0), Results::InvalidCall);
    EXPECT_EQ(pTexture->GetSurfaceLevel(1, &pSurface), Results::InvalidCall);
    ASSERT_EQ(pTexture->LockRect(0, &Locked, nullptr, 0), Results::Ok);
    // 4 pixels of 4 bytes each.
    EXPECT_EQ(Locked.m_Pitch, 16);
    pTexture->UnlockRect(0);
    pTexture->Release();

    CVertexBuffer* pBuffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, Usage::Dynamic, 0, Pool::Default, &pBuffer), Results::Ok);
    void* pData = nullptr;
    // An offset equal to the buffer size is refused even with a size of 0, since nothing is left
    // to lock there.
    EXPECT_EQ(pBuffer->Lock(64, 0, &pData, 0), Results::InvalidCall);
    EXPECT_EQ(pBuffer->Lock(60, 8, &pData, 0), Results::InvalidCall);
    // In 32 bits this offset plus size wraps round to 0x10, which would look valid in a 64 byte
    // buffer, so the range check must not rely on a wrapped sum.
    EXPECT_EQ(pBuffer->Lock(0xFFFFFFF0u, 0x20, &pData, 0), Results::InvalidCall);
    EXPECT_EQ(pData, nullptr);
    // 60 + 4 = 64 ends exactly at the buffer's end and is accepted. The next lock is refused
    // although it asks for different bytes, because the first is still held.
    ASSERT_EQ(pBuffer->Lock(60, 4, &pData, 0), Results::Ok);
    EXPECT_EQ(pBuffer->Lock(0, 4, &pData, 0), Results::InvalidCall);
    pBuffer->Unlock();
    pBuffer->Release();
}

// Gives raw draws ranges that do not fit the bound data, then repeats the draw with valid
// arguments to show that the bindings themselves were fine.
TEST_F(Device, DrawsReachingPastTheirDataAreRefusedAndDrawNothing)
{
    BindQuadBuffers(Quad(0, 0, 16, 16), {0, 1, 2, 2, 1, 3});
    ClearTarget(0xFF000000u);
    struct CCase
    {
        const char* m_szName;
        PrimitiveType m_Type;
        int32_t m_BaseVertex;
        uint32_t m_uMinIndex, m_uNumVertices, m_uStartIndex, m_uPrimitives;
    };
    // The buffers hold 4 vertices and the indices 0, 1, 2, 2, 1, 3. Three vertices from 0 allow
    // indices 0 to 2, but the second triangle uses 3; base vertex 1 turns index 3 into vertex 4;
    // starting at index 1 needs 1 + 6 = 7 of 6 indices; 5 strip triangles need 7 as well. The huge
    // count times 3 does not fit in 32 bits.
    const CCase Cases[] = {
        {"index beyond the vertex count", PrimitiveType::TriangleList, 0, 0, 3, 0, 2},
        {"index below the minimum", PrimitiveType::TriangleList, 0, 1, 3, 0, 1},
        {"base vertex past the buffer", PrimitiveType::TriangleList, 1, 0, 4, 0, 2},
        {"negative base vertex", PrimitiveType::TriangleList, -1, 0, 4, 0, 2},
        {"indices past the buffer", PrimitiveType::TriangleList, 0, 0, 4, 1, 2},
        {"strip past the buffer", PrimitiveType::TriangleStrip, 0, 0, 4, 0, 5},
        {"no primitives", PrimitiveType::TriangleList, 0, 0, 4, 0, 0},
        {"unknown type", PrimitiveType(9), 0, 0, 4, 0, 1},
        {"huge count", PrimitiveType::TriangleList, 0, 0, 4, 0, 0xFFFFFFFFu},
    };
    // A scene stays open for all the cases, so none of them can be refused merely for lacking one.
    m_pDevice->BeginScene();
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(Case.m_Type, Case.m_BaseVertex, Case.m_uMinIndex,
                                                  Case.m_uNumVertices, Case.m_uStartIndex, Case.m_uPrimitives),
                  Results::InvalidCall);
    }
    // A stride larger than the data leaves the last vertex outside.
    m_pDevice->SetStreamSource(0, m_pVertices, 0, sizeof(TVertex) + 4);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::InvalidCall);
    m_pDevice->SetStreamSource(0, m_pVertices, 0, sizeof(TVertex));
    // No index buffer.
    m_pDevice->SetIndices(nullptr);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::InvalidCall);
    // The stride and the index buffer are both put back, so that the draw outside the scene fails
    // for that reason alone and the last draw can succeed.
    m_pDevice->SetIndices(m_pIndices);
    m_pDevice->EndScene();
    // Outside a scene.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::InvalidCall);
    // No refused draw may have left even part of a triangle behind.
    EXPECT_TRUE(TargetIs(0xFF000000u));

    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Results::Ok);
    m_pDevice->EndScene();
    // The quad spans the full 16 by 16 target, so the valid draw turns every pixel white.
    EXPECT_TRUE(TargetIs(0xFFFFFFFFu));
}

// Non-finite input is not an error: the draw reports Ok and leaves out the affected primitives.
TEST_F(Device, NonFiniteVerticesAreSkipped)
{
    const float Nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TVertex> Vertices = Quad(0, 0, 16, 16);
    // Corners 1 and 2 belong to both triangles of the quad, so neither triangle is free of bad
    // values. The line from 0 to 1 and the point at 1 both use the NaN corner.
    Vertices[1].x = Nan;
    Vertices[2].u = std::numeric_limits<float>::infinity();
    ClearTarget(0xFF000000u);
    // With a texture bound the infinite u matters, and since it is white anything drawn would show
    // up against the black clear.
    m_pDevice->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFFu}));
    EXPECT_EQ(Draw(PrimitiveType::TriangleList, Vertices, QuadIndices), Results::Ok);
    EXPECT_EQ(Draw(PrimitiveType::LineList, Vertices, {0, 1}), Results::Ok);
    EXPECT_EQ(Draw(PrimitiveType::PointList, Vertices, {1}), Results::Ok);
    EXPECT_TRUE(TargetIs(0xFF000000u));
}

// Creating or assembling shaders reports NotAvailable, while setting a null shader is accepted, as
// that selects the fixed pipeline.
TEST_F(Device, ShaderEntryPointsRefuseAndKeepTheFixedPipeline)
{
    // Non-null at first, so the check after the vertex shader call shows that the output was
    // cleared.
    CShader* pShader = reinterpret_cast<CShader*>(this);
    const uint32_t Function[] = {0xFFFE0101u, 0x0000FFFFu};
    EXPECT_EQ(m_pDevice->CreateVertexShader(Function, &pShader), Results::NotAvailable);
    EXPECT_EQ(pShader, nullptr);
    EXPECT_EQ(m_pDevice->CreatePixelShader(Function, &pShader), Results::NotAvailable);
    Base::CBuffer Code;
    EXPECT_EQ(CShaderAssembler::Assemble("vs_1_1", 0, Code), Results::NotAvailable);
    // A refused assembly must leave no code in the output buffer.
    EXPECT_TRUE(Code.IsEmpty());
    EXPECT_EQ(m_pDevice->SetVertexShader(nullptr), Results::Ok);
    EXPECT_EQ(m_pDevice->SetPixelShader(nullptr), Results::Ok);
    ClearTarget(0xFF000000u);
    // Drawing has to work as before once the shader calls have been made.
    EXPECT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 4), QuadIndices), Results::Ok);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
}

// Does not use the fixture, whose device has no window; everything is created and released here
// instead.
TEST(DeviceWindow, PresentShowsTheFrameInAWindow)
{
    // The hints come first because SDL picks the video driver while the subsystem starts and the
    // render driver when a renderer is created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Where no video driver can start the test is skipped, not failed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << SDL_GetError();
    SDL_Window* pWindow = SDL_CreateWindow("", 0, 0, 32, 24, SDL_WINDOW_HIDDEN);
    ASSERT_NE(pWindow, nullptr) << SDL_GetError();
    CFactory* pFactory = CFactory::Create();
    CPresentParams Params; // size taken from the window
    CDevice* pDevice = nullptr;
    ASSERT_EQ(pFactory->CreateDevice(0, pWindow, &Params, &pDevice), Results::Ok);
    // CreateDevice writes the size it took from the window back into Params, and the Reset below
    // depends on that for its height.
    EXPECT_EQ(Params.m_BackBufferWidth, 32u);
    EXPECT_EQ(Params.m_BackBufferHeight, 24u);
    EXPECT_EQ(pDevice->Clear(0, nullptr, ClearFlags::Target, 0xFF00FF00u, 1, 0), Results::Ok);
    EXPECT_EQ(pDevice->Present(), Results::Ok);
    Params.m_PresentationInterval = PresentInterval::One;
    // Only the width is replaced, so the height remains 24 and the front image must hold 16 * 24 =
    // 384 pixels. The window itself stays 32 by 24, so presenting also has to work when the two
    // sizes differ.
    Params.m_BackBufferWidth = 16;
    ASSERT_EQ(pDevice->Reset(Params), Results::Ok);
    EXPECT_EQ(pDevice->Present(), Results::Ok);
    EXPECT_EQ(pDevice->GetFrontImage().size(), 16u * 24u);
    // The device presents into the window, so it is released before the window is destroyed, and
    // SDL video is shut down last.
    pDevice->Release();
    pFactory->Release();
    SDL_DestroyWindow(pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
} // namespace D3D9Test
