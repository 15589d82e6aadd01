#include "engine/resources/decoders/OggDecoder.h"

#include <cstdio>
#include <limits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/OggSoundInfo.h"

namespace Engine
{
namespace
{
// A damaged stream can report holes; more than this many in one call stops it.
constexpr int MaxHolesPerDecode = 64;

Base::CStreamReader& ReaderOf(void* _pSource)
{
    return *static_cast<COggSoundInfo*>(_pSource)->m_pReader;
}

size_t ReadCallback(void* _pBuffer, size_t _Size, size_t _Count, void* _pSource)
{
    if (_Size == 0 || _Count == 0)
        return 0;
    const size_t Wanted = std::min<size_t>(_Size * _Count, std::numeric_limits<uint32_t>::max() / 2);
    return ReaderOf(_pSource).ReadBytes(_pBuffer, uint32_t(Wanted)) / _Size;
}

// Positions are 32-bit. A position outside the data is refused with -1, as
// vorbisfile expects of a failed seek.
int SeekCallback(void* _pSource, ogg_int64_t _Offset, int _Whence)
{
    Base::CStreamReader& reader = ReaderOf(_pSource);
    const int64_t End = int64_t(reader.GetPosition()) + reader.GetRemaining();
    int64_t Target = 0;
    switch (_Whence)
    {
    case SEEK_SET:
        Target = _Offset;
        break;
    case SEEK_CUR:
        Target = int64_t(reader.GetPosition()) + _Offset;
        break;
    case SEEK_END:
        Target = End + _Offset;
        break;
    default:
        BASE_ASSERT_MSG(0, "Unknown seek origin");
        return -1;
    }
    if (Target < 0 || Target > End)
        return -1;
    reader.SetPosition(uint32_t(Target));
    return reader.GetPosition() == uint32_t(Target) ? 0 : -1;
}

// The reader belongs to whoever made it.
int CloseCallback(void*)
{
    return 1;
}

long TellCallback(void* _pSource)
{
    return long(ReaderOf(_pSource).GetPosition());
}

bool SameFormat(const vorbis_info* _pLink, const CSoundInfo& _Info)
{
    return _pLink != nullptr && _pLink->channels == _Info.m_Channels && _pLink->rate == long(_Info.m_SampleRate);
}

const ov_callbacks s_Callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

bool Refuse(SSoundProblem* _pProblem, const char* _szMessage)
{
    if (_pProblem != nullptr)
        *_pProblem = SSoundProblem{"0", _szMessage};
    else
        Base::AssertMsg(false, "0", _szMessage, "", 0);
    return false;
}
} // namespace

COggDecoder& COggDecoder::GetInstance()
{
    static COggDecoder s_Instance;
    return s_Instance;
}

bool COggDecoder::ReadHeader(Base::CStreamReader& _reader, std::unique_ptr<CSoundInfo>& _pInfo,
                             SSoundProblem* _pProblem)
{
    _pInfo.reset();
    auto pInfo = std::make_unique<COggSoundInfo>();
    pInfo->m_pReader = &_reader;
    // A failed open leaves the state cleared: there is nothing to clear later.
    if (ov_open_callbacks(pInfo.get(), pInfo->m_pVorbisFile.get(), nullptr, 0, s_Callbacks) < 0)
    {
        return Refuse(_pProblem, "cannot read OGG header");
    }
    pInfo->m_bOpen = true;

    const vorbis_info* pVorbisInfo = ov_info(pInfo->m_pVorbisFile.get(), -1);
    if (pVorbisInfo == nullptr || pVorbisInfo->channels <= 0 || pVorbisInfo->channels > CSoundInfo::kMaxChannels ||
        pVorbisInfo->rate <= 0 || pVorbisInfo->rate > long(CSoundInfo::kMaxSampleRate))
    {
        return Refuse(_pProblem, "OGG format is not one a sound card plays");
    }
    pInfo->m_Channels = uint16_t(pVorbisInfo->channels);
    pInfo->m_SampleRate = uint32_t(pVorbisInfo->rate);
    pInfo->m_BitsPerSample = 16;
    pInfo->m_BlockAlign = uint16_t(pInfo->m_Channels * 2);
    pInfo->m_ByteRate = pInfo->m_SampleRate * pInfo->m_BlockAlign;
    if (!pInfo->IsPlayable())
    {
        return Refuse(_pProblem, "OGG format is not one a sound card plays");
    }
    // Every link of a chained stream must play as the first one does: the
    // tracks build their buffers once from this description.
    for (long Link = 1; Link < ov_streams(pInfo->m_pVorbisFile.get()); ++Link)
    {
        if (!SameFormat(ov_info(pInfo->m_pVorbisFile.get(), Link), *pInfo))
        {
            return Refuse(_pProblem, "chained OGG stream changes its format");
        }
    }
    _pInfo = std::move(pInfo);
    return true;
}

uint32_t COggDecoder::Decode(Base::CBuffer& _OutBuffer, uint32_t _uSize, Base::CStreamReader& _reader,
                             CSoundInfo& _Info)
{
    COggSoundInfo* pInfo = Base::DynamicCast<COggSoundInfo>(&_Info, true);
    if (!pInfo->m_bOpen)
        return 0;
    OggVorbis_File* pFile = pInfo->m_pVorbisFile.get();
    pInfo->m_pReader = &_reader;

    // A new reader, or one rewound to loop, starts behind what Vorbis has
    // consumed: move the decoder back to it.
    if (ov_raw_tell(pFile) > ogg_int64_t(_reader.GetPosition()))
        ov_raw_seek(pFile, _reader.GetPosition());

    const size_t Start = _OutBuffer.GetSize();
    _OutBuffer.Resize(Start + _uSize);
    char* pOut = reinterpret_cast<char*>(_OutBuffer.GetData() + Start);
    uint32_t uDone = 0;
    int Holes = 0;
    while (uDone < _uSize)
    {
        const int Wanted = int(std::min<uint32_t>(_uSize - uDone, std::numeric_limits<int>::max()));
        int Stream = 0;
        const long Read = ov_read(pFile, pOut + uDone, Wanted, 0, 2, 1, &Stream);
        if (Read == 0)
            break;
        if (Read > 0 && !SameFormat(ov_info(pFile, Stream), *pInfo))
        {
            // A link that the header could not see (an unseekable stream)
            // plays in another format: the sound ends where it begins.
            BASE_ASSERT_MSG(0, "chained OGG stream changes its format");
            break;
        }
        if (Read < 0)
        {
            // A hole is skipped data: go on after it. Other errors end the sound.
            if (Read == OV_HOLE && ++Holes <= MaxHolesPerDecode)
                continue;
            break;
        }
        uDone += uint32_t(Read);
    }
    _OutBuffer.Resize(Start + uDone);
    return uDone;
}
} // namespace Engine
