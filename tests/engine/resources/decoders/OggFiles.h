// Encodes short Ogg Vorbis files for the decoder tests with libvorbisenc, at
// test time and with a fixed stream serial: no encoded file is committed.
#pragma once

#include <cstdint>
#include <vector>

namespace TestOgg
{
// A sine of the given amplitude (0..1) on every channel, frequency rising
// with the channel index. Pages hold about 1 KiB, so that a short file has
// enough of them to lose or damage one. Links of a chained stream need
// serials of their own.
std::vector<uint8_t> EncodeSine(int _Channels, long _Rate, long _Frames, float _fAmplitude, int _iSerial = 0x5eed);
} // namespace TestOgg
