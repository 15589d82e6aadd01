/*
 * Checks how textures and loose image data move pixels to and from a D3D9 device, by writing known
 * bytes and reading single pixels back as 0xAARRGGBB numbers. The base fixture opens a factory and
 * a small device per test and records assertion reports, so a test can demand silence or a given
 * message. The derived fixture adds a 4 x 2 image whose pixel values encode their own position,
 * which makes a misplaced row or column show up in the number. That image is then written over in
 * part, copied, saved and turned into a texture. The last test reads blend factors back from the
 * device after material flags are applied.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamWriter.h"
#include "base/String.h"
#include "engine/render/D3D9MaterialStates.h"
#include "engine/render/D3D9Texture.h"
#include "engine/render/D3D9TextureData.h"
#include "engine/render/Material.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "engine/resources/ResourceManager.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/Factory.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace D3D = Platform::D3D9;
using Engine::CPixelRect;
using Engine::CUInt2;
namespace TextureFormat = Engine::TextureFormat;
namespace TextureUsage = Engine::TextureUsage;

class D3D9TextureTest : public ::testing::Test
{
protected:
    D3D9TextureTest()
    {
        // The checks here are EXPECT because googletest's ASSERT macros return from the function,
        // which a constructor does not allow. If the device is refused, the test body still runs
        // with whatever m_pDevice holds.
        m_pFactory = D3D::CFactory::Create();
        D3D::CPresentParams Params;
        Params.m_BackBufferWidth = 8;
        Params.m_BackBufferHeight = 8;
        EXPECT_EQ(m_pFactory->CreateDevice(0, nullptr, &Params, &m_pDevice), D3D::Results::Ok);
    }
    ~D3D9TextureTest() override
    {
        // The device was made by the factory, so it is released first.
        D3D::SafeRelease(m_pDevice);
        D3D::SafeRelease(m_pFactory);
    }

    static Engine::CTextureDesc Desc(uint32_t _uWidth, uint32_t _uHeight, TextureFormat::Value _Format)
    {
        Engine::CTextureDesc Result;
        Result.m_Width = _uWidth;
        Result.m_Height = _uHeight;
        Result.m_Format = _Format;
        return Result;
    }

    static Base::CBuffer Buffer(const std::vector<uint8_t>& _Bytes) { return Base::CBuffer(_Bytes.data(), _Bytes.size()); }

    // Reads one pixel from the surface that GetSurface gives when no level is named. The result
    // has alpha in the top byte and blue in the lowest, whatever the byte order of the source
    // image.
    static uint32_t Level0Pixel(const Engine::CD3D9Texture& _Texture, uint32_t _uX, uint32_t _uY)
    {
        return _Texture.GetDeviceTexture()->GetSurface()->ReadPixel(_uX, _uY);
    }

    // Members are built before the constructor body runs and destroyed after the destructor body,
    // so the recorder is already in place while the device is created and still there while it is
    // released.
    TestSupport::CAssertionRecorder m_Reports;
    D3D::CFactory* m_pFactory = nullptr;
    D3D::CDevice* m_pDevice = nullptr;
};

// Each image format lands on the device as the colours it describes.
TEST_F(D3D9TextureTest, PixelsOfEachFormatShowTheirColours)
{
    struct CCase
    {
        TextureFormat::Value m_Format;
        std::vector<uint8_t> m_Pixels; // two pixels: red-ish then blue-ish
        D3D::Format m_DeviceFormat;
        // Differs from m_Format where the pixels are converted on the way in.
        TextureFormat::Value m_StoredFormat;
        uint32_t m_uFirst;
        uint32_t m_uSecond;
    };
    // In the first pixel 200 is 0xC8, 10 is 0x0A and 20 is 0x14. RGB has no alpha byte, so it
    // reads back with alpha 0xFF. The four-byte cases carry 128, which gives the leading 0x80.
    const std::vector<CCase> Cases = {
        {TextureFormat::RGB, {200, 10, 20, 1, 2, 250}, D3D::Format::R8G8B8, TextureFormat::RGB, 0xFFC80A14u,
         0xFF0102FAu},
        // Native layout: B, G, R, A in memory.
        {TextureFormat::ARGB, {20, 10, 200, 128, 250, 2, 1, 255}, D3D::Format::A8R8G8B8, TextureFormat::ARGB,
         0x80C80A14u, 0xFF0102FAu},
        // Decoded order R, G, B, A: red and blue trade places on the way in.
        {TextureFormat::RGBA, {200, 10, 20, 128, 1, 2, 250, 255}, D3D::Format::A8R8G8B8, TextureFormat::ARGB,
         0x80C80A14u, 0xFF0102FAu},
    };
    for (const CCase& Case : Cases)
    {
        Engine::CD3D9Texture Texture(m_pDevice);
        ASSERT_TRUE(Texture.CreateWithPixels(Desc(2, 1, Case.m_Format), TextureUsage::Default, Buffer(Case.m_Pixels)));
        EXPECT_TRUE(Texture.IsLoaded());
        // The description tells what is stored, not what was asked for: an RGBA request ends up
        // described as ARGB.
        EXPECT_EQ(Texture.GetDesc().m_Format, Case.m_StoredFormat);
        D3D::CSurfaceDesc SurfaceDesc{};
        Texture.GetDeviceTexture()->GetLevelDesc(0, &SurfaceDesc);
        EXPECT_EQ(SurfaceDesc.m_Format, Case.m_DeviceFormat);
        EXPECT_EQ(SurfaceDesc.m_Pool, D3D::Pool::Managed);
        EXPECT_EQ(Level0Pixel(Texture, 0, 0), Case.m_uFirst) << Case.m_Format;
        EXPECT_EQ(Level0Pixel(Texture, 1, 0), Case.m_uSecond) << Case.m_Format;
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(D3D9TextureTest, RenderTargetTexturesLiveInTheDefaultPool)
{
    Engine::CD3D9Texture Texture(m_pDevice);
    // Direct3D 9 accepts render targets in the default pool only, so this usage must not follow
    // the managed pool that plain textures get.
    ASSERT_TRUE(Texture.Create(Desc(4, 4, TextureFormat::ARGB), TextureUsage::RenderTarget));
    D3D::CSurfaceDesc SurfaceDesc{};
    Texture.GetDeviceTexture()->GetLevelDesc(0, &SurfaceDesc);
    EXPECT_EQ(SurfaceDesc.m_Pool, D3D::Pool::Default);
    // The usage is a set of bits, so the test masks out the one it needs and leaves the others
    // open.
    EXPECT_NE(SurfaceDesc.m_Usage & D3D::Usage::RenderTarget, 0u);
    EXPECT_EQ(Texture.GetUsage(), TextureUsage::RenderTarget);
}

// A failed creation reports the device's result and is never written to.
TEST_F(D3D9TextureTest, FailedCreationIsReportedAndNotFilled)
{
    Engine::CD3D9Texture Texture(m_pDevice);
    // A width of 0 makes the device refuse the texture. The 64 bytes would be enough for a 4 x 4
    // image of four-byte pixels, so a short buffer is not the cause.
    EXPECT_FALSE(Texture.CreateWithPixels(Desc(0, 4, TextureFormat::ARGB), TextureUsage::Default,
                                          Base::CBuffer(64)));
    EXPECT_FALSE(Texture.IsCreated());
    EXPECT_TRUE(m_Reports.Contains("hr == S_OK"));
    // 0x8876086c is D3DERR_INVALIDCALL, printed in hexadecimal from the result of the failed call.
    EXPECT_TRUE(m_Reports.Contains("Error : 0x8876086c"));
    EXPECT_TRUE(m_Reports.Contains("m_pData"));

    // Dropping the earlier reports lets the count below cover the second texture alone.
    m_Reports.Clear();
    Engine::CD3D9Texture Other(m_pDevice);
    EXPECT_FALSE(Other.Create(Desc(9000, 4, TextureFormat::RGB), TextureUsage::Default));
    // Create has no pixels to write, so the refused creation is the single thing reported.
    EXPECT_EQ(m_Reports.GetCount(), 1u);
}

// Inherits the device and the recorder, and adds the patterned image that most tests of loose
// image data start from.
class D3D9TextureDataTest : public D3D9TextureTest
{
protected:
    // A 4 x 2 data whose pixel (x, y) is 0xFF0000yx in memory order B, G, R, A.
    void Fill(Engine::CD3D9TextureData& _Data)
    {
        // A failing ASSERT here leaves Fill, not the test that called it. The caller goes on, with
        // the failure already noted.
        ASSERT_TRUE(_Data.Create(CUInt2(4, 2), TextureFormat::ARGB));
        std::vector<uint8_t> Pixels;
        for (uint8_t y = 0; y < 2; ++y)
        {
            for (uint8_t x = 0; x < 4; ++x)
            {
                // The position goes into the blue byte, row in the high digit and column in the
                // low one: pixel (3, 1) gets 1 * 16 + 3 = 0x13 and reads back as 0xFF000013.
                Pixels.insert(Pixels.end(), {static_cast<uint8_t>(y * 16 + x), 0, 0, 0xFF});
            }
        }
        ASSERT_TRUE(_Data.WritePixels(CPixelRect{0, 0, 4, 2}, Buffer(Pixels)));
    }
};

TEST_F(D3D9TextureDataTest, WritesRectanglesRowByRowAndClears)
{
    Engine::CD3D9TextureData Data(m_pDevice);
    Fill(Data);
    EXPECT_EQ(Data.GetSurface()->ReadPixel(3, 1), 0xFF000013u);
    // A 2 x 1 rectangle in the middle of the second row.
    ASSERT_TRUE(Data.WritePixels(CPixelRect{1, 1, 3, 2}, Buffer({1, 2, 3, 4, 5, 6, 7, 8})));
    // The pixels left and right of the rectangle keep their pattern, so a write that began at the
    // start of the row or ran on too far would fail here.
    EXPECT_EQ(Data.GetSurface()->ReadPixel(0, 1), 0xFF000010u);
    // The first byte in memory is the lowest of the number, so 1, 2, 3, 4 reads as 0x04030201.
    EXPECT_EQ(Data.GetSurface()->ReadPixel(1, 1), 0x04030201u);
    EXPECT_EQ(Data.GetSurface()->ReadPixel(2, 1), 0x08070605u);
    EXPECT_EQ(Data.GetSurface()->ReadPixel(3, 1), 0xFF000013u);
    // Too few pixels for the rectangle: refused, nothing read past the buffer.
    EXPECT_FALSE(Data.WritePixels(CPixelRect{0, 0, 4, 2}, Buffer({1, 2, 3, 4})));
    // Clearing zeroes the alpha byte as well, so the pixel becomes 0 and not opaque black.
    Data.Clear();
    EXPECT_EQ(Data.GetSurface()->ReadPixel(3, 1), 0u);
}

// Data created as RGBA holds ARGB and reverses each written pixel's bytes.
TEST_F(D3D9TextureDataTest, RgbaDataReversesWrittenPixels)
{
    Engine::CD3D9TextureData Data(m_pDevice);
    ASSERT_TRUE(Data.Create(CUInt2(1, 1), TextureFormat::RGBA));
    EXPECT_EQ(Data.GetFormat(), TextureFormat::ARGB);
    // All four bytes are turned round: 80 11 22 33 is stored as 33 22 11 80, which reads as
    // 0x80112233. This is not the conversion CreateWithPixels makes for the same format, where red
    // and blue change places and alpha stays last.
    ASSERT_TRUE(Data.WritePixels(CPixelRect{0, 0, 1, 1}, Buffer({0x80, 0x11, 0x22, 0x33})));
    EXPECT_EQ(Data.GetSurface()->ReadPixel(0, 0), 0x80112233u);
}

TEST_F(D3D9TextureDataTest, CopiesWholeImagesAndRectangles)
{
    Engine::CD3D9TextureData Source(m_pDevice);
    Fill(Source);
    Engine::CD3D9TextureData Whole(m_pDevice);
    ASSERT_TRUE(Whole.Create(CUInt2(4, 2), TextureFormat::ARGB));
    // Null rectangles stand for the whole image on both sides.
    ASSERT_TRUE(Source.CopyRect(&Whole, nullptr, nullptr));
    EXPECT_EQ(Whole.GetSurface()->ReadPixel(2, 1), 0xFF000012u);

    Engine::CD3D9TextureData Part(m_pDevice);
    ASSERT_TRUE(Part.Create(CUInt2(3, 3), TextureFormat::ARGB));
    // Right and bottom are exclusive, so both rectangles are 2 x 2. Source pixel (2, 0) lands on
    // (1, 1) and source pixel (3, 1) on (2, 2).
    const CPixelRect From{2, 0, 4, 2};
    const CPixelRect To{1, 1, 3, 3};
    // The destination rectangle comes before the source rectangle. Swapping them would still
    // compile.
    ASSERT_TRUE(Source.CopyRect(&Part, &To, &From));
    EXPECT_EQ(Part.GetSurface()->ReadPixel(1, 1), 0xFF000002u);
    EXPECT_EQ(Part.GetSurface()->ReadPixel(2, 2), 0xFF000013u);
    EXPECT_EQ(Part.GetSurface()->ReadPixel(0, 0), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(D3D9TextureDataTest, CopyIntoDataWithoutSurfaceIsRefused)
{
    Engine::CD3D9TextureData Source(m_pDevice);
    Fill(Source);
    Engine::CD3D9TextureData Empty(m_pDevice);
    // Empty was given a device but Create was not called on it, so it has no surface to copy into.
    EXPECT_FALSE(Source.CopyRect(&Empty, nullptr, nullptr));
    EXPECT_TRUE(m_Reports.Contains("SafeObjectCast<CD3D9TextureData>(_pDest)->m_pData"));
}

TEST_F(D3D9TextureDataTest, SavesRawPixelsAndPngFiles)
{
    Engine::CD3D9TextureData Data(m_pDevice);
    Fill(Data);
    Base::CBuffer Raw;
    {
        // The inner scope ends the writer's life before Raw is examined.
        Base::CStreamWriter Writer(&Raw);
        ASSERT_TRUE(Data.Save(&Writer));
    }
    ASSERT_EQ(Raw.GetSize(), 4u * 2u * 4u);
    // Pixel (1, 1) is number 1 * 4 + 1 = 5 in row order, and its blue byte comes first.
    EXPECT_EQ(Raw[4 * 5], 0x11);
    EXPECT_EQ(Raw[4 * 5 + 3], 0xFF);

    TestSupport::CTempDir Dir;
    const std::string strPath = Dir.Join("data.png");
    ASSERT_TRUE(Data.SaveToFile(Base::CString(strPath.c_str())));
    // Binary mode matters on Windows, where text mode would translate line endings and stop at a
    // 0x1A byte.
    std::ifstream File(strPath, std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    Engine::CImageDescription Description;
    Base::CBuffer Pixels;
    ASSERT_TRUE(Engine::DecodePng(Base::CBuffer(Bytes.data(), Bytes.size()), Description, Pixels));
    ASSERT_EQ(Pixels.GetSize(), 4u * 2u * 4u);
    // Decoded as R, G, B, A: pixel (1, 1) is blue 0x11.
    EXPECT_EQ(Pixels[4 * 5 + 0], 0);
    EXPECT_EQ(Pixels[4 * 5 + 2], 0x11);
    EXPECT_EQ(Pixels[4 * 5 + 3], 0xFF);
}

TEST_F(D3D9TextureDataTest, TexturesLoadFromDataAndLendTheirLevels)
{
    Engine::CD3D9TextureData Source(m_pDevice);
    Fill(Source);
    Engine::CD3D9Texture Texture(m_pDevice);
    // The size is not passed in. The texture takes it from the source data, as the width check
    // below shows.
    ASSERT_TRUE(Texture.CreateFromData(&Source, TextureUsage::Default));
    EXPECT_EQ(Texture.GetDesc().m_Width, 4u);
    EXPECT_EQ(Level0Pixel(Texture, 3, 1), 0xFF000013u);

    Engine::CD3D9TextureData Level(m_pDevice);
    // Level is not created beforehand: the call gives it the surface of level 0, and size and
    // format follow from that.
    Texture.GetLevelData(0, &Level);
    ASSERT_TRUE(Level.IsCreated());
    EXPECT_EQ(Level.GetSize(), CUInt2(4, 2));
    EXPECT_EQ(Level.GetFormat(), TextureFormat::ARGB);
    // A second surface is refused.
    EXPECT_FALSE(Level.Attach(Texture.GetDeviceTexture()->GetSurface()));
    EXPECT_TRUE(m_Reports.Contains("0"));
}

// Blend factors per draw flags; both bits blend as additive.
TEST_F(D3D9TextureTest, MaterialFlagsSelectTheBlend)
{
    struct CCase
    {
        int32_t m_Flags;
        D3D::Blend m_Source;
        D3D::Blend m_Dest;
    };
    const CCase Cases[] = {
        {Engine::MaterialFlagNone, D3D::Blend::SrcAlpha, D3D::Blend::InvSrcAlpha},
        {Engine::MaterialFlagAdditive, D3D::Blend::One, D3D::Blend::One},
        {Engine::MaterialFlagAdditiveAlpha, D3D::Blend::SrcAlpha, D3D::Blend::InvSrcAlpha},
        {Engine::MaterialFlagAdditive | Engine::MaterialFlagAdditiveAlpha, D3D::Blend::One, D3D::Blend::One},
    };
    for (const CCase& Case : Cases)
    {
        // The device is shared by all rows, so both factors must be set on every call. The third
        // row would fail if One were left over from the second.
        Engine::ApplyD3D9MaterialStates(m_pDevice, nullptr, Case.m_Flags);
        uint32_t uSource = 0;
        uint32_t uDest = 0;
        m_pDevice->GetRenderState(D3D::RenderState::SrcBlend, &uSource);
        m_pDevice->GetRenderState(D3D::RenderState::DestBlend, &uDest);
        EXPECT_EQ(uSource, static_cast<uint32_t>(Case.m_Source)) << Case.m_Flags;
        EXPECT_EQ(uDest, static_cast<uint32_t>(Case.m_Dest)) << Case.m_Flags;
    }
}
} // namespace
