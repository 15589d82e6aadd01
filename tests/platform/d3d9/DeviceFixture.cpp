/*
 * Builds a headless device for each test, puts it into a fixed 2D state, and offers draw, texture,
 * clear and read-back helpers on it. CreateDevice has to come first, as everything else goes
 * through the device it stores and Set2DStates derives the projection from the size it records.
 * Draw sets no render states itself, so it runs with whatever the device holds at that moment.
 * Textures from MakeTexture are owned by the fixture until TearDown.
 */
#include "tests/platform/d3d9/DeviceFixture.h"

#include <cstring>

namespace D3D9Test
{
// Both triangles share the edge between corners 1 and 2 and run clockwise on screen, given the
// corner order Quad produces.
const std::vector<uint16_t> QuadIndices = {0, 1, 2, 2, 1, 3};

CMatrix PixelProjection(uint32_t _uWidth, uint32_t _uHeight)
{
    // Row vectors are assumed, so row 3 holds the translation: on a 16 pixel wide target x = 0, 8,
    // 16 gives -1, 0, 1. The negative y scale turns downward pixel rows into upward clip space, so
    // y = 0 lands at 1 and y = 16 at -1.
    CMatrix M = CMatrix::Identity();
    M.m[0][0] = 2.0f / float(_uWidth);
    M.m[1][1] = -2.0f / float(_uHeight);
    M.m[3][0] = -1.0f;
    M.m[3][1] = 1.0f;
    return M;
}

std::vector<TVertex> Quad(float _x0, float _y0, float _x1, float _y1, uint32_t _uColor, float _u0, float _v0,
                          float _u1, float _v1)
{
    return {{_x0, _y0, 0, _uColor, _u0, _v0},
            {_x1, _y0, 0, _uColor, _u1, _v0},
            {_x0, _y1, 0, _uColor, _u0, _v1},
            {_x1, _y1, 0, _uColor, _u1, _v1}};
}

void CDeviceFixture::CreateDevice(uint32_t _uWidth, uint32_t _uHeight)
{
    m_pFactory = CFactory::Create();
    CPresentParams Params;
    Params.m_BackBufferWidth = _uWidth;
    Params.m_BackBufferHeight = _uHeight;
    ASSERT_EQ(m_pFactory->CreateDevice(0, nullptr, &Params, &m_pDevice), Results::Ok);
    // The size must be stored before Set2DStates, which reads it for the projection. A failed
    // creation returns above, leaving both at their earlier values.
    m_uWidth = _uWidth;
    m_uHeight = _uHeight;
    Set2DStates();
}

void CDeviceFixture::TearDown()
{
    // Children go before the device and the device before the factory that made it.
    for (CTexture* pTexture : m_Textures)
        pTexture->Release();
    m_Textures.clear();
    SafeRelease(m_pDevice);
    SafeRelease(m_pFactory);
}

void CDeviceFixture::Set2DStates()
{
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::ZEnable, 0), Results::Ok);
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::Lighting, 0), Results::Ok);
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::CullMode, uint32_t(Cull::None)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 1), Results::Ok);
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::Modulate)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate)), Results::Ok);
    // Alpha becomes texture alpha times the current value, which at stage 0 is the vertex diffuse.
    // The colour arguments are not touched here.
    ASSERT_EQ(m_pDevice->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(TextureArg::Texture)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetTextureStageState(0, TextureStageState::AlphaArg2, uint32_t(TextureArg::Current)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetSamplerState(0, SamplerState::AddressU, uint32_t(TextureAddress::Clamp)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetSamplerState(0, SamplerState::AddressV, uint32_t(TextureAddress::Clamp)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetSamplerState(0, SamplerState::MagFilter, uint32_t(TextureFilter::Linear)), Results::Ok);
    ASSERT_EQ(m_pDevice->SetSamplerState(0, SamplerState::MinFilter, uint32_t(TextureFilter::Linear)), Results::Ok);
    const CMatrix Projection = PixelProjection(m_uWidth, m_uHeight);
    ASSERT_EQ(m_pDevice->SetTransform(TransformState::Projection, &Projection), Results::Ok);
    ASSERT_EQ(m_pDevice->SetFVF(VertexFvf), Results::Ok);
}

Result CDeviceFixture::Draw(PrimitiveType _Type, const std::vector<TVertex>& _Vertices,
                            const std::vector<uint16_t>& _Indices)
{
    CVertexBuffer* pVertices = nullptr;
    CIndexBuffer* pIndices = nullptr;
    const uint32_t uVertexBytes = uint32_t(_Vertices.size() * sizeof(TVertex));
    const uint32_t uIndexBytes = uint32_t(_Indices.size() * 2);
    // EXPECT rather than ASSERT, because ASSERT can only return from a void function.
    EXPECT_EQ(m_pDevice->CreateVertexBuffer(uVertexBytes, Usage::Dynamic | Usage::WriteOnly, 0, Pool::Default,
                                            &pVertices), Results::Ok);
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(uIndexBytes, Usage::Dynamic | Usage::WriteOnly, Format::Index16,
                                           Pool::Default, &pIndices), Results::Ok);
    void* pData = nullptr;
    EXPECT_EQ(pVertices->Lock(0, uVertexBytes, &pData, LockFlags::Discard), Results::Ok);
    std::memcpy(pData, _Vertices.data(), uVertexBytes);
    pVertices->Unlock();
    EXPECT_EQ(pIndices->Lock(0, uIndexBytes, &pData, LockFlags::Discard), Results::Ok);
    std::memcpy(pData, _Indices.data(), uIndexBytes);
    pIndices->Unlock();
    m_pDevice->SetStreamSource(0, pVertices, 0, sizeof(TVertex));
    m_pDevice->SetIndices(pIndices);
    uint32_t uPrimitives = 0;
    const uint32_t n = uint32_t(_Indices.size());
    // Turns the index count into a primitive count: 6 indices make 2 list triangles, or 4 strip
    // triangles since each index after the second adds one. Other types keep 0.
    switch (_Type)
    {
    case PrimitiveType::TriangleList: uPrimitives = n / 3; break;
    case PrimitiveType::TriangleStrip: uPrimitives = n - 2; break;
    case PrimitiveType::PointList: uPrimitives = n; break;
    case PrimitiveType::LineList: uPrimitives = n / 2; break;
    default: break;
    }
    // Opens its own scene, so callers must not already be inside one. The result is held back
    // until the scene is closed and the buffers are released.
    EXPECT_EQ(m_pDevice->BeginScene(), Results::Ok);
    const Result Drawn = m_pDevice->DrawIndexedPrimitive(_Type, 0, 0, uint32_t(_Vertices.size()), 0, uPrimitives);
    EXPECT_EQ(m_pDevice->EndScene(), Results::Ok);
    pVertices->Release();
    pIndices->Release();
    return Drawn;
}

CTexture* CDeviceFixture::MakeTexture(uint32_t _uWidth, uint32_t _uHeight, const std::vector<uint32_t>& _Pixels,
                                      Format _Format)
{
    CTexture* pTexture = nullptr;
    EXPECT_EQ(m_pDevice->CreateTexture(_uWidth, _uHeight, 1, 0, _Format, Pool::Managed, &pTexture), Results::Ok);
    if (!pTexture)
        return nullptr;
    // Registered before filling, so TearDown releases it and callers must not.
    m_Textures.push_back(pTexture);
    // Pixels are row by row without padding and must number at least width times height; in a 4
    // wide texture (1, 2) is element 9.
    for (uint32_t y = 0; y < _uHeight; ++y)
        for (uint32_t x = 0; x < _uWidth; ++x)
            pTexture->GetSurface()->WritePixel(x, y, _Pixels[y * _uWidth + x]);
    return pTexture;
}

void CDeviceFixture::ClearTarget(uint32_t _uColor)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, ClearFlags::Target, _uColor, 1.0f, 0), Results::Ok);
}

uint32_t CDeviceFixture::Pixel(uint32_t _uX, uint32_t _uY) const
{
    CSurface* pTarget = nullptr;
    // Reads whichever target is bound now, not the presented image. The call hands out a
    // reference, which is released below.
    m_pDevice->GetRenderTarget(0, &pTarget);
    const uint32_t uColor = pTarget->ReadPixel(_uX, _uY);
    pTarget->Release();
    return uColor;
}
} // namespace D3D9Test
