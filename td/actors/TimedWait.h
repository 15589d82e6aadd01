// How long an actor may wait for something a data file times: an animation
// playing out, a fuse, an activation. A file may say one lasts for ages (or
// give no number at all), and an actor waiting for good would keep its
// tile, its cow or its assault for the rest of the field: every such wait is
// cut to one bound, far above what the game's own data asks for.
#pragma once

namespace TD
{
// Seconds.
inline constexpr float LongestTimedWait = 30.0f;

// _fSeconds, no longer than LongestTimedWait; no number at all is taken as
// that.
constexpr float BoundedWait(float _fSeconds)
{
    return _fSeconds <= LongestTimedWait ? _fSeconds : LongestTimedWait;
}
} // namespace TD
