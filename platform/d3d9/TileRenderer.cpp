#include "platform/d3d9/TileRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Platform::D3D9
{
namespace
{
// Rows a band holds: small enough that every core gets several bands of an
// ordinary frame, large enough that a sprite is set up only a few times.
constexpr int32_t BandRows = 16;
constexpr uint32_t MostThreads = 64;
// Pixels a queue must cover before waking the workers pays: below it, the
// calling thread alone is done sooner. Commands count by the area they may
// touch, not by their number, so a few large quads still go to every core.
constexpr uint64_t SmallArea = 32 * 1024;

uint32_t DefaultThreads()
{
    if (const char* pValue = std::getenv("OSTRAVEL_DEVICE_THREADS"))
    {
        char* pEnd = nullptr;
        const long Value = std::strtol(pValue, &pEnd, 10);
        if (pEnd != pValue && *pEnd == '\0' && Value >= 1)
            return uint32_t(std::min<long>(Value, MostThreads));
    }
    return std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, MostThreads);
}

// A row index from a screen coordinate, kept far from overflow.
int32_t ToRow(double _fY) { return int32_t(std::clamp(_fY, -1.0e9, 1.0e9)); }
} // namespace

CTileRenderer::CTileRenderer() : m_uThreads(DefaultThreads()) {}

CTileRenderer::~CTileRenderer()
{
    Finish();
    StopWorkers();
}

void CTileRenderer::SetThreadCount(uint32_t _uThreads)
{
    Finish();
    StopWorkers();
    m_uThreads = _uThreads == 0 ? DefaultThreads() : std::min(_uThreads, MostThreads);
}

void CTileRenderer::SetShadingPath(ShadingPath _Path)
{
    Finish();
    m_Path = HasShadingPath(_Path) ? _Path : ShadingPath::Sse2;
}

void CTileRenderer::Use(CSurface* _pSurface, uint32_t _uUse)
{
    if (!_pSurface)
        return;
    IPendingWork* pOwner = _pSurface->GetPendingWork();
    if (pOwner && pOwner != this)
        pOwner->Finish(); // another device's queue
    else if (pOwner == this)
    {
        const uint32_t uUses = _pSurface->GetPendingUses();
        // Sampling what the queue draws, or drawing what it samples, must see
        // the earlier commands complete in every row.
        if ((_uUse == Sampled && (uUses & Drawn)) || (_uUse == Drawn && (uUses & Sampled)))
            Finish();
        else
        {
            _pSurface->SetPendingWork(this, uUses | _uUse);
            return;
        }
    }
    _pSurface->AddRef();
    m_Surfaces.push_back(_pSurface);
    _pSurface->SetPendingWork(this, _uUse);
}

void CTileRenderer::Push(Kind _Kind, int32_t _Top, int32_t _Bottom, uint32_t _uIndex, uint64_t _uArea,
                         bool _bOddWinding)
{
    m_Commands.push_back({_Kind, _bOddWinding, _Top, _Bottom, _uIndex});
    m_uArea += _uArea;
    if (_Bottom != INT_MAX)
        m_Bottom = std::max(m_Bottom, _Bottom + 1);
}

void CTileRenderer::SetState(const CPipelineState& _State)
{
    if (m_bHasState && _State == m_States.back())
        return;
    CSurface* pTexture = const_cast<CSurface*>(_State.m_pTexture);
    if (pTexture && pTexture == _State.m_pTarget)
    {
        // Undefined on a real device; drawn here as if without a queue.
        Use(pTexture, Sampled);
        pTexture->SetPendingWork(this, pTexture->GetPendingUses() | Drawn);
        m_bOneBand = true;
    }
    else
    {
        Use(pTexture, Sampled);
        Use(_State.m_pTarget, Drawn);
    }
    m_Front.Begin(_State);
    m_States.push_back(_State);
    m_bHasState = true;
    Push(Kind::State, INT_MIN, INT_MAX, uint32_t(m_States.size() - 1), 0);
}

void CTileRenderer::AddTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C,
                                bool _bOddWinding)
{
    if (!m_bHasState)
        return;
    CRasterizer::CScreenVertex Screen[CRasterizer::MaxClippedVertices];
    const int Count = m_Front.ClipTriangle(_A, _B, _C, Screen);
    const CPipelineState& State = m_States.back();
    for (int i = 1; i + 1 < Count; ++i)
    {
        const CRasterizer::CScreenVertex* V[3] = {&Screen[0], &Screen[i], &Screen[i + 1]};
        // Rows a pixel centre of the triangle can lie on, with a row to spare
        // either side for the snapping of vertices.
        const float fTop = std::min({V[0]->m_Y, V[1]->m_Y, V[2]->m_Y});
        const float fBottom = std::max({V[0]->m_Y, V[1]->m_Y, V[2]->m_Y});
        const int32_t Top = std::max(ToRow(std::floor(double(fTop))) - 1, State.m_ClipTop);
        const int32_t Bottom = std::min(ToRow(std::ceil(double(fBottom))) + 1, State.m_ClipBottom - 1);
        if (Top > Bottom)
            continue;
        const float fLeft = std::min({V[0]->m_X, V[1]->m_X, V[2]->m_X});
        const float fRight = std::max({V[0]->m_X, V[1]->m_X, V[2]->m_X});
        // Half the bounding box: a triangle covers half of it, or less.
        double fWidth = double(fRight) - double(fLeft) + 1.0;
        fWidth = fWidth >= 1.0 ? std::min(fWidth, 1.0e6) : 1.0; // NaN too
        const uint64_t uArea = uint64_t(fWidth * double(Bottom - Top + 1) / 2);
        Push(Kind::Triangle, Top, Bottom, uint32_t(m_ScreenVertices.size()), uArea, _bOddWinding);
        for (const CRasterizer::CScreenVertex* pVertex : V)
            m_ScreenVertices.push_back(*pVertex);
    }
}

void CTileRenderer::AddLine(const CClipVertex& _A, const CClipVertex& _B)
{
    if (!m_bHasState)
        return;
    const CPipelineState& State = m_States.back();
    // Lines are cheap whatever rows they may cross.
    Push(Kind::Line, State.m_ClipTop, State.m_ClipBottom - 1, uint32_t(m_ClipVertices.size()), 1);
    m_ClipVertices.push_back(_A);
    m_ClipVertices.push_back(_B);
}

void CTileRenderer::AddPoint(const CClipVertex& _A)
{
    if (!m_bHasState)
        return;
    const CPipelineState& State = m_States.back();
    Push(Kind::Point, State.m_ClipTop, State.m_ClipBottom - 1, uint32_t(m_ClipVertices.size()), 1);
    m_ClipVertices.push_back(_A);
}

void CTileRenderer::AddFill(CSurface* _pTarget, const CRect& _Rect, uint32_t _uColor)
{
    if (_Rect.m_Left >= _Rect.m_Right || _Rect.m_Top >= _Rect.m_Bottom)
        return;
    Use(_pTarget, Drawn);
    Push(Kind::Fill, _Rect.m_Top, _Rect.m_Bottom - 1, uint32_t(m_Fills.size()),
         uint64_t(_Rect.m_Right - _Rect.m_Left) * uint64_t(_Rect.m_Bottom - _Rect.m_Top));
    m_Fills.push_back({_pTarget, _Rect, _uColor});
}

void CTileRenderer::Clear()
{
    m_Commands.clear();
    m_States.clear();
    m_ScreenVertices.clear();
    m_ClipVertices.clear();
    m_Fills.clear();
    m_bHasState = false;
    m_bOneBand = false;
    m_Bottom = 0;
    m_uArea = 0;
    for (CSurface* pSurface : m_Surfaces)
    {
        pSurface->SetPendingWork(nullptr, 0);
        pSurface->Release();
    }
    m_Surfaces.clear();
}

void CTileRenderer::Finish()
{
    if (m_bFinishing)
        return;
    m_bFinishing = true;
    if (!m_Commands.empty())
    {
        const bool bSmall = m_uArea < SmallArea;
        m_BandHeight = (m_bOneBand || m_uThreads <= 1 || bSmall) ? std::max(m_Bottom, 1) : BandRows;
        m_BandCount = (m_Bottom + m_BandHeight - 1) / m_BandHeight;
        m_NextBand.store(0, std::memory_order_relaxed);
        m_uLastBands = uint32_t(std::max(m_BandCount, 1));
        if (m_BandCount <= 1)
            RunBands();
        else
        {
            StartWorkers();
            {
                std::lock_guard<std::mutex> Lock(m_Mutex);
                ++m_uGeneration;
                m_uBusy = uint32_t(m_Workers.size());
            }
            m_Wake.notify_all();
            RunBands();
            std::unique_lock<std::mutex> Lock(m_Mutex);
            m_Done.wait(Lock, [this] { return m_uBusy == 0; });
        }
    }
    Clear();
    m_bFinishing = false;
}

void CTileRenderer::RunBands()
{
    for (;;)
    {
        const int32_t Band = m_NextBand.fetch_add(1, std::memory_order_relaxed);
        if (Band >= m_BandCount)
            return;
        RunBand(Band * m_BandHeight, std::min(m_Bottom, (Band + 1) * m_BandHeight));
    }
}

void CTileRenderer::RunBand(int32_t _Top, int32_t _Bottom)
{
    CRasterizer Rasterizer;
    Rasterizer.SetShadingPath(m_Path);
    for (const CCommand& Command : m_Commands)
    {
        if (Command.m_Kind == Kind::State)
        {
            CPipelineState State = m_States[Command.m_uIndex];
            State.m_ClipTop = std::max(State.m_ClipTop, _Top);
            State.m_ClipBottom = std::min(State.m_ClipBottom, _Bottom);
            Rasterizer.Begin(State);
            continue;
        }
        if (Command.m_Bottom < _Top || Command.m_Top >= _Bottom)
            continue;
        switch (Command.m_Kind)
        {
        case Kind::Triangle:
        {
            const CRasterizer::CScreenVertex* pV = &m_ScreenVertices[Command.m_uIndex];
            Rasterizer.RasterTriangle(&pV[0], &pV[1], &pV[2], Command.m_bOddWinding);
            break;
        }
        case Kind::Line:
            Rasterizer.DrawLine(m_ClipVertices[Command.m_uIndex], m_ClipVertices[Command.m_uIndex + 1]);
            break;
        case Kind::Point:
            Rasterizer.DrawPoint(m_ClipVertices[Command.m_uIndex]);
            break;
        case Kind::Fill:
        {
            const CFill& Fill = m_Fills[Command.m_uIndex];
            uint32_t* pBits = reinterpret_cast<uint32_t*>(Fill.m_pTarget->GetBitsForDrawing());
            const uint32_t uWidth = Fill.m_pTarget->GetWidth();
            const int32_t Top = std::max(Fill.m_Rect.m_Top, _Top), Bottom = std::min(Fill.m_Rect.m_Bottom, _Bottom);
            for (int32_t y = Top; y < Bottom; ++y)
                std::fill_n(pBits + size_t(y) * uWidth + Fill.m_Rect.m_Left, Fill.m_Rect.m_Right - Fill.m_Rect.m_Left,
                            Fill.m_uColor);
            break;
        }
        case Kind::State:
            break;
        }
    }
}

void CTileRenderer::StartWorkers()
{
    if (!m_Workers.empty() || m_uThreads <= 1)
        return;
    // New workers wait for the next generation, not one already run.
    for (uint32_t i = 1; i < m_uThreads; ++i)
        m_Workers.emplace_back([this, uSeen = m_uGeneration] { WorkerLoop(uSeen); });
}

void CTileRenderer::StopWorkers()
{
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_bQuit = true;
    }
    m_Wake.notify_all();
    for (std::thread& Worker : m_Workers)
        Worker.join();
    m_Workers.clear();
    m_bQuit = false;
}

void CTileRenderer::WorkerLoop(uint64_t _uSeen)
{
    uint64_t uSeen = _uSeen;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> Lock(m_Mutex);
            m_Wake.wait(Lock, [&] { return m_bQuit || m_uGeneration != uSeen; });
            if (m_bQuit)
                return;
            uSeen = m_uGeneration;
        }
        RunBands();
        std::lock_guard<std::mutex> Lock(m_Mutex);
        if (--m_uBusy == 0)
            m_Done.notify_one();
    }
}
} // namespace Platform::D3D9
