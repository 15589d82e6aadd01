// A headless software device with helpers to draw screen-space primitives
// (pixel coordinates, y downwards) and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/DeviceBuffer.h"
#include "platform/d3d9/Factory.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"

namespace D3D9Test
{
using namespace Platform::D3D9;

struct TVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t VertexFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;

// Maps pixel coordinates to clip space for a target of the given size.
CMatrix PixelProjection(uint32_t _uWidth, uint32_t _uHeight);

// Two triangles covering (x0, y0)-(x1, y1), texture coordinates (u0, v0)-(u1, v1).
std::vector<TVertex> Quad(float _x0, float _y0, float _x1, float _y1, uint32_t _uColor = 0xFFFFFFFFu,
                          float _u0 = 0, float _v0 = 0, float _u1 = 1, float _v1 = 1);
extern const std::vector<uint16_t> QuadIndices;

class CDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override { CreateDevice(16, 16); }
    void TearDown() override;

    void CreateDevice(uint32_t _uWidth, uint32_t _uHeight);
    // The states the renderer sets for 2D drawing: no depth, no lighting, no
    // culling, source-alpha blending, stage 0 modulate, clamp and linear.
    void Set2DStates();
    // Draws indexed primitives from fresh buffers inside a scene.
    Result Draw(PrimitiveType _Type, const std::vector<TVertex>& _Vertices, const std::vector<uint16_t>& _Indices);
    void DrawQuad(const std::vector<TVertex>& _Quad) { ASSERT_EQ(Draw(PrimitiveType::TriangleList, _Quad, QuadIndices), Results::Ok); }
    // A managed A8R8G8B8 texture (or another format) filled from 0xAARRGGBB pixels.
    CTexture* MakeTexture(uint32_t _uWidth, uint32_t _uHeight, const std::vector<uint32_t>& _Pixels,
                          Format _Format = Format::A8R8G8B8);
    void ClearTarget(uint32_t _uColor);
    uint32_t Pixel(uint32_t _uX, uint32_t _uY) const;
    uint32_t TargetPixel(CSurface* _pSurface, uint32_t _uX, uint32_t _uY) const { return _pSurface->ReadPixel(_uX, _uY); }
    uint32_t Width() const { return m_uWidth; }
    uint32_t Height() const { return m_uHeight; }

    CFactory* m_pFactory = nullptr;
    CDevice* m_pDevice = nullptr;
    std::vector<CTexture*> m_Textures;
    uint32_t m_uWidth = 0, m_uHeight = 0;
};
} // namespace D3D9Test
