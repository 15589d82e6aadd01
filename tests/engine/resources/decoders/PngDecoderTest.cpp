/*
 * Builds PNG files in memory, decodes them and compares the pixels with the source and with what
 * libpng and stb_image make of the same bytes. Valid files vary the colour type, size, row filters
 * and the way the image data is cut into chunks. Bad files differ from a good one in a chosen
 * detail and must fail with a matching report and untouched outputs. The last test installs a
 * reservation hook around the decoder to check that memory follows the data really inflated and
 * not the size claimed in the header.
 */
#include "engine/resources/decoders/PngDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>

#include "base/CompressionBuffer.h"
#include "tests/engine/resources/decoders/PngFiles.h"
#include "tests/support/TestSupport.h"

namespace
{
using TestPng::Bytes;

// Expected rows: the file's pixels, grey widened to RGB.
Bytes Widen(const TestPng::CHeader& _Header, const Bytes& _Pixels)
{
    // Colour type 0 is grey and 4 is grey with alpha; the others used here, 2 and 6, are already
    // RGB and RGBA.
    const bool bGrey = _Header.m_ColourType == 0 || _Header.m_ColourType == 4;
    if (!bGrey)
        return _Pixels;
    const bool bAlpha = _Header.m_ColourType == 4;
    Bytes Out;
    // The step is one source pixel. With alpha, the pair 10, 200 becomes 10, 10, 10, 200; without
    // it, 10 becomes 10, 10, 10.
    for (size_t i = 0; i < _Pixels.size(); i += bAlpha ? 2 : 1)
    {
        Out.insert(Out.end(), 3, _Pixels[i]);
        if (bAlpha)
            Out.push_back(_Pixels[i + 1]);
    }
    return Out;
}

// Returns an empty vector on failure, which cannot equal the pixels of a successful decode, so a
// file that libpng rejects fails the comparison.
Bytes DecodeWithLibpng(const Bytes& _File, bool _bAlpha)
{
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, _File.data(), _File.size()))
        return {};
    // The wanted format has to be set after the header is read and before the size is computed,
    // because PNG_IMAGE_SIZE depends on it.
    Image.format = _bAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Bytes Pixels(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr))
        return {};
    return Pixels;
}

// Asks stb_image for a fixed channel count, so that grey files come back widened in the same way
// as the decoder's own output. Empty on failure.
Bytes DecodeWithStb(const Bytes& _File, bool _bAlpha)
{
    int Width = 0, Height = 0, Channels = 0;
    const int Wanted = _bAlpha ? 4 : 3;
    stbi_uc* pPixels = stbi_load_from_memory(_File.data(), int(_File.size()), &Width, &Height, &Channels, Wanted);
    if (!pPixels)
        return {};
    // The pixels belong to stb_image, so they are copied before being freed.
    Bytes Out(pPixels, pPixels + size_t(Width) * Height * Wanted);
    stbi_image_free(pPixels);
    return Out;
}

// Keeps the result flag together with both outputs, so a test can also look at what a failed
// decode left in them.
struct CDecoded
{
    bool m_bOk = false;
    Engine::CImageDescription m_Description;
    Base::CBuffer m_Pixels;
    Bytes GetPixels() const { return Bytes(m_Pixels.GetData(), m_Pixels.GetData() + m_Pixels.GetSize()); }
};

CDecoded Decode(const Bytes& _File)
{
    CDecoded Result;
    Result.m_bOk = Engine::DecodePng(Base::CBuffer(_File.data(), _File.size()), Result.m_Description,
                                     Result.m_Pixels);
    return Result;
}

// Every colour type, every filter alone and mixed, at sizes where rows are
// shorter, equal to and longer than a pixel's predictor reach.
TEST(PngDecoderTest, DecodesLikeTheReferenceLibraries)
{
    const uint32_t Sizes[][2] = {{1, 1}, {1, 6}, {7, 5}, {33, 9}};
    // PNG defines the filter types 0 to 4. Each is tried alone first, then two mixed orders make
    // neighbouring rows use different filters.
    const Bytes FilterSets[] = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0}, {2, 4, 0, 3, 1}};
    // Goes up with each file, so the pixels differ between files but are the same in every run.
    unsigned Seed = 1;
    for (uint8_t ColourType : {0, 2, 4, 6})
        for (const auto& Size : Sizes)
            for (const Bytes& Filters : FilterSets)
            {
                TestPng::CHeader Header;
                Header.m_Width = Size[0];
                Header.m_Height = Size[1];
                Header.m_ColourType = ColourType;
                SCOPED_TRACE(testing::Message() << "colour " << int(ColourType) << ", " << Size[0] << "x"
                                                << Size[1] << ", first filter " << int(Filters[0]));
                const Bytes Pixels = TestPng::RandomPixels(Header, Seed++);
                const Bytes File = TestPng::MakeFile(Header, Pixels, Filters);

                TestSupport::CAssertionRecorder Recorder;
                const CDecoded Result = Decode(File);
                ASSERT_TRUE(Result.m_bOk);
                const bool bAlpha = ColourType == 4 || ColourType == 6;
                EXPECT_EQ(Result.m_Description.m_Width, Size[0]);
                EXPECT_EQ(Result.m_Description.m_Height, Size[1]);
                // Only alpha decides the output format; grey input also comes out as RGB or RGBA.
                EXPECT_EQ(Result.m_Description.m_Format, bAlpha ? Engine::ImageFormatRGBA : Engine::ImageFormatRGB);
                EXPECT_EQ(Result.GetPixels(), Widen(Header, Pixels));
                EXPECT_EQ(Result.GetPixels(), DecodeWithLibpng(File, bAlpha));
                EXPECT_EQ(Result.GetPixels(), DecodeWithStb(File, bAlpha));
                EXPECT_EQ(Recorder.GetCount(), 0u);
            }
}

TEST(PngDecoderTest, SinglePixelGivesItsFourBytes)
{
    // The default header describes a single RGBA pixel, so these four bytes are the whole image.
    const Bytes Pixel = {10, 20, 30, 40};
    const CDecoded Result = Decode(TestPng::MakeFile(TestPng::CHeader(), Pixel, {0}));
    ASSERT_TRUE(Result.m_bOk);
    // Written as a number on purpose to the test: it pins the value of the format and not just its
    // name.
    EXPECT_EQ(Result.m_Description.m_Format, 3u);
    EXPECT_EQ(Result.GetPixels(), Pixel);
}

// IDAT cut into pieces, with and without other chunks between them, and
// chunks the decoder skips before the image data.
TEST(PngDecoderTest, ImageDataSplitOverChunksIsJoined)
{
    TestPng::CHeader Header;
    Header.m_Width = 20;
    Header.m_Height = 12;
    Header.m_ColourType = 2;
    const Bytes Pixels = TestPng::RandomPixels(Header, 77);
    // Compressed once as a single stream. The cases only cut it differently, so a decoder that
    // inflated chunk by chunk, without joining them, would fail.
    const Bytes Compressed = TestPng::Zlib(TestPng::FilterRows(Header, Pixels, {1, 4, 3}));
    const Bytes Text = TestPng::Chunk("tEXt", {'K', 'e', 'y', 0, 'v'});
    const Bytes Palette = TestPng::Chunk("PLTE", {1, 2, 3, 4, 5, 6});

    // The empty IDAT case makes sure that a chunk of length zero does not end the image data
    // early. The palette is only a suggestion in an RGB file, so it must not change the pixels.
    struct
    {
        const char* m_szName;
        size_t m_ChunkSize;
        Bytes m_Between;
        Bytes m_Before;
    } const Cases[] = {
        {"one byte per chunk", 1, {}, {}},
        {"text between pieces", 50, Text, {}},
        {"empty chunk between", 7, TestPng::Chunk("IDAT", {}), {}},
        {"suggested palette and text before", 64, {}, [&] {
             Bytes b = Palette;
             b.insert(b.end(), Text.begin(), Text.end());
             return b;
         }()},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestPng::CFile File;
        File.Add("IHDR", TestPng::HeaderData(Header)).Append(Case.m_Before);
        // The tIME chunk comes after the image data, so skipping other chunks is tested there as
        // well as before and between the pieces.
        File.AddImageData(Compressed, Case.m_ChunkSize, Case.m_Between).Add("tIME", {1, 2, 3, 4, 5, 6, 7}).End();
        TestSupport::CAssertionRecorder Recorder;
        const CDecoded Result = Decode(File.Get());
        ASSERT_TRUE(Result.m_bOk);
        EXPECT_EQ(Result.GetPixels(), Pixels);
        EXPECT_EQ(Result.GetPixels(), DecodeWithStb(File.Get(), false));
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

TEST(PngDecoderTest, UnknownFilterTypeLeavesTheRowAsItIs)
{
    TestPng::CHeader Header;
    Header.m_Width = 2;
    Header.m_Height = 2;
    // Two rows of nine bytes, each a filter type followed by two RGBA pixels. The first row has
    // type 0; the second has type 9, which PNG does not define, so its bytes 10 to 17 must come
    // out unchanged.
    const Bytes Data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    TestPng::CFile File;
    File.Add("IHDR", TestPng::HeaderData(Header)).Add("IDAT", TestPng::Zlib(Data)).End();
    const CDecoded Result = Decode(File.Get());
    ASSERT_TRUE(Result.m_bOk);
    EXPECT_EQ(Result.GetPixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(PngDecoderTest, FileTooShortForItsHeaderIsIgnoredSilently)
{
    Bytes File = TestPng::MakeFile(TestPng::CHeader(), {1, 2, 3, 4}, {0});
    // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
    // together 33. A file of 32 bytes is therefore one byte short.
    File.resize(32);
    TestSupport::CAssertionRecorder Recorder;
    CDecoded Result;
    // Filled beforehand, so that the check below can tell an untouched buffer from one that was
    // cleared.
    Result.m_Pixels.Append("keep", 4);
    Result.m_bOk = Engine::DecodePng(Base::CBuffer(File.data(), File.size()), Result.m_Description, Result.m_Pixels);
    EXPECT_FALSE(Result.m_bOk);
    EXPECT_EQ(Result.m_Pixels, Base::CBuffer("keep", 4));
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

// Each damaged or unsupported file is refused with a report and leaves the
// outputs untouched; none reads outside the data.
TEST(PngDecoderTest, BadFilesAreReportedAndRefused)
{
    TestPng::CHeader Good;
    Good.m_Width = 4;
    Good.m_Height = 3;
    const Bytes Pixels = TestPng::RandomPixels(Good, 5);
    const Bytes Compressed = TestPng::Zlib(TestPng::FilterRows(Good, Pixels, {0}));

    // Changes the header alone and keeps the image data of the 4 by 3 picture. The large image
    // case relies on this: 16384 x 16384 x 4 bytes is 1 GiB, which still fits in 32 bits, so it is
    // refused for its short data and not for its dimensions.
    auto WithHeader = [&](const std::function<void(TestPng::CHeader&)>& _Change) {
        TestPng::CHeader Header = Good;
        _Change(Header);
        TestPng::CFile File;
        File.Add("IHDR", TestPng::HeaderData(Header)).Add("IDAT", Compressed).End();
        return File.Get();
    };
    // The counterpart of WithHeader: the header stays good and only the content of the IDAT chunk
    // changes.
    auto WithImageData = [&](const Bytes& _Data) {
        TestPng::CFile File;
        File.Add("IHDR", TestPng::HeaderData(Good)).Add("IDAT", _Data).End();
        return File.Get();
    };
    // The damaged cases patch this file by offset. The signature is at 0 to 7 and the header chunk
    // at 8 to 32, so bytes 33 to 36 are the big-endian length of the IDAT chunk. The IEND chunk is
    // the last 12 bytes, the final 4 being its checksum, which is why the cases cut 12 or 4 bytes.
    const Bytes Valid = WithImageData(Compressed);

    // A row here is a filter byte and four RGBA pixels, 17 bytes, so three rows need exactly 51.
    // The case one row short inflates to 34 bytes and the case with one byte too many to 52; both
    // must be refused, with different reports.
    struct
    {
        const char* m_szName;
        Bytes m_File;
        // Ties the refusal to its cause; without it, a file rejected for some other reason would
        // pass too. Where the text is "err == Z_OK", the report is the failed check itself.
        const char* m_szReport;
    } const Cases[] = {
        {"bad signature", [&] { Bytes b = Valid; b[1] = 'Q'; return b; }(), "Incorrect header for a PNG"},
        {"first chunk not IHDR",
         TestPng::CFile().Add("tEXt", Bytes(13, 'a')).Add("IHDR", TestPng::HeaderData(Good)).End().Get(),
         "PNG does not start with its header chunk"},
        {"IHDR of 14 bytes",
         [&] { Bytes h = TestPng::HeaderData(Good); h.push_back(0); return TestPng::CFile().Add("IHDR", h).End().Get(); }(),
         "PNG does not start with its header chunk"},
        {"16-bit", WithHeader([](auto& h) { h.m_Depth = 16; }), "Unhandled PNG format"},
        {"4-bit", WithHeader([](auto& h) { h.m_Depth = 4; }), "Unhandled PNG format"},
        {"palette", WithHeader([](auto& h) { h.m_ColourType = 3; }), "Indexed PNG not handled"},
        {"colour type 5", WithHeader([](auto& h) { h.m_ColourType = 5; }), "Unhandled PNG format"},
        {"interlaced", WithHeader([](auto& h) { h.m_InterlaceMethod = 1; }), "Interlaced PNG are not handled"},
        {"filter method 1", WithHeader([](auto& h) { h.m_FilterMethod = 1; }), "Filter method on PNG is not handled"},
        {"compression method 1", WithHeader([](auto& h) { h.m_CompressionMethod = 1; }),
         "Compression method on PNG is not handled"},
        {"zero width", WithHeader([](auto& h) { h.m_Width = 0; }), "PNG dimensions out of range"},
        {"byte size overflows 32 bits", WithHeader([](auto& h) { h.m_Width = h.m_Height = 0x7FFFFFFF; }),
         "PNG dimensions out of range"},
        {"large image, tiny data", WithHeader([](auto& h) { h.m_Width = h.m_Height = 16384; }),
         "PNG image data is too short"},
        {"missing IEND", [&] { Bytes b = Valid; b.resize(b.size() - 12); return b; }(), "PNG data ends without IEND"},
        {"no chunks after the header", TestPng::CFile().Add("IHDR", TestPng::HeaderData(Good)).Get(),
         "PNG data ends without IEND"},
        {"IEND without its CRC", [&] { Bytes b = Valid; b.resize(b.size() - 4); return b; }(),
         "PNG data ends without IEND"},
        {"chunk length beyond the data", [&] { Bytes b = Valid; b[33] = 0x7F; return b; }(),
         "PNG chunk runs past the end of the data"},
        {"chunk length 0xFFFFFFFF", [&] { Bytes b = Valid; b[33] = b[34] = b[35] = b[36] = 0xFF; return b; }(),
         "PNG chunk runs past the end of the data"},
        {"no image data", TestPng::CFile().Add("IHDR", TestPng::HeaderData(Good)).End().Get(), "err == Z_OK"},
        {"truncated image data", WithImageData(Bytes(Compressed.begin(), Compressed.end() - 8)), "err == Z_OK"},
        {"damaged image data", WithImageData([&] { Bytes b = Compressed; b[4] ^= 0x55; b[5] ^= 0xAA; return b; }()),
         "err == Z_OK"},
        {"one row short", WithImageData(TestPng::Zlib(Bytes(2 * (4 * 4 + 1), 0))), "PNG image data is too short"},
        {"one byte too many", WithImageData(TestPng::Zlib(Bytes(3 * (4 * 4 + 1) + 1, 0))), "err == Z_OK"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        // Both outputs start empty in each case, so comparing them with empty values afterwards
        // shows that nothing was written.
        Engine::CImageDescription Description;
        Base::CBuffer Pixels;
        EXPECT_FALSE(Engine::DecodePng(Base::CBuffer(Case.m_File.data(), Case.m_File.size()), Description, Pixels));
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport));
        EXPECT_EQ(Description, Engine::CImageDescription());
        EXPECT_TRUE(Pixels.IsEmpty());
    }
}

// The largest room the inflater reserved while the hook was set.
size_t s_LargestReservation = 0;
// Keeps the maximum and not the last value, so a large reservation is seen even if smaller ones
// follow. The value must be set back to zero before each measured decode.
void RecordReservation(size_t _Bytes)
{
    s_LargestReservation = std::max(s_LargestReservation, _Bytes);
}

// A zlib stream that inflates to _Zeros zero bytes and is cut there, open,
// so that whatever follows is read as its next block.
Bytes OpenZlibOfZeros(size_t _Zeros)
{
    // Zeroed fields make zlib use its own allocation functions.
    z_stream Stream{};
    deflateInit(&Stream, Z_BEST_COMPRESSION);
    const Bytes Zeros(_Zeros, 0);
    Bytes Out(deflateBound(&Stream, uLong(_Zeros)));
    Stream.next_in = const_cast<Bytef*>(Zeros.data());
    Stream.avail_in = uInt(Zeros.size());
    Stream.next_out = Out.data();
    Stream.avail_out = uInt(Out.size());
    // A full flush writes out all input and ends on a byte boundary without marking a final block.
    // Finishing the stream instead would make the inflater stop here and never read the garbage
    // appended later.
    deflate(&Stream, Z_FULL_FLUSH);
    // Whatever is left in avail_out was not written, so it is cut off.
    Out.resize(Out.size() - Stream.avail_out);
    deflateEnd(&Stream);
    return Out;
}

// A file of about a megabyte that claims the largest image: whatever its data
// turns out to be, the decoder holds memory in step with what inflating
// really produced, never the claimed gigabyte on the claim alone.
TEST(PngDecoderTest, HugeClaimOverGarbageReservesInStepWithTheData)
{
    constexpr size_t kMegabyte = 1u << 20;
    // The fixed seed gives the same garbage in every run.
    std::mt19937 Random(7);
    Bytes Garbage(kMegabyte);
    for (uint8_t& Byte : Garbage)
        Byte = uint8_t(Random());
    // A valid zlib header: 0x78DA is 30938, a multiple of 31 as zlib requires. The inflater
    // therefore accepts it and meets the garbage only in the first block.
    const Bytes ZlibStart = {0x78, 0xDA};
    Bytes RealThenGarbage = OpenZlibOfZeros(16 * kMegabyte);
    // Leaves out as much garbage as the compressed zeros take up, so the data stays at one
    // megabyte. The zeros inflate to 16 MiB, which is 341 full RGB rows of 1 + 3 x 16384 bytes
    // with filter type 0, and part of another.
    RealThenGarbage.insert(RealThenGarbage.end(), Garbage.begin(), Garbage.end() - RealThenGarbage.size());
    Bytes GarbageAfterHeader = ZlibStart;
    // Skips two garbage bytes to make room for the two header bytes, again keeping one megabyte.
    GarbageAfterHeader.insert(GarbageAfterHeader.end(), Garbage.begin() + 2, Garbage.end());

    const struct
    {
        const char* m_szName;
        uint8_t m_ColourType;
        const Bytes& m_Data;
    } Cases[] = {
        {"garbage from the first block, RGB", 2, GarbageAfterHeader},
        {"garbage from the first block, RGBA", 6, GarbageAfterHeader},
        {"grey", 0, GarbageAfterHeader},
        {"16 MiB of real rows, then garbage", 2, RealThenGarbage},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestPng::CHeader Header;
        // At this size the pixels claim 256 MiB in grey, 768 MiB in RGB and 1 GiB in RGBA.
        Header.m_Width = Header.m_Height = 16384;
        Header.m_ColourType = Case.m_ColourType;
        TestPng::CFile File;
        File.Add("IHDR", TestPng::HeaderData(Header)).AddImageData(Case.m_Data, 1u << 16).End();
        // Cutting a megabyte into 64 KiB pieces gives 16 chunks with 12 bytes of framing each, so
        // 4096 spare bytes easily cover them and the other chunks.
        ASSERT_LE(File.Get().size(), kMegabyte + 4096);

        TestSupport::CAssertionRecorder Recorder;
        // Reset before the hook goes in, or the maximum of the case before would count here.
        s_LargestReservation = 0;
        const auto pPrevious = Base::CCompressionBuffer::SetReservationHook(&RecordReservation);
        Engine::CImageDescription Description;
        Base::CBuffer Pixels;
        const bool bDecoded = Engine::DecodePng(File.GetBuffer(), Description, Pixels);
        // The earlier hook goes back before the checks, so later decodes no longer reach
        // RecordReservation.
        Base::CCompressionBuffer::SetReservationHook(pPrevious);

        EXPECT_FALSE(bDecoded);
        EXPECT_GE(Recorder.GetCount(), 1u);
        // Shows that the hook was really called; otherwise the upper limit below would hold for a
        // value that never changed.
        EXPECT_GT(s_LargestReservation, 0u);
        // The limit is four times the 16 MiB of real data, which leaves room for a growing buffer,
        // and a quarter of the smallest claim, the 256 MiB of the grey image.
        EXPECT_LE(s_LargestReservation, 64 * kMegabyte);
    }
}
} // namespace
