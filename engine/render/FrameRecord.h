// Everything a frame hands the back end that decides its picture, written
// down as bytes: the targets in the order they are flushed, their rectangles
// and clear colours, every draw record with what its material shows, the
// geometry the pages hold, the back buffer's size and the count of texture
// pixel changes. Two frames whose records are equal draw the same picture,
// so a renderer may keep the last one on screen instead of drawing it again.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine
{
class CRenderer;

class CFrameRecord
{
public:
    // Writes the renderer's frame down as it stands before its targets are
    // flushed; true when it equals the frame written down the time before.
    bool Update(const CRenderer& _Renderer);
    // The next Update finds no equal: after a picture that was lost or
    // never shown.
    void Forget() { m_bHasLast = false; }

private:
    std::vector<uint8_t> m_Current;
    std::vector<uint8_t> m_Last;
    bool m_bHasLast = false;
};
} // namespace Engine
