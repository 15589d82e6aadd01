/*
 * Opens the sound device, holds it together with its primary buffer, and creates the tracks that
 * play on it. Both constructors go through SetUpDevice and release what they hold if it throws.
 * Update mixes on the device first and then leaves the tracks to the base class.
 * CreateSoundPlayerOrSilent wraps construction and turns a Base::CException into a silent player.
 */
#include "engine/sound/DirectSSoundPlayer.h"

#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/Win32System.h"
#include "engine/sound/DirectSSoundTrack.h"
#include "platform/dsound/SdlAudioOutput.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/dsound/SoundDevice.h"

namespace Engine
{
namespace
{
namespace DS = Platform::DSound;

// Falls back to log system 0 while no application exists, so a player can also be made without
// one.
uint32_t GetLogSystem()
{
    const CApplication* pApplication = GetApplication();
    return pApplication != nullptr ? pApplication->GetLogSystem() : 0;
}

// Callers end _szMessage with "(error " because the result code and the closing parenthesis are
// appended here.
void ThrowIfFailed(DS::Result _Result, const char* _szMessage)
{
    if (!DS::Succeeded(_Result))
        throw Base::CException("SUCCEEDED(hr)", Base::CString(_szMessage) + Base::ConvertToString(uint32_t(_Result)) + ")");
}
} // namespace

CDirectSSoundPlayer::CDirectSSoundPlayer(std::unique_ptr<DS::IAudioOutput> _pOutput)
{
    Base::CLogger::GetInstance().Log("Starting DirectSoundPlayer", Base::LogLevel::Information, GetLogSystem());
    try
    {
        ThrowIfFailed(DS::CSoundDevice::Create(&m_pDevice, std::move(_pOutput)),
                      "Direct Sound failed to initialize (error ");
        SetUpDevice();
    }
    catch (...)
    {
        // No destructor runs for a constructor that throws.
        ReleaseDevice();
        throw;
    }
}

// _pDevice must not be null, as SetUpDevice uses it unchecked.
CDirectSSoundPlayer::CDirectSSoundPlayer(DS::CSoundDevice* _pDevice) : m_pDevice(_pDevice)
{
    Base::CLogger::GetInstance().Log("Starting DirectSoundPlayer", Base::LogLevel::Information, GetLogSystem());
    try
    {
        SetUpDevice();
    }
    catch (...)
    {
        ReleaseDevice();
        throw;
    }
}

void CDirectSSoundPlayer::SetUpDevice()
{
    // Stays 0 when there is no application or its system is not a CWin32System.
    uintptr_t Window = 0;
    if (const CApplication* pApplication = GetApplication())
    {
        if (const CWin32System* pSystem = Base::DynamicCast<CWin32System>(pApplication->GetSystem(), true))
            Window = pSystem->GetMainWindowID();
    }
    ThrowIfFailed(m_pDevice->SetCooperativeLevel(Window, DS::CooperativeLevel::Priority),
                  "Set Cooperative Level failed (error ");

    // DirectSound wants a primary buffer described with size 0 and no format; the format follows
    // through SetFormat once the buffer exists.
    DS::SBufferDescription Description;
    Description.m_Size = DS::BufferDescriptionSize;
    Description.m_Flags = DS::BufferFlags::PrimaryBuffer | DS::BufferFlags::ControlVolume;
    Description.m_BufferBytes = 0;
    Description.m_pFormat = nullptr;
    ThrowIfFailed(m_pDevice->CreateSoundBuffer(&Description, &m_pPrimaryBuffer, nullptr),
                  "Impossible to create primarybuffer (error ");

    // The derived fields must agree with the others: 2 channels of 16 bits make a 4-byte frame,
    // and 44100 frames of 4 bytes make 176400 bytes per second.
    DS::SWaveFormat Format;
    Format.m_FormatTag = DS::FormatPcm;
    Format.m_Channels = 2;
    Format.m_SamplesPerSec = 44100;
    Format.m_AvgBytesPerSec = 176400;
    Format.m_BlockAlign = 4;
    Format.m_BitsPerSample = 16;
    ThrowIfFailed(m_pPrimaryBuffer->SetFormat(&Format), "Primary Buffer set format failed (error ");
}

CDirectSSoundPlayer::~CDirectSSoundPlayer()
{
    ReleaseDevice();
}

// Copes with a half-finished setup, where either pointer may still be null, and with repeated
// calls, since both are cleared after release.
void CDirectSSoundPlayer::ReleaseDevice()
{
    if (m_pPrimaryBuffer != nullptr)
        m_pPrimaryBuffer->Release();
    m_pPrimaryBuffer = nullptr;
    // The tracks' buffers keep the device alive until they go.
    if (m_pDevice != nullptr)
        m_pDevice->Release();
    m_pDevice = nullptr;
}

bool CDirectSSoundPlayer::Update(float _fDeltaTime)
{
    // An inactive player neither mixes nor refills its tracks.
    if (!IsActive())
        return false;
    // Mixing first moves every play cursor to now, so the tracks refill
    // against current positions.
    if (m_pDevice != nullptr)
        m_pDevice->Pump();
    return CSoundPlayer::Update(_fDeltaTime);
}

CSoundTrack* CDirectSSoundPlayer::CreateTrack(const CTypedResourceHandle<CSound>& _Sound)
{
    if (!_Sound.IsValidHandle() || m_pDevice == nullptr)
        return nullptr;
    CSound* pSound = _Sound.Get();
    // For a sound that is not ready yet this choice is provisional: the track's OnSoundReady
    // switches to the stream if the sound turns out to be streamed.
    const Base::CStreamReader Reader = pSound->IsStreamedSound() ? Base::CStreamReader(pSound->GetStream())
                                                                 : Base::CStreamReader(&pSound->GetBuffer());
    try
    {
        return new CDirectSSoundTrack(_Sound, Reader, this, m_pDevice);
    }
    catch (const Base::CException& Exception)
    {
        // The track's constructor has released its own buffer by now, so only the message is left
        // to deal with. Exceptions of other types pass through to the caller.
        Base::CLogger::GetInstance().Log(Exception.GetMessage() + " for sound " +
                                             pSound->GetFileName().GetFullFileName(),
                                         Base::LogLevel::Error, GetLogSystem());
        return nullptr;
    }
}

CSoundPlayer* CreateSoundPlayerOrSilent(std::unique_ptr<DS::IAudioOutput> _pOutput)
{
    // Opened first, without an exception: a failed open would otherwise be
    // logged as a failed assertion, then once more as the reason.
    const bool bSdlOutput = _pOutput == nullptr;
    DS::CSoundDevice* pDevice = nullptr;
    // std::move empties _pOutput here, which is why bSdlOutput is determined beforehand.
    if (!DS::Succeeded(DS::CSoundDevice::Create(&pDevice, std::move(_pOutput))))
    {
        // This text concerns SDL's output, so it is quoted only when no other output was passed
        // in.
        const std::string& strReason = DS::CSdlAudioOutput::GetLastOpenError();
        Base::CLogger::GetInstance().Log(
            bSdlOutput && !strReason.empty() ? "No sound device (" + Base::CString(strReason) + "): sound is off"
                                             : Base::CString("No sound device: sound is off"),
            Base::LogLevel::Warning, GetLogSystem());
        return new CDummySoundPlayer();
    }
    try
    {
        // The player owns the device from this call on, even if its constructor throws, so the
        // handler below must not release it again.
        return new CDirectSSoundPlayer(pDevice);
    }
    catch (const Base::CException& Exception)
    {
        Base::CLogger::GetInstance().Log(Exception.GetMessage(), Base::LogLevel::Error, GetLogSystem());
        return new CDummySoundPlayer();
    }
}
} // namespace Engine
