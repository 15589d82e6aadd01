#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/Buffer.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "platform/d3d9/PngWriter.h"

namespace RenderTest
{
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& _Image)
{
    std::vector<uint8_t> Rgba;
    Rgba.reserve(_Image.size() * 4);
    for (uint32_t uPixel : _Image)
    {
        Rgba.push_back(uint8_t(uPixel >> 16));
        Rgba.push_back(uint8_t(uPixel >> 8));
        Rgba.push_back(uint8_t(uPixel));
        Rgba.push_back(uint8_t(uPixel >> 24));
    }
    return Rgba;
}

std::vector<uint8_t> ReadBytes(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    EXPECT_TRUE(File.good()) << _strPath;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

void ExpectMatchesGolden(const std::vector<uint8_t>& _Rgba, uint32_t _uWidth, uint32_t _uHeight,
                         const std::string& _strGolden)
{
    ASSERT_EQ(_Rgba.size(), size_t(_uWidth) * _uHeight * 4);
    const char* szUpdate = std::getenv("OSTRAVEL_UPDATE_GOLDENS");
    if (szUpdate != nullptr && std::string(szUpdate) == "1")
    {
        Base::CBuffer Png;
        ASSERT_TRUE(Platform::D3D9::CPngWriter::Encode(_Rgba.data(), _uWidth, _uHeight, _uWidth * 4,
                                                       Platform::D3D9::CPngWriter::ColorType::RGBA, Png));
        std::ofstream(_strGolden, std::ios::binary)
            .write(reinterpret_cast<const char*>(Png.GetData()), std::streamsize(Png.GetSize()));
        GTEST_SKIP() << "golden written to " << _strGolden;
    }
    const std::vector<uint8_t> Bytes = ReadBytes(_strGolden);
    Engine::CImageDescription Description;
    Base::CBuffer Golden;
    ASSERT_TRUE(Engine::DecodePng(Base::CBuffer(Bytes.data(), Bytes.size()), Description, Golden));
    ASSERT_EQ(Description.m_Width, _uWidth);
    ASSERT_EQ(Description.m_Height, _uHeight);
    ASSERT_EQ(Golden.GetSize(), _Rgba.size());
    size_t uDiffering = 0;
    for (size_t i = 0; i < _Rgba.size(); ++i)
        uDiffering += _Rgba[i] != Golden.GetData()[i];
    EXPECT_EQ(uDiffering, 0u) << _strGolden;
}
} // namespace RenderTest
