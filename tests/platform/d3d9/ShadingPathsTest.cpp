// The device shades spans on 128-, 256- or 512-bit registers, whichever the
// processor has: every scene must come out bit-identical on every path the
// machine has, on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "platform/d3d9/SpanShader.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace D3D9Test
{
namespace
{
// Fixture that turns a scene into an image. DrawScene brings the device to a known state, runs the
// scene's callback, presents and reads the front image back. The helpers take their texels and
// quads from seeded std::mt19937 generators, whose sequence the standard fixes, so a scene repeats
// exactly and two images can be compared pixel by pixel across paths and thread counts.
class ShadingPaths : public CDeviceFixture
{
protected:
    // At 32 bits a pixel, registers of 128, 256 and 512 bits hold 4, 8 and 16 pixels. A width of
    // 157 is a multiple of none of them (it leaves 1, 5 and 13 over), so even a span across the
    // whole target ends in a partial group.
    void SetUp() override { CreateDevice(157, 101); }

    // A soft round sprite: transparent corners, an alpha ramp at the rim.
    CTexture* RoundSprite(uint32_t _uSize, Format _Format = Format::A8R8G8B8)
    {
        std::vector<uint32_t> Pixels(size_t(_uSize) * _uSize);
        const float fHalf = float(_uSize) / 2.0f;
        for (uint32_t y = 0; y < _uSize; ++y)
            for (uint32_t x = 0; x < _uSize; ++x)
            {
                const float dx = float(x) + 0.5f - fHalf, dy = float(y) + 0.5f - fHalf;
                // The distance inwards from the rim, divided by 4, gives a ramp four texels wide.
                // With size 32, a texel 14 from the centre gets (16 - 14) / 4 = 0.5 and thus alpha
                // 127, while a corner texel lies beyond 16 and is clamped to 0.
                const float d = std::clamp((fHalf - std::sqrt(dx * dx + dy * dy)) / 4.0f, 0.0f, 1.0f);
                // Red grows with x and green with y in steps of 8, so a texel fetched from the
                // wrong place has a different colour. The mask takes effect for sizes above 32
                // only, as 31 * 8 = 248 still fits a byte.
                Pixels[y * _uSize + x] = uint32_t(d * 255.0f) << 24 | (x * 8 & 0xFF) << 16 | (y * 8 & 0xFF) << 8 | 0x80u;
            }
        return MakeTexture(_uSize, _uSize, Pixels, _Format);
    }

    // Raw generator output fills all four bytes, alpha included. Neighbouring texels are
    // unrelated, so a wrong neighbour or filter weight is unlikely to go unseen as it could in a
    // smooth picture.
    CTexture* NoiseTexture(uint32_t _uWidth, uint32_t _uHeight, uint32_t _uSeed, Format _Format = Format::A8R8G8B8)
    {
        std::mt19937 Random(_uSeed);
        std::vector<uint32_t> Pixels(size_t(_uWidth) * _uHeight);
        for (uint32_t& uPixel : Pixels)
            uPixel = uint32_t(Random());
        return MakeTexture(_uWidth, _uHeight, Pixels, _Format);
    }

    // Some scenes choose a mapping by casting seed % 4 to this type, so the values must stay 0 to
    // 3 without gaps, and a fifth would need those casts changed.
    enum class Mapping
    {
        Whole,      // one texel per pixel, texel centres on pixel centres
        Fractional, // one texel per pixel, between centres
        Scaled,     // 0.4x to 2.5x
        Rotated,    // turned, with a colour per corner
    };

    // _Count quads of _fSize pixels over the target and a little past its
    // edges, texture coordinates _fU0.._fU1 across.
    void DrawQuads(Mapping _Mapping, int _Count, float _fSize, uint32_t _uSeed, float _fU0 = 0.0f, float _fU1 = 1.0f)
    {
        // A generator local to the call makes the quads depend on the arguments and the target
        // size alone, not on what was drawn before.
        std::mt19937 Random(_uSeed);
        // Takes one of 10000 even steps from _fLow up to just below _fHigh: for 0.4 to 2.5, a
        // remainder of 5000 gives 1.45.
        auto Uniform = [&](float _fLow, float _fHigh) {
            return _fLow + (_fHigh - _fLow) * float(Random() % 10000) / 10000.0f;
        };
        // The index picks the tint: multiples of 3 are opaque white, other multiples of 7 (7, 14,
        // 28) have alpha 0, the rest alpha 0xC0. A call needs at least 8 quads to contain an
        // invisible one.
        for (int i = 0; i < _Count; ++i)
        {
            // Starting half a quad outside the left and top edges and ending at the right and
            // bottom ones makes some quads cross each edge and need clipping.
            float x = Uniform(-_fSize / 2, float(Width())), y = Uniform(-_fSize / 2, float(Height()));
            if (_Mapping == Mapping::Whole)
            {
                // Direct3D 9 puts pixel centres on whole coordinates. A 32-pixel quad from n - 0.5
                // to n + 31.5 covers the centres n to n + 31, and at pixel n a 32-texel texture is
                // sampled at 0.5 / 32, the centre of its first texel.
                x = std::floor(x) - 0.5f;
                y = std::floor(y) - 0.5f;
            }
            // Only Scaled draws a number here, so the same seed gives other mappings a different
            // sequence from this point on.
            const float fSize = _Mapping == Mapping::Scaled ? _fSize * Uniform(0.4f, 2.5f) : _fSize;
            // Opaque and translucent tints, and an invisible one now and then.
            const uint32_t uColor = i % 3 == 0 ? 0xFFFFFFFFu : (i % 7 == 0 ? 0u : 0xC0000000u) | (Random() & 0x00FFFFFFu);
            std::vector<TVertex> Vertices = Quad(x, y, x + fSize, y + fSize, uColor, _fU0, _fU0, _fU1, _fU1);
            if (_Mapping == Mapping::Rotated)
            {
                const float fAngle = Uniform(0, 6.28f), c = std::cos(fAngle), s = std::sin(fAngle);
                for (TVertex& Vertex : Vertices)
                {
                    // Both offsets from the centre are taken before the vertex is overwritten,
                    // since each new coordinate needs the old x and the old y. A quarter turn
                    // moves the corner (-16, -16) to (16, -16).
                    const float dx = Vertex.x - x - fSize / 2, dy = Vertex.y - y - fSize / 2;
                    Vertex.x = x + fSize / 2 + dx * c - dy * s;
                    Vertex.y = y + fSize / 2 + dx * s + dy * c;
                    // A full random word replaces the tint, so alpha too varies from corner to
                    // corner and is interpolated over the quad.
                    Vertex.color = uint32_t(Random());
                }
            }
            // Quads go out one draw at a time and overlap, so with blending on, each result
            // depends on the ones before it.
            DrawQuad(Vertices);
        }
    }

    void SetBlend(Blend _Src, Blend _Dest)
    {
        m_pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(_Src));
        m_pDevice->SetRenderState(RenderState::DestBlend, uint32_t(_Dest));
    }
    void SetFilter(TextureFilter _Filter)
    {
        // Setting both filters alike keeps the choice in force whether a quad enlarges or shrinks
        // its texture, as Scaled does in one call.
        m_pDevice->SetSamplerState(0, SamplerState::MagFilter, uint32_t(_Filter));
        m_pDevice->SetSamplerState(0, SamplerState::MinFilter, uint32_t(_Filter));
    }
    void SetAddress(TextureAddress _Address)
    {
        m_pDevice->SetSamplerState(0, SamplerState::AddressU, uint32_t(_Address));
        m_pDevice->SetSamplerState(0, SamplerState::AddressV, uint32_t(_Address));
    }
    void SetStage(TextureOp _ColorOp, TextureArg _ColorArg1, TextureOp _AlphaOp, TextureArg _AlphaArg1)
    {
        m_pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(_ColorOp));
        m_pDevice->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(_ColorArg1));
        // In stage 0 Current means the diffuse colour, so Modulate multiplies the texture by the
        // vertex colour.
        m_pDevice->SetTextureStageState(0, TextureStageState::ColorArg2, uint32_t(TextureArg::Current));
        m_pDevice->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(_AlphaOp));
        m_pDevice->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(_AlphaArg1));
    }

    // The callback runs once for the reference and again for each path and thread count, so it
    // must set up all it needs and draw the same thing every time.
    struct CScene
    {
        const char* m_szName;
        std::function<void()> m_Draw;
    };

    std::vector<uint32_t> DrawScene(const CScene& _Scene, ShadingPath _Path, uint32_t _uThreads)
    {
        m_pDevice->SetDrawThreads(_uThreads);
        m_pDevice->SetShadingPath(_Path);
        // Without this check, a device that stayed on another path would be compared with itself
        // and the test would pass for nothing.
        EXPECT_EQ(m_pDevice->GetShadingPath(), _Path);
        // Scenes leave blend, sampler and stage states changed, so the common ones are set before
        // each scene, not after it.
        Set2DStates();
        SetStage(TextureOp::Modulate, TextureArg::Texture, TextureOp::Modulate, TextureArg::Texture);
        ClearTarget(0xFF203040u);
        // Drops the texture of the previous scene, so that a scene cannot depend on it.
        m_pDevice->SetTexture(0, nullptr);
        _Scene.m_Draw();
        EXPECT_EQ(m_pDevice->Present(), Results::Ok);
        return m_pDevice->GetFrontImage();
    }
};

TEST_F(ShadingPaths, EveryPathDrawsEverySceneBitIdentically)
{
    const CScene Scenes[] = {
        // The sprite scenes of the device's benchmark, source-alpha blended.
        {"whole sprites", [this] {
             m_pDevice->SetTexture(0, RoundSprite(32));
             DrawQuads(Mapping::Whole, 60, 32.0f, 1);
         }},
        {"fractional sprites", [this] {
             m_pDevice->SetTexture(0, RoundSprite(32));
             DrawQuads(Mapping::Fractional, 60, 32.0f, 2);
         }},
        {"scaled sprites", [this] {
             m_pDevice->SetTexture(0, RoundSprite(32));
             DrawQuads(Mapping::Scaled, 60, 32.0f, 3);
         }},
        {"rotated sprites", [this] {
             m_pDevice->SetTexture(0, RoundSprite(32));
             DrawQuads(Mapping::Rotated, 60, 32.0f, 4);
         }},
        // Every blend row, and the stage's other operations.
        {"blend rows and stage operations", [this] {
             // Sixteen texels across 24 pixels: here even Mapping::Whole stretches the texture by
             // 1.5.
             m_pDevice->SetTexture(0, RoundSprite(16));
             const Blend Rows[][2] = {{Blend::One, Blend::One}, {Blend::One, Blend::Zero},
                                      {Blend::SrcAlpha, Blend::One}, {Blend::Zero, Blend::InvSrcAlpha},
                                      {Blend::InvSrcAlpha, Blend::SrcAlpha}};
             // The first row is the stage DrawScene sets anyway. SelectArg1 ignores the second
             // argument, and Disable passes the diffuse colour through untextured.
             const struct
             {
                 TextureOp m_ColorOp;
                 TextureArg m_ColorArg;
                 TextureOp m_AlphaOp;
                 TextureArg m_AlphaArg;
             } Stages[] = {{TextureOp::Modulate, TextureArg::Texture, TextureOp::Modulate, TextureArg::Texture},
                           {TextureOp::Add, TextureArg::Texture, TextureOp::SelectArg1, TextureArg::Texture},
                           {TextureOp::SelectArg1, TextureArg::Texture, TextureOp::SelectArg1, TextureArg::Diffuse},
                           {TextureOp::SelectArg1, TextureArg::Diffuse, TextureOp::Modulate, TextureArg::Texture},
                           {TextureOp::Disable, TextureArg::Texture, TextureOp::Disable, TextureArg::Texture}};
             // The seed picks the mapping as well. Five stages use five seeds in a row, so each
             // blend row meets all four mappings: seeds 10 to 14 give 2, 3, 0, 1, 2.
             uint32_t uSeed = 10;
             for (const auto& Row : Rows)
                 for (const auto& Stage : Stages)
                 {
                     SetBlend(Row[0], Row[1]);
                     SetStage(Stage.m_ColorOp, Stage.m_ColorArg, Stage.m_AlphaOp, Stage.m_AlphaArg);
                     DrawQuads(Mapping(uSeed % 4), 4, 24.0f, uSeed);
                     ++uSeed;
                 }
             // The stage is still the last of the table, Disable, so the quads that follow write
             // plain vertex colours over the target.
             m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
             DrawQuads(Mapping::Rotated, 6, 30.0f, 40);
             DrawQuads(Mapping::Fractional, 6, 30.0f, 41);
         }},
        // Wrapping on sizes of two's powers and others, clamping, far past
        // the texture; point and linear filters; every texture format.
        {"addressing, filters and formats", [this] {
             const struct
             {
                 uint32_t m_uWidth, m_uHeight;
                 Format m_Format;
             } Textures[] = {{16, 16, Format::A8R8G8B8}, {13, 7, Format::A8R8G8B8}, {1, 9, Format::A8R8G8B8},
                             {8, 1, Format::X8R8G8B8}, {5, 6, Format::R8G8B8}, {16, 4, Format::X8R8G8B8},
                             {12, 8, Format::A8R8G8B8}, {4, 10, Format::A8R8G8B8}};
             // Each texture uses four seeds, so the mapping follows the address and filter pair:
             // wrap with point gets 50 % 4 = 2, Scaled; wrap with linear Rotated; clamp with point
             // Whole; clamp with linear Fractional.
             uint32_t uSeed = 50;
             for (const auto& Texture : Textures)
                 for (const TextureAddress Address : {TextureAddress::Wrap, TextureAddress::Clamp})
                     for (const TextureFilter Filter : {TextureFilter::Point, TextureFilter::Linear})
                     {
                         m_pDevice->SetTexture(
                             0, NoiseTexture(Texture.m_uWidth, Texture.m_uHeight, uSeed, Texture.m_Format));
                         SetAddress(Address);
                         SetFilter(Filter);
                         // The range covers four repeats and starts below zero, where wrapping
                         // must round down: -1.7 lands on 0.3 of the texture.
                         DrawQuads(Mapping(uSeed % 4), 2, 40.0f, uSeed, -1.7f, 2.3f);
                         ++uSeed;
                     }
         }},
        // Colours across the primitive, with and without a texture.
        {"gouraud shading", [this] {
             std::mt19937 Random(90);
             std::vector<TVertex> Strip;
             // The elements of a braced list are evaluated left to right, unlike function
             // arguments, so the random numbers reach the same fields with every compiler.
             for (int i = 0; i < 14; ++i)
                 Strip.push_back({float(Random() % 180) - 10.0f, float(Random() % 120) - 10.0f, 0, uint32_t(Random()),
                                  float(Random() % 100) / 30.0f, float(Random() % 100) / 30.0f});
             std::vector<uint16_t> Indices;
             for (uint16_t i = 0; i < 14; ++i)
                 Indices.push_back(i);
             const Blend Rows[][2] = {{Blend::SrcAlpha, Blend::InvSrcAlpha}, {Blend::One, Blend::One}};
             for (const bool bTextured : {false, true})
                 for (const auto& pRow : Rows)
                 {
                     m_pDevice->SetTexture(0, bTextured ? NoiseTexture(16, 16, 91) : nullptr);
                     SetAddress(TextureAddress::Wrap);
                     SetBlend(pRow[0], pRow[1]);
                     EXPECT_EQ(Draw(PrimitiveType::TriangleStrip, Strip, Indices), Results::Ok);
                 }
             // Drawn with what the loops left set: the noise texture, wrapping and One/One
             // blending.
             DrawQuads(Mapping::Rotated, 10, 50.0f, 92);
         }},
        // Lines and points take the one-pixel path.
        {"lines and points", [this] {
             m_pDevice->SetTexture(0, NoiseTexture(8, 8, 95));
             std::mt19937 Random(96);
             std::vector<TVertex> Vertices;
             std::vector<uint16_t> Indices;
             // Forty vertices make 20 lines and then 40 points on the same places, so the points
             // blend over the line ends. Positions up to (169, 109) reach past the 157 by 101
             // target.
             for (uint16_t i = 0; i < 40; ++i)
             {
                 Vertices.push_back({float(Random() % 170), float(Random() % 110), 0, uint32_t(Random()),
                                     float(Random() % 10) / 9.0f, float(Random() % 10) / 9.0f});
                 Indices.push_back(i);
             }
             EXPECT_EQ(Draw(PrimitiveType::LineList, Vertices, Indices), Results::Ok);
             EXPECT_EQ(Draw(PrimitiveType::PointList, Vertices, Indices), Results::Ok);
         }},
    };

    std::vector<ShadingPath> Paths;
    for (const ShadingPath Path : {ShadingPath::Sse2, ShadingPath::Avx2, ShadingPath::Avx512})
        if (HasShadingPath(Path))
            Paths.push_back(Path);
    for (const CScene& Scene : Scenes)
    {
        // One thread on Sse2 is the yardstick. Sse2 is also in Paths when the machine reports it,
        // so it is drawn again, which shows whether the scene itself repeats.
        const std::vector<uint32_t> Reference = DrawScene(Scene, ShadingPath::Sse2, 1);
        ASSERT_EQ(Reference.size(), size_t(Width()) * Height());
        // Something of the scene is on the target.
        EXPECT_NE(std::count(Reference.begin(), Reference.end(), 0xFF203040u), std::ptrdiff_t(Reference.size()))
            << Scene.m_szName;
        for (const ShadingPath Path : Paths)
            for (const uint32_t uThreads : {1u, 3u})
            {
                const std::vector<uint32_t> Picture = DrawScene(Scene, Path, uThreads);
                // An assertion, because the loop below indexes Picture by the size of Reference.
                ASSERT_EQ(Picture.size(), Reference.size());
                size_t uDiffering = 0, uFirst = 0;
                // Walking backwards leaves the lowest differing index in uFirst. The test comes
                // before the decrement, so the unsigned index ends cleanly at 0.
                for (size_t i = Reference.size(); i-- > 0;)
                    if (Picture[i] != Reference[i])
                    {
                        ++uDiffering;
                        uFirst = i;
                    }
                // Index 158 is reported as (1, 1) on a target 157 wide.
                EXPECT_EQ(uDiffering, 0u) << Scene.m_szName << ", path " << int(Path) << ", " << uThreads
                                          << " threads; first at (" << uFirst % Width() << ", " << uFirst / Width()
                                          << "): " << std::hex << Picture[uFirst] << " for " << Reference[uFirst];
            }
    }
}
} // namespace
} // namespace D3D9Test
