// The device's drawing, deferred and spread over the machine's cores: draws,
// clears and state changes are recorded in submission order (vertices already
// clipped and mapped to the screen), and run when their result is needed. The
// target is cut into bands of rows; each band runs every recorded command in
// order, clipped to its rows, so the picture is bit-identical whatever the
// number of threads. Nothing outside the device sees the worker threads.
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

namespace Platform::D3D9
{
class CTileRenderer final : public IPendingWork
{
public:
    // The number of threads comes from OSTRAVEL_DEVICE_THREADS when it holds a
    // number from 1 up, else from the machine's cores.
    CTileRenderer();
    ~CTileRenderer();
    CTileRenderer(const CTileRenderer&) = delete;
    CTileRenderer& operator=(const CTileRenderer&) = delete;

    // 0 picks the machine's cores. Finishes what is queued first.
    void SetThreadCount(uint32_t _uThreads);
    uint32_t GetThreadCount() const { return m_uThreads; }
    // The bands the last queue run was cut into: 1 when the calling thread
    // drew it alone.
    uint32_t GetLastBandCount() const { return m_uLastBands; }

    // How spans are shaded; the picture is the same on every path. Finishes
    // what is queued first.
    void SetShadingPath(ShadingPath _Path);
    ShadingPath GetShadingPath() const { return m_Path; }

    // Recording. Primitives use the state set last.
    void SetState(const CPipelineState& _State);
    void AddTriangle(const CClipVertex& _A, const CClipVertex& _B, const CClipVertex& _C, bool _bOddWinding);
    void AddLine(const CClipVertex& _A, const CClipVertex& _B);
    void AddPoint(const CClipVertex& _A);
    // _Rect is already clipped to the target.
    void AddFill(CSurface* _pTarget, const CRect& _Rect, uint32_t _uColor);

    // Runs everything recorded and waits for it.
    void Finish() override;

private:
    enum class Kind : uint8_t
    {
        State,
        Triangle,
        Line,
        Point,
        Fill,
    };
    struct CCommand
    {
        Kind m_Kind;
        bool m_bOddWinding;
        // Rows the command may touch, both inclusive.
        int32_t m_Top, m_Bottom;
        // Into the state, screen vertex, clip vertex or fill list.
        uint32_t m_uIndex;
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

    // Marks a surface as used by the queue, finishing the queue first when
    // the new use would see the result of an earlier one.
    void Use(CSurface* _pSurface, uint32_t _uUse);
    // _uArea: about how many pixels the command may touch.
    void Push(Kind _Kind, int32_t _Top, int32_t _Bottom, uint32_t _uIndex, uint64_t _uArea,
              bool _bOddWinding = false);
    void Clear();
    void RunBands();
    void RunBand(int32_t _Top, int32_t _Bottom);
    void StartWorkers();
    void StopWorkers();
    void WorkerLoop(uint64_t _uSeen);

    uint32_t m_uThreads = 1;
    ShadingPath m_Path = GetDefaultShadingPath();
    std::vector<CCommand> m_Commands;
    std::vector<CPipelineState> m_States;
    std::vector<CRasterizer::CScreenVertex> m_ScreenVertices;
    std::vector<CClipVertex> m_ClipVertices;
    std::vector<CFill> m_Fills;
    std::vector<CSurface*> m_Surfaces; // each holds a reference while marked
    bool m_bHasState = false;
    // A draw that samples its own target reads rows other bands write: the
    // queue then runs as one band, in one thread.
    bool m_bOneBand = false;
    int32_t m_Bottom = 0; // below the lowest row any command touches
    uint64_t m_uArea = 0;  // pixels the commands may touch, summed
    // Clips and maps primitives to the screen while recording.
    CRasterizer m_Front;
    bool m_bFinishing = false;

    // Workers (all but the calling thread) wait for a new generation of work,
    // take bands until none are left, and report back.
    std::vector<std::thread> m_Workers;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    uint64_t m_uGeneration = 0;
    uint32_t m_uBusy = 0;
    bool m_bQuit = false;
    std::atomic<int32_t> m_NextBand{0};
    int32_t m_BandCount = 0, m_BandHeight = 0;
    uint32_t m_uLastBands = 0;
};
} // namespace Platform::D3D9
