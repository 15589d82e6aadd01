// Everything a frame hands the back end that decides its picture, written
// down: the targets in the order they are flushed, their rectangles and clear
// colours, the render textures with every draw and the geometry it reads, the
// back buffer's size and the count of texture pixel changes; and the draws
// into the window, one by one, each with what it shows and the part of the
// window it can reach. Compared with the last frame written, it tells whether
// the picture is the same, differs only inside a few rectangles of the window
// (the draws that came, went or changed there), or has to be drawn whole.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace Engine
{
class CRenderer;

class CFrameRecord
{
public:
    enum class Change
    {
        None,
        Part,
        Whole,
    };
    // More rectangles are joined into fewer: each costs a pass over the draws.
    static constexpr size_t MostAreas = 8;

    // Writes the renderer's frame down as it stands before its targets are
    // flushed and compares it with the frame written the time before. Part:
    // the window's picture differs from the last one only inside the
    // rectangles GetChangedAreas gives, which are apart from each other.
    Change Update(const CRenderer& _Renderer);
    // The next Update finds no equal: after a picture that was lost or
    // never shown.
    void Forget();

    // After Part: where the picture changed, in back-buffer pixels.
    const std::vector<CPixelRect>& GetChangedAreas() const { return m_ChangedAreas; }
    // Of the frame written last, the back-buffer pixels each record of the
    // viewport (by its index among the renderer's viewports) can reach, in
    // the order of its records; empty for a record that draws nothing.
    const std::vector<CPixelRect>& GetDrawAreas(size_t _uViewport) const;

private:
    struct SDraw
    {
        uint64_t m_uHash = 0;
        uint32_t m_uViewport = 0;
        // Among the viewport's records.
        uint32_t m_uIndex = 0;
        uint32_t m_uOffset = 0;
        uint32_t m_uSize = 0;
    };
    struct SFrame
    {
        // What, when it differs, changes the picture everywhere.
        std::vector<uint8_t> m_Head;
        // The draws into the window, viewport after viewport.
        std::vector<SDraw> m_Draws;
        // What each draw shows, the draws one after the other.
        std::vector<uint8_t> m_Bytes;
        // Per viewport, per record: the pixels it can reach.
        std::vector<std::vector<CPixelRect>> m_Areas;
        // (hash, draw index), sorted: where a draw may appear again.
        std::vector<std::pair<uint64_t, uint32_t>> m_ByHash;
    };

    static void Write(const CRenderer& _Renderer, SFrame& _Frame);
    static bool IsSame(const SFrame& _A, size_t _uA, const SFrame& _B, size_t _uB);
    // The first draw of _In at or after _uFrom equal to draw _uDraw of _Of;
    // the draw count of _In when there is none.
    static size_t FindNext(const SFrame& _In, size_t _uFrom, const SFrame& _Of, size_t _uDraw);
    // The areas of the draws that do not appear in the same order in both
    // frames.
    void Compare(const SFrame& _Last, const SFrame& _Current);

    SFrame m_Frames[2];
    size_t m_uCurrent = 0;
    bool m_bHasLast = false;
    std::vector<CPixelRect> m_ChangedAreas;
};
} // namespace Engine
