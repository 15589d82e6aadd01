// Wave files written in code for the sound tests and the sound benchmark: no
// sound file is committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestWave
{
// Interleaved 16-bit samples of a sine, the channels at different pitches.
std::vector<int16_t> MakeSine(uint16_t _Channels, uint32_t _Rate, uint32_t _Frames, int16_t _Amplitude);
// A canonical PCM Wave file of the samples (8-bit files keep the high byte);
// a trailing chunk after the data when asked.
std::string MakeWave(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits, const std::vector<int16_t>& _Samples,
                     bool _bTrailingChunk = false);
} // namespace TestWave
