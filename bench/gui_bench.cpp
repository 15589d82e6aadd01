// The GUI's two per-frame walks over a large interface: 200 forms of 20
// children each in one module, hit-tested for one mouse move (every visible
// form tests its visible children, as frames do) and drawn as one frame of
// quads into the GUI target, replayed through a back end that only counts.
#include <benchmark/benchmark.h>

#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "tests/support/CountingRenderer.h"
#include "tests/support/ResourceHostApplication.h"

namespace
{
constexpr int FormCount = 200;
constexpr int ChildCount = 20;

using Engine::CCountingRenderer;

// A window that draws one quad over its rectangle.
class CQuadWindow : public GUI::CWindow
{
public:
    CQuadWindow(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material)
        : GUI::CWindow(Base::CCRCString("child")), m_Material(_Material)
    {
    }
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        _pTarget->AddQuad(GetAbsoluteRect(), m_Material, colorWhite());
        GUI::CWindow::Render(_pTarget);
    }

private:
    const Engine::CTypedResourceHandle<Engine::CMaterial>& m_Material;
};

// Offers a mouse move to its visible children the way frames do.
class CHitTestForm : public GUI::CForm
{
public:
    CHitTestForm() : GUI::CForm(Base::CCRCString("form")) {}
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>&) override
    {
        for (GUI::CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        {
            if (pChild->IsVisible() && pChild->IsPositionOver(_Mouse.GetPosition()))
                ++m_uHits;
        }
        return false;
    }
    uint64_t m_uHits = 0;
};

struct CGuiScene
{
    CGuiScene()
    {
        App.SetRenderer(&Renderer);
        App.SetLogicalSize(1024, 768);
        Renderer.Init();
        auto Texture = App.m_Manager.GetNamedResource<Engine::CTexture>("white.png");
        Engine::CTextureDesc Desc;
        Desc.m_Width = 1;
        Desc.m_Height = 1;
        Texture->InitDesc(Desc, Engine::TextureUsage::Default);
        Material = App.m_Manager.GetNamedResource<Engine::CMaterial>("white");
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);

        Gui.Init();
        Gui.Activate();
        App.m_pGuiManager = &Gui;
        // Lift the black cover the GUI starts under, as the game's scripts do.
        Gui.FadeOut(0.0f, nullptr);
        GUI::CGuiModule* pModule = Gui.CreateModule("Bench");
        pModule->ActivateInputHandle();
        for (int i = 0; i < FormCount; ++i)
        {
            auto* pForm = new CHitTestForm();
            pForm->SetAbsolutePosition(Maths::C2DVector<float>(float(i % 20) * 50.0f, float(i / 20) * 75.0f));
            pForm->SetAbsoluteSize(CSize2f(48.0f, 72.0f));
            for (int j = 0; j < ChildCount; ++j)
            {
                auto* pChild = new CQuadWindow(Material);
                pForm->AddChildOnEnd(pChild);
                pChild->SetAbsolutePosition(Maths::C2DVector<float>(float(j % 4) * 12.0f, float(j / 4) * 14.0f));
                pChild->SetAbsoluteSize(CSize2f(10.0f, 12.0f));
            }
            pModule->AddForm(pForm);
            // Forms start hidden.
            pForm->Show();
            Forms.push_back(pForm);
        }
    }
    ~CGuiScene()
    {
        App.m_pGuiManager = nullptr;
        Gui.Release();
        Renderer.Release();
    }

    TestSupport::CResourceHostApplication App;
    CCountingRenderer Renderer{Engine::CUInt2(1024, 768), Engine::CUInt2(1024, 768)};
    Engine::CTypedResourceHandle<Engine::CMaterial> Material;
    GUI::CGuiManager Gui;
    std::vector<CHitTestForm*> Forms;
};

void MouseMoveHitTest(benchmark::State& _State)
{
    CGuiScene Scene;
    Engine::CMouse Mouse;
    float fX = 0.0f;
    for (auto _ : _State)
    {
        fX = fX >= 1000.0f ? 0.0f : fX + 7.0f;
        Mouse.SetScaledPosition(Maths::C2DVector<float>(fX, 400.0f));
        benchmark::DoNotOptimize(Scene.Gui.OnMouseMove(Mouse, Maths::C2DVector<float>(7.0f, 0.0f)));
    }
    _State.SetItemsProcessed(_State.iterations() * FormCount * ChildCount);
    benchmark::DoNotOptimize(Scene.Forms.front()->m_uHits);
}
BENCHMARK(MouseMoveHitTest)->Unit(benchmark::kMicrosecond);

void DrawFrame(benchmark::State& _State)
{
    CGuiScene Scene;
    Engine::CRenderTarget* pTarget = Scene.Renderer.GetDefaultTarget();
    for (auto _ : _State)
    {
        Scene.Renderer.BeginFrame();
        Engine::CRenderTarget* pGuiTarget = pTarget;
        Scene.Gui.Render(pGuiTarget);
        Scene.Renderer.RenderTargets();
    }
    _State.SetItemsProcessed(_State.iterations() * FormCount * ChildCount);
    benchmark::DoNotOptimize(Scene.Renderer.m_uCalls);
}
BENCHMARK(DrawFrame)->Unit(benchmark::kMicrosecond);

// A chain of windows, each the only child of the one before, up to the
// deepest tree the GUI takes: each link lays the new window out from all its
// ancestors, and each window's visible rectangle (asked once, as a frame's
// hit test does) clips it by every ancestor, so the cost grows with the
// square of the depth.
void DeepChain(benchmark::State& _State)
{
    CGuiScene Scene;
    const auto iDepth = int(_State.range(0));
    for (auto _ : _State)
    {
        auto* pTop = new GUI::CWindow(Base::CCRCString("top"));
        GUI::CWindow* pBottom = pTop;
        for (int i = 1; i < iDepth; ++i)
        {
            auto* pWindow = new GUI::CWindow(Base::CCRCString("link"));
            pBottom->AddChildOnEnd(pWindow);
            pBottom = pWindow;
        }
        float fWidths = 0.0f;
        for (const GUI::CWindow* pWindow = pTop; pWindow != nullptr; pWindow = pWindow->GetFirstChild())
        {
            const Maths::CRectangle Rect = pWindow->GetScreenRect();
            fWidths += Rect.m_Max.x - Rect.m_Min.x;
        }
        benchmark::DoNotOptimize(fWidths);
        GUI::CComponentFactory::DestroyComponent(pTop);
    }
    _State.SetItemsProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(DeepChain)
    ->RangeMultiplier(4)
    ->Range(16, int(GUI::CComponentFactory::MaxWindowDepth))
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
