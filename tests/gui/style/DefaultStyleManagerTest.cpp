/*
 * Checks the built-in look in two halves: the named materials that the style manager registers
 * while it is alive, and the raw pixels those materials cut their pictures from. The first test
 * compares each material's UV rectangle, given in texels, with a table, then lets the manager go
 * and looks for leftovers. The second needs no resource manager, as it reads the generated buffer
 * directly and probes points inside the same rectangles.
 */
#include "gui/style/DefaultStyleManager.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/gui/style/StyleFixtures.h"

using GUI::CDefaultStyleManager;

namespace
{
class DefaultStyleManagerTest : public StyleFixtures::CStyleTest
{
};

struct CPixel
{
    uint32_t m_uX, m_uY;
    uint8_t m_uLevel;
};

// Reads only the first of a pixel's four bytes, which stands for the grey level once the test has
// shown the three colour bytes equal. There is no bounds check. With rows of 64 texels, (1, 5) is
// at byte (5 * 64 + 1) * 4 = 1284.
uint8_t LevelAt(const Base::CBuffer& _Pixels, uint32_t _uX, uint32_t _uY)
{
    return _Pixels.GetData()[(_uY * CDefaultStyleManager::kTextureSize + _uX) * 4];
}
} // namespace

TEST_F(DefaultStyleManagerTest, BuildsTheNamedMaterialsOnTheTextureAtOnce)
{
    // Deferred loading is on so that the IsLoaded checks prove the materials are ready at once
    // regardless; constructing the manager must also leave the setting on.
    Manager().SetDeferredLoading(true);
    {
        // The inner scope destroys the manager before the final lookups.
        CDefaultStyleManager Defaults;
        EXPECT_TRUE(Manager().IsDeferredLoading());
        const struct
        {
            const char* m_szName;
            // Edges in texels of the 64 by 64 texture; 0, 8 to 1, 9 covers a single texel.
            float m_fMinX, m_fMinY, m_fMaxX, m_fMaxY;
        } kRows[] = {
            {"DefaultStyleUnselectedImage", 0, 8, 15, 23}, {"DefaultStyleSelectedImage", 14, 8, 29, 23},
            {"DefaultStyleUncheckedImage", 0, 23, 15, 39}, {"DefaultStyleCheckedImage", 15, 23, 30, 39},
            {"DefaultGray", 0, 4, 2, 6},                   {"DefaultMaterial", 0, 8, 1, 9},
            {"DefaultTexture", 0, 0, 64, 64},
        };
        // The rows are matched by index, so their order must be that of GetMaterials().
        ASSERT_EQ(Defaults.GetMaterials().size(), std::size(kRows));
        for (size_t i = 0; i < std::size(kRows); ++i)
        {
            const Engine::CMaterial* pMaterial = Defaults.GetMaterials()[i].Get();
            ASSERT_NE(pMaterial, nullptr) << kRows[i].m_szName;
            EXPECT_EQ(pMaterial->GetName(), kRows[i].m_szName);
            EXPECT_EQ(Defaults.GetMaterial(kRows[i].m_szName).Get(), pMaterial);
            // Dividing by 64 is exact in binary floating point, so equality is fair: 14, 8 becomes
            // 0.21875, 0.125.
            EXPECT_EQ(pMaterial->GetUVMin(), CFloat2(kRows[i].m_fMinX / 64, kRows[i].m_fMinY / 64));
            EXPECT_EQ(pMaterial->GetUVMax(), CFloat2(kRows[i].m_fMaxX / 64, kRows[i].m_fMaxY / 64));
            EXPECT_TRUE(pMaterial->IsLoaded());
            ASSERT_NE(pMaterial->GetDiffuse().Get(), nullptr);
            EXPECT_EQ(pMaterial->GetDiffuse()->GetName(), "DefaultStyleTexture");
            EXPECT_EQ(pMaterial->GetDiffuse()->GetDesc().m_Width, 64u);
            EXPECT_EQ(pMaterial->GetDiffuse()->GetDesc().m_Format, Engine::TextureFormat::RGBA);
        }
        // The lookup is exact; the manager's own lookup is not.
        EXPECT_FALSE(Defaults.GetMaterial("defaultmaterial").IsValidHandle());
        EXPECT_FALSE(Defaults.GetMaterial("Nothing").IsValidHandle());
    }
    // Nothing of the built-in look outlives the manager.
    EXPECT_FALSE(Manager().GetLoadedResource("DefaultStyleTexture").IsValidHandle());
    EXPECT_FALSE(Manager().GetLoadedResource("DefaultMaterial").IsValidHandle());
}

TEST(DefaultStylePixelsTest, OpaqueGreyLevelsWithTheLayoutTheMaterialsShow)
{
    const Base::CBuffer Pixels = CDefaultStyleManager::BuildPixels();
    // 64 * 64 pixels of 4 bytes; asserted first because the reads below rely on this size.
    ASSERT_EQ(Pixels.GetSize(), 16384u);
    const std::set<uint8_t> kLevels = {0x00, 0x80, 0xAA, 0xCA, 0xDF, 0xFF};
    std::set<uint8_t> Used;
    for (size_t i = 0; i < Pixels.GetSize(); i += 4)
    {
        const uint8_t* p = Pixels.GetData() + i;
        ASSERT_EQ(p[3], 0xFF) << i / 4;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << i / 4;
        ASSERT_TRUE(kLevels.count(p[0])) << i / 4;
        Used.insert(p[0]);
    }
    // The loop rules out other levels; this also demands that every listed one occurs.
    EXPECT_EQ(Used, kLevels);
    const CPixel kPixels[] = {
        {0, 8, 0xFF},   // the white texel of "DefaultMaterial"
        {0, 4, 0xDF},   {1, 5, 0xDF}, // "DefaultGray"
        {7, 15, 0xFF},  // an empty radio button
        {21, 15, 0x00}, // the selected one's mark
        {7, 8, 0x80},   {7, 22, 0xCA}, // shaded top and bottom edges
        {1, 24, 0x80},  {13, 36, 0xCA}, {7, 30, 0xFF}, // an empty check box
        {21, 32, 0x00}, // the tick
        {40, 40, 0xFF}, // outside the drawings
    };
    for (const CPixel& Pixel : kPixels)
        EXPECT_EQ(LevelAt(Pixels, Pixel.m_uX, Pixel.m_uY), Pixel.m_uLevel) << Pixel.m_uX << "," << Pixel.m_uY;
}
