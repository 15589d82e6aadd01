// The cost of recording quads into a render target and replaying them: a
// frame of quads that share one material, through a back end that only
// counts the calls, so the figures measure the queue.
#include <benchmark/benchmark.h>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/CountingRenderer.h"
#include "tests/support/HostApplication.h"

namespace
{
using Engine::CCountingRenderer;

// Times frames in which a set number of quads is queued into the default target and then replayed.
// Texture, material and target are prepared once before the timed loop, so an iteration holds just
// BeginFrame, the AddQuad calls and RenderTargets. The application holds the resource manager and
// is declared first, so it outlives the renderer and the resource handles.
class CBenchApplication : public TestSupport::CHostApplication
{
public:
    Engine::CResourceManager m_Manager;
};

void QuadFrame(benchmark::State& _State)
{
    CBenchApplication App;
    {
        CCountingRenderer Renderer(Engine::CUInt2(1024, 768), Engine::CUInt2(1024, 768));
        App.SetRenderer(&Renderer);
        Renderer.Init();
        auto Texture = App.m_Manager.GetNamedResource<Engine::CTexture>("tile.png");
        Engine::CTextureDesc Desc;
        Desc.m_Width = 256;
        Desc.m_Height = 256;
        Texture->InitDesc(Desc, Engine::TextureUsage::Default);
        auto Material = App.m_Manager.GetNamedResource<Engine::CMaterial>("tile");
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);

        const int iQuads = static_cast<int>(_State.range(0));
        Engine::CViewport* pTarget = Renderer.GetDefaultTarget();
        for (auto _ : _State)
        {
            Renderer.BeginFrame();
            for (int i = 0; i < iQuads; ++i)
            {
                // Rows of 64 quads, 16 units each, span the target's width of 1024: quad 130 lands
                // at x = 32, y = 32. With 10000 quads the last row starts at y = 2496, below the
                // 768 high target.
                const float x = float(i % 64) * 16.0f;
                const float y = float(i / 64) * 16.0f;
                pTarget->AddQuad(Maths::CRectangle(CFloat2(x, y), CFloat2(x + 16.0f, y + 16.0f)), Material,
                                 colorWhite());
            }
            Renderer.RenderTargets();
        }
        // Counts quads, not frames, so the rates for both arguments can be compared directly.
        _State.SetItemsProcessed(_State.iterations() * iQuads);
        benchmark::DoNotOptimize(Renderer.m_uCalls);
        Renderer.Release();
    }
}
BENCHMARK(QuadFrame)->Arg(1000)->Arg(10000);
} // namespace

BENCHMARK_MAIN();
