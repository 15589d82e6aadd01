#include "engine/sound/DirectSSoundTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/resources/decoders/SoundDecoder.h"
#include "engine/resources/decoders/SoundInfo.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/dsound/SoundDevice.h"

namespace Engine
{
namespace
{
namespace DS = Platform::DSound;

void LogError(const Base::CString& _strText)
{
    const CApplication* pApplication = GetApplication();
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Error,
                                     pApplication != nullptr ? pApplication->GetLogSystem() : 0);
}

Base::CString ErrorCode(DS::Result _Result)
{
    return Base::ConvertToString(uint32_t(_Result));
}
} // namespace

CDirectSSoundTrack::CDirectSSoundTrack(const CTypedResourceHandle<CSound>& _Sound, const Base::CStreamReader& _Reader,
                                       CDirectSSoundPlayer* _pPlayer, DS::CSoundDevice* _pDevice)
    : CSoundTrack(_Sound, _Reader, _pPlayer), m_pDevice(_pDevice)
{
    m_LoadedSubscriber.Set(this, &CDirectSSoundTrack::OnSoundLoaded);
    if (IsSoundReady())
    {
        try
        {
            OnSoundReady();
        }
        catch (...)
        {
            // No destructor runs for a constructor that throws.
            if (m_pBuffer != nullptr)
                m_pBuffer->Release();
            m_pBuffer = nullptr;
            throw;
        }
    }
    else if (m_Sound.IsValidHandle())
    {
        m_Sound->RegisterToEventLoaded(&m_LoadedSubscriber);
        m_bListening = true;
    }
}

CDirectSSoundTrack::~CDirectSSoundTrack()
{
    StopListening();
    if (m_pBuffer != nullptr)
    {
        m_pBuffer->Stop();
        m_pBuffer->Release();
    }
    m_pBuffer = nullptr;
}

void CDirectSSoundTrack::StopListening()
{
    if (m_bListening && m_Sound.IsValidHandle())
        m_Sound->UnregisterFromEventLoaded(&m_LoadedSubscriber);
    m_bListening = false;
}

void CDirectSSoundTrack::OnSoundLoaded()
{
    try
    {
        OnSoundReady();
    }
    catch (const Base::CException& Exception)
    {
        LogError(Exception.GetMessage() + " for sound " + GetSoundFileName());
        m_bFailed = true;
    }
}

void CDirectSSoundTrack::OnSoundReady()
{
    StopListening();
    if (!m_Sound.IsValidHandle() || m_Sound->GetSoundInfo() == nullptr)
        return;
    const CSoundInfo& Info = *m_Sound->GetSoundInfo();
    // Made over the sound's memory while it was not there yet: it reads from
    // where the sound's data came after all.
    if (m_Sound->IsStreamedSound() && m_Reader.GetStream() != m_Sound->GetStream())
        m_Reader = Base::CStreamReader(m_Sound->GetStream());
    m_uStreamSize = m_Reader.GetPosition() + m_Reader.GetRemaining();
    // One second of whole frames; a format without frames gets no buffer.
    // The byte rate is the header's own word: one far above what the sample
    // rate plays in a second (a damaged header) would size the ring, and the
    // silence written after the end, by it.
    const uint32_t uByteRate = uint32_t(
        std::min<uint64_t>(Info.m_ByteRate, uint64_t(Info.m_SampleRate) * Info.m_BlockAlign));
    m_uHalfSize = Info.m_BlockAlign != 0 ? uByteRate - uByteRate % Info.m_BlockAlign : 0;
    m_uWritePosition = 0;
    if (m_pDecoder == nullptr)
        m_pDecoder = m_Sound->GetDecoder();
    // The refusal goes into the exception, which the track logs with the
    // sound's file.
    SSoundProblem Problem;
    if (m_pDecoder != nullptr)
    {
        m_Reader.SetPosition(0);
        if (!m_pDecoder->ReadHeader(m_Reader, m_pInfo, &Problem))
            m_pInfo.reset();
        m_Reader.SetPosition(0);
    }
    if (m_pInfo == nullptr)
        throw Base::CException("m_pInfo", Problem.m_szMessage != nullptr
                                              ? Base::CString("Cannot read the sound's header: ") + Problem.m_szMessage
                                              : Base::CString("Cannot read the sound's header"));
    m_uDataEnd = m_pInfo->m_Encoding == SoundEncodingWave ? m_pInfo->m_DataStart + m_pInfo->m_DataSize
                                                          : m_uStreamSize;
    CreateBuffer();
    FillHalf();
}

void CDirectSSoundTrack::CreateBuffer()
{
    const CSoundInfo& Info = *m_Sound->GetSoundInfo();
    m_Format = DS::SWaveFormat();
    m_Format.m_FormatTag = DS::FormatPcm;
    m_Format.m_Channels = Info.m_Channels;
    m_Format.m_SamplesPerSec = Info.m_SampleRate;
    m_Format.m_AvgBytesPerSec = Info.m_ByteRate;
    m_Format.m_BlockAlign = Info.m_BlockAlign;
    m_Format.m_BitsPerSample = Info.m_BitsPerSample;
    m_Format.m_ExtraSize = 0;
    m_Description = DS::SBufferDescription();
    m_Description.m_Size = DS::BufferDescriptionSize;
    m_Description.m_Flags = DS::BufferFlags::ControlFrequency | DS::BufferFlags::ControlVolume;
    // A byte rate from a damaged header cannot wrap the size into a small one.
    m_Description.m_BufferBytes = uint32_t(std::min<uint64_t>(2 * uint64_t(m_uHalfSize), UINT32_MAX));
    m_Description.m_pFormat = &m_Format;

    DS::CSoundBuffer* pBuffer = nullptr;
    DS::Result hr = m_pDevice->CreateSoundBuffer(&m_Description, &pBuffer, nullptr);
    if (!DS::Succeeded(hr))
        throw Base::CException("SUCCEEDED(hr)",
                               "Impossible to create secondary sound buffer(1). (error :" + ErrorCode(hr) + ")");
    hr = pBuffer->QueryInterface(DS::Interface::Buffer8, &m_pBuffer);
    pBuffer->Release();
    if (!DS::Succeeded(hr))
    {
        m_pBuffer = nullptr;
        throw Base::CException("SUCCEEDED(hr)",
                               "Impossible to create secondary sound buffer(2). (error :" + ErrorCode(hr) + ")");
    }
    if (m_bVolumePending)
    {
        m_bVolumePending = false;
        SetVolume(m_fVolume);
    }
    if (m_bPitchPending)
    {
        m_bPitchPending = false;
        SetPitchRatio(m_fPitchRatio);
    }
}

bool CDirectSSoundTrack::IsReaderAtEnd() const
{
    // The decoder says so, not the reader: an Ogg decoder reads ahead of the
    // samples it has delivered.
    return m_bDecoderDone;
}

void CDirectSSoundTrack::Rewind()
{
    m_Reader.SetPosition(0);
    m_bDecoderDone = false;
}

uint32_t CDirectSSoundTrack::Decode()
{
    m_Decoded.Clear();
    const uint32_t uDecoded = m_pDecoder->Decode(m_Decoded, m_uHalfSize, m_Reader, *m_pInfo);
    m_bDecoderDone = uDecoded == 0;
    return uDecoded;
}

void CDirectSSoundTrack::FillHalf()
{
    if (m_pBuffer == nullptr || m_pInfo == nullptr || m_pDecoder == nullptr)
        return;
    if (IsReaderAtEnd() && m_bLoop)
        Rewind();
    uint32_t uDecoded = 0;
    if (!IsReaderAtEnd())
    {
        uDecoded = Decode();
        if (uDecoded == 0 && m_Reader.GetPosition() < m_uDataEnd)
        {
            // The data stops short of its end: this track ends, the others play on.
            LogError("Sound data is damaged, the track stops: " + GetSoundFileName());
            m_bFailed = true;
            return;
        }
        if (uDecoded == 0 && m_bLoop)
        {
            Rewind();
            uDecoded = Decode();
        }
    }
    if (IsReaderAtEnd())
    {
        if (m_bLoop)
            return;
        // Silence after the end, so the cursor plays nothing old while the
        // track waits for it to pass the last sample.
        void* pPart1 = nullptr;
        void* pPart2 = nullptr;
        uint32_t uSize1 = 0, uSize2 = 0;
        if (DS::Succeeded(m_pBuffer->Lock(m_uWritePosition, m_uHalfSize, &pPart1, &uSize1, &pPart2, &uSize2, 0)))
        {
            const int Silence = m_Format.m_BitsPerSample == 8 ? 0x80 : 0;
            std::memset(pPart1, Silence, uSize1);
            if (pPart2 != nullptr)
                std::memset(pPart2, Silence, uSize2);
            m_pBuffer->Unlock(pPart1, uSize1, pPart2, uSize2);
        }
        return;
    }

    const uint32_t uBytes = uDecoded - uDecoded % m_Format.m_BlockAlign;
    if (uBytes == 0)
        return;
    void* pPart1 = nullptr;
    void* pPart2 = nullptr;
    uint32_t uSize1 = 0, uSize2 = 0;
    const DS::Result hr = m_pBuffer->Lock(m_uWritePosition, uBytes, &pPart1, &uSize1, &pPart2, &uSize2, 0);
    if (!DS::Succeeded(hr))
    {
        const Base::CString strMessage = "Sound Buffer Lock failed (error " + ErrorCode(hr) + ")";
        Base::FatalError("SUCCEEDED(hr)", strMessage.c_str());
    }
    std::memcpy(pPart1, m_Decoded.GetData(), uSize1);
    if (pPart2 != nullptr)
        std::memcpy(pPart2, m_Decoded.GetData() + uSize1, uSize2);
    const DS::Result hrUnlock = m_pBuffer->Unlock(pPart1, uSize1, pPart2, uSize2);
    Base::Assert(hrUnlock == DS::Ok, "hr == DS_OK", "", 0);
    Base::Assert(uSize2 + uSize1 == uBytes, "destSize2 + destSize1 == (uint32)bufferSize", "", 0);

    const uint32_t uBufferSize = 2 * m_uHalfSize;
    m_uWritePosition += uBytes;
    if (m_uWritePosition >= uBufferSize)
        ++m_uWriteWraps;
    m_uWritePosition %= uBufferSize;
}

bool CDirectSSoundTrack::Update(float _fDeltaTime)
{
    // A sound asked for whole and opened as a stream while this track waited
    // for it (the same file played as music) is ready without its Loaded
    // event.
    if (m_bListening && IsSoundReady())
        OnSoundLoaded();
    // A sound that can never play ends its track instead of holding its
    // place in the instance count.
    if (m_bFailed || (IsSoundReady() && (m_Sound->GetSoundInfo() == nullptr || m_pBuffer == nullptr)))
    {
        Stop(0.0f);
        return false;
    }
    if (!CSoundTrack::Update(_fDeltaTime))
        return false;
    if (!m_Sound.IsValidHandle() || m_Sound->GetSoundInfo() == nullptr)
    {
        Stop(0.0f);
        return false;
    }
    try
    {
        m_uPreviousPlayPosition = m_uPlayPosition;
        uint32_t uPlay = 0;
        uint32_t uFree = 0;
        const uint32_t uBufferSize = 2 * m_uHalfSize;
        if (DS::Succeeded(m_pBuffer->GetCurrentPosition(&uPlay, nullptr)))
        {
            m_uPlayPosition = uPlay;
            if (m_uPlayPosition < m_uPreviousPlayPosition)
                ++m_uPlayWraps;
            uFree = m_uWritePosition <= m_uPlayPosition ? m_uPlayPosition - m_uWritePosition
                                                        : uBufferSize - m_uWritePosition + m_uPlayPosition;
        }
        if (uFree > m_uHalfSize)
            FillHalf();
        if (m_bFailed)
        {
            Stop(0.0f);
            return false;
        }
        const bool bFinished = IsReaderAtEnd() && ((m_uWritePosition < m_uPlayPosition && m_uPlayWraps >= m_uWriteWraps) ||
                                                   m_uPlayWraps > m_uWriteWraps);
        if (bFinished && !m_bLoop)
        {
            Stop(0.0f);
            return false;
        }
    }
    catch (const Base::CException&)
    {
        Stop(0.0f);
        return false;
    }
    return true;
}

void CDirectSSoundTrack::Start()
{
    // Without a buffer there is no output yet: the track waits for its sound.
    if (IsActive() || m_pBuffer == nullptr)
        return;
    Activate();
    m_pBuffer->Play(0, 0, DS::PlayFlags::Looping);
}

void CDirectSSoundTrack::Pause()
{
    if (!IsActive())
        return;
    Deactivate();
    if (m_pBuffer != nullptr)
        m_pBuffer->Stop();
}

void CDirectSSoundTrack::StopOutput()
{
    Pause();
}

int32_t CDirectSSoundTrack::ConvertToDeviceVolume(float _fLevel)
{
    const float fLevel = std::clamp(_fLevel, 0.0f, 1.0f);
    // A level that is no number is silence, not a conversion of nothing.
    if (!(fLevel > 0.0f))
        return DS::VolumeMin;
    // 0 maps to 1/1024 on the way, ten halvings below full.
    const float fScaled = fLevel * 0.9990234375f + 0.0009765625f;
    const float fLog = std::log10(fScaled);
    const float fCentiBels = 100.0f * 10.0f * fLog;
    const float fVolume = fCentiBels / std::log10(2.0f);
    return std::clamp(int32_t(fVolume), DS::VolumeMin, DS::VolumeMax);
}

void CDirectSSoundTrack::SetOutputVolume(float _fLevel)
{
    if (m_pBuffer == nullptr)
    {
        m_bVolumePending = true;
        return;
    }
    m_pBuffer->SetVolume(ConvertToDeviceVolume(_fLevel));
}

void CDirectSSoundTrack::ApplyPitch()
{
    if (m_pBuffer == nullptr)
    {
        m_bPitchPending = true;
        return;
    }
    // From the sound's own rate, so a second ratio replaces the first rather
    // than multiplying it.
    const float fFrequency = m_fPitchRatio * float(m_Format.m_SamplesPerSec);
    const float fClamped = std::clamp(fFrequency, float(DS::FrequencyMin), float(DS::FrequencyMax));
    m_pBuffer->SetFrequency(uint32_t(fClamped));
}
} // namespace Engine
