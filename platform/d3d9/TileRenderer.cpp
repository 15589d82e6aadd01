#include "platform/d3d9/TileRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Cores.h"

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
// Primitives a queue must hold before its vertices and clipping are shared
// out, and the work (primitives and half the vertices) a thread takes at a
// time.
constexpr uint64_t ManyPrimitives = 512;
constexpr uint64_t ChunkWork = 256;
// The next item while a run is being set up: past every count.
constexpr uint64_t ClosedItems = 0xFFFFFFFFu;

uint32_t DefaultThreads()
{
    if (const char* pValue = std::getenv("OSTRAVEL_DEVICE_THREADS"))
    {
        char* pEnd = nullptr;
        const long Value = std::strtol(pValue, &pEnd, 10);
        if (pEnd != pValue && *pEnd == '\0' && Value >= 1)
            return uint32_t(std::min<long>(Value, MostThreads));
    }
    // The cores this process may use, not the machine's: under taskset or a
    // cpuset, threads beyond them only take turns.
    return std::clamp<uint32_t>(Base::GetUsableCoreCount(), 1, MostThreads);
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
    m_States.push_back(_State);
    m_bHasState = true;
    m_Commands.push_back({Kind::State, uint32_t(m_States.size() - 1)});
}

void CTileRenderer::AddDraw(const CDrawCall& _Call)
{
    if (!m_bHasState || _Call.m_uPrimitives == 0)
        return;
    CDraw Draw = {};
    Draw.m_Type = _Call.m_Type;
    Draw.m_uPrimitives = _Call.m_uPrimitives;
    Draw.m_uState = uint32_t(m_States.size() - 1);
    Draw.m_Transform = _Call.m_Transform;
    Draw.m_Layout = _Call.m_Layout;
    Draw.m_uStride = _Call.m_uStride;
    // The last vertex is read only as far as the layout's parts reach.
    const size_t uVertexBytes = size_t(_Call.m_uVertexCount - 1) * _Call.m_uStride + _Call.m_Layout.m_uExtent;
    Draw.m_uVertexBytes = m_VertexBytes.size();
    Draw.m_uVertexCount = _Call.m_uVertexCount;
    m_VertexBytes.insert(m_VertexBytes.end(), _Call.m_pVertices, _Call.m_pVertices + uVertexBytes);
    Draw.m_uIndices = m_IndexBytes.size();
    Draw.m_uIndexCount = _Call.m_uIndexCount;
    m_IndexBytes.insert(m_IndexBytes.end(), _Call.m_pIndices, _Call.m_pIndices + size_t(_Call.m_uIndexCount) * 2);
    Draw.m_uMinIndex = _Call.m_uMinIndex;
    m_Draws.push_back(Draw);
    m_Commands.push_back({Kind::Draw, uint32_t(m_Draws.size() - 1)});
    m_uPrimitives += _Call.m_uPrimitives;
}

void CTileRenderer::AddFill(CSurface* _pTarget, const CRect& _Rect, uint32_t _uColor)
{
    if (_Rect.m_Left >= _Rect.m_Right || _Rect.m_Top >= _Rect.m_Bottom)
        return;
    Use(_pTarget, Drawn);
    m_Commands.push_back({Kind::Fill, uint32_t(m_Fills.size())});
    m_Fills.push_back({_pTarget, _Rect, _uColor});
    m_uArea += uint64_t(_Rect.m_Right - _Rect.m_Left) * uint64_t(_Rect.m_Bottom - _Rect.m_Top);
    m_Bottom = std::max(m_Bottom, _Rect.m_Bottom);
}

void CTileRenderer::Clear()
{
    m_Commands.clear();
    m_States.clear();
    m_Draws.clear();
    m_VertexBytes.clear();
    m_IndexBytes.clear();
    m_Fills.clear();
    for (COutput& Output : m_Outputs)
    {
        Output.m_Triangles.clear();
        Output.m_ClipVertices.clear();
        Output.m_uClipperState = UINT32_MAX;
    }
    m_uPrimitives = 0;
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
    FinishRows(0, nullptr, nullptr);
}

void CTileRenderer::FinishRows(int32_t _Rows, RowsDone _pDone, void* _pContext)
{
    if (m_bFinishing)
        return;
    m_bFinishing = true;
    m_pRowsDone = _Rows > 0 ? _pDone : nullptr;
    m_pRowsContext = _pContext;
    m_RowsWanted = _Rows;
    // Rows from here down are handed over at the end.
    int32_t Covered = 0;
    if (!m_Commands.empty())
    {
        m_Outputs.resize(std::max<size_t>(m_uThreads, 1));
        // The draws' primitives, in chunks of about the same work: shared
        // out when there are enough to pay for waking the workers.
        m_ChunkStarts.clear();
        uint64_t uWork = 0;
        for (uint32_t i = 0; i < m_Draws.size(); ++i)
        {
            if (i == 0 || uWork >= ChunkWork)
            {
                m_ChunkStarts.push_back(i);
                uWork = 0;
            }
            uWork += m_Draws[i].m_uPrimitives + m_Draws[i].m_uVertexCount / 2;
        }
        RunPhase(Phase::Primitives, uint32_t(m_ChunkStarts.size()),
                 m_uThreads > 1 && m_uPrimitives >= ManyPrimitives && m_ChunkStarts.size() > 1);
        for (const CDraw& Draw : m_Draws)
        {
            m_uArea += Draw.m_uArea;
            if (Draw.m_Top <= Draw.m_Bottom)
                m_Bottom = std::max(m_Bottom, Draw.m_Bottom + 1);
        }

        const bool bSmall = m_uArea < SmallArea;
        const bool bOneBand = m_bOneBand || m_uThreads <= 1 || bSmall;
        m_BandHeight = bOneBand ? std::max(m_Bottom, 1) : BandRows;
        m_BandCount = (m_Bottom + m_BandHeight - 1) / m_BandHeight;
        m_uLastBands = uint32_t(std::max(m_BandCount, 1));
        RunPhase(Phase::Bands, uint32_t(std::max(m_BandCount, 0)), m_BandCount > 1);
        Covered = std::max(m_BandCount, 0) > 0 ? std::max(m_Bottom, 0) : 0;
    }
    if (m_pRowsDone != nullptr && Covered < m_RowsWanted)
        m_pRowsDone(m_pRowsContext, Covered, m_RowsWanted);
    m_pRowsDone = nullptr;
    m_pRowsContext = nullptr;
    Clear();
    m_bFinishing = false;
}

void CTileRenderer::RunPhase(Phase _Phase, uint32_t _uItems, bool _bShared)
{
    // The last run's items are closed before this run's count and phase
    // change: a worker that woke late and still looks at them would
    // otherwise take an item of this run under the last run's generation,
    // beside the thread that runs it, and count it with the last run's total,
    // so that no one would tell this run it is done.
    const uint32_t uGeneration = ++m_uGeneration;
    m_Next.store((uint64_t(uGeneration) << 32) | ClosedItems, std::memory_order_release);
    m_Phase.store(_Phase, std::memory_order_relaxed);
    m_uItems.store(_uItems, std::memory_order_relaxed);
    m_uCompleted.store(0, std::memory_order_relaxed);
    if (!_bShared)
    {
        for (uint32_t i = 0; i < _uItems; ++i)
            RunItem(_Phase, i, 0);
        return;
    }
    StartWorkers();
    m_Next.store(uint64_t(uGeneration) << 32, std::memory_order_release);
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_uWakeGeneration = uGeneration;
    }
    m_Wake.notify_all();
    TakeItems(uGeneration, 0);
    // Done when every item is, not when every worker has looked in: on a
    // busy machine a worker may wake long after the others took the work.
    std::unique_lock<std::mutex> Lock(m_Mutex);
    m_Done.wait(Lock, [&] { return m_uCompleted.load(std::memory_order_acquire) >= _uItems; });
}

void CTileRenderer::TakeItems(uint32_t _uGeneration, uint32_t _uOutput)
{
    uint64_t uNext = m_Next.load(std::memory_order_acquire);
    for (;;)
    {
        // Items of a later run are left to the wake-up that announces it.
        if (uint32_t(uNext >> 32) != _uGeneration)
            return;
        const uint32_t uItem = uint32_t(uNext);
        const uint32_t uItems = m_uItems.load(std::memory_order_relaxed);
        if (uItem >= uItems)
            return;
        if (!m_Next.compare_exchange_weak(uNext, uNext + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        // The run cannot end, nor its phase change, before this item is done.
        RunItem(m_Phase.load(std::memory_order_relaxed), uItem, _uOutput);
        if (m_uCompleted.fetch_add(1, std::memory_order_acq_rel) + 1 >= uItems)
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Done.notify_all();
        }
        uNext = m_Next.load(std::memory_order_acquire);
    }
}

void CTileRenderer::RunItem(Phase _Phase, uint32_t _uItem, uint32_t _uOutput)
{
    if (_Phase == Phase::Primitives)
    {
        COutput& Output = m_Outputs[_uOutput];
        const size_t uEnd = _uItem + 1 < m_ChunkStarts.size() ? m_ChunkStarts[_uItem + 1] : m_Draws.size();
        for (size_t i = m_ChunkStarts[_uItem]; i < uEnd; ++i)
            MakePrimitives(m_Draws[i], Output);
    }
    else
    {
        const int32_t Top = int32_t(_uItem) * m_BandHeight;
        const int32_t Bottom = std::min(m_Bottom, int32_t(_uItem + 1) * m_BandHeight);
        RunBand(Top, Bottom);
        if (m_pRowsDone != nullptr && Top < std::min(Bottom, m_RowsWanted))
            m_pRowsDone(m_pRowsContext, Top, std::min(Bottom, m_RowsWanted));
    }
}

// The vertex stage (fetch by the layout's offsets, transform to clip space),
// then each primitive clipped and mapped to the screen.
void CTileRenderer::MakePrimitives(CDraw& _Draw, COutput& _Output)
{
    const CPipelineState& State = m_States[_Draw.m_uState];
    if (_Output.m_uClipperState != _Draw.m_uState)
    {
        _Output.m_Clipper.Begin(State);
        _Output.m_uClipperState = _Draw.m_uState;
    }
    const CVertexLayout& Layout = _Draw.m_Layout;
    const CMatrix& M = _Draw.m_Transform;
    std::vector<CClipVertex>& Vertices = _Output.m_Transformed;
    Vertices.resize(_Draw.m_uVertexCount);
    const uint8_t* pBase = m_VertexBytes.data() + _Draw.m_uVertexBytes;
    const uint32_t uPositionFloats = DeclTypeSize(Layout.m_PositionType) / 4;
    for (uint32_t v = 0; v < _Draw.m_uVertexCount; ++v)
    {
        const uint8_t* pVertex = pBase + size_t(v) * _Draw.m_uStride;
        float P[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(P, pVertex + Layout.m_PositionOffset, uPositionFloats * 4);
        CClipVertex& Out = Vertices[v];
        for (int c = 0; c < 4; ++c)
            Out.m_Position[c] = P[0] * M.m[0][c] + P[1] * M.m[1][c] + P[2] * M.m[2][c] + P[3] * M.m[3][c];
        uint32_t uColor = 0xFFFFFFFFu;
        if (Layout.m_ColorOffset >= 0)
            std::memcpy(&uColor, pVertex + Layout.m_ColorOffset, 4);
        for (int c = 0; c < 4; ++c)
            Out.m_Color[c] = float((uColor >> (8 * c)) & 0xFF);
        float UV[2] = {0.0f, 0.0f};
        if (Layout.m_TexCoordOffset >= 0)
            std::memcpy(UV, pVertex + Layout.m_TexCoordOffset, Layout.m_TexCoordType == DeclType::Float1 ? 4 : 8);
        Out.m_U = std::isfinite(UV[0]) ? UV[0] : 0.0f;
        Out.m_V = std::isfinite(UV[1]) ? UV[1] : 0.0f;
    }

    const uint8_t* pIndexBytes = m_IndexBytes.data() + _Draw.m_uIndices;
    auto Vertex = [&](uint64_t _i) -> const CClipVertex& {
        uint16_t uIndex;
        std::memcpy(&uIndex, pIndexBytes + _i * 2, 2);
        return Vertices[uIndex - _Draw.m_uMinIndex];
    };
    _Draw.m_uOutput = uint32_t(&_Output - m_Outputs.data());
    _Draw.m_Top = INT32_MAX;
    _Draw.m_Bottom = INT32_MIN;
    _Draw.m_uArea = 0;
    const bool bTriangles = _Draw.m_Type == PrimitiveType::TriangleList ||
                            _Draw.m_Type == PrimitiveType::TriangleStrip || _Draw.m_Type == PrimitiveType::TriangleFan;
    if (!bTriangles)
    {
        // Lines and points are cheap whatever rows they may cross.
        _Draw.m_uFirst = uint32_t(_Output.m_ClipVertices.size());
        for (uint32_t p = 0; p < _Draw.m_uPrimitives; ++p)
            switch (_Draw.m_Type)
            {
            case PrimitiveType::PointList:
                _Output.m_ClipVertices.push_back(Vertex(p));
                break;
            case PrimitiveType::LineList:
                _Output.m_ClipVertices.push_back(Vertex(2 * uint64_t(p)));
                _Output.m_ClipVertices.push_back(Vertex(2 * uint64_t(p) + 1));
                break;
            case PrimitiveType::LineStrip:
            default:
                _Output.m_ClipVertices.push_back(Vertex(p));
                _Output.m_ClipVertices.push_back(Vertex(p + 1));
                break;
            }
        _Draw.m_uCount = uint32_t(_Output.m_ClipVertices.size()) - _Draw.m_uFirst;
        _Draw.m_Top = State.m_ClipTop;
        _Draw.m_Bottom = State.m_ClipBottom - 1;
        _Draw.m_uArea = _Draw.m_uPrimitives;
        return;
    }

    _Draw.m_uFirst = uint32_t(_Output.m_Triangles.size());
    auto AddTriangle = [&](const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C, bool _bOddWinding) {
        CRasterizer::CScreenVertex Screen[CRasterizer::MaxClippedVertices];
        const int Count = _Output.m_Clipper.ClipTriangle(_A, _B, _C, Screen);
        for (int i = 1; i + 1 < Count; ++i)
        {
            const CRasterizer::CScreenVertex* V[3] = {&Screen[0], &Screen[i], &Screen[i + 1]};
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
            _Draw.m_uArea += uint64_t(fWidth * double(Bottom - Top + 1) / 2);
            _Draw.m_Top = std::min(_Draw.m_Top, Top);
            _Draw.m_Bottom = std::max(_Draw.m_Bottom, Bottom);
            _Output.m_Triangles.push_back({{*V[0], *V[1], *V[2]}, Top, Bottom, _bOddWinding});
        }
    };
    for (uint32_t p = 0; p < _Draw.m_uPrimitives; ++p)
    {
        switch (_Draw.m_Type)
        {
        case PrimitiveType::TriangleList:
            AddTriangle(Vertex(3 * uint64_t(p)), Vertex(3 * uint64_t(p) + 1), Vertex(3 * uint64_t(p) + 2), false);
            break;
        case PrimitiveType::TriangleStrip:
            AddTriangle(Vertex(p), Vertex(p + 1), Vertex(p + 2), (p & 1) != 0);
            break;
        case PrimitiveType::TriangleFan:
        default:
            AddTriangle(Vertex(0), Vertex(p + 1), Vertex(p + 2), false);
            break;
        }
    }
    _Draw.m_uCount = uint32_t(_Output.m_Triangles.size()) - _Draw.m_uFirst;
}

void CTileRenderer::RunBand(int32_t _Top, int32_t _Bottom)
{
    CRasterizer Rasterizer;
    Rasterizer.SetShadingPath(m_Path);
    for (const CCommand& Command : m_Commands)
    {
        switch (Command.m_Kind)
        {
        case Kind::State:
        {
            CPipelineState State = m_States[Command.m_uIndex];
            State.m_ClipTop = std::max(State.m_ClipTop, _Top);
            State.m_ClipBottom = std::min(State.m_ClipBottom, _Bottom);
            Rasterizer.Begin(State);
            break;
        }
        case Kind::Draw:
        {
            const CDraw& Draw = m_Draws[Command.m_uIndex];
            if (Draw.m_Bottom < _Top || Draw.m_Top >= _Bottom)
                break;
            const COutput& Output = m_Outputs[Draw.m_uOutput];
            switch (Draw.m_Type)
            {
            case PrimitiveType::PointList:
                for (uint32_t i = 0; i < Draw.m_uCount; ++i)
                    Rasterizer.DrawPoint(Output.m_ClipVertices[Draw.m_uFirst + i]);
                break;
            case PrimitiveType::LineList:
            case PrimitiveType::LineStrip:
                for (uint32_t i = 0; i + 1 < Draw.m_uCount; i += 2)
                    Rasterizer.DrawLine(Output.m_ClipVertices[Draw.m_uFirst + i], Output.m_ClipVertices[Draw.m_uFirst + i + 1]);
                break;
            default:
                for (uint32_t i = 0; i < Draw.m_uCount; ++i)
                {
                    const CTriangle& Triangle = Output.m_Triangles[Draw.m_uFirst + i];
                    if (Triangle.m_Bottom < _Top || Triangle.m_Top >= _Bottom)
                        continue;
                    Rasterizer.RasterTriangle(&Triangle.m_V[0], &Triangle.m_V[1], &Triangle.m_V[2], Triangle.m_bOddWinding);
                }
                break;
            }
            break;
        }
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
        }
    }
}

void CTileRenderer::StartWorkers()
{
    if (!m_Workers.empty() || m_uThreads <= 1)
        return;
    // New workers wait for the next generation, not one already run.
    for (uint32_t i = 1; i < m_uThreads; ++i)
        m_Workers.emplace_back([this, i, uSeen = m_uWakeGeneration] { WorkerLoop(i, uSeen); });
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

void CTileRenderer::WorkerLoop(uint32_t _uOutput, uint32_t _uSeen)
{
    uint32_t uSeen = _uSeen;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> Lock(m_Mutex);
            m_Wake.wait(Lock, [&] { return m_bQuit || m_uWakeGeneration != uSeen; });
            if (m_bQuit)
                return;
            uSeen = m_uWakeGeneration;
        }
        TakeItems(uSeen, _uOutput);
    }
}
} // namespace Platform::D3D9
