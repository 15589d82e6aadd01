// Feeds arbitrary bytes to the Ogg Vorbis decoder, held in memory and
// streamed: the header is read, then the samples are pulled block by block,
// rewound once as a looping track does, and pulled again. Every block is at
// most what was asked for, and a sound that decodes is one a card plays.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/OggDecoder.h"
#include "engine/resources/decoders/SoundInfo.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(65536)

namespace
{
// Silence compresses far: a bound keeps one input from decoding for minutes.
constexpr uint32_t kMostPulled = 32u << 20;

void PullAll(Base::CStreamReader& _Reader, Engine::CSoundInfo& _Info)
{
    uint32_t uTotal = 0;
    while (uTotal < kMostPulled)
    {
        Base::CBuffer Block;
        const uint32_t uCount = Engine::COggDecoder::GetInstance().Decode(Block, 4096, _Reader, _Info);
        if (uCount > 4096 || Block.GetSize() != uCount)
            __builtin_trap();
        if (uCount == 0)
            return;
        uTotal += uCount;
    }
}

void Play(Base::CStreamReader& _Reader)
{
    std::unique_ptr<Engine::CSoundInfo> pInfo;
    if (!Engine::COggDecoder::GetInstance().ReadHeader(_Reader, pInfo))
        return;
    if (pInfo == nullptr || !pInfo->IsPlayable())
        __builtin_trap();
    PullAll(_Reader, *pInfo);
    _Reader.SetPosition(0);
    PullAll(_Reader, *pInfo);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CBuffer Data(_pData, _Size);
    {
        Base::CStreamReader Reader(&Data);
        Play(Reader);
    }
    Base::CMemoryStream Stream(Data);
    Base::CStreamReader Reader(&Stream);
    Play(Reader);
    return 0;
}
