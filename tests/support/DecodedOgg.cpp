/*
 * Turns an Ogg file in memory into 16-bit samples, using one reader for both header and sound.
 */
#include "tests/support/DecodedOgg.h"

#include <cstring>
#include <memory>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/OggDecoder.h"

namespace TestSupport
{
std::vector<int16_t> DecodeOgg(const void* _pFile, size_t _uSize)
{
    Base::CBuffer File(_pFile, _uSize);
    Base::CStreamReader Reader(&File);
    std::unique_ptr<Engine::CSoundInfo> pInfo;
    std::vector<int16_t> Samples;
    if (!Engine::COggDecoder::GetInstance().ReadHeader(Reader, pInfo))
        return Samples;
    // Decoding starts at the file's first byte, not where ReadHeader left the reader.
    Reader.SetPosition(0);
    Base::CBuffer Pcm;
    while (Engine::COggDecoder::GetInstance().Decode(Pcm, 65536, Reader, *pInfo) != 0)
    {
    }
    // Two bytes a sample: 9 bytes give 4 samples, the odd byte dropped.
    Samples.resize(Pcm.GetSize() / 2);
    if (!Samples.empty())
        std::memcpy(Samples.data(), Pcm.GetData(), Samples.size() * 2);
    return Samples;
}
} // namespace TestSupport
