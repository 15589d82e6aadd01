// The renderer's two back ends drawing the same frame: 2,000 alpha-blended
// 32x32 textured quads at 1024x768, recorded into the default viewport and
// replayed by the renderer, then presented. The Direct3D 9 back end draws
// on the software device; the OpenGL back end on whatever driver SDL finds
// (Mesa's llvmpipe with LIBGL_ALWAYS_SOFTWARE=1 and the offscreen video
// driver). "fps" is frames per wall-clock second; the table at the end sets
// both side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/OpenGLRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "platform/gl/Context.h"
#include "platform/sdl/Window.h"
#include "tests/support/HostApplication.h"

namespace
{
constexpr uint32_t ScreenWidth = 1024, ScreenHeight = 768;
constexpr int QuadCount = 2000;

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

void DrawFrames(benchmark::State& _State, Engine::CRenderer& _Renderer, CBenchApplication& _App)
{
    _App.SetRenderer(&_Renderer);
    _Renderer.Init();
    {
        auto Material = MakeSprite(_App.m_Manager);
        Engine::CViewport* pTarget = _Renderer.GetDefaultTarget();
        const float afProjection[16] = {2.0f / ScreenWidth, 0, 0, 0, 0, -2.0f / ScreenHeight, 0, 0, 0, 0, 1, 0,
                                        -1, 1, 0, 1};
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
        for (auto _ : _State)
        {
            _Renderer.BeginFrame();
            pTarget->SetProjectionTransformation(Maths::CTransformation(afProjection));
            for (const CFloat2& Position : Positions)
                pTarget->AddQuad(Maths::CRectangle(Position, Position + CFloat2(32, 32)), Material,
                                 CColor(1, 1, 1, 0.8f));
            _Renderer.RenderTargets();
            _Renderer.Present();
        }
        _State.counters["fps"] = benchmark::Counter(double(_State.iterations()), benchmark::Counter::kIsRate);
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
    DrawFrames(_State, Renderer, App);
}
BENCHMARK(BM_Direct3D9Backend)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    DrawFrames(_State, *pRenderer, App);
}
BENCHMARK(BM_OpenGLBackend)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the frame rates side by side after the usual report.
class CSideBySide : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& _Runs) override
    {
        ConsoleReporter::ReportRuns(_Runs);
        for (const Run& R : _Runs)
        {
            const auto Found = R.counters.find("fps");
            if (Found != R.counters.end())
                m_Rates[R.benchmark_name()] = Found->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %10s\n", "back end (2,000 quads, 1024x768)", "fps");
        for (const auto& [strName, fRate] : m_Rates)
            std::printf("%-40s %10.1f\n", strName.c_str(), fRate);
    }

private:
    std::map<std::string, double> m_Rates;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CSideBySide Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
