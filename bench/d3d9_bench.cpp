// The software graphics device drawing a sprite scene, against the same scene
// drawn by Mesa's llvmpipe through OpenGL (offscreen, software rendering).
// The scene: 2,000 alpha-blended 32x32 textured quads at 1024x768, one draw
// and one transform per quad, as the renderer replays its draw records; the
// sprites sit at whole pixels, at fractional positions, scaled, or turned.
// Every frame ends with the present into an SDL window (the offscreen video
// driver where there is no display). Both sides run with their default
// threads (the device: the cores the process may use; llvmpipe: its own) and
// on one thread; the output says how many threads each had. Besides the
// wall-clock rate ("fps"), "cpu_fps" counts frames per second of process CPU
// time. Every run draws a few frames untimed first (llvmpipe compiles its
// shaders on the first draws of a new context), then times a fixed number of
// frames, so every call of a benchmark is one of its repetitions; the table at
// the end sets the repetitions' median rates side by side, with their range.
// llvmpipe is measured twice: as the renderer replays (one draw per quad) and
// batched the way a GL renderer would at best (every quad transformed on the
// processor into one vertex buffer, one draw call).
// The rates only count if both sides drew the same picture: each run keeps
// the frame it drew, and the program fails when the device's pictures differ
// between thread counts at all, or from llvmpipe's by more than a small
// tolerance (sampling and blending round differently on the two).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>
// The vertex buffer calls of OpenGL 1.5, for the batched peer.
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SDL_opengl.h>

#include "bench/BenchSupport.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/DeviceBuffer.h"
#include "platform/d3d9/Factory.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"

namespace
{
using namespace Platform::D3D9;

constexpr uint32_t ScreenWidth = 1024, ScreenHeight = 768;
constexpr int QuadCount = 2000;
constexpr float QuadSize = 32.0f;
// Each run is repeated; the table reports the median repetition.
constexpr int Repetitions = 3;
// Drawn before the timing starts, and then timed in every repetition.
constexpr int WarmUpFrames = 10;
constexpr int TimedFrames = 120;

struct TVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

struct CSprite
{
    float x, y; // top-left corner of the unturned, unscaled sprite
    float scale, angle;
    uint32_t color;
};

enum Scene : int64_t
{
    Whole,      // pixel-aligned sprites, the usual case
    Fractional, // fractional positions: the bilinear path on every pixel
    Scaled,     // 0.5x to 2x, at fractional positions
    Rotated,    // turned about their centres
};
const char* const SceneNames[] = {"whole", "fractional", "scaled", "rotated"};

std::vector<CSprite> MakeScene(int64_t _Scene)
{
    std::mt19937 Random(1234);
    std::vector<CSprite> Sprites;
    for (int i = 0; i < QuadCount; ++i)
    {
        CSprite Sprite = {float(Random() % (ScreenWidth - 32)),
                          float(Random() % (ScreenHeight - 32)), 1.0f, 0.0f, 0};
        if (_Scene != Whole)
        {
            Sprite.x += float(Random() % 256) / 256.0f;
            Sprite.y += float(Random() % 256) / 256.0f;
        }
        if (_Scene == Scaled)
            Sprite.scale = 0.5f + float(Random() % 1024) / 682.0f;
        if (_Scene == Rotated)
            Sprite.angle = float(Random() % 6283) / 1000.0f;
        Sprite.color = (i % 3 == 0) ? 0xFFFFFFFFu : 0xC0000000u | (Random() & 0x00FFFFFFu);
        Sprites.push_back(Sprite);
    }
    return Sprites;
}

// A round sprite with soft alpha edges, 0xAARRGGBB.
std::vector<uint32_t> MakeSpritePixels()
{
    std::vector<uint32_t> Pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const float dx = x - 15.5f, dy = y - 15.5f;
            const float d =
                std::min(1.0f, std::max(0.0f, (16.0f - std::sqrt(dx * dx + dy * dy)) / 4.0f));
            const uint32_t a = uint32_t(d * 255.0f);
            Pixels[y * 32 + x] = a << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x80u;
        }
    return Pixels;
}

double ProcessSeconds()
{
    timespec Now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

// Plain values worked out here: the table reads them from each repetition.
void SetRates(benchmark::State& _State, double _fWallSeconds, double _fCpuSeconds)
{
    _State.counters["fps"] = _fWallSeconds > 0 ? double(_State.iterations()) / _fWallSeconds : 0.0;
    _State.counters["cpu_fps"] = _fCpuSeconds > 0 ? double(_State.iterations()) / _fCpuSeconds : 0.0;
}

// Sprite pixels to clip space (row vectors): scaled and turned about the
// sprite's centre. _fShift moves pixel centres: -0.5 for the device, whose
// centres are on integers, 0 for GL, whose centres are at halves.
CMatrix SpriteTransform(const CSprite& _Sprite, float _fShift)
{
    const float fHalf = QuadSize / 2;
    const float fCos = std::cos(_Sprite.angle) * _Sprite.scale,
                fSin = std::sin(_Sprite.angle) * _Sprite.scale;
    const float fCentreX = _Sprite.x + fHalf + _fShift, fCentreY = _Sprite.y + fHalf + _fShift;
    // Screen X = cx + cos (px - h) - sin (py - h); Y = cy + sin (px - h) + cos (py - h).
    CMatrix M = CMatrix::Identity();
    M.m[0][0] = fCos * 2.0f / ScreenWidth;
    M.m[1][0] = -fSin * 2.0f / ScreenWidth;
    M.m[3][0] = (fCentreX - (fCos - fSin) * fHalf) * 2.0f / ScreenWidth - 1.0f;
    M.m[0][1] = -fSin * 2.0f / ScreenHeight;
    M.m[1][1] = -fCos * 2.0f / ScreenHeight;
    M.m[3][1] = 1.0f - (fCentreY - (fSin + fCos) * fHalf) * 2.0f / ScreenHeight;
    return M;
}

// A frame as 0x00RRGGBB words, top row first.
using CPicture = std::vector<uint32_t>;

// The last picture each run drew, under the same keys as the rates.
std::map<std::string, CPicture>& Pictures()
{
    static std::map<std::string, CPicture> s_Pictures;
    return s_Pictures;
}

std::string Key(const char* _szScene, const char* _szSide, const char* _szThreads)
{
    return std::string(_szScene) + "/" + _szSide + "/" + _szThreads;
}

const char* ThreadsName(int64_t _iThreads)
{
    return _iThreads == 0 ? "default" : "one";
}

// The threads each side drew on, as the runs found them.
std::map<std::string, std::string>& Threads()
{
    static std::map<std::string, std::string> s_Threads;
    return s_Threads;
}

void Record(benchmark::State& _State, const char* _szSide, CPicture&& _Picture)
{
    const std::string strKey = Key(SceneNames[_State.range(0)], _szSide, ThreadsName(_State.range(1)));
    if (_Picture.size() != size_t(ScreenWidth) * ScreenHeight)
        _State.SkipWithError("no picture to check");
    Pictures()[strKey] = std::move(_Picture);
}

// The device's back buffer as it stands.
CPicture ReadBackBuffer(CDevice* _pDevice)
{
    CSurface* pSurface = nullptr;
    if (_pDevice->GetBackBuffer(0, 0, &pSurface) != Results::Ok || pSurface == nullptr)
        return CPicture();
    CPicture Picture;
    if (pSurface->GetWidth() == ScreenWidth && pSurface->GetHeight() == ScreenHeight)
    {
        Picture.resize(size_t(ScreenWidth) * ScreenHeight);
        for (uint32_t y = 0; y < ScreenHeight; ++y)
            for (uint32_t x = 0; x < ScreenWidth; ++x)
                Picture[size_t(y) * ScreenWidth + x] = pSurface->ReadPixel(x, y) & 0x00FFFFFFu;
    }
    pSurface->Release();
    return Picture;
}

// The GL frame buffer, turned so its top row comes first.
CPicture ReadGlFrame()
{
    CPicture Rows(size_t(ScreenWidth) * ScreenHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, ScreenWidth, ScreenHeight, GL_BGRA, GL_UNSIGNED_BYTE, Rows.data());
    CPicture Picture(Rows.size());
    for (uint32_t y = 0; y < ScreenHeight; ++y)
        for (uint32_t x = 0; x < ScreenWidth; ++x)
            Picture[size_t(y) * ScreenWidth + x] =
                Rows[size_t(ScreenHeight - 1 - y) * ScreenWidth + x] & 0x00FFFFFFu;
    return Picture;
}

double WallSeconds()
{
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

// A hidden window for either side to present into.
SDL_Window* OpenWindow(uint32_t _uFlags)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Window* pWindow =
        SDL_CreateWindow("bench", 0, 0, ScreenWidth, ScreenHeight, _uFlags | SDL_WINDOW_HIDDEN);
    if (!pWindow)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return pWindow;
}

void CloseWindow(SDL_Window* _pWindow)
{
    SDL_DestroyWindow(_pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_SoftwareDevice(benchmark::State& _State)
{
    const std::vector<CSprite> Sprites = MakeScene(_State.range(0));
    SDL_Window* pWindow = OpenWindow(0);
    if (!pWindow)
    {
        _State.SkipWithError(SDL_GetError());
        return;
    }
    CFactory* pFactory = CFactory::Create();
    CPresentParams Params;
    Params.m_BackBufferWidth = ScreenWidth;
    Params.m_BackBufferHeight = ScreenHeight;
    CDevice* pDevice = nullptr;
    if (pFactory->CreateDevice(0, pWindow, &Params, &pDevice) != Results::Ok)
    {
        _State.SkipWithError("no device");
        pFactory->Release();
        CloseWindow(pWindow);
        return;
    }
    pDevice->SetDrawThreads(uint32_t(_State.range(1)));
    CTexture* pTexture = nullptr;
    pDevice->CreateTexture(32, 32, 1, 0, Format::A8R8G8B8, Pool::Managed, &pTexture);
    const std::vector<uint32_t> Pixels = MakeSpritePixels();
    CLockedRect Locked;
    pTexture->LockRect(0, &Locked, nullptr, 0);
    std::memcpy(Locked.m_pBits, Pixels.data(), Pixels.size() * 4);
    pTexture->UnlockRect(0);

    CVertexBuffer* pVertices = nullptr;
    CIndexBuffer* pIndices = nullptr;
    pDevice->CreateVertexBuffer(QuadCount * 4 * sizeof(TVertex), Usage::Dynamic | Usage::WriteOnly,
                                0, Pool::Default, &pVertices);
    pDevice->CreateIndexBuffer(12, Usage::Dynamic | Usage::WriteOnly, Format::Index16,
                               Pool::Default, &pIndices);
    void* pData = nullptr;
    pIndices->Lock(0, 0, &pData, LockFlags::Discard);
    const uint16_t Indices[] = {0, 1, 2, 2, 1, 3};
    std::memcpy(pData, Indices, sizeof(Indices));
    pIndices->Unlock();

    pDevice->SetRenderState(RenderState::ZEnable, 0);
    pDevice->SetRenderState(RenderState::Lighting, 0);
    pDevice->SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
    pDevice->SetRenderState(RenderState::AlphaBlendEnable, 1);
    pDevice->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    pDevice->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
    pDevice->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
    pDevice->SetSamplerState(0, SamplerState::AddressU, uint32_t(TextureAddress::Clamp));
    pDevice->SetSamplerState(0, SamplerState::AddressV, uint32_t(TextureAddress::Clamp));
    pDevice->SetSamplerState(0, SamplerState::MagFilter, uint32_t(TextureFilter::Linear));
    pDevice->SetSamplerState(0, SamplerState::MinFilter, uint32_t(TextureFilter::Linear));
    pDevice->SetFVF(Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1);
    pDevice->SetTexture(0, pTexture);

    auto DrawFrame = [&]
    {
        // The renderer rewrites its dynamic pages every frame.
        pVertices->Lock(0, 0, &pData, LockFlags::Discard);
        TVertex* pVertex = static_cast<TVertex*>(pData);
        for (const CSprite& Sprite : Sprites)
        {
            *pVertex++ = {0, 0, 0, Sprite.color, 0, 0};
            *pVertex++ = {QuadSize, 0, 0, Sprite.color, 1, 0};
            *pVertex++ = {0, QuadSize, 0, Sprite.color, 0, 1};
            *pVertex++ = {QuadSize, QuadSize, 0, Sprite.color, 1, 1};
        }
        pVertices->Unlock();
        pDevice->SetStreamSource(0, pVertices, 0, sizeof(TVertex));
        pDevice->SetIndices(pIndices);
        pDevice->Clear(0, nullptr, ClearFlags::Target, 0xFF203040u, 1.0f, 0);
        pDevice->BeginScene();
        for (int i = 0; i < QuadCount; ++i)
        {
            const CMatrix M = SpriteTransform(Sprites[size_t(i)], -0.5f);
            pDevice->SetTransform(TransformState::Projection, &M);
            pDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, i * 4, 0, 4, 0, 2);
        }
        pDevice->EndScene();
    };
    Threads()[std::string("device/") + ThreadsName(_State.range(1))] =
        std::to_string(pDevice->GetDrawThreads());
    // The workers started and the pages touched before the timing.
    for (int i = 0; i < WarmUpFrames; ++i)
    {
        DrawFrame();
        pDevice->Present();
    }
    const double fStart = ProcessSeconds(), fWallStart = WallSeconds();
    for (auto _ : _State)
    {
        DrawFrame();
        pDevice->Present();
    }
    SetRates(_State, WallSeconds() - fWallStart, ProcessSeconds() - fStart);
    // One more frame, untimed, whose picture is checked.
    DrawFrame();
    Record(_State, "device", ReadBackBuffer(pDevice));
    pVertices->Release();
    pIndices->Release();
    pTexture->Release();
    pDevice->Release();
    pFactory->Release();
    CloseWindow(pWindow);
}
// Every side runs every scene on its default threads and on one (0: the
// cores the process may use, 1: one thread), repeated; wall-clock time, with
// the process's processor time beside it. A fixed count of frames: no call
// is spent estimating one, each is a repetition.
void SceneRuns(benchmark::internal::Benchmark* _pRuns)
{
    _pRuns->ArgsProduct({{Whole, Fractional, Scaled, Rotated}, {0, 1}})
        ->ArgNames({"scene", "threads"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(TimedFrames)
        ->Repetitions(Repetitions);
}
BENCHMARK(BM_SoftwareDevice)->Apply(SceneRuns);

// The clip-space corner of a sprite's point (_fX, _fY) under its transform.
void TransformCorner(const CMatrix& _M, float _fX, float _fY, float& _fOutX, float& _fOutY)
{
    _fOutX = _fX * _M.m[0][0] + _fY * _M.m[1][0] + _M.m[3][0];
    _fOutY = _fX * _M.m[0][1] + _fY * _M.m[1][1] + _M.m[3][1];
}

// The same scene through OpenGL fixed function on llvmpipe: one draw per quad
// as the renderer replays, or batched into one vertex buffer and one draw.
void RunLlvmpipe(benchmark::State& _State, bool _bBatched)
{
    const std::vector<CSprite> Sprites = MakeScene(_State.range(0));
    // llvmpipe reads its thread count when the video system loads it: 0
    // rasterises on the calling thread, unset leaves its default.
    std::string strThreads;
    if (_State.range(1) == 1)
    {
        setenv("LP_NUM_THREADS", "0", 1);
        strThreads = "0 (the calling thread)";
    }
    else if (const char* pChosen = std::getenv("OSTRAVEL_BENCH_LP_THREADS"))
    {
        setenv("LP_NUM_THREADS", pChosen, 1);
        strThreads = std::string(pChosen) + " (OSTRAVEL_BENCH_LP_THREADS)";
    }
    else
    {
        unsetenv("LP_NUM_THREADS");
        strThreads = "llvmpipe's default (LP_NUM_THREADS unset)";
    }
    Threads()[std::string(_bBatched ? "batched/" : "llvmpipe/") + ThreadsName(_State.range(1))] = strThreads;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* pWindow = OpenWindow(SDL_WINDOW_OPENGL);
    SDL_GLContext Context = pWindow ? SDL_GL_CreateContext(pWindow) : nullptr;
    if (!Context)
    {
        _State.SkipWithError(SDL_GetError());
        if (pWindow)
            CloseWindow(pWindow);
        return;
    }
    SDL_GL_SetSwapInterval(0);
    static bool s_bPrinted = false;
    if (!s_bPrinted)
    {
        std::printf("OpenGL renderer: %s\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        s_bPrinted = true;
    }

    // Client memory is read as 0xAARRGGBB words, blue first: upload as BGRA.
    const std::vector<uint32_t> Pixels = MakeSpritePixels();
    GLuint Texture = 0;
    glGenTextures(1, &Texture);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, ScreenWidth, ScreenHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    std::vector<TVertex> Vertices(size_t(QuadCount) * 4);
    const GLushort Indices[] = {0, 1, 2, 2, 1, 3};
    // The batched peer: one buffer of every quad's vertices, already in clip
    // space, and a fixed index buffer for all the quads.
    GLuint Buffers[2] = {0, 0};
    if (_bBatched)
    {
        std::vector<GLushort> AllIndices;
        for (int i = 0; i < QuadCount; ++i)
            for (const GLushort Index : Indices)
                AllIndices.push_back(GLushort(i * 4 + Index));
        glGenBuffers(2, Buffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(AllIndices.size() * sizeof(GLushort)),
                     AllIndices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, Buffers[0]);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
    }
    uint32_t uProbe = 0;
    auto DrawBatchedFrame = [&]
    {
        TVertex* pVertex = Vertices.data();
        for (const CSprite& Sprite : Sprites)
        {
            const uint32_t c = Sprite.color;
            const uint32_t uRgba = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
            const CMatrix M = SpriteTransform(Sprite, 0.0f);
            for (const float fCorner : {0.0f, 1.0f, 2.0f, 3.0f})
            {
                const float fU = fCorner == 1.0f || fCorner == 3.0f ? 1.0f : 0.0f;
                const float fV = fCorner >= 2.0f ? 1.0f : 0.0f;
                TVertex Vertex = {0, 0, 0, uRgba, fU, fV};
                TransformCorner(M, fU * QuadSize, fV * QuadSize, Vertex.x, Vertex.y);
                *pVertex++ = Vertex;
            }
        }
        glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A fresh store each frame, as a streaming renderer orphans its buffer.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Vertices.size() * sizeof(TVertex)),
                     Vertices.data(), GL_STREAM_DRAW);
        glVertexPointer(3, GL_FLOAT, sizeof(TVertex),
                        reinterpret_cast<const void*>(offsetof(TVertex, x)));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex),
                       reinterpret_cast<const void*>(offsetof(TVertex, color)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex),
                          reinterpret_cast<const void*>(offsetof(TVertex, u)));
        glDrawElements(GL_TRIANGLES, QuadCount * 6, GL_UNSIGNED_SHORT, nullptr);
    };
    auto DrawFrame = [&]
    {
        if (_bBatched)
        {
            DrawBatchedFrame();
            return;
        }
        TVertex* pVertex = Vertices.data();
        for (const CSprite& Sprite : Sprites)
        {
            // GL reads colours as R, G, B, A bytes.
            const uint32_t c = Sprite.color;
            const uint32_t uRgba = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
            *pVertex++ = {0, 0, 0, uRgba, 0, 0};
            *pVertex++ = {QuadSize, 0, 0, uRgba, 1, 0};
            *pVertex++ = {0, QuadSize, 0, uRgba, 0, 1};
            *pVertex++ = {QuadSize, QuadSize, 0, uRgba, 1, 1};
        }
        glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        for (int i = 0; i < QuadCount; ++i)
        {
            // GL pixel centres sit at half-integers: no half-pixel shift.
            const CMatrix M = SpriteTransform(Sprites[size_t(i)], 0.0f);
            glLoadMatrixf(&M.m[0][0]);
            const TVertex* pQuad = Vertices.data() + size_t(i) * 4;
            glVertexPointer(3, GL_FLOAT, sizeof(TVertex), &pQuad->x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex), &pQuad->color);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex), &pQuad->u);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, Indices);
        }
    };
    auto DrawAndWait = [&]
    {
        DrawFrame();
        // Reading a pixel waits for the frame to finish.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &uProbe);
        SDL_GL_SwapWindow(pWindow);
    };
    // The context is new: its shaders are compiled on the first draws, and
    // its threads started, before the timing.
    for (int i = 0; i < WarmUpFrames; ++i)
        DrawAndWait();
    const double fStart = ProcessSeconds(), fWallStart = WallSeconds();
    for (auto _ : _State)
        DrawAndWait();
    SetRates(_State, WallSeconds() - fWallStart, ProcessSeconds() - fStart);
    benchmark::DoNotOptimize(uProbe);
    // One more frame, untimed, whose picture is checked.
    DrawFrame();
    Record(_State, _bBatched ? "batched" : "llvmpipe", ReadGlFrame());
    if (_bBatched)
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, Buffers);
    }
    glDeleteTextures(1, &Texture);
    SDL_GL_DeleteContext(Context);
    CloseWindow(pWindow);
}

void BM_Llvmpipe(benchmark::State& _State)
{
    RunLlvmpipe(_State, false);
}
BENCHMARK(BM_Llvmpipe)->Apply(SceneRuns);

void BM_LlvmpipeBatched(benchmark::State& _State)
{
    RunLlvmpipe(_State, true);
}
BENCHMARK(BM_LlvmpipeBatched)->Apply(SceneRuns);

// Differences between two pictures, per colour channel.
struct SDifference
{
    size_t m_Pixels = 0;  // pixels with any channel off by more than the rounding slack
    int m_Largest = 0;    // largest channel difference
    double m_fMean = 0.0; // mean channel difference
};

SDifference Compare(const CPicture& _A, const CPicture& _B, int _Slack)
{
    SDifference Difference;
    double fSum = 0.0;
    for (size_t i = 0; i < _A.size() && i < _B.size(); ++i)
    {
        int Largest = 0;
        for (int Shift = 0; Shift < 24; Shift += 8)
        {
            const int d = std::abs(int(_A[i] >> Shift & 0xFFu) - int(_B[i] >> Shift & 0xFFu));
            Largest = std::max(Largest, d);
            fSum += d;
        }
        Difference.m_Largest = std::max(Difference.m_Largest, Largest);
        Difference.m_Pixels += Largest > _Slack;
    }
    Difference.m_fMean = _A.empty() ? 0.0 : fSum / (3.0 * double(_A.size()));
    if (_A.size() != _B.size())
        Difference.m_Pixels = std::max(_A.size(), _B.size());
    return Difference;
}

// The device on every thread count must draw exactly what it draws on one;
// llvmpipe (either way of drawing) may differ by the rounding of its own
// sampling and blending: a channel off by a few steps, and a thin fringe of
// pixels along the sprites' soft edges.
bool CheckPictures()
{
    constexpr int Slack = 4;
    constexpr double MostFringe = 0.001; // of the screen's pixels
    constexpr double MostMean = 0.5;
    bool bAllSame = true;
    size_t Checked = 0;
    for (const char* szScene : SceneNames)
    {
        const auto Find = [&](const char* _szSide, const char* _szThreads) -> const CPicture*
        {
            const auto Found = Pictures().find(Key(szScene, _szSide, _szThreads));
            return Found == Pictures().end() ? nullptr : &Found->second;
        };
        const CPicture* pReference = Find("device", "one");
        if (pReference == nullptr)
            pReference = Find("device", "default");
        if (pReference == nullptr)
            continue;
        const CPicture* pDeviceDefault = Find("device", "default");
        if (pDeviceDefault != nullptr && pDeviceDefault != pReference)
        {
            ++Checked;
            const SDifference Difference = Compare(*pReference, *pDeviceDefault, 0);
            std::printf("%-10s device on its default threads against one thread: %s\n", szScene,
                        Difference.m_Pixels == 0 ? "bit-identical" : "DIFFERENT");
            if (Difference.m_Pixels != 0)
            {
                std::printf("%s: the device's picture on its default threads differs from one "
                            "thread's in %zu "
                            "pixels\n",
                            szScene, Difference.m_Pixels);
                bAllSame = false;
            }
        }
        for (const char* szSide : {"llvmpipe", "batched"})
            for (const char* szThreads : {"default", "one"})
            {
                const CPicture* pPeer = Find(szSide, szThreads);
                if (pPeer == nullptr)
                    continue;
                ++Checked;
                const SDifference Difference = Compare(*pReference, *pPeer, Slack);
                const bool bClose =
                    double(Difference.m_Pixels) <= MostFringe * ScreenWidth * ScreenHeight &&
                    Difference.m_fMean <= MostMean;
                std::printf("%-10s device against %s/%s: %zu pixels off by more than %d, mean "
                            "%.3f, largest %d%s\n",
                            szScene, szSide, szThreads, Difference.m_Pixels, Slack,
                            Difference.m_fMean, Difference.m_Largest,
                            bClose ? "" : "  <- NOT THE SAME PICTURE");
                bAllSame = bAllSame && bClose;
            }
    }
    std::printf("%zu picture comparisons\n", Checked);
    return bAllSame;
}

// The console shows the repetitions' aggregates; the table takes each
// repetition's own rate, and nothing else: no call made to size a run.
class CRateTable : public Bench::CCheckedReporter
{
public:
    void ReportRuns(const std::vector<Run>& _Runs) override
    {
        std::vector<Run> Shown;
        for (const Run& R : _Runs)
        {
            if (R.run_type == Run::RT_Aggregate || R.error_occurred)
                Shown.push_back(R);
            else if (const auto Found = R.counters.find("fps"); Found != R.counters.end())
                m_Rates[KeyOf(R)].push_back(Found->second.value);
        }
        if (!Shown.empty())
            CCheckedReporter::ReportRuns(Shown);
    }

    // The median repetition, 0 when there was none.
    double Median(const std::string& _strKey) const
    {
        const auto Found = m_Rates.find(_strKey);
        if (Found == m_Rates.end() || Found->second.empty())
            return 0.0;
        std::vector<double> Values = Found->second;
        std::sort(Values.begin(), Values.end());
        const size_t Half = Values.size() / 2;
        return Values.size() % 2 != 0 ? Values[Half] : 0.5 * (Values[Half - 1] + Values[Half]);
    }
    // "median (lowest-highest)" of the repetitions.
    std::string Cell(const std::string& _strKey) const
    {
        const auto Found = m_Rates.find(_strKey);
        if (Found == m_Rates.end() || Found->second.empty())
            return "-";
        const auto [Low, High] = std::minmax_element(Found->second.begin(), Found->second.end());
        char szCell[48];
        std::snprintf(szCell, sizeof(szCell), "%.1f (%.0f-%.0f)", Median(_strKey), *Low, *High);
        return szCell;
    }
    size_t CountOf(const std::string& _strKey) const
    {
        const auto Found = m_Rates.find(_strKey);
        return Found == m_Rates.end() ? 0 : Found->second.size();
    }

private:
    // "scene/side/threads", as the pictures are kept.
    static std::string KeyOf(const Run& _Run)
    {
        const std::string& strFunction = _Run.run_name.function_name;
        const char* szSide = strFunction == "BM_SoftwareDevice" ? "device"
                             : strFunction == "BM_LlvmpipeBatched" ? "batched"
                                                                   : "llvmpipe";
        int iScene = 0, iThreads = 0;
        if (std::sscanf(_Run.run_name.args.c_str(), "scene:%d/threads:%d", &iScene, &iThreads) != 2 ||
            iScene < 0 || iScene >= int(std::size(SceneNames)))
            return "?/" + strFunction;
        return Key(SceneNames[iScene], szSide, ThreadsName(iThreads));
    }

    std::map<std::string, std::vector<double>> m_Rates;
};

void PrintTable(const CRateTable& _Table)
{
    for (const char* szThreads : {"default", "one"})
    {
        std::printf("\nfps on %s: median of the repetitions (lowest-highest)\n",
                    std::string(szThreads) == "one" ? "one thread" : "the default threads");
        std::printf("%-11s %-18s %-18s %6s %-18s %6s\n", "scene", "device", "llvmpipe", "ratio", "batched",
                    "ratio");
        for (const char* szScene : SceneNames)
        {
            const std::string strDevice = Key(szScene, "device", szThreads);
            const std::string strLlvmpipe = Key(szScene, "llvmpipe", szThreads);
            const std::string strBatched = Key(szScene, "batched", szThreads);
            const double fDevice = _Table.Median(strDevice), fLlvmpipe = _Table.Median(strLlvmpipe),
                         fBatched = _Table.Median(strBatched);
            std::printf("%-11s %-18s %-18s %6.2f %-18s %6.2f\n", szScene, _Table.Cell(strDevice).c_str(),
                        _Table.Cell(strLlvmpipe).c_str(), fLlvmpipe > 0 ? fDevice / fLlvmpipe : 0.0,
                        _Table.Cell(strBatched).c_str(), fBatched > 0 ? fDevice / fBatched : 0.0);
        }
    }
    std::printf("\n%d frames timed per repetition after %d untimed; repetitions per run: %zu\n", TimedFrames,
                WarmUpFrames, _Table.CountOf(Key(SceneNames[0], "device", "default")));
    for (const auto& [strKey, strThreads] : Threads())
        std::printf("threads of %-17s %s\n", (strKey + ":").c_str(), strThreads.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    CRateTable Table;
    const int iResult = Bench::Run(argc, argv, &Table);
    PrintTable(Table);
    if (!CheckPictures())
    {
        std::printf("the sides did not draw the same pictures: the rates compare nothing\n");
        return 1;
    }
    return iResult;
}
