// The renderer's two back ends drawing the same frame: 2,000 alpha-blended
// 32x32 textured quads at 1024x768, recorded into the default viewport and
// replayed by the renderer, then presented. The Direct3D 9 back end draws
// on the software device; the OpenGL back end on whatever driver SDL finds
// (Mesa's llvmpipe with LIBGL_ALWAYS_SOFTWARE=1 and the offscreen video
// driver). "fps" is frames per wall-clock second; the table at the end sets
// both side by side, with the threads each drew on. Each run draws a few
// frames untimed first (a new GL context compiles its shaders on its first
// draws).
//
// The rates count only when the pictures are right: each run draws one more
// frame untimed, and the program fails unless the two back ends' frames agree
// within the tolerance OpenGL's pictures are held to in the tests (every
// colour channel within 3), and unless every sprite shows where it was put:
// the pixels well inside a sprite's disc differ from an empty frame's, those
// no sprite touches do not. A back end that drew nothing would win the race.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "bench/BenchSupport.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/OpenGLRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "platform/d3d9/Device.h"
#include "platform/gl/Context.h"
#include "platform/sdl/Window.h"
#include "tests/support/HostApplication.h"

namespace
{
constexpr uint32_t ScreenWidth = 1024, ScreenHeight = 768;
constexpr int QuadCount = 2000;
constexpr int WarmUpFrames = 5;
// The tests' tolerance for OpenGL's pictures against the software device's,
// per colour channel.
constexpr int OpenGLTolerance = 3;
// A sprite's pixels this close to its disc's centre (squared) carry an alpha
// of at least 63 of 255, times the quads' 0.8: never lost in the blend.
constexpr int StrongRadius2 = 192;

// The crowd's frame and an empty one drawn after it, as RGBA rows, top row
// first.
struct SPictures
{
    std::vector<uint8_t> m_Crowd;
    std::vector<uint8_t> m_Empty;
};
std::map<std::string, SPictures>& Pictures()
{
    static std::map<std::string, SPictures> s_Pictures;
    return s_Pictures;
}
// The threads each back end drew on, in words.
std::map<std::string, std::string>& Threads()
{
    static std::map<std::string, std::string> s_Threads;
    return s_Threads;
}

// The sprites' top-left corners, the same every frame and every run.
std::vector<CFloat2> SpritePositions()
{
    uint32_t uSeed = 12345;
    std::vector<CFloat2> Positions;
    for (int i = 0; i < QuadCount; ++i)
    {
        uSeed = uSeed * 1103515245u + 12345u;
        const float x = float((uSeed >> 8) % (ScreenWidth - 32));
        uSeed = uSeed * 1103515245u + 12345u;
        const float y = float((uSeed >> 8) % (ScreenHeight - 32));
        Positions.emplace_back(x, y);
    }
    return Positions;
}

class CBenchApplication : public TestSupport::CHostApplication
{
public:
    ~CBenchApplication() override { m_Manager.Shutdown(); }
    Engine::CResourceManager m_Manager;
};

// A soft round sprite with alpha falling off to its border.
Engine::CTypedResourceHandle<Engine::CMaterial> MakeSprite(Engine::CResourceManager& _Manager)
{
    std::vector<uint8_t> Pixels;
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const int iDistance = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            const uint8_t uAlpha = iDistance < 256 ? uint8_t(255 - iDistance) : 0;
            Pixels.insert(Pixels.end(), {uint8_t(x * 8), uint8_t(y * 8), 200, uAlpha});
        }
    }
    auto Texture = _Manager.GetOrCreateTexture("sprite.png");
    Engine::CTextureDesc Desc;
    Desc.m_Width = 32;
    Desc.m_Height = 32;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(Pixels.data(), Pixels.size()));
    auto Material = _Manager.GetNamedResource<Engine::CMaterial>("sprite");
    Material->SetUVMax(CFloat2(1.0f, 1.0f));
    Material->SetDiffuse(Texture);
    return Material;
}

// The back end's frame as RGBA rows: read after the targets are rendered,
// before or after the present as the back end allows.
using FrameReader = std::vector<uint8_t> (*)(Engine::CRenderer& _Renderer);

std::vector<uint8_t> ReadDirect3D9Frame(Engine::CRenderer& _Renderer)
{
    _Renderer.Present();
    const std::vector<uint32_t>& Image =
        static_cast<Engine::CD3D9Renderer&>(_Renderer).GetDevice()->GetFrontImage();
    std::vector<uint8_t> Rgba;
    Rgba.reserve(Image.size() * 4);
    for (const uint32_t uPixel : Image)
        Rgba.insert(Rgba.end(), {uint8_t(uPixel >> 16), uint8_t(uPixel >> 8), uint8_t(uPixel), uint8_t(uPixel >> 24)});
    return Rgba;
}

std::vector<uint8_t> ReadOpenGLFrame(Engine::CRenderer& _Renderer)
{
    std::vector<uint8_t> Rgba = static_cast<Engine::CWOpenGLRenderer&>(_Renderer).ReadBackBuffer();
    _Renderer.Present();
    return Rgba;
}

void DrawFrames(benchmark::State& _State, Engine::CRenderer& _Renderer, CBenchApplication& _App,
                const char* _szName, FrameReader _pRead)
{
    _App.SetRenderer(&_Renderer);
    _Renderer.Init();
    {
        auto Material = MakeSprite(_App.m_Manager);
        Engine::CViewport* pTarget = _Renderer.GetDefaultTarget();
        const float afProjection[16] = {2.0f / ScreenWidth, 0, 0, 0, 0, -2.0f / ScreenHeight, 0, 0, 0, 0, 1, 0,
                                        -1, 1, 0, 1};
        const std::vector<CFloat2> Positions = SpritePositions();
        auto Record = [&](bool _bSprites)
        {
            _Renderer.BeginFrame();
            pTarget->SetProjectionTransformation(Maths::CTransformation(afProjection));
            if (!_bSprites)
                return;
            for (const CFloat2& Position : Positions)
                pTarget->AddQuad(Maths::CRectangle(Position, Position + CFloat2(32, 32)), Material,
                                 CColor(1, 1, 1, 0.8f));
        };
        for (int i = 0; i < WarmUpFrames; ++i)
        {
            Record(true);
            _Renderer.RenderTargets();
            _Renderer.Present();
        }
        for (auto _ : _State)
        {
            Record(true);
            _Renderer.RenderTargets();
            _Renderer.Present();
        }
        _State.counters["fps"] = benchmark::Counter(double(_State.iterations()), benchmark::Counter::kIsRate);
        // Untimed: the crowd once more, then nothing, both kept for the check.
        SPictures& Kept = Pictures()[_szName];
        Record(true);
        _Renderer.RenderTargets();
        Kept.m_Crowd = _pRead(_Renderer);
        Record(false);
        _Renderer.RenderTargets();
        Kept.m_Empty = _pRead(_Renderer);
        if (Kept.m_Crowd.size() != size_t(ScreenWidth) * ScreenHeight * 4 || Kept.m_Empty.size() != Kept.m_Crowd.size())
            _State.SkipWithError("no frame to check");
    }
    _Renderer.Release();
    _App.m_Manager.Shutdown();
    _App.SetRenderer(nullptr);
}

void BM_Direct3D9Backend(benchmark::State& _State)
{
    Platform::SDL::CWindow Window("Direct3D 9 back end", 0, 0, ScreenWidth, ScreenHeight);
    CBenchApplication App;
    Engine::CD3D9Renderer Renderer(Window.GetSDLWindow(), Engine::CUInt2(ScreenWidth, ScreenHeight),
                                   Engine::CUInt2(ScreenWidth, ScreenHeight), false);
    Threads()["Direct3D 9"] = std::to_string(Renderer.GetDevice()->GetDrawThreads()) + " (the software device's)";
    DrawFrames(_State, Renderer, App, "Direct3D 9", &ReadDirect3D9Frame);
}
BENCHMARK(BM_Direct3D9Backend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OpenGLBackend(benchmark::State& _State)
{
    Platform::GL::CContext::SetWindowAttributes();
    Platform::SDL::CWindow Window("OpenGL back end", 0, 0, ScreenWidth, ScreenHeight, true);
    std::unique_ptr<Engine::CWOpenGLRenderer> pRenderer;
    try
    {
        pRenderer = std::make_unique<Engine::CWOpenGLRenderer>(Window.GetSDLWindow(),
                                                               Engine::CUInt2(ScreenWidth, ScreenHeight),
                                                               Engine::CUInt2(ScreenWidth, ScreenHeight), false);
    }
    catch (const Base::CException& Exception)
    {
        _State.SkipWithError(Exception.GetMessage().c_str());
        return;
    }
    CBenchApplication App;
    const char* szThreads = std::getenv("LP_NUM_THREADS");
    Threads()["OpenGL"] = szThreads != nullptr ? std::string(szThreads) + " (LP_NUM_THREADS)"
                                               : "the driver's default (LP_NUM_THREADS unset)";
    DrawFrames(_State, *pRenderer, App, "OpenGL", &ReadOpenGLFrame);
}
BENCHMARK(BM_OpenGLBackend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the frame rates side by side after the usual report.
class CSideBySide : public Bench::CCheckedReporter
{
public:
    void ReportRuns(const std::vector<Run>& _Runs) override
    {
        CCheckedReporter::ReportRuns(_Runs);
        for (const Run& R : _Runs)
        {
            const auto Found = R.counters.find("fps");
            if (Found != R.counters.end())
                m_Rates[R.benchmark_name()] = Found->second.value;
        }
    }
    void Finalize() override
    {
        CCheckedReporter::Finalize();
        std::printf("\n%-40s %10s\n", "back end (2,000 quads, 1024x768)", "fps");
        for (const auto& [strName, fRate] : m_Rates)
            std::printf("%-40s %10.1f\n", strName.c_str(), fRate);
        for (const auto& [strName, strThreads] : Threads())
            std::printf("threads of %-12s %s\n", (strName + ":").c_str(), strThreads.c_str());
    }

private:
    std::map<std::string, double> m_Rates;
};

// Every sprite where it was put: the pixels well inside one of the discs
// differ from the empty frame, those outside every sprite's square match it.
bool ShowsTheSprites(const char* _szName, const SPictures& _Pictures)
{
    std::vector<uint8_t> Strong(size_t(ScreenWidth) * ScreenHeight, 0);
    std::vector<uint8_t> Touched(Strong.size(), 0);
    for (const CFloat2& Position : SpritePositions())
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const size_t uPixel = size_t(Position.y + float(y)) * ScreenWidth + size_t(Position.x + float(x));
                Touched[uPixel] = 1;
                Strong[uPixel] |= (x - 16) * (x - 16) + (y - 16) * (y - 16) <= StrongRadius2 ? 1 : 0;
            }
    size_t uStrong = 0, uStrongShown = 0, uClear = 0, uClearKept = 0;
    for (size_t i = 0; i < Strong.size(); ++i)
    {
        const bool bSame = std::equal(_Pictures.m_Crowd.begin() + ptrdiff_t(i * 4),
                                      _Pictures.m_Crowd.begin() + ptrdiff_t(i * 4 + 3),
                                      _Pictures.m_Empty.begin() + ptrdiff_t(i * 4));
        uStrong += Strong[i];
        uStrongShown += Strong[i] != 0 && !bSame ? 1 : 0;
        uClear += Touched[i] == 0 ? 1 : 0;
        uClearKept += Touched[i] == 0 && bSame ? 1 : 0;
    }
    const bool bShown = uStrongShown == uStrong && uClearKept == uClear;
    std::printf("%-10s %zu of %zu pixels inside the sprites drawn, %zu of %zu outside them left clear%s\n", _szName,
                uStrongShown, uStrong, uClearKept, uClear, bShown ? "" : "  <- NOT THE SCENE");
    return bShown;
}

// The frames of both back ends, each against the sprites' places and the
// two against each other.
bool CheckPictures()
{
    bool bRight = true;
    for (const auto& [strName, Kept] : Pictures())
        bRight = ShowsTheSprites(strName.c_str(), Kept) && bRight;
    const auto Direct3D9 = Pictures().find("Direct3D 9");
    const auto OpenGL = Pictures().find("OpenGL");
    if (Direct3D9 == Pictures().end() || OpenGL == Pictures().end())
    {
        std::printf("only %zu back end drew: nothing to compare\n", Pictures().size());
        return false;
    }
    const std::vector<uint8_t>& A = Direct3D9->second.m_Crowd;
    const std::vector<uint8_t>& B = OpenGL->second.m_Crowd;
    size_t uOff = 0;
    int iWorst = 0;
    for (size_t i = 0; i < A.size() && i < B.size(); ++i)
    {
        if (i % 4 == 3)
            continue; // the GL window may keep no alpha
        const int iDifference = std::abs(int(A[i]) - int(B[i]));
        iWorst = std::max(iWorst, iDifference);
        uOff += iDifference > OpenGLTolerance ? 1 : 0;
    }
    const bool bClose = A.size() == B.size() && uOff == 0;
    std::printf("Direct3D 9 against OpenGL: %zu channels off by more than %d, worst %d%s\n", uOff, OpenGLTolerance,
                iWorst, bClose ? "" : "  <- NOT THE SAME PICTURE");
    return bRight && bClose;
}
} // namespace

int main(int argc, char** argv)
{
    CSideBySide Reporter;
    const int iResult = Bench::Run(argc, argv, &Reporter);
    if (!CheckPictures())
    {
        std::printf("the back ends did not draw the scene alike: the rates compare nothing\n");
        return 1;
    }
    return iResult;
}
