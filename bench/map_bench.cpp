// One frame of the playing field: a 20 x 15 map of 77-pixel tiles with 2,000
// aliens walking about (every one moves, so every one registers again on the
// map's tiles each frame), updated and drawn into a render target of the
// recording back end; then 100 actors whose states are classes of a level
// script. The goal is under 2 ms for the update and the draw submission.
//
// The figures count only when the frames did their work, checked untimed
// after each run: the last frame recorded the background and one quad per
// alien, each with its material (and, flushed, replayed them all as draws),
// every alien moved and is listed on the tile under it, and every scripted
// state ran once per actor and frame. A run that fails its check fails the
// program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/data/SkinData.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/StringType.h"
#include "td/actors/ActorScriptApi.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "tests/support/AnimationHostApplication.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/SkinQuads.h"

namespace
{
constexpr float Tile = 77.0f;
constexpr uint8_t Columns = 20;
constexpr uint8_t Rows = 15;
constexpr float FrameTime = 1.0f / 60.0f;

// The field, its resources and its aliens, made once per benchmark.
class CField
{
public:
    CField()
        : m_Renderer(Engine::CUInt2(1540, 1155), Engine::CUInt2(1540, 1155))
    {
        m_App.SetRenderer(&m_Renderer);
        m_Renderer.Init();
        Engine::CResourceManager& Manager = m_App.m_Manager;
        m_Manager.RegisterFactories();

        auto Data = Manager.GetNamedResource<TD::CMapData>("Data/Bench.ahsmap");
        Data->SetDimensions(Rows, Columns);
        Data->SetSize(CFloat2(Tile * Columns, Tile * Rows));
        for (uint8_t uRow = 0; uRow < Rows; ++uRow)
            for (uint8_t uColumn = 0; uColumn < Columns; ++uColumn)
                Data->CreateTile(uRow, uColumn);
        // The recording back end's textures keep their description and no
        // pixels, so creating one with pixels reports no device texture: the
        // material is made on the description alone.
        auto Texture = Manager.GetOrCreateTexture("White.png");
        Engine::CTextureDesc Desc;
        Desc.m_Width = 2;
        Desc.m_Height = 2;
        Desc.m_Format = Engine::TextureFormat::RGBA;
        Texture->Create(Desc, Engine::TextureUsage::Default);
        auto Material = Manager.GetNamedResource<Engine::CMaterial>("White");
        Material->SetUVMax(CFloat2(1.0f, 1.0f));
        Material->SetDiffuse(Texture);
        Data->SetBackground(Material);
        Data->SetBackgroundSize(CFloat2(Tile * Columns, Tile * Rows));
        Data->SetLoaded();

        // A 32 x 24 quad with its pivot at the middle of its feet.
        auto Skin = Manager.GetNamedResource<Engine::CSkinData>("Data/Alien.ahsskin");
        Engine::CJoint* pBody = Skin->GetSkeleton()->GetRoot()->CreateChild();
        pBody->SetName(Base::CHierarchicalName("Body"));
        Engine::CJoint* pPivot = pBody->CreateChild();
        pPivot->SetName(Base::CHierarchicalName("Body/Pivot"));
        pPivot->SetPosition(16.0f, 24.0f, 0.0f);
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        TestSupport::AddSkinQuad(Vertices, Indices, pBody, 32.0f, 24.0f, 0xFF40C060u);
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetMaterial(Material);
        Skin->SetLoaded();
        auto Walk = Manager.GetNamedResource<Engine::CAnimation>("Data/Walk.ahsanimation");
        Walk->SetLength(1.0f);
        Walk->SetLoaded();
        auto Collision = Manager.GetNamedResource<Engine::C2DCollisionData>("Data/Alien.ahscollision");
        Collision->AddRect(Maths::CRectangle(CFloat2(-16.0f, -8.0f), CFloat2(16.0f, 8.0f)));
        Collision->SetLoaded();
        m_Template = Manager.GetNamedResource<TD::CCreepTemplate>("Data/Alien.ahstemplate");
        m_Template->SetClassName("Grunt");
        m_Template->SetSkin(Skin);
        m_Template->AddAnimation("Walk", Walk);
        m_Template->SetCollisionData(Collision);
        m_Template->SetLoaded();

        m_Projection.SetOrthographic(Tile * Columns, -Tile * Rows, -1.0f, 1.0f);
        m_View.SetTranslationMatrix(CFloat3(-Tile * Columns * 0.5f, -Tile * Rows * 0.5f, 0.0f));

        m_pMap = std::make_unique<TD::CMap>(Data, &m_Level);
        m_pMap->Activate();
        // What the field draws without aliens.
        Frame(true);
        m_uBackgroundTriangles = RecordedTriangles();
        m_uBackgroundDraws = ReplayedTriangles();
    }
    ~CField()
    {
        m_pMap.reset();
        m_Renderer.Release();
    }

    // Aliens at random places, walking at random speeds (fixed seed).
    void AddAliens(size_t _Count)
    {
        std::mt19937 Random(51);
        std::uniform_real_distribution<float> X(0.0f, Tile * Columns);
        std::uniform_real_distribution<float> Y(0.0f, Tile * Rows);
        std::uniform_real_distribution<float> Speed(-60.0f, 60.0f);
        for (size_t i = 0; i < _Count; ++i)
        {
            const CFloat2 Position(X(Random), Y(Random));
            TD::CCreep* pCreep = m_Manager.SpawnActor(TD::SActorSpawn<TD::CCreep>{
                .m_Template = m_Template,
                .m_Position = Position,
                .m_pMap = m_pMap.get(),
                .m_pParent = m_pMap.get(),
                .m_FirstState = [](TD::CCreep& _Creep) { _Creep.SetAnimation("Walk"); }});
            m_Aliens.push_back({pCreep, CFloat2(Speed(Random), Speed(Random))});
        }
    }

    void Walk(float _fDeltaTime)
    {
        const CFloat2 Size(Tile * Columns, Tile * Rows);
        for (SAlien& Alien : m_Aliens)
        {
            CFloat2 Position = Alien.m_pCreep->GetPosition() + Alien.m_Velocity * _fDeltaTime;
            if (Position.x < 0.0f || Position.x > Size.x)
                Alien.m_Velocity.x = -Alien.m_Velocity.x;
            if (Position.y < 0.0f || Position.y > Size.y)
                Alien.m_Velocity.y = -Alien.m_Velocity.y;
            Alien.m_pCreep->SetPosition(Position);
        }
    }

    // Moves, the map's update, the skins' tracks, the drawing. The calls of
    // the frame before go as this one starts: the last frame's stay to be
    // checked.
    void Frame(bool _bFlush)
    {
        Walk(FrameTime);
        m_pMap->Update(FrameTime);
        m_App.m_Player.Update(FrameTime);
        m_Renderer.ClearCalls();
        m_Renderer.BeginFrame();
        Engine::CRenderTarget* pTarget = m_Renderer.GetDefaultTarget();
        // The game's scene camera: one unit a pixel of the field, the origin
        // at its top-left corner, y downwards. The frame begins with the
        // targets' transformations reset, so it is set again each frame;
        // without it the field lies outside the clip space and its meshes
        // are rightly left out.
        pTarget->SetProjectionTransformation(m_Projection);
        pTarget->SetViewTransformation(m_View);
        m_pMap->Render(pTarget);
        if (_bFlush)
            m_Renderer.RenderTargets();
    }

    // Triangles in the default target's records of the last frame.
    size_t RecordedTriangles() const
    {
        size_t uTriangles = 0;
        for (const Engine::CRenderTarget::CMaterialBatch& Batch : m_Renderer.GetDefaultTarget()->GetBatches())
            uTriangles += Batch.m_RenderMode == Engine::RenderMode::TriangleStrip
                              ? (Batch.m_IndexCount >= 3 ? Batch.m_IndexCount - 2 : 0)
                              : Batch.m_IndexCount / 3;
        return uTriangles;
    }
    // Triangles the back end was asked to draw since the last frame began.
    size_t ReplayedTriangles() const
    {
        size_t uTriangles = 0;
        for (const std::string& strCall : m_Renderer.GetCalls())
        {
            unsigned uPrimitives = 0;
            const size_t uEnd = strCall.find(") ");
            if (strCall.rfind("DrawIndexed(", 0) == 0 && uEnd != std::string::npos &&
                std::sscanf(strCall.c_str() + uEnd + 2, "%u primitives", &uPrimitives) == 1)
                uTriangles += uPrimitives;
        }
        return uTriangles;
    }
    std::vector<CFloat2> Positions() const
    {
        std::vector<CFloat2> Result;
        for (const SAlien& Alien : m_Aliens)
            Result.push_back(Alien.m_pCreep->GetPosition());
        return Result;
    }
    // Empty when the last frame did its work; else what it missed.
    std::string CheckFrame(bool _bFlushed, const std::vector<CFloat2>& _Before) const
    {
        // A field without its background or with pictures of no material
        // would be counted alike, but measures less than the game draws.
        if (m_uBackgroundTriangles == 0)
            return "the field drew no background";
        for (const Engine::CRenderTarget::CMaterialBatch& Batch : m_Renderer.GetDefaultTarget()->GetBatches())
            if (!Batch.m_pMaterial.IsValidHandle())
                return "the frame recorded a draw without its material";
        const size_t uExpected = m_uBackgroundTriangles + 2 * m_Aliens.size();
        const size_t uRecorded = RecordedTriangles();
        if (uRecorded != uExpected)
            return "the frame recorded " + std::to_string(uRecorded) + " triangles, not " +
                   std::to_string(uExpected);
        const size_t uReplayed = ReplayedTriangles();
        if (_bFlushed && uReplayed != m_uBackgroundDraws + 2 * m_Aliens.size())
            return "the flush drew " + std::to_string(uReplayed) + " triangles, not " +
                   std::to_string(m_uBackgroundDraws + 2 * m_Aliens.size());
        return CheckAliens(_Before);
    }
    // Every alien off the place it had before, and on the map's list of the
    // tile under the middle of its collision box where it stands now (the
    // box hangs from the skin's pivot, the map's own rule).
    std::string CheckAliens(const std::vector<CFloat2>& _Before) const
    {
        size_t uStill = 0, uUnlisted = 0;
        for (size_t i = 0; i < m_Aliens.size(); ++i)
        {
            TD::CCreep* pCreep = m_Aliens[i].m_pCreep;
            uStill += i < _Before.size() && pCreep->GetPosition() == _Before[i] ? 1 : 0;
            const Maths::CRectangle& Box = pCreep->GetCollisionBoundingBox();
            const CFloat2 Middle = (Box.m_Min + Box.m_Max) * 0.5f + pCreep->GetPosition() - pCreep->GetPivot();
            const TD::STileCoord Tile = m_pMap->GetTileCoord(Middle, true);
            const auto Listed = m_pMap->OnTile<TD::CCreep>(Tile.m_uRow, Tile.m_uColumn);
            uUnlisted += std::find(Listed.begin(), Listed.end(), pCreep) == Listed.end() ? 1 : 0;
        }
        if (uStill != 0)
            return std::to_string(uStill) + " aliens did not move";
        if (uUnlisted != 0)
            return std::to_string(uUnlisted) + " aliens are not listed on the tile under them";
        return std::string();
    }

    struct SAlien
    {
        TD::CCreep* m_pCreep;
        CFloat2 m_Velocity;
    };

    TestSupport::CAnimationHostApplication m_App;
    Engine::CRecordingRenderer m_Renderer;
    TD::CTDActorManager m_Manager;
    TD::CLevel m_Level{nullptr};
    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Template;
    std::unique_ptr<TD::CMap> m_pMap;
    std::vector<SAlien> m_Aliens;
    Maths::CTransformation m_Projection;
    Maths::CTransformation m_View;
    size_t m_uBackgroundTriangles = 0;
    size_t m_uBackgroundDraws = 0;
};

void MapFrame(benchmark::State& _State, bool _bFlush)
{
    CField Field;
    Field.AddAliens(static_cast<size_t>(_State.range(0)));
    Field.Frame(_bFlush);
    const std::vector<CFloat2> Before = Field.Positions();
    for (auto _ : _State)
        Field.Frame(_bFlush);
    if (const std::string strError = Field.CheckFrame(_bFlush, Before); !strError.empty())
        _State.SkipWithError(strError.c_str());
    _State.SetItemsProcessed(_State.iterations() * _State.range(0));
}

// Update and draw submission: the goal's figure.
void BM_MapFrame(benchmark::State& _State)
{
    MapFrame(_State, false);
}
// The same, with the frame's records replayed to the recording back end.
void BM_MapFrameAndFlush(benchmark::State& _State)
{
    MapFrame(_State, true);
}
BENCHMARK(BM_MapFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFrameAndFlush)->Arg(2000)->Unit(benchmark::kMicrosecond);

// g_uUpdates counts the states' updates, for the check.
const char g_szScript[] = R"(
uint g_uUpdates = 0;
class Wander
{
    CTDActor@ m_Actor;
    float m_fTime;
    void Init(CTDActor@ _Actor) { @m_Actor = _Actor; m_fTime = 0; }
    void Enter() {}
    void Update(float _fDeltaTime)
    {
        ++g_uUpdates;
        m_fTime += _fDeltaTime;
        if (m_fTime > 1.0f) { m_fTime = 0; m_Actor.SetAnimation("Walk"); }
    }
    void Exit() {}
    void Release() {}
}
)";

// 100 aliens whose state is a script class: one script call per actor and
// frame on top of the map's update.
void BM_ScriptedStates(benchmark::State& _State)
{
    Scripting::CAngelScriptCompiler Compiler;
    Compiler.Init();
    Scripting::RegisterStringType(&Compiler);
    TD::RegisterActorScriptType(Compiler.GetASEngine(), "CTDActor");
    auto* pProgram = new Scripting::CAngelScriptProgram("Level", "main", Compiler.GetASEngine());
    pProgram->Init();
    pProgram->GetModule()->AddScriptSection("Level.zrass", g_szScript, sizeof(g_szScript) - 1);
    if (!pProgram->Build())
    {
        _State.SkipWithError("script did not build");
        delete pProgram;
        return;
    }
    {
        CField Field;
        Field.m_Level.SetCurrentProgram(pProgram);
        Field.AddAliens(static_cast<size_t>(_State.range(0)));
        for (CField::SAlien& Alien : Field.m_Aliens)
            Alien.m_pCreep->ChangeState("Wander");
        AngelScript::asIScriptModule* pModule = pProgram->GetModule();
        auto* pUpdates =
            static_cast<AngelScript::asUINT*>(pModule->GetAddressOfGlobalVar(pModule->GetGlobalVarIndexByName("g_uUpdates")));
        const AngelScript::asUINT uBefore = pUpdates != nullptr ? *pUpdates : 0;
        for (auto _ : _State)
        {
            Field.m_pMap->Update(FrameTime);
            Field.m_App.m_Player.Update(FrameTime);
        }
        // Each actor's script state once a frame.
        const uint64_t uExpected = uint64_t(_State.iterations()) * Field.m_Aliens.size();
        const uint64_t uRan = pUpdates != nullptr ? uint64_t(*pUpdates - uBefore) : 0;
        if (uRan != uExpected)
            _State.SkipWithError(("the script states ran " + std::to_string(uRan) + " updates, not " +
                                  std::to_string(uExpected))
                                     .c_str());
        _State.SetItemsProcessed(_State.iterations() * _State.range(0));
    }
    pProgram->Shutdown();
    delete pProgram;
    Compiler.Shutdown();
}
BENCHMARK(BM_ScriptedStates)->Arg(100)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return Bench::Run(argc, argv);
}
