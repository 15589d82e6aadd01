// The PNG writer's files read back identically through libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/Buffer.h"
#include "base/PngWriter.h"
#include "engine/resources/decoders/PngDecoder.h"

namespace
{
using Base::CPngWriter;

// Decodes with libpng into packed rows of the given channel count; false
// when libpng refuses the file.
bool DecodeWithLibpng(const Base::CBuffer& _Png, unsigned _uChannels, uint32_t& _uWidth, uint32_t& _uHeight,
                      std::vector<uint8_t>& _Pixels)
{
    // libpng's simplified reader needs the structure zeroed and the version set before the first
    // call.
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, _Png.GetData(), _Png.GetSize()))
        return false;
    // Chosen after the header is read and before the pixels: libpng converts to this format, and
    // PNG_IMAGE_SIZE below depends on it as well as on the width and height.
    Image.format = _uChannels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    _uWidth = Image.width;
    _uHeight = Image.height;
    _Pixels.assign(PNG_IMAGE_SIZE(Image), 0);
    // A row stride of 0 asks for rows without padding, which is the layout the callers compare
    // against.
    const bool bOk = png_image_finish_read(&Image, nullptr, _Pixels.data(), 0, nullptr) != 0;
    png_image_free(&Image);
    return bOk;
}

struct CImageCase
{
    const char* m_szName;
    uint32_t m_uWidth, m_uHeight;
    CPngWriter::ColorType m_Type;
    int m_Content; // 0 noise, 1 gradient, 2 flat
};

// Fills an image whose rows are _uPitch bytes apart, which must be at least width times channels.
std::vector<uint8_t> MakeImage(const CImageCase& _Case, unsigned _uChannels, uint32_t _uPitch)
{
    // Padding bytes keep 0xCD, so one that slipped into the file would shift the pixels and fail
    // the comparison.
    std::vector<uint8_t> Pixels(size_t(_uPitch) * _Case.m_uHeight, 0xCD);
    // Seeded from the size alone, so a case has the same noise in every run: 7 by 3 gives 7 * 131
    // + 3 = 920.
    std::mt19937 Random(_Case.m_uWidth * 131 + _Case.m_uHeight);
    for (uint32_t y = 0; y < _Case.m_uHeight; ++y)
        for (uint32_t x = 0; x < _Case.m_uWidth * _uChannels; ++x)
        {
            uint8_t Value = 0x5A;
            if (_Case.m_Content == 0)
                Value = uint8_t(Random());
            else if (_Case.m_Content == 1)
                Value = uint8_t(x * 3 + y * 5);
            Pixels[size_t(y) * _uPitch + x] = Value;
        }
    return Pixels;
}

TEST(PngWriter, OutputDecodesIdenticallyWithTheEngineAndLibpng)
{
    const CImageCase Cases[] = {
        {"1x1 RGBA", 1, 1, CPngWriter::ColorType::RGBA, 0},
        {"1x1 RGB", 1, 1, CPngWriter::ColorType::RGB, 0},
        {"odd RGB noise", 7, 3, CPngWriter::ColorType::RGB, 0},
        {"RGBA noise", 64, 33, CPngWriter::ColorType::RGBA, 0},
        {"RGB gradient", 50, 40, CPngWriter::ColorType::RGB, 1},
        {"RGBA gradient", 129, 17, CPngWriter::ColorType::RGBA, 1},
        {"flat wide", 700, 2, CPngWriter::ColorType::RGBA, 2},
        {"tall column", 1, 300, CPngWriter::ColorType::RGB, 1},
    };
    for (const CImageCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        const unsigned uChannels = Case.m_Type == CPngWriter::ColorType::RGBA ? 4 : 3;
        // Rows with padding after the pixels, which must not reach the file.
        const uint32_t uPitch = Case.m_uWidth * uChannels + 5;
        const std::vector<uint8_t> Pixels = MakeImage(Case, uChannels, uPitch);
        Base::CBuffer Png;
        ASSERT_TRUE(CPngWriter::Encode(Pixels.data(), Case.m_uWidth, Case.m_uHeight, uPitch, Case.m_Type, Png));
        uint32_t uWidth = 0, uHeight = 0;
        std::vector<uint8_t> Decoded;
        ASSERT_TRUE(DecodeWithLibpng(Png, uChannels, uWidth, uHeight, Decoded));
        ASSERT_EQ(uWidth, Case.m_uWidth);
        ASSERT_EQ(uHeight, Case.m_uHeight);
        // Compared row by row because the strides differ: decoded rows are packed, the source rows
        // are 5 bytes longer.
        for (uint32_t y = 0; y < uHeight; ++y)
            ASSERT_EQ(std::memcmp(Decoded.data() + size_t(y) * uWidth * uChannels, Pixels.data() + size_t(y) * uPitch,
                                  size_t(uWidth) * uChannels), 0) << "row " << y;

        Engine::CImageDescription Description;
        Base::CBuffer EnginePixels;
        ASSERT_TRUE(Engine::DecodePng(Png, Description, EnginePixels));
        EXPECT_EQ(Description.m_Width, Case.m_uWidth);
        EXPECT_EQ(Description.m_Height, Case.m_uHeight);
        EXPECT_EQ(Description.m_Format, uint32_t(uChannels == 4 ? Engine::ImageFormatRGBA : Engine::ImageFormatRGB));
        // Must hold before the memcmp below, which reads this many bytes from both buffers. It
        // also shows that the engine's rows are packed.
        ASSERT_EQ(EnginePixels.GetSize(), Decoded.size());
        EXPECT_EQ(std::memcmp(EnginePixels.GetData(), Decoded.data(), Decoded.size()), 0);
    }
}

TEST(PngWriter, RefusesImagesItCannotDescribe)
{
    const uint8_t Pixels[16] = {};
    // Starts with 3 bytes so that the last check can tell that no refusal resized the output.
    Base::CBuffer Png(3);
    EXPECT_FALSE(CPngWriter::Encode(Pixels, 0, 1, 16, CPngWriter::ColorType::RGBA, Png));
    EXPECT_FALSE(CPngWriter::Encode(Pixels, 1, 0, 16, CPngWriter::ColorType::RGBA, Png));
    // Two RGBA pixels take 8 bytes, one more than the pitch.
    EXPECT_FALSE(CPngWriter::Encode(Pixels, 2, 1, 7, CPngWriter::ColorType::RGBA, Png)); // pitch too short
    EXPECT_FALSE(CPngWriter::Encode(nullptr, 1, 1, 4, CPngWriter::ColorType::RGBA, Png));
    // The array has just 16 bytes, so the width has to be refused before any pixel is read.
    EXPECT_FALSE(CPngWriter::Encode(Pixels, CPngWriter::MaxSize + 1, 1, 0xFFFFFFFFu, CPngWriter::ColorType::RGB, Png));
    EXPECT_EQ(Png.GetSize(), 3u);
}
} // namespace
