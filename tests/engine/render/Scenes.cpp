/*
 * Builds small scenes from textures filled in code, with quads placed in pixel units. Each Record
 * function makes its materials, begins a frame, sets the projection on the default target and then
 * adds its quads. Nothing is rendered here; the draws wait in the renderer for the caller.
 */
#include "tests/engine/render/Scenes.h"

#include <gtest/gtest.h>

#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"

namespace RenderTest
{
// The name serves twice: "tiles" gives the material "tiles" and the texture "tiles.png". _Rgba
// holds four bytes per pixel, so 16 for a 2 x 2 texture.
Engine::CTypedResourceHandle<Engine::CMaterial> MakePixelMaterial(Engine::CResourceManager& _Manager,
                                                                  const char* _szName, uint32_t _uWidth,
                                                                  uint32_t _uHeight, const std::vector<uint8_t>& _Rgba,
                                                                  int32_t _Flags)
{
    auto Texture = _Manager.GetOrCreateTexture(Base::CString(_szName) + ".png");
    Engine::CTextureDesc Desc;
    Desc.m_Width = _uWidth;
    Desc.m_Height = _uHeight;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot stand
    // in a function that returns one. After a failure the material is still built.
    EXPECT_TRUE(
        Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(_Rgba.data(), _Rgba.size())));
    auto Material = _Manager.GetNamedResource<Engine::CMaterial>(_szName);
    Material->SetUVMin(CFloat2(0.0f, 0.0f));
    Material->SetUVMax(CFloat2(1.0f, 1.0f));
    Material->SetFlags(_Flags);
    Material->SetDiffuse(Texture);
    return Material;
}

Maths::CTransformation PixelProjection(uint32_t _uWidth, uint32_t _uHeight)
{
    // The offset sits in the last four values, as for row vectors. At 64 x 48, x = 8 gives 8 x 2 /
    // 64 - 1 = -0.75, and y = 48 gives -48 x 2 / 48 + 1 = -1, the bottom edge. Neither size may be
    // 0.
    const float afValues[16] = {2.0f / float(_uWidth), 0, 0, 0, 0, -2.0f / float(_uHeight), 0, 0, 0, 0, 1, 0,
                                -1,                    1, 0, 1};
    return Maths::CTransformation(afValues);
}

void RecordTwoQuads(Engine::CRenderer& _Renderer, Engine::CResourceManager& _Manager)
{
    const std::vector<uint8_t> Checker = {
        255, 0,   0,   255, /**/ 0,   255, 0,   255, // red, green
        0,   0,   255, 255, /**/ 255, 255, 255, 128, // blue, half-transparent white
    };
    const std::vector<uint8_t> Plain = {255, 255, 255, 255};
    auto Tiles = MakePixelMaterial(_Manager, "tiles", 2, 2, Checker, Engine::MaterialFlagNone);
    auto Glow = MakePixelMaterial(_Manager, "glow", 1, 1, Plain, Engine::MaterialFlagAdditive);

    // Must come before the quads, as it drops the draws recorded so far.
    _Renderer.BeginFrame();
    Engine::CViewport* pTarget = _Renderer.GetDefaultTarget();
    pTarget->SetProjectionTransformation(PixelProjection(TwoQuadWidth, TwoQuadHeight));
    // 32 x 24 pixels, so each of the four texels covers 16 x 12.
    pTarget->AddQuad(Maths::CRectangle(CFloat2(8, 8), CFloat2(40, 32)), Tiles, CColor(1, 1, 1, 1));
    // Overlaps the first quad from (24, 16) to (40, 32), so the picture shows the glow both on the
    // tiles and on the bare background.
    pTarget->AddQuad(Maths::CRectangle(CFloat2(24, 16), CFloat2(56, 40)), Glow, CColor(0.25f, 0.5f, 1.0f, 0.5f));
}

void RecordNeighbourPictures(Engine::CRenderer& _Renderer, Engine::CResourceManager& _Manager)
{
    auto Red = MakePixelMaterial(_Manager, "red", 1, 1, {255, 0, 0, 255}, Engine::MaterialFlagNone);
    _Renderer.BeginFrame();
    Engine::CViewport* pTarget = _Renderer.GetDefaultTarget();
    pTarget->SetProjectionTransformation(PixelProjection(TwoQuadWidth, TwoQuadHeight));

    Engine::CRenderTexture* pFirst = _Renderer.CreateRenderTexture(Engine::CPixelRect{0, 0, 8, 8});
    // A failure leaves just this function; the calling test goes on.
    ASSERT_NE(pFirst, nullptr);
    pFirst->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(24, 8)), Red, CColor(1, 1, 1, 1));
    const Engine::CTypedResourceHandle<Engine::CMaterial> First = pFirst->GetMaterial();
    Engine::CRenderTexture* pSecond = _Renderer.CreateRenderTexture(Engine::CPixelRect{0, 0, 8, 8});
    ASSERT_NE(pSecond, nullptr);
    const Engine::CTypedResourceHandle<Engine::CMaterial> Second = pSecond->GetMaterial();

    pTarget->AddQuad(Maths::CRectangle(CFloat2(0, 0), CFloat2(8, 8)), First, CColor(1, 1, 1, 1));
    // Red that spilled into the second picture's part of the atlas would show up here.
    pTarget->AddQuad(Maths::CRectangle(CFloat2(16, 0), CFloat2(24, 8)), Second, CColor(1, 1, 1, 1));
}
} // namespace RenderTest
