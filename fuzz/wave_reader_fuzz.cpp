// Feeds arbitrary bytes to the Wave decoder, as a sound held in memory and as
// a streamed one: the header is read, then the samples are pulled block by
// block, rewound once as a looping track does, and pulled again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/WaveDecoder.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
uint32_t PullAll(Base::CStreamReader& _reader, Engine::CSoundInfo& _Info)
{
    uint32_t uTotal = 0;
    for (;;)
    {
        Base::CBuffer Block;
        const uint32_t uCount = Engine::CWaveDecoder::GetInstance().Decode(Block, 1000, _reader, _Info);
        if (uCount > 1000 || Block.GetSize() != uCount)
            __builtin_trap();
        if (uCount == 0)
            return uTotal;
        uTotal += uCount;
    }
}

void Play(Base::CStreamReader& _HeaderReader, Base::CStreamReader& _TrackReader)
{
    std::unique_ptr<Engine::CSoundInfo> pInfo;
    if (!Engine::CWaveDecoder::GetInstance().ReadHeader(_HeaderReader, pInfo))
        return;
    const uint32_t uFirst = PullAll(_TrackReader, *pInfo);
    _TrackReader.SetPosition(0);
    // The samples, and only those, every time round.
    if (uFirst != pInfo->m_DataSize || PullAll(_TrackReader, *pInfo) != uFirst)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CBuffer Data(_pData, _Size);
    {
        Base::CStreamReader HeaderReader(&Data);
        Base::CStreamReader TrackReader(&Data);
        Play(HeaderReader, TrackReader);
    }
    Base::CMemoryStream Stream(Data);
    Base::CStreamReader HeaderReader(&Stream);
    Base::CStreamReader TrackReader(&Stream);
    Play(HeaderReader, TrackReader);
    return 0;
}
