// Surface copies with conversion, scaling and colour key, and PNG saving.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Buffer.h"
#include "platform/d3d9/SurfaceTools.h"
#include "tests/platform/d3d9/DeviceFixture.h"
#include "tests/support/TestSupport.h"

namespace D3D9Test
{
namespace
{
// Fixture that makes surfaces with known pixels and keeps a reference to each until TearDown. The
// tests hand them to the static copy and save functions and check the result by reading single
// pixels back, or by decoding the PNG with libpng.
class SurfaceTools : public CDeviceFixture
{
protected:
    // _Pixels is row by row in 0xAARRGGBB whatever the format, and must hold _uWidth * _uHeight
    // values; an empty vector fills the surface with 0.
    CSurface* MakeSurface(uint32_t _uWidth, uint32_t _uHeight, Format _Format, const std::vector<uint32_t>& _Pixels)
    {
        CSurface* pSurface = nullptr;
        EXPECT_EQ(m_pDevice->CreateOffscreenPlainSurface(_uWidth, _uHeight, _Format, Pool::Default, &pSurface), Results::Ok);
        for (uint32_t y = 0; y < _uHeight; ++y)
            for (uint32_t x = 0; x < _uWidth; ++x)
                pSurface->WritePixel(x, y, _Pixels.empty() ? 0 : _Pixels[y * _uWidth + x]);
        m_Surfaces.push_back(pSurface);
        return pSurface;
    }
    void TearDown() override
    {
        // The device made these surfaces, so they are released before the base fixture tears down.
        for (CSurface* pSurface : m_Surfaces)
            pSurface->Release();
        CDeviceFixture::TearDown();
    }
    std::vector<CSurface*> m_Surfaces;
};

TEST_F(SurfaceTools, CopyConvertsFormatsAndAppliesTheColourKey)
{
    // The last pixel is one step of blue away from the first, to show that a key has to match
    // exactly.
    CSurface* pSrc = MakeSurface(2, 2, Format::R8G8B8, {0x0000FF, 0x123456, 0xABCDEF, 0x0000FE});
    CSurface* pDest = MakeSurface(2, 2, Format::A8R8G8B8, {});
    // A 24-bit source reads as opaque, so its blue matches an opaque key only.
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pSrc, nullptr, CopyFilter::Default, 0x000000FFu), Results::Ok);
    // The source pixel reads as 0xFF0000FF, which the key 0x000000FF does not equal, so it is
    // copied as it is.
    EXPECT_EQ(pDest->ReadPixel(0, 0), 0xFF0000FFu);
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pSrc, nullptr, CopyFilter::None, 0xFF0000FFu), Results::Ok);
    // The previous copy left 0xFF0000FF here. Reading 0 proves that a keyed pixel is written as
    // transparent black, not skipped.
    EXPECT_EQ(pDest->ReadPixel(0, 0), 0x00000000u);
    EXPECT_EQ(pDest->ReadPixel(1, 0), 0xFF123456u);
    EXPECT_EQ(pDest->ReadPixel(1, 1), 0xFF0000FEu);

    // The renderer's key: transparent blue in a 32-bit source.
    CSurface* pAlpha = MakeSurface(2, 1, Format::A8R8G8B8, {0x000000FFu, 0x010000FFu});
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pAlpha, nullptr, CopyFilter::Default, 0x000000FFu),
              Results::Ok); // stretched 2x1 onto 2x2
    // The first source pixel equals the key in all four bytes and is cleared.
    EXPECT_EQ(pDest->ReadPixel(0, 0), 0u);
    // The same blue with alpha 1 is not the key, so alpha takes part in the comparison. The value
    // comes from the only source row, repeated for the second one.
    EXPECT_EQ(pDest->ReadPixel(1, 1), 0x010000FFu);

    // Back to 24 bits: alpha is dropped.
    CSurface* pRgb = MakeSurface(2, 2, Format::R8G8B8, {});
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pRgb, nullptr, pAlpha, nullptr, CopyFilter::Point, 0), Results::Ok);
    // Blue is the first byte of a 24-bit pixel in memory.
    EXPECT_EQ(pRgb->GetBits()[0], 0xFF);
    // The source pixel had alpha 1, yet reading a 24-bit surface gives alpha 0xFF.
    EXPECT_EQ(pRgb->ReadPixel(1, 1), 0xFF0000FFu);
}

TEST_F(SurfaceTools, CopyWithoutFilterKeepsTheOverlapAndClearsTheRest)
{
    CSurface* pSrc = MakeSurface(2, 1, Format::A8R8G8B8, {0xFF111111u, 0xFF222222u});
    CSurface* pDest = MakeSurface(4, 4, Format::A8R8G8B8, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    // Right and bottom are exclusive, so this is 3 by 2 pixels. The 2 by 1 source fills (1, 1) and
    // (2, 1); the other four pixels of the rectangle become 0, and those outside it stay white.
    const CRect Into = {1, 1, 4, 3};
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, &Into, pSrc, nullptr, CopyFilter::None, 0), Results::Ok);
    EXPECT_EQ(pDest->ReadPixel(1, 1), 0xFF111111u);
    EXPECT_EQ(pDest->ReadPixel(2, 1), 0xFF222222u);
    EXPECT_EQ(pDest->ReadPixel(3, 1), 0u);
    EXPECT_EQ(pDest->ReadPixel(1, 2), 0u);
    EXPECT_EQ(pDest->ReadPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pDest->ReadPixel(1, 3), 0xFFFFFFFFu);

    // Linear scaling of two texels onto four pixels, centres to centres.
    CSurface* pRow = MakeSurface(4, 1, Format::A8R8G8B8, {});
    CSurface* pBlackWhite = MakeSurface(2, 1, Format::A8R8G8B8, {0xFF000000u, 0xFFFFFFFFu});
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pRow, nullptr, pBlackWhite, nullptr, CopyFilter::Linear, 0), Results::Ok);
    EXPECT_EQ(pRow->ReadPixel(0, 0), 0xFF000000u);
    // The centre of pixel 1 falls at 1.5 * 2 / 4 - 0.5 = 0.25 between the texels, and 255 * 0.25 =
    // 63.75 rounds to 0x40. Pixel 2 is at 0.75: 191.25, or 0xBF. Pixels 0 and 3 fall outside the
    // two centres and take the end texels.
    EXPECT_EQ(pRow->ReadPixel(1, 0), 0xFF404040u);
    EXPECT_EQ(pRow->ReadPixel(2, 0), 0xFFBFBFBFu);
    EXPECT_EQ(pRow->ReadPixel(3, 0), 0xFFFFFFFFu);
}

TEST_F(SurfaceTools, CopyRefusesRectanglesOutsideAndLockedSurfaces)
{
    CSurface* pSrc = MakeSurface(4, 4, Format::A8R8G8B8, std::vector<uint32_t>(16, 0xFF808080u));
    CSurface* pDest = MakeSurface(4, 4, Format::A8R8G8B8, std::vector<uint32_t>(16, 0xFF000000u));
    // One right edge past the width of 4, one rectangle with left equal to right, and one with a
    // negative left edge.
    const CRect Outside = {2, 2, 5, 4}, Empty = {1, 1, 1, 3}, Negative = {-1, 0, 2, 2};
    for (const CRect* pRect : {&Outside, &Empty, &Negative})
    {
        // Each bad rectangle is tried on the destination and then on the source, as both sides
        // must be checked.
        EXPECT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, pRect, pSrc, nullptr, CopyFilter::None, 0), Results::InvalidCall);
        EXPECT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pSrc, pRect, CopyFilter::None, 0), Results::InvalidCall);
    }
    EXPECT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pSrc, nullptr, 77, 0), Results::InvalidCall);
    CLockedRect Locked;
    pSrc->LockRect(&Locked, nullptr, 0);
    EXPECT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pDest, nullptr, pSrc, nullptr, CopyFilter::None, 0), Results::InvalidCall);
    pSrc->UnlockRect();
    // The destination is still black, not the source's grey: a refused copy writes nothing.
    EXPECT_EQ(pDest->ReadPixel(2, 2), 0xFF000000u);

    // Overlapping copy within one surface reads the source before writing.
    CSurface* pRow = MakeSurface(4, 1, Format::A8R8G8B8, {1, 2, 3, 4});
    // Moves three pixels one to the right, so 1, 2, 3, 4 becomes 1, 1, 2, 3. Copying in place from
    // left to right would spread the first pixel and give 1, 1, 1, 1.
    const CRect From = {0, 0, 3, 1}, To = {1, 0, 4, 1};
    ASSERT_EQ(CSurfaceTools::LoadSurfaceFromSurface(pRow, &To, pRow, &From, CopyFilter::None, 0), Results::Ok);
    EXPECT_EQ(pRow->ReadPixel(1, 0), 1u);
    EXPECT_EQ(pRow->ReadPixel(2, 0), 2u);
    EXPECT_EQ(pRow->ReadPixel(3, 0), 3u);
}

TEST_F(SurfaceTools, SavedSurfacesDecodeWithLibpng)
{
    TestSupport::CTempDir Dir;
    // Pairs a surface format with the layout libpng is asked to decode into and the bytes that
    // layout takes per pixel.
    struct CCase
    {
        Format m_Format;
        uint32_t m_uFormat;
        unsigned m_uChannels;
    };
    for (const CCase& Case : {CCase{Format::A8R8G8B8, PNG_FORMAT_RGBA, 4}, CCase{Format::X8R8G8B8, PNG_FORMAT_RGB, 3},
                              CCase{Format::R8G8B8, PNG_FORMAT_RGB, 3}})
    {
        SCOPED_TRACE(int(Case.m_Format));
        CSurface* pSurface = MakeSurface(3, 2, Case.m_Format,
                                         {0x80112233u, 0xFF445566u, 0x00778899u, 0x01AABBCCu, 0xFEDDEEFFu, 0x7F000000u});
        // The name is the same for each format, so the second and third saves replace an existing
        // picture.
        const std::string strFile = Dir.Join("shot.png");
        ASSERT_EQ(CSurfaceTools::SaveSurfaceToFile(strFile.c_str(), ImageFileFormat::Png, pSurface, nullptr), Results::Ok);
        png_image Image;
        // The simplified libpng interface requires a zeroed structure with its version set before
        // reading begins.
        std::memset(&Image, 0, sizeof(Image));
        Image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&Image, strFile.c_str()));
        // At this point the format is the one found in the file, so this has to come before the
        // next line replaces it with the wanted output layout.
        EXPECT_EQ(Image.format & PNG_FORMAT_FLAG_ALPHA, Case.m_uChannels == 4 ? PNG_FORMAT_FLAG_ALPHA : 0u);
        Image.format = Case.m_uFormat;
        // PNG_IMAGE_SIZE is computed from the format, so the layout must be chosen first.
        std::vector<uint8_t> Pixels(PNG_IMAGE_SIZE(Image));
        // A row stride of 0 means tightly packed rows. Finishing the read also frees what libpng
        // holds, so no png_image_free is needed here.
        ASSERT_TRUE(png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr));
        for (uint32_t i = 0; i < 6; ++i)
        {
            // The index runs row by row over 3 by 2 pixels: 4 is (1, 1).
            const uint32_t uColor = pSurface->ReadPixel(i % 3, i / 3);
            const uint8_t* p = Pixels.data() + i * Case.m_uChannels;
            EXPECT_EQ(p[0], uint8_t(uColor >> 16));
            EXPECT_EQ(p[1], uint8_t(uColor >> 8));
            EXPECT_EQ(p[2], uint8_t(uColor));
            if (Case.m_uChannels == 4)
            {
                EXPECT_EQ(p[3], uint8_t(uColor >> 24));
            }
        }
    }
    // Only the final file remains.
    std::vector<std::string> Entries;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.GetPath()))
        Entries.push_back(Entry.path().filename().string());
    EXPECT_EQ(Entries, std::vector<std::string>{"shot.png"});
}

// Whatever stands where a temporary file might be written (here a link to a
// file of the user's) is left alone: the picture is not written through it.
TEST_F(SurfaceTools, SavingNeverWritesThroughALinkBesideTheFile)
{
    TestSupport::CTempDir Dir;
    CSurface* pSurface = MakeSurface(2, 2, Format::A8R8G8B8, {});
    const std::string strOwn = Dir.Join("own.txt");
    std::ofstream(strOwn) << "the user's";
    const std::string strFile = Dir.Join("shot.png");
    // Opening this name for writing would follow the link and overwrite own.txt.
    ASSERT_EQ(::symlink(strOwn.c_str(), (strFile + ".tmp").c_str()), 0);
    EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile(strFile.c_str(), ImageFileFormat::Png, pSurface, nullptr), Results::Ok);
    std::ifstream Own(strOwn);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Own), {}), "the user's");
    struct stat Info;
    // lstat looks at the name itself, so a link moved into the picture's place would be caught,
    // where stat would report the file behind it.
    ASSERT_EQ(::lstat(strFile.c_str(), &Info), 0);
    EXPECT_TRUE(S_ISREG(Info.st_mode));
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&Image, strFile.c_str()));
    // Only the header was read, so libpng's state must be freed by hand.
    png_image_free(&Image);
    ASSERT_EQ(::lstat((strFile + ".tmp").c_str(), &Info), 0);
    EXPECT_TRUE(S_ISLNK(Info.st_mode));
}

// A picture may take the longest name the folder allows: the file it is
// written under first is cut to fit, not the picture refused.
TEST_F(SurfaceTools, SavingTakesTheLongestNameTheFolderAllows)
{
    TestSupport::CTempDir Dir;
    CSurface* pSurface = MakeSurface(2, 2, Format::A8R8G8B8, {});
    // 255 bytes is the usual limit for a file name on Linux. At 255 any added suffix is too long,
    // and at 244 one of more than 11 characters is. Both lengths include ".png".
    for (const size_t Length : {244u, 255u})
    {
        const std::string strName = std::string(Length - 4, 'p') + ".png";
        EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile(Dir.Join(strName).c_str(), ImageFileFormat::Png, pSurface, nullptr),
                  Results::Ok)
            << Length;
        struct stat Info;
        EXPECT_EQ(::lstat(Dir.Join(strName).c_str(), &Info), 0) << Length;
    }
    size_t Entries = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Dir.GetPath()))
        ++Entries;
    // The two pictures have names of different length; a third entry would be a leftover temporary
    // file.
    EXPECT_EQ(Entries, 2u);
}

TEST_F(SurfaceTools, SavingRefusesBadRequestsAndReportsWriteFailures)
{
    TestSupport::CTempDir Dir;
    CSurface* pSurface = MakeSurface(2, 2, Format::A8R8G8B8, {});
    const CRect Outside = {0, 0, 3, 2};
    const std::string strFile = Dir.Join("a.png");
    EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile(strFile.c_str(), ImageFileFormat::Png, pSurface, &Outside), Results::InvalidCall);
    EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile(strFile.c_str(), ImageFileFormat(1), pSurface, nullptr), Results::InvalidCall);
    EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile("", ImageFileFormat::Png, pSurface, nullptr), Results::InvalidCall);
    // The request itself is valid but its folder does not exist, so the error is WriteFailed, not
    // InvalidCall.
    EXPECT_EQ(CSurfaceTools::SaveSurfaceToFile(Dir.Join("missing/a.png").c_str(), ImageFileFormat::Png, pSurface, nullptr),
              Results::WriteFailed);
    struct stat Info;
    // The refused saves to this name must not leave a file behind, not even an empty one.
    EXPECT_NE(::stat(strFile.c_str(), &Info), 0);

    // A sub-rectangle saves only that part.
    const CRect Corner = {1, 1, 2, 2};
    Base::CBuffer Png;
    // One pixel, as right and bottom are exclusive. libpng reads straight from the buffer, so Png
    // has to outlive Image.
    ASSERT_EQ(CSurfaceTools::SaveSurfaceToMemory(Png, ImageFileFormat::Png, pSurface, &Corner), Results::Ok);
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&Image, Png.GetData(), Png.GetSize()));
    EXPECT_EQ(Image.width, 1u);
    EXPECT_EQ(Image.height, 1u);
    png_image_free(&Image);
}
} // namespace
} // namespace D3D9Test
