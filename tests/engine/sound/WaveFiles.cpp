/*
 * Builds test sounds in memory: one function computes interleaved samples, the other wraps such
 * samples in a RIFF file whose numbers all go through the little-endian writers.
 */
#include "tests/engine/sound/WaveFiles.h"

#include <cmath>

namespace TestWave
{
namespace
{
// Low byte first, so 0x1234 is appended as 34 12.
void Put16(std::string& _strOut, uint16_t _Value)
{
    _strOut += char(_Value & 0xFF);
    _strOut += char(_Value >> 8);
}

void Put32(std::string& _strOut, uint32_t _Value)
{
    Put16(_strOut, uint16_t(_Value & 0xFFFF));
    Put16(_strOut, uint16_t(_Value >> 16));
}
} // namespace

std::vector<int16_t> MakeSine(uint16_t _Channels, uint32_t _Rate, uint32_t _Frames, int16_t _Amplitude)
{
    std::vector<int16_t> Samples;
    Samples.reserve(size_t(_Frames) * _Channels);
    for (uint32_t Frame = 0; Frame < _Frames; ++Frame)
    {
        for (uint16_t Channel = 0; Channel < _Channels; ++Channel)
        {
            // Channel 0 sounds at 330 Hz, channel 1 at 660 Hz.
            const double dPhase = 2.0 * M_PI * 330.0 * (Channel + 1) * Frame / _Rate;
            Samples.push_back(int16_t(std::lround(_Amplitude * std::sin(dPhase))));
        }
    }
    return Samples;
}

std::string MakeWave(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits, const std::vector<int16_t>& _Samples,
                     bool _bTrailingChunk)
{
    std::string strData;
    for (int16_t Sample : _Samples)
    {
        // 8-bit Wave samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767
        // becomes 255.
        if (_Bits == 8)
            strData += char(uint8_t((Sample >> 8) + 128));
        else
            Put16(strData, uint16_t(Sample));
    }
    // The length is given because the literal holds zero bytes, which would otherwise end it
    // early.
    const std::string strTrailer = _bTrailingChunk ? std::string("LIST\x04\0\0\0abcd", 12) : std::string();
    const uint16_t BlockAlign = uint16_t(_Channels * _Bits / 8);
    std::string strFile = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data header.
    Put32(strFile, uint32_t(4 + 24 + 8 + strData.size() + strTrailer.size()));
    strFile += "WAVEfmt ";
    Put32(strFile, 16);
    Put16(strFile, 1);
    Put16(strFile, _Channels);
    Put32(strFile, _Rate);
    Put32(strFile, _Rate * BlockAlign);
    Put16(strFile, BlockAlign);
    Put16(strFile, _Bits);
    strFile += "data";
    Put32(strFile, uint32_t(strData.size()));
    return strFile + strData + strTrailer;
}

} // namespace TestWave
