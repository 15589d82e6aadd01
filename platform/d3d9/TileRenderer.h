// The device's drawing, deferred and spread over the cores the process may
// use: draws, clears and state changes are recorded in submission order (a
// draw with a copy of the vertices and indices it reads), and run when their
// result is needed. Running takes two steps, each shared among the threads:
// the vertices of the draws are transformed, their primitives clipped and
// mapped to the screen; then the target is cut into bands of rows, and each
// band runs every recorded command in order, clipped to its rows. Every
// step's result is the same whoever does it, so the picture is bit-identical
// whatever the number of threads. Nothing outside the device sees the worker
// threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Types.h"
#include "platform/d3d9/VertexDeclaration.h"

namespace Platform::D3D9
{
// What a draw reads, as the device checked it: the vertices from the one the
// smallest index names, and 16-bit indices (stored as they come, unaligned).
struct CDrawCall
{
    PrimitiveType m_Type = PrimitiveType::TriangleList;
    uint32_t m_uPrimitives = 0;
    CMatrix m_Transform = {};
    CVertexLayout m_Layout;
    uint32_t m_uStride = 0;
    const uint8_t* m_pVertices = nullptr;
    uint32_t m_uVertexCount = 0;
    const uint8_t* m_pIndices = nullptr;
    uint32_t m_uIndexCount = 0;
    uint32_t m_uMinIndex = 0;
};

class CTileRenderer final : public IPendingWork
{
public:
    // The number of threads comes from OSTRAVEL_DEVICE_THREADS when it holds a
    // number from 1 up, else from the cores the process may use.
    CTileRenderer();
    ~CTileRenderer();
    CTileRenderer(const CTileRenderer&) = delete;
    CTileRenderer& operator=(const CTileRenderer&) = delete;

    // 0 picks the default above. Finishes what is queued first.
    void SetThreadCount(uint32_t _uThreads);
    uint32_t GetThreadCount() const { return m_uThreads; }
    // The bands the last queue run was cut into: 1 when the calling thread
    // drew it alone.
    uint32_t GetLastBandCount() const { return m_uLastBands; }

    // How spans are shaded; the picture is the same on every path. Finishes
    // what is queued first.
    void SetShadingPath(ShadingPath _Path);
    ShadingPath GetShadingPath() const { return m_Path; }

    // Recording. Draws use the state set last; the call's vertices and
    // indices are copied.
    void SetState(const CPipelineState& _State);
    void AddDraw(const CDrawCall& _Call);
    // _Rect is already clipped to the target.
    void AddFill(CSurface* _pTarget, const CRect& _Rect, uint32_t _uColor);

    // Runs everything recorded and waits for it.
    void Finish() override;
    // The same, and hands rows 0 to _Rows of every surface to _pDone once no
    // command changes them any more: a band's rows on the thread that drew
    // the band, as soon as it is drawn (so that work on them is shared out
    // too), the rows no band covers on the calling thread before it returns.
    // Every row is handed over once; _pDone must touch those rows alone.
    using RowsDone = void (*)(void* _pContext, int32_t _Top, int32_t _Bottom);
    void FinishRows(int32_t _Rows, RowsDone _pDone, void* _pContext);

private:
    enum class Kind : uint8_t
    {
        State,
        Draw,
        Fill,
    };
    struct CCommand
    {
        Kind m_Kind;
        // Into the state, draw or fill list.
        uint32_t m_uIndex;
    };
    struct CDraw
    {
        PrimitiveType m_Type;
        uint32_t m_uPrimitives;
        uint32_t m_uState;
        CMatrix m_Transform;
        CVertexLayout m_Layout;
        uint32_t m_uStride;
        size_t m_uVertexBytes; // into m_VertexBytes
        uint32_t m_uVertexCount;
        size_t m_uIndices; // into m_IndexBytes
        uint32_t m_uIndexCount;
        uint32_t m_uMinIndex;
        // Made by the first step: the primitives on the screen, in the
        // output of the thread that made them, and the rows they may touch
        // (none when top is below bottom).
        uint32_t m_uOutput;
        uint32_t m_uFirst, m_uCount;
        int32_t m_Top, m_Bottom;
        uint64_t m_uArea; // about how many pixels
    };
    // A triangle on the screen and the rows a pixel centre of it can lie on,
    // with a row to spare either side for the snapping of vertices.
    struct CTriangle
    {
        CRasterizer::CScreenVertex m_V[3];
        int32_t m_Top, m_Bottom;
        bool m_bOddWinding;
    };
    // What one thread makes in the first step. Lines and points keep their
    // clip-space vertices, which each band clips itself.
    struct COutput
    {
        std::vector<CTriangle> m_Triangles;
        std::vector<CClipVertex> m_ClipVertices;
        std::vector<CClipVertex> m_Transformed;
        CRasterizer m_Clipper;
        uint32_t m_uClipperState = UINT32_MAX;
    };
    struct CFill
    {
        CSurface* m_pTarget;
        CRect m_Rect;
        uint32_t m_uColor;
    };
    enum Use : uint32_t
    {
        Sampled = 1,
        Drawn = 2,
    };
    enum class Phase : uint8_t
    {
        Primitives,
        Bands,
    };

    // Marks a surface as used by the queue, finishing the queue first when
    // the new use would see the result of an earlier one.
    void Use(CSurface* _pSurface, uint32_t _uUse);
    void Clear();
    // Runs the items of a phase on every thread (or on the calling one
    // alone) and waits for them.
    void RunPhase(Phase _Phase, uint32_t _uItems, bool _bShared);
    // Takes items of the run announced as _uGeneration until none are left.
    void TakeItems(uint32_t _uGeneration, uint32_t _uOutput);
    // _uOutput: the thread's own output.
    void RunItem(Phase _Phase, uint32_t _uItem, uint32_t _uOutput);
    void MakePrimitives(CDraw& _Draw, COutput& _Output);
    void RunBand(int32_t _Top, int32_t _Bottom);
    void StartWorkers();
    void StopWorkers();
    void WorkerLoop(uint32_t _uOutput, uint32_t _uSeen);

    uint32_t m_uThreads = 1;
    ShadingPath m_Path = GetDefaultShadingPath();
    std::vector<CCommand> m_Commands;
    std::vector<CPipelineState> m_States;
    std::vector<CDraw> m_Draws;
    std::vector<uint8_t> m_VertexBytes, m_IndexBytes;
    std::vector<CFill> m_Fills;
    std::vector<CSurface*> m_Surfaces; // each holds a reference while marked
    std::vector<COutput> m_Outputs;   // one for each thread
    // The draws the first step hands out at a time: about the same work.
    std::vector<uint32_t> m_ChunkStarts;
    uint64_t m_uPrimitives = 0; // recorded, summed
    bool m_bHasState = false;
    // A draw that samples its own target reads rows other bands write: the
    // queue then runs as one band, in one thread.
    bool m_bOneBand = false;
    int32_t m_Bottom = 0; // below the lowest row any command touches
    uint64_t m_uArea = 0;  // pixels the commands may touch, summed
    bool m_bFinishing = false;
    // Of the run in progress: see FinishRows.
    RowsDone m_pRowsDone = nullptr;
    void* m_pRowsContext = nullptr;
    int32_t m_RowsWanted = 0;

    // Workers (all but the calling thread) wait to be told of a new run,
    // then take its items (chunks of draws, or bands) until none are left.
    // The next item to take goes with the run's number, so a worker waking
    // late takes nothing from a later run it was not told of.
    std::vector<std::thread> m_Workers;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    uint32_t m_uGeneration = 0;     // of the calling thread
    uint32_t m_uWakeGeneration = 0; // under the lock
    bool m_bQuit = false;
    std::atomic<uint64_t> m_Next{0}; // run << 32 | next item
    std::atomic<Phase> m_Phase{Phase::Bands};
    std::atomic<uint32_t> m_uItems{0}, m_uCompleted{0};
    int32_t m_BandCount = 0, m_BandHeight = 0;
    uint32_t m_uLastBands = 0;
};
} // namespace Platform::D3D9
