#include "engine/resources/decoders/WaveDecoder.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"

namespace Engine
{
namespace
{
constexpr uint32_t FourCC(char _a, char _b, char _c, char _d)
{
    // As the bytes read back as one little-endian value.
    return uint32_t(uint8_t(_a)) | (uint32_t(uint8_t(_b)) << 8) | (uint32_t(uint8_t(_c)) << 16) |
           (uint32_t(uint8_t(_d)) << 24);
}
constexpr uint32_t IdRiff = FourCC('R', 'I', 'F', 'F');
constexpr uint32_t IdWave = FourCC('W', 'A', 'V', 'E');
constexpr uint32_t IdFormat = FourCC('f', 'm', 't', ' ');
constexpr uint32_t IdData = FourCC('d', 'a', 't', 'a');
constexpr uint32_t FormatFieldsSize = 16;

bool Refuse(SSoundProblem* _pProblem, const char* _szExpression, const char* _szMessage)
{
    if (_pProblem != nullptr)
        *_pProblem = SSoundProblem{_szExpression, _szMessage};
    else
        Base::AssertMsg(false, _szExpression, _szMessage, "", 0);
    return false;
}

uint32_t GetEnd(Base::CStreamReader& _reader)
{
    return _reader.GetPosition() + _reader.GetRemaining();
}

// Reads what the header needs only when it is there, so a cut file is
// refused with one report rather than read as zeros.
bool Has(Base::CStreamReader& _reader, uint32_t _uBytes)
{
    return _reader.GetRemaining() >= _uBytes;
}

// Moves past a chunk's data and its pad byte; false when the chunk claims
// more bytes than the file holds.
bool SkipChunk(Base::CStreamReader& _reader, uint32_t _uSize)
{
    const uint64_t Target = uint64_t(_reader.GetPosition()) + _uSize + (_uSize & 1);
    const uint32_t End = GetEnd(_reader);
    if (Target > End)
    {
        // A pad byte missing after the last chunk is no damage.
        if (Target - (_uSize & 1) != End)
            return false;
    }
    _reader.SetPosition(uint32_t(std::min<uint64_t>(Target, End)));
    return true;
}
} // namespace

CWaveDecoder& CWaveDecoder::GetInstance()
{
    static CWaveDecoder s_Instance;
    return s_Instance;
}

bool CWaveDecoder::ReadHeader(Base::CStreamReader& _reader, std::unique_ptr<CSoundInfo>& _pInfo,
                              SSoundProblem* _pProblem)
{
    _pInfo.reset();
    auto pInfo = std::make_unique<CSoundInfo>();
    uint32_t Id = 0, Size = 0;

    if (!Has(_reader, 12))
        return Refuse(_pProblem, "id == RIFF", "Not a wave file (RIFF)");
    _reader.Read(Id).Read(Size);
    if (Id != IdRiff)
        return Refuse(_pProblem, "id == RIFF", "Not a wave file (RIFF)");
    _reader.Read(Id);
    if (Id != IdWave)
        return Refuse(_pProblem, "id == WAVE", "Not a wave file (WAVE)");
    if (!Has(_reader, 8))
        return Refuse(_pProblem, "id == fmt", "Not a wave file (fmt)");
    _reader.Read(Id).Read(Size);
    if (Id != IdFormat)
        return Refuse(_pProblem, "id == fmt", "Not a wave file (fmt)");
    if (Size < FormatFieldsSize || !Has(_reader, Size))
        return Refuse(_pProblem, "formatSize >= 16", "Wave format chunk is ill-formed");

    const uint32_t FormatStart = _reader.GetPosition();
    uint16_t AudioFormat = 0;
    _reader.Read(AudioFormat);
    if (AudioFormat != 1)
        return Refuse(_pProblem, "audioFormat == 1", "Uncompressed wave wanted");
    _reader.Read(pInfo->m_Channels).Read(pInfo->m_SampleRate).Read(pInfo->m_ByteRate);
    _reader.Read(pInfo->m_BlockAlign).Read(pInfo->m_BitsPerSample);
    if (pInfo->m_Channels == 0 || pInfo->m_BlockAlign == 0 || pInfo->m_SampleRate == 0)
        return Refuse(_pProblem, "channels && blockAlign && sampleRate", "Wave format chunk is ill-formed");
    if (!pInfo->IsPlayable())
        return Refuse(_pProblem, "pInfo->IsPlayable()", "Wave format is not one a sound card plays");
    // The chunk's own size says where it ends, whatever extra fields it has.
    _reader.SetPosition(FormatStart);
    if (!SkipChunk(_reader, Size))
        return Refuse(_pProblem, "formatSize >= 16", "Wave format chunk is ill-formed");

    for (;;)
    {
        if (!Has(_reader, 8))
            return Refuse(_pProblem, "!_reader.EndOfStream()", "Wave header is ill-formed (no data chunk found)");
        _reader.Read(Id).Read(Size);
        if (Id == IdData)
            break;
        if (!SkipChunk(_reader, Size))
            return Refuse(_pProblem, "!_reader.EndOfStream()", "Wave header is ill-formed (no data chunk found)");
    }

    // A data size past the end of the file (a cut file, or a writer that
    // never went back to fill it in) stops at the end.
    pInfo->m_DataStart = _reader.GetPosition();
    pInfo->m_DataSize = std::min(Size, _reader.GetRemaining());
    _pInfo = std::move(pInfo);
    return true;
}

uint32_t CWaveDecoder::Decode(Base::CBuffer& _OutBuffer, uint32_t _uSize, Base::CStreamReader& _reader,
                              CSoundInfo& _Info)
{
    // A track loops by rewinding its reader to 0: start again at the samples,
    // not at the header.
    if (_reader.GetPosition() < _Info.m_DataStart)
        _reader.SetPosition(_Info.m_DataStart);
    const uint64_t DataEnd = uint64_t(_Info.m_DataStart) + _Info.m_DataSize;
    const uint32_t Position = _reader.GetPosition();
    if (Position < _Info.m_DataStart || Position >= DataEnd)
        return 0;
    const uint32_t Wanted = uint32_t(std::min<uint64_t>(_uSize, DataEnd - Position));
    return _reader.ReadBuffer(_OutBuffer, Wanted);
}
} // namespace Engine
