/*
 * Loads small generated pictures through the resource manager and reads the pixels back from the
 * Direct3D 9 texture they end in. SetUp writes good, damaged and undecoded files into a temporary
 * folder that serves as the data folder "Data/"; Load returns a handle and Pixel looks into the
 * device surface. A texture object exists whether or not its picture could be decoded, and
 * IsCreated tells the two cases apart. For pictures over the device's limit, a hook on the
 * compression buffer counts the bytes reserved, to show that the refusal comes before inflation.
 */
#include "engine/resources/decoders/TextureLoaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/CompressionBuffer.h"
#include "engine/app/Application.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/D3D9Texture.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "tests/engine/resources/decoders/PngFiles.h"
#include "tests/support/DeviceHostApplication.h"
#include "tests/support/TestSupport.h"

namespace
{
// An application whose textures are made by the Direct3D 9 back end on a
// device without window.
class CTextureApplication : public TestSupport::CDeviceHostApplication
{
public:
    CTextureApplication() : CDeviceHostApplication(64, 48) {}
};

class TextureLoadersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Dir.Join("Images"));
        TestPng::CHeader Rgba;
        Rgba.m_Width = 2;
        // One row of two RGBA pixels: opaque red, then blue with alpha 128. Filter 0 stores the
        // bytes unchanged.
        Write("Images/pair.png", TestPng::MakeFile(Rgba, {255, 0, 0, 255, 0, 0, 255, 128}, {0}));
        TestPng::CHeader Rgb;
        Rgb.m_ColourType = 2;
        // A single RGB pixel with filter 1. It has no left neighbour, so the stored differences
        // equal the colour itself.
        Write("Images/green.png", TestPng::MakeFile(Rgb, {0, 200, 10}, {1}));
        // Forty bytes of value 7, which already fail at the PNG signature.
        Write("Images/broken.png", TestPng::Bytes(40, 7));
        // A picture cut short, as a copy that stopped early leaves it: in its
        // image data, and inside its header.
        TestPng::CHeader Field;
        Field.m_Width = Field.m_Height = 8;
        const TestPng::Bytes Whole = TestPng::MakeFile(Field, TestPng::RandomPixels(Field, 3), {0});
        // Random bytes hardly compress: 8 x 8 x 4 = 256 of them plus 8 filter bytes make up most
        // of the file. Its image data starts at byte 41, so the halfway cut falls inside the IDAT
        // chunk.
        Write("Images/cut.png", TestPng::Bytes(Whole.begin(), Whole.begin() + Whole.size() / 2));
        // 20 bytes are the signature (8), the length and type of IHDR (8) and the width (4); the
        // rest of the header is gone.
        Write("Images/stub.png", TestPng::Bytes(Whole.begin(), Whole.begin() + 20));
        for (const char* szName : {"Images/photo.jpg", "Images/old.bmp", "Images/packed.dds", "Images/art.tga"})
            Write(szName, TestPng::Bytes(100, 1));
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        // The tests check a texture straight after Load, so loading must not be deferred.
        Manager().SetDeferredLoading(false);
    }

    void Write(const std::string& _strName, const TestPng::Bytes& _Data)
    {
        // The bytes may include zeros and line ends, so they are written by length and in binary
        // mode.
        std::ofstream(m_Dir.Join(_strName), std::ios::binary)
            .write(reinterpret_cast<const char*>(_Data.data()), std::streamsize(_Data.size()));
    }
    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    Engine::CTypedResourceHandle<Engine::CTexture> Load(const char* _szName)
    {
        return Engine::CTypedResourceHandle<Engine::CTexture>(Manager().LoadResource(Base::CFileName(_szName)));
    }

    // Reads one pixel as 0xAARRGGBB. Call it after IsCreated has been checked, since it follows
    // the device texture and its surface without testing either.
    static uint32_t Pixel(const Engine::CTexture& _Texture, uint32_t _uX, uint32_t _uY)
    {
        const auto* pTexture = Base::DynamicCast<const Engine::CD3D9Texture>(&_Texture);
        return pTexture->GetDeviceTexture()->GetSurface()->ReadPixel(_uX, _uY);
    }

    // Declared before m_App, so the application is destroyed first and the folder object after it.
    TestSupport::CTempDir m_Dir;
    CTextureApplication m_App;
};

TEST_F(TextureLoadersTest, PngFillsADeviceTextureInItsFormat)
{
    auto Pair = Load("Data/Images/pair.png");
    ASSERT_TRUE(Pair.IsValidHandle());
    ASSERT_NE(Base::DynamicCast<Engine::CD3D9Texture>(Pair.Get()), nullptr);
    EXPECT_TRUE(Pair->IsCreated());
    EXPECT_TRUE(Pair->IsLoaded());
    EXPECT_EQ(Pair->GetDesc().m_Width, 2u);
    EXPECT_EQ(Pair->GetDesc().m_Format, Engine::TextureFormat::ARGB); // RGBA rows kept as the device's ARGB
    // File bytes 255, 0, 0, 255 are R, G, B, A; with alpha moved to the top they read FF FF 00 00.
    EXPECT_EQ(Pixel(*Pair, 0, 0), 0xFFFF0000u);
    // 0, 0, 255, 128 gives alpha 0x80 and blue 0xFF. A loader that swapped red and blue would fail
    // on both pixels.
    EXPECT_EQ(Pixel(*Pair, 1, 0), 0x800000FFu);

    auto Green = Load("Data/Images/green.png");
    ASSERT_TRUE(Green->IsCreated());
    EXPECT_EQ(Green->GetDesc().m_Format, Engine::TextureFormat::RGB);
    // 200 is 0xC8 and 10 is 0x0A. The file has no alpha, and the pixel reads as opaque.
    EXPECT_EQ(Pixel(*Green, 0, 0), 0xFF00C80Au);
}

TEST_F(TextureLoadersTest, OtherImageFormatsGiveTexturesWithoutPixels)
{
    // One recorder spans all four loads: a format left without pixels must not raise a report.
    TestSupport::CAssertionRecorder Reports;
    for (const char* szName : {"Data/Images/photo.jpg", "Data/Images/old.bmp", "Data/Images/packed.dds",
                               "Data/Images/art.tga"})
    {
        auto Texture = Load(szName);
        ASSERT_TRUE(Texture.IsValidHandle()) << szName;
        EXPECT_NE(Base::DynamicCast<Engine::CD3D9Texture>(Texture.Get()), nullptr) << szName;
        EXPECT_FALSE(Texture->IsCreated()) << szName;
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}

// The texture stays without pixels, and the one report says why and which
// picture it was: without the name nobody could tell which file to mend.
TEST_F(TextureLoadersTest, RefusedPngLeavesTheTextureWithoutPixels)
{
    // Each file fails at a later step than a mere name check: broken.png at its signature, cut.png
    // where the IDAT length exceeds the bytes left, and stub.png because 20 bytes are fewer than
    // the 33 that signature and IHDR chunk take.
    const struct
    {
        const char* m_szName;
        const char* m_szWhy;
    } kCases[] = {
        {"Data/Images/broken.png", "Incorrect header for a PNG"},
        {"Data/Images/cut.png", "PNG chunk runs past the end of the data"},
        {"Data/Images/stub.png", "PNG data is too short to hold its header"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Reports;
        auto Broken = Load(Case.m_szName);
        ASSERT_TRUE(Broken.IsValidHandle());
        EXPECT_FALSE(Broken->IsCreated());
        // An ASSERT, because the message below reads report 0 and there must be one.
        ASSERT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains(std::string(Case.m_szWhy) + " in " + Case.m_szName)) << Reports.GetReports()[0];
    }
}

// The hook is a plain function without an object to count into, so the sum lives at file level. It
// has to be set to 0 before each load that is measured.
size_t s_uInflated = 0;
void CountInflation(size_t _uBytes)
{
    s_uInflated += _uBytes;
}

// A picture larger than the device's largest texture (8192 pixels a side on
// the software device) is refused from its header, naming the file, before
// anything of it is inflated: a small file may claim gigabytes. The largest
// the device takes loads.
TEST_F(TextureLoadersTest, APictureLargerThanTheDeviceTakesIsRefusedBeforeItIsDecoded)
{
    // The sizes below are chosen around this limit; with another limit they would prove nothing,
    // so the test stops here.
    ASSERT_EQ(Manager().GetOrCreateTexture("probe")->GetMaxSize(), 8192u);
    TestPng::CHeader Huge;
    // 16384 x 16384 pixels of 4 bytes claim 1 GiB.
    Huge.m_Width = Huge.m_Height = 16384;
    // Rows of zeros compress 1000 to 1: the whole image in about a megabyte
    // would be a gigabyte inflated; a little of it shows the claim.
    TestPng::CFile HugeFile;
    // A first row needs 1 filter byte and 16384 x 4 = 65536 pixel bytes, so these 65536 zeros fall
    // one short of even that row. The refusal has to come from the header alone.
    HugeFile.Add("IHDR", TestPng::HeaderData(Huge)).AddImageData(TestPng::Zlib(TestPng::Bytes(1u << 16, 0)), 8192).End();
    Write("Images/huge.png", HugeFile.Get());
    TestPng::CHeader Wide;
    // One pixel over the limit, with the other side at 1: width and height must each be checked,
    // not just the area.
    Wide.m_Width = 8193;
    Write("Images/wide.png", TestPng::MakeFile(Wide, TestPng::RandomPixels(Wide, 5), {0}));
    TestPng::CHeader Tall;
    Tall.m_Height = 8193;
    Write("Images/tall.png", TestPng::MakeFile(Tall, TestPng::RandomPixels(Tall, 6), {0}));
    const struct
    {
        const char* m_szName;
        const char* m_szSize;
    } kCases[] = {{"Data/Images/huge.png", "16384 x 16384"},
                  {"Data/Images/wide.png", "8193 x 1"},
                  {"Data/Images/tall.png", "1 x 8193"}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Reports;
        s_uInflated = 0;
        // Keeps the hook that was set before, so that it can be put back after the load.
        const auto pPrevious = Base::CCompressionBuffer::SetReservationHook(&CountInflation);
        auto Refused = Load(Case.m_szName);
        // Restored ahead of the checks: a failing ASSERT leaves the test at once and would
        // otherwise leave the counting hook in place for later tests.
        Base::CCompressionBuffer::SetReservationHook(pPrevious);
        ASSERT_TRUE(Refused.IsValidHandle());
        EXPECT_FALSE(Refused->IsCreated());
        // Not one byte may have been reserved for inflating.
        EXPECT_EQ(s_uInflated, 0u);
        ASSERT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains(std::string("PNG image of ") + Case.m_szSize +
                                     " pixels is larger than the drawing device takes (8192 x 8192) in " +
                                     Case.m_szName + "; it is drawn blank"))
            << Reports.GetReports()[0];
    }

    TestPng::CHeader Largest;
    // Exactly 8192 must load, which shows that the limit is inclusive.
    Largest.m_Width = 8192;
    Write("Images/largest.png", TestPng::MakeFile(Largest, TestPng::RandomPixels(Largest, 7), {0}));
    TestSupport::CAssertionRecorder Reports;
    auto Loaded = Load("Data/Images/largest.png");
    EXPECT_TRUE(Loaded->IsCreated());
    EXPECT_EQ(Loaded->GetDesc().m_Width, 8192u);
    EXPECT_EQ(Reports.GetCount(), 0u);
}

// The loader's texture and GetOrCreateTexture (under the name's normal form)
// are the same object, so a material can name a texture before or after it
// is loaded.
TEST_F(TextureLoadersTest, LoadedTextureIsTheOneKnownByName)
{
    auto Known = Manager().GetOrCreateTexture("Data\\Images\\pair.png");
    EXPECT_FALSE(Known->IsCreated());
    auto Loaded = Load("Data/Images/pair.png");
    EXPECT_EQ(Loaded.Get(), Known.Get());
    // Known was taken before the load and now has pixels: loading fills the existing object and
    // does not replace it.
    EXPECT_TRUE(Known->IsCreated());
}

TEST_F(TextureLoadersTest, EngineRegistersTheFiveImageExtensions)
{
    for (const char* szName : {"x.bmp", "x.dds", "x.jpg", "x.png", "x.tga"})
    {
        // Only the extension matters to the lookup, so the files need not exist.
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CFileName(szName));
        ASSERT_NE(pInfo, nullptr) << szName;
        EXPECT_FALSE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Binary);
        EXPECT_NE(Base::DynamicCast<Engine::CTextureLoader>(pInfo->m_pLoader), nullptr) << szName;
    }
    // The loop has shown the PNG loader to be a CTextureLoader; it must also be the more specific
    // CPngLoader, which does the decoding.
    EXPECT_NE(Base::DynamicCast<Engine::CPngLoader>(
                  Manager().GetLoaderManager()->FindInfo(Base::CFileName("x.png"))->m_pLoader),
              nullptr);
}
} // namespace
