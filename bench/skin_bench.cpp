// A crowd of animated skins per frame: 200 skins of 8 joints, each with its
// own looping track, updated by the animation player, drawn into the scene
// target and replayed through a back end. Once through the software
// Direct3D 9 device (what a frame costs on screen) and once through the
// recording back end (the engine's own share: tracks, joints, vertices and
// the draw queue). Reported in milliseconds per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Skin.h"
#include "engine/app/Application.h"
#include "engine/render/D3D9Renderer.h"
#include "platform/d3d9/Device.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"
#include "tests/support/AnimationHostApplication.h"
#include "tests/support/RecordingRenderer.h"

namespace
{
constexpr int SkinCount = 200;
constexpr int JointCount = 8;
constexpr float FrameTime = 1.0f / 60.0f;

using CBenchApplication = TestSupport::CAnimationHostApplication;

Maths::CTransformation Translation(float _x, float _y)
{
    Maths::CTransformation Result;
    Result.SetTranslationMatrix(CFloat3(_x, _y, 0.0f));
    return Result;
}

// A chain of joints, each carrying one 8 x 8 quad, and a looping animation
// that swings every joint between two places and two colours.
struct CCrowd
{
    explicit CCrowd(CBenchApplication& _App)
    {
        auto Texture = _App.m_Manager.GetOrCreateTexture("Crowd.png");
        const std::vector<uint8_t> Rgba(4 * 4 * 4, 200);
        Engine::CTextureDesc Desc;
        Desc.m_Width = 4;
        Desc.m_Height = 4;
        Desc.m_Format = Engine::TextureFormat::RGBA;
        Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(Rgba.data(), Rgba.size()));
        auto Material = _App.m_Manager.GetNamedResource<Engine::CMaterial>("Crowd");
        Material->SetUVMin(CFloat2(0.0f, 0.0f));
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);

        m_Data = _App.m_Manager.GetNamedResource<Engine::CSkinData>("Data/Crowd.ahsskin");
        m_Animation = _App.m_Manager.GetNamedResource<Engine::CAnimation>("Data/Crowd.ahsanimation");
        m_Animation->SetLength(1.0f);
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        Engine::CJoint* pParent = m_Data->GetSkeleton()->GetRoot();
        Base::CHierarchicalName Name;
        for (int j = 0; j < JointCount; ++j)
        {
            Engine::CJoint* pJoint = pParent->CreateChild();
            Name.Append("J" + Base::ConvertToString(int32_t(j)));
            pJoint->SetName(Name);
            pJoint->SetLocalTransformation(Translation(6, 0));
            for (int v = 0; v < 4; ++v)
            {
                Engine::CSkinVertex Vertex;
                Vertex.m_Position = CFloat3(float(v & 1) * 8.0f, float(v >> 1) * 8.0f, 0.0f);
                Vertex.m_UV = CFloat2(float(v & 1), float(v >> 1));
                Vertex.m_uColor = 0xFFFFFFFFu;
                Vertex.m_pJoint = pJoint;
                Vertices.Add(Vertex);
            }
            const uint16_t uFirst = uint16_t(j * 4);
            for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
                Indices.Add(uint16_t(uFirst + uIndex));
            for (int k = 0; k < 2; ++k)
            {
                Engine::CAnimationKey Key;
                Key.m_fTime = 0.5f * float(k);
                Key.m_JointName = Name;
                Key.m_Transformation = Translation(6.0f, 2.0f * float(k));
                Key.m_Color = k == 0 ? CColor(1, 1, 1, 1) : CColor(1, 0.5f, 0.5f, 1);
                m_Animation->AddKey(Key);
            }
            pParent = pJoint;
        }
        m_Data->SetVertices(Vertices, true, true, false);
        m_Data->SetIndices(Indices);
        m_Data->SetMaterial(Material);
        m_Data->SetLoaded();
        m_Animation->SetLoaded();

        for (int i = 0; i < SkinCount; ++i)
        {
            m_Skins.push_back(std::make_unique<Engine::CSkin>(m_Data));
            m_Skins.back()->SetPosition(float(i % 20) * 50.0f, float(i / 20) * 70.0f, 0.0f);
            m_Skins.back()->PlayAnimation(m_Animation, true);
            // Spread the skins over the animation so keys fall due every frame.
            m_Skins.back()->SetAnimationTime(float(i % 60) / 60.0f);
        }
    }

    void Frame(CBenchApplication& _App, Engine::CRenderer& _Renderer)
    {
        _App.m_Player.Update(FrameTime);
        _Renderer.BeginFrame();
        Engine::CRenderTarget* pTarget = _Renderer.GetDefaultTarget();
        Maths::CTransformation Projection;
        Projection.SetOrthographic(1024.0f, -768.0f, -1.0f, 1.0f);
        pTarget->SetProjectionTransformation(Projection);
        pTarget->SetViewTransformation(Translation(-512.0f, -384.0f));
        for (auto& pSkin : m_Skins)
            pSkin->Render(pTarget);
        _Renderer.RenderTargets();
        _Renderer.Present();
    }

    Engine::CTypedResourceHandle<Engine::CSkinData> m_Data;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_Animation;
    std::vector<std::unique_ptr<Engine::CSkin>> m_Skins;
};

void SkinCrowdSoftwareDevice(benchmark::State& _State)
{
    CBenchApplication App;
    Engine::CD3D9Renderer::CDesktop Desktop;
    Desktop.m_Size = Engine::CUInt2(1920, 1080);
    Engine::CD3D9Renderer Renderer(nullptr, Engine::CUInt2(1024, 768), Engine::CUInt2(1024, 768), false, Desktop);
    App.SetRenderer(&Renderer);
    Renderer.Init();
    {
        CCrowd Crowd(App);
        for (auto _ : _State)
            Crowd.Frame(App, Renderer);
    }
    // The figure needs the device's threads: one per usable core by default.
    _State.counters["threads"] = double(Renderer.GetDevice()->GetDrawThreads());
    Renderer.Release();
}
BENCHMARK(SkinCrowdSoftwareDevice)->Unit(benchmark::kMillisecond);

void SkinCrowdRecordingBackEnd(benchmark::State& _State)
{
    CBenchApplication App;
    Engine::CRecordingRenderer Renderer(Engine::CUInt2(1024, 768), Engine::CUInt2(1024, 768));
    App.SetRenderer(&Renderer);
    Renderer.Init();
    {
        CCrowd Crowd(App);
        for (auto _ : _State)
        {
            Crowd.Frame(App, Renderer);
            Renderer.ClearCalls();
        }
    }
    Renderer.Release();
}
BENCHMARK(SkinCrowdRecordingBackEnd)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
