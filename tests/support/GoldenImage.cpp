/*
 * Checks a rendered RGBA frame against a PNG on disk, channel by channel. Both public checks go
 * through CompareWithGolden: one asks for equality and may rewrite the golden, the other allows a
 * tolerance and never writes it. Mismatches are reported once per frame, as the worst difference
 * and the first pixel that is off.
 */
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/Buffer.h"
#include "base/PngWriter.h"
#include "engine/resources/decoders/PngDecoder.h"

namespace RenderTest
{
// Shifts pick the bytes by value, so the machine's byte order plays no part: 0x80102030 comes out
// as 10 20 30 80.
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

namespace
{
// Returns void so that the ASSERT and skip macros can leave it. They leave only this helper: the
// calling test runs on after it.
void CompareWithGolden(const std::vector<uint8_t>& _Rgba, uint32_t _uWidth, uint32_t _uHeight,
                       const std::string& _strGolden, int _iTolerance, bool _bExact)
{
    ASSERT_EQ(_Rgba.size(), size_t(_uWidth) * _uHeight * 4);
    const char* szUpdate = std::getenv("OSTRAVEL_UPDATE_GOLDENS");
    if (_bExact && szUpdate != nullptr && std::string(szUpdate) == "1")
    {
        Base::CBuffer Png;
        ASSERT_TRUE(Base::CPngWriter::Encode(_Rgba.data(), _uWidth, _uHeight, _uWidth * 4,
                                             Base::CPngWriter::ColorType::RGBA, Png));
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
    int iWorst = 0;
    size_t uFirst = 0;
    for (size_t i = 0; i < _Rgba.size(); ++i)
    {
        if (!_bExact && i % 4 == 3)
            continue;
        const int iDifference = std::abs(int(_Rgba[i]) - int(Golden.GetData()[i]));
        // The counter goes up only for channels beyond the tolerance, and is still 0 only at the
        // first of them. With tolerance 2 and differences 1, 3, 5 it ends at 2, uFirst is the
        // index of the 3 and iWorst is 5.
        if (iDifference > _iTolerance && uDiffering++ == 0)
            uFirst = i;
        iWorst = std::max(iWorst, iDifference);
    }
    if (uDiffering != 0 && std::getenv("OSTRAVEL_DUMP_FRAMES") != nullptr)
    {
        Base::CBuffer Png;
        Base::CPngWriter::Encode(_Rgba.data(), _uWidth, _uHeight, _uWidth * 4, Base::CPngWriter::ColorType::RGBA,
                                 Png);
        // The variable's value is the folder. Without a slash rfind gives npos, and adding 1 wraps
        // to 0, so the whole name is kept.
        const std::string strPath = std::string(std::getenv("OSTRAVEL_DUMP_FRAMES")) + "/" +
                                    _strGolden.substr(_strGolden.rfind('/') + 1);
        std::ofstream(strPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(Png.GetData()), std::streamsize(Png.GetSize()));
    }
    // uFirst counts bytes: at width 256, byte 1030 belongs to pixel 257, shown as (1, 1). The
    // division runs only on a failure, when the frame had pixels and the width is therefore not 0.
    EXPECT_EQ(uDiffering, 0u) << _strGolden << ": worst channel off by " << iWorst << ", first at pixel ("
                              << (uFirst / 4) % _uWidth << ", " << (uFirst / 4) / _uWidth << ")";
}
} // namespace

void ExpectMatchesGolden(const std::vector<uint8_t>& _Rgba, uint32_t _uWidth, uint32_t _uHeight,
                         const std::string& _strGolden)
{
    CompareWithGolden(_Rgba, _uWidth, _uHeight, _strGolden, 0, true);
}

void ExpectNearGolden(const std::vector<uint8_t>& _Rgba, uint32_t _uWidth, uint32_t _uHeight,
                      const std::string& _strGolden, int _iTolerance)
{
    // The goldens come from the software device only: never rewritten here,
    // and its back buffer's alpha is not compared.
    CompareWithGolden(_Rgba, _uWidth, _uHeight, _strGolden, _iTolerance, false);
}
} // namespace RenderTest
