/*
 * Draws a square icon of the requested size from a picture laid out on a 64 by 64 grid.
 * MakeProgramIcon maps sample points of each pixel onto that grid, and Sample colours a point by
 * layering shapes from back to front. A shape is a signed distance, which Paint turns into fill,
 * outline or no change. The averaged samples are packed into one 32-bit value per pixel.
 */
#include "platform/sdl/ProgramIcon.h"

#include <algorithm>
#include <cmath>

namespace Platform::SDL
{
namespace
{
struct SColour
{
    float r, g, b, a;
};

constexpr SColour kOutline = {0.12f, 0.14f, 0.12f, 1.0f};
constexpr SColour kSky = {0.55f, 0.80f, 0.93f, 1.0f};
constexpr SColour kGrass = {0.36f, 0.66f, 0.29f, 1.0f};
constexpr SColour kPath = {0.62f, 0.45f, 0.27f, 1.0f};
constexpr SColour kStone = {0.66f, 0.69f, 0.73f, 1.0f};
constexpr SColour kStoneShade = {0.50f, 0.53f, 0.58f, 1.0f};
constexpr SColour kSaucer = {0.85f, 0.25f, 0.75f, 1.0f};
constexpr SColour kDome = {0.55f, 0.95f, 0.35f, 1.0f};

// Signed distances in units of the 64-pixel design grid: negative inside.
float RoundedBox(float _x, float _y, float _cx, float _cy, float _hw, float _hh, float _r)
{
    // The half sizes include the rounding. For the icon's frame at x 1, y 32, qx is 11 and qy is
    // -20, so the result is 11 + 0 - 11 = 0, exactly on the edge.
    const float qx = std::fabs(_x - _cx) - _hw + _r;
    const float qy = std::fabs(_y - _cy) - _hh + _r;
    const float Outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return Outside + std::min(std::max(qx, qy), 0.0f) - _r;
}

float Ellipse(float _x, float _y, float _cx, float _cy, float _rx, float _ry)
{
    // Exact only for a circle: k is 1 on the rim and is scaled by the smaller radius. On a 12 by 4
    // ellipse a 1.5 outline is 1.5 thick at the top but 4.5 at the tips.
    const float k = std::hypot((_x - _cx) / _rx, (_y - _cy) / _ry);
    return (k - 1.0f) * std::min(_rx, _ry);
}

// A shape filled with its colour inside a dark outline of the given width.
void Paint(SColour& _Colour, float _fDistance, const SColour& _Fill, float _fOutline = 1.5f)
{
    if (_fDistance < -_fOutline)
        _Colour = _Fill;
    else if (_fDistance < 0.0f)
        _Colour = kOutline;
}

SColour Sample(float _x, float _y)
{
    SColour Colour = {0.0f, 0.0f, 0.0f, 0.0f};
    const float Frame = RoundedBox(_x, _y, 32.0f, 32.0f, 31.0f, 31.0f, 11.0f);
    if (Frame >= 0.0f)
        return Colour;
    Colour = _y < 40.0f ? kSky : kGrass;
    // The path the aliens take, across the pasture.
    if (_y >= 40.0f && std::fabs((_x - 8.0f) * 0.35f - (_y - 40.0f)) < 3.0f)
        Colour = kPath;

    // The tower: a barrel aimed at the sky, three battlements, a body with a
    // shaded side, and its door.
    Paint(Colour, RoundedBox(_x, _y, 40.0f, 31.0f, 9.0f, 2.5f, 1.0f), kStoneShade);
    for (float cx : {17.0f, 24.0f, 31.0f})
        Paint(Colour, RoundedBox(_x, _y, cx, 27.0f, 2.8f, 3.5f, 0.6f), kStone);
    // Painted after the battlements, so its top edge at y 29 hides their feet, which reach down to
    // 30.5.
    Paint(Colour, RoundedBox(_x, _y, 24.0f, 42.0f, 10.0f, 13.0f, 1.5f), _x > 28.5f ? kStoneShade : kStone);
    if (RoundedBox(_x, _y, 24.0f, 51.0f, 3.0f, 5.0f, 2.9f) < 0.0f)
        Colour = kOutline;

    // The saucer over them.
    Paint(Colour, Ellipse(_x, _y, 47.0f, 12.0f, 5.0f, 5.0f), kDome);
    Paint(Colour, Ellipse(_x, _y, 47.0f, 15.0f, 12.0f, 4.0f), kSaucer);

    // Passing the current colour as the fill keeps the picture and adds only the border, last,
    // over whatever reaches it.
    Paint(Colour, Frame, Colour, 2.0f);
    return Colour;
}

uint8_t ToByte(float _f)
{
    return static_cast<uint8_t>(std::lround(std::clamp(_f, 0.0f, 1.0f) * 255.0f));
}
} // namespace

std::vector<uint32_t> MakeProgramIcon(int32_t _iSize)
{
    std::vector<uint32_t> Pixels;
    if (_iSize <= 0)
        return Pixels;
    Pixels.resize(size_t(_iSize) * size_t(_iSize));
    // Four by four samples a pixel smooth the edges.
    constexpr int kSamples = 4;
    const float fScale = 64.0f / float(_iSize);
    for (int32_t y = 0; y < _iSize; ++y)
    {
        for (int32_t x = 0; x < _iSize; ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const SColour c = Sample((float(x) + (float(sx) + 0.5f) / kSamples) * fScale,
                                             (float(y) + (float(sy) + 0.5f) / kSamples) * fScale);
                    // Weighted by alpha, so the black of transparent samples does not darken the
                    // rounded corners.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const float fCount = float(kSamples * kSamples);
            const float fAlpha = a / fCount;
            // Undoes that weighting: with 4 of 16 samples covered, alpha is 0.25 but the colour
            // keeps its full strength. A fully transparent pixel must not divide by zero.
            const float fInverse = a > 0.0f ? 1.0f / a : 0.0f;
            Pixels[size_t(y) * size_t(_iSize) + size_t(x)] =
                (uint32_t(ToByte(fAlpha)) << 24) | (uint32_t(ToByte(r * fInverse)) << 16) |
                (uint32_t(ToByte(g * fInverse)) << 8) | uint32_t(ToByte(b * fInverse));
        }
    }
    return Pixels;
}
} // namespace Platform::SDL
