// Our PNG decoder against libpng and stb_image on one 1024x1024 RGBA image.
// libpng writes the file with its own filter choice, so every filter type
// appears as an ordinary encoder would use them. Before timing, every
// decoder's pixels must equal the image that was written, byte for byte, or
// the program fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>
#include <stb_image.h>

#include "base/Buffer.h"
#include "engine/resources/decoders/PngDecoder.h"

namespace
{
constexpr unsigned Side = 1024;

// Smooth gradients with a little noise and a few flat areas: compresses
// about as well as game art does.
const std::vector<uint8_t>& SourcePixels()
{
    static const std::vector<uint8_t> s_Pixels = []
    {
        std::vector<uint8_t> Pixels(Side * Side * 4);
        std::mt19937 Random(11);
        for (unsigned y = 0; y < Side; ++y)
            for (unsigned x = 0; x < Side; ++x)
            {
                uint8_t* p = &Pixels[(y * Side + x) * 4];
                const bool bFlat = ((x / 128) + (y / 128)) % 3 == 0;
                const int Noise = bFlat ? 0 : int(Random() % 9) - 4;
                p[0] = uint8_t(std::clamp(int(x / 4) + Noise, 0, 255));
                p[1] = uint8_t(std::clamp(int(y / 4) - Noise, 0, 255));
                p[2] = uint8_t(128 + 100 * std::sin(double(x + y) / 60.0));
                p[3] = bFlat ? 255 : uint8_t(200 + (Random() % 56));
            }
        return Pixels;
    }();
    return s_Pixels;
}

const Base::CBuffer& File()
{
    static const Base::CBuffer s_File = []
    {
        const std::vector<uint8_t>& Pixels = SourcePixels();
        png_image Image{};
        Image.version = PNG_IMAGE_VERSION;
        Image.width = Side;
        Image.height = Side;
        Image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t Size = 0;
        png_image_write_to_memory(&Image, nullptr, &Size, 0, Pixels.data(), 0, nullptr);
        std::vector<uint8_t> Out(Size);
        png_image_write_to_memory(&Image, Out.data(), &Size, 0, Pixels.data(), 0, nullptr);
        return Base::CBuffer(Out.data(), Size);
    }();
    return s_File;
}

// Each decoder gives RGBA rows, top to bottom; _pOut, when given, receives them.
size_t DecodeOurs(std::vector<uint8_t>* _pOut)
{
    Engine::CImageDescription Description;
    Base::CBuffer Pixels;
    if (!Engine::DecodePng(File(), Description, Pixels) || Description.m_Width != Side ||
        Description.m_Height != Side || Description.GetBytesPerPixel() != 4)
        return 0;
    if (_pOut != nullptr)
        _pOut->assign(Pixels.GetData(), Pixels.GetData() + Pixels.GetSize());
    return Pixels.GetSize();
}

size_t DecodeLibpng(std::vector<uint8_t>* _pOut)
{
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&Image, File().GetData(), File().GetSize());
    Image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> Pixels(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr))
        return 0;
    if (_pOut != nullptr)
        *_pOut = std::move(Pixels);
    return size_t(Side) * Side * 4;
}

size_t DecodeStb(std::vector<uint8_t>* _pOut)
{
    int Width = 0, Height = 0, Channels = 0;
    stbi_uc* p = stbi_load_from_memory(File().GetData(), int(File().GetSize()), &Width, &Height,
                                       &Channels, 4);
    if (p == nullptr)
        return 0;
    const size_t Size = size_t(Width) * Height * 4;
    if (_pOut != nullptr)
        _pOut->assign(p, p + Size);
    stbi_image_free(p);
    return Size;
}

// Pixels the decoder gives that differ from the written image's; every one
// when it decodes nothing.
size_t DifferingPixels(size_t (*_Decode)(std::vector<uint8_t>*))
{
    std::vector<uint8_t> Pixels;
    const std::vector<uint8_t>& Source = SourcePixels();
    if (_Decode(&Pixels) != Source.size() || Pixels.size() != Source.size())
        return size_t(Side) * Side;
    size_t Count = 0;
    for (size_t i = 0; i < Source.size(); i += 4)
        Count += std::memcmp(&Pixels[i], &Source[i], 4) != 0;
    return Count;
}

template <size_t (*Decode)(std::vector<uint8_t>*)> void BM_Decode(benchmark::State& _State)
{
    for (auto _ : _State)
        benchmark::DoNotOptimize(Decode(nullptr));
    _State.SetBytesProcessed(int64_t(_State.iterations()) * Side * Side * 4);
}
} // namespace

BENCHMARK(BM_Decode<DecodeOurs>)->Name("PngOurs")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<DecodeLibpng>)->Name("PngLibpng")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<DecodeStb>)->Name("PngStbImage")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    File(); // made before anything is timed
    const std::pair<const char*, size_t (*)(std::vector<uint8_t>*)> Decoders[] = {
        {"ours", &DecodeOurs}, {"libpng", &DecodeLibpng}, {"stb_image", &DecodeStb}};
    bool bSame = true;
    for (const auto& [szName, Decode] : Decoders)
    {
        const size_t Differing = DifferingPixels(Decode);
        if (Differing != 0)
        {
            std::printf("%s: %zu of %u pixels differ from the written image\n", szName, Differing,
                        Side * Side);
            bSame = false;
        }
    }
    if (!bSame)
    {
        std::printf("the decoders do not give the same picture: nothing to compare\n");
        return 1;
    }
    std::printf("every decoder gives the written image's %u pixels exactly\n", Side * Side);
    benchmark::RunSpecifiedBenchmarks();
    // The figures the target is about: time of each peer over ours (above 1
    // means ours is faster). Best of several runs, to keep noise out.
    auto Best = [](size_t (*_Decode)(std::vector<uint8_t>*))
    {
        double fBest = 1e9;
        for (int i = 0; i < 15; ++i)
        {
            const auto Start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(_Decode(nullptr));
            fBest = std::min(
                fBest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
        }
        return fBest;
    };
    const double fOurs = Best(&DecodeOurs);
    const double fLibpng = Best(&DecodeLibpng);
    const double fStb = Best(&DecodeStb);
    std::printf("PNG %ux%u RGBA (%zu bytes): ours %.2f ms, libpng %.2f ms (ratio %.2f), stb_image "
                "%.2f ms (ratio %.2f)\n",
                Side, Side, File().GetSize(), fOurs * 1e3, fLibpng * 1e3, fLibpng / fOurs,
                fStb * 1e3, fStb / fOurs);
    return 0;
}
