// The cost of recording quads into a render target and replaying them: a
// frame of quads that share one material, through a back end that only
// counts the calls, so the figures measure the queue.
#include <benchmark/benchmark.h>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/HostApplication.h"
#include "tests/support/RecordingRenderer.h"

namespace
{
class CCountingRenderer : public Engine::CRecordingRenderer
{
public:
    using Engine::CRecordingRenderer::CRecordingRenderer;
    void SetMaterial(Engine::CMaterial*, int32_t) override { ++m_uCalls; }
    void SetVertexBuffer(Engine::CVertexBuffer*, uint32_t, uint32_t) override { ++m_uCalls; }
    void SetVertexDeclaration(Engine::CVertexDeclaration*) override { ++m_uCalls; }
    void SetIndexBuffer(Engine::CIndexBuffer*) override { ++m_uCalls; }
    void SetTransform(const Maths::CTransformation&) override { ++m_uCalls; }
    void DrawIndexed(Engine::RenderMode::Value, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        ++m_uCalls;
    }
    void BeginScene() override {}
    void EndScene() override {}
    void Set2DStates() override {}
    void BeginTarget(Engine::CRenderTarget*, bool, const CColor&) override {}
    uint64_t m_uCalls = 0;
};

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
                const float x = float(i % 64) * 16.0f;
                const float y = float(i / 64) * 16.0f;
                pTarget->AddQuad(Maths::CRectangle(CFloat2(x, y), CFloat2(x + 16.0f, y + 16.0f)), Material,
                                 colorWhite());
            }
            Renderer.RenderTargets();
        }
        _State.SetItemsProcessed(_State.iterations() * iQuads);
        benchmark::DoNotOptimize(Renderer.m_uCalls);
        Renderer.Release();
    }
}
BENCHMARK(QuadFrame)->Arg(1000)->Arg(10000);
} // namespace

BENCHMARK_MAIN();
