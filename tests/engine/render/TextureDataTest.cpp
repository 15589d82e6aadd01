/*
 * Runs the in-place pixel conversions on small byte buffers and checks how texture data answers
 * when there is no device to create it on. One table drives the conversions through a single loop,
 * which compares both the resulting bytes and the number of assertion reports raised meanwhile.
 * The remaining tests cover pixel sizes per format and what a failed creation still keeps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Buffer.h"
#include "engine/render/TextureData.h"
#include "tests/support/TestSupport.h"

namespace
{
std::vector<uint8_t> Bytes(const Base::CBuffer& _Buffer)
{
    return std::vector<uint8_t>(_Buffer.GetData(), _Buffer.GetData() + _Buffer.GetSize());
}

struct CConversionCase
{
    const char* m_szName;
    void (*m_pConvert)(Base::CBuffer&);
    std::vector<uint8_t> m_In;
    std::vector<uint8_t> m_Out;
    // Reports expected from the one call; when not zero, the report's text is checked too.
    size_t m_uReports;
};

TEST(PixelConversionTest, ConvertsEveryCompletePixel)
{
    // Unpremultiplying reads alpha from the first byte: with alpha 128, colour 64 becomes 64 * 255
    // / 128 = 127.5, stored as 128.
    const std::vector<CConversionCase> Cases = {
        {"swap", &Engine::SwapRedBlue, {1, 2, 3, 4}, {3, 2, 1, 4}, 0},
        {"reverse", &Engine::ReverseBytes, {1, 2, 3, 4}, {4, 3, 2, 1}, 0},
        {"unpremultiply", &Engine::UnpremultiplyAlpha, {128, 64, 32, 16}, {128, 128, 64, 32}, 0},
        // Alpha 0 leaves the pixel; colours past 255 clamp.
        {"unpremultiply zero", &Engine::UnpremultiplyAlpha, {0, 9, 9, 9, 10, 200, 5, 0}, {0, 9, 9, 9, 10, 255, 128, 0}, 0},
        {"unpremultiply short", &Engine::UnpremultiplyAlpha, {1, 2, 3}, {1, 2, 3}, 0},
        // A trailing partial pixel is reported and left alone.
        {"swap partial", &Engine::SwapRedBlue, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 4, 5, 6}, 1},
        {"reverse partial", &Engine::ReverseBytes, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 5}, 1},
    };
    for (const CConversionCase& Case : Cases)
    {
        // A new recorder for each case, so counts do not add up across the table.
        TestSupport::CAssertionRecorder Reports;
        Base::CBuffer Buffer(Case.m_In.data(), Case.m_In.size());
        Case.m_pConvert(Buffer);
        EXPECT_EQ(Bytes(Buffer), Case.m_Out) << Case.m_szName;
        EXPECT_EQ(Reports.GetCount(), Case.m_uReports) << Case.m_szName;
        if (Case.m_uReports != 0)
        {
            EXPECT_TRUE(Reports.Contains("m_Buffer.GetSize() % 4 == 0")) << Case.m_szName;
        }
    }
}

TEST(TextureDataTest, BytesPerPixelPerFormat)
{
    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(Engine::GetBytesPerPixel(Engine::TextureFormat::RGB), 3u);
    EXPECT_EQ(Engine::GetBytesPerPixel(Engine::TextureFormat::ARGB), 4u);
    EXPECT_EQ(Engine::GetBytesPerPixel(Engine::TextureFormat::RGBA), 4u);
    EXPECT_EQ(Reports.GetCount(), 0u);
    // A value outside the formats falls back to 1 and reports once; the zero count before it shows
    // that the known formats stay silent.
    EXPECT_EQ(Engine::GetBytesPerPixel(static_cast<Engine::TextureFormat::Value>(7)), 1u);
    EXPECT_EQ(Reports.GetCount(), 1u);
}

TEST(TextureDataTest, DeviceLessDataKeepsItsSizeAndRefusesPixelWork)
{
    Engine::CTextureData Data;
    EXPECT_FALSE(Data.Create(Engine::CUInt2(5, 3), Engine::TextureFormat::RGB));
    EXPECT_EQ(Data.GetSize(), Engine::CUInt2(5, 3));
    EXPECT_EQ(Data.GetBytesPerPixel(), 3u);
    EXPECT_FALSE(Data.IsCreated());
    // Exactly 5 x 3 pixels of 3 bytes, so the refusal cannot come from a wrong buffer size.
    const Base::CBuffer Pixels(15 * 3);
    EXPECT_FALSE(Data.WritePixels(Engine::CPixelRect{0, 0, 5, 3}, Pixels));
    EXPECT_FALSE(Data.CopyRect(&Data, nullptr, nullptr));
}
} // namespace
