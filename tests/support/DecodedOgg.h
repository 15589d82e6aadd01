// The PCM that the engine's own decoder makes of a whole Ogg Vorbis file, as
// the sound tests compare it with what the device played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport
{
// Empty when the header is refused.
std::vector<int16_t> DecodeOgg(const void* _pFile, size_t _uSize);
} // namespace TestSupport
