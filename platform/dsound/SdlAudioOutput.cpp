#include "platform/dsound/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

namespace Platform::DSound
{
namespace
{
std::string& LastOpenError()
{
    static std::string s_strError;
    return s_strError;
}

// ALSA's own handler prints every step of a failed open on stderr (nine
// lines when there is no sound card), although SDL reports the failure and
// the program logs it once. The library is the one SDL loads itself: taking
// it by its name shares SDL's copy, and the handler is set before SDL opens
// anything. Without ALSA there is nothing to quieten. The handle is kept, so
// the library and its handler outlive SDL's own closing of it.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa()
{
    static const bool s_bDone = [] {
        void* pLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr)
            return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto pSet = reinterpret_cast<SetHandler>(dlsym(pLibrary, "snd_lib_error_set_handler")))
            pSet(&IgnoreAlsaMessage);
        return true;
    }();
    (void)s_bDone;
}
} // namespace

const std::string& CSdlAudioOutput::GetLastOpenError()
{
    return LastOpenError();
}

CSdlAudioOutput::~CSdlAudioOutput()
{
    Close();
    if (m_bSubsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CSdlAudioOutput::Close()
{
    if (m_DeviceID != 0)
        SDL_CloseAudioDevice(m_DeviceID);
    m_DeviceID = 0;
    m_uFrameBytes = 0;
    m_uLeadFrames = 0;
}

bool CSdlAudioOutput::Open(const SWaveFormat& _Format)
{
    Close();
    if (_Format.m_BlockAlign == 0 || _Format.m_SamplesPerSec == 0)
        return false;
    // Counted by SDL: every output starts and stops it once.
    if (!m_bSubsystemStarted)
    {
        QuietenAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            LastOpenError() = SDL_GetError();
            return false;
        }
        m_bSubsystemStarted = true;
    }
    SDL_AudioSpec Wanted{};
    Wanted.freq = int(_Format.m_SamplesPerSec);
    Wanted.format = _Format.m_BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    Wanted.channels = uint8_t(_Format.m_Channels);
    Wanted.samples = 1024;
    Wanted.callback = nullptr;
    // No changes allowed: SDL converts to whatever the sound card wants.
    m_DeviceID = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
    if (m_DeviceID == 0)
    {
        LastOpenError() = SDL_GetError();
        return false;
    }
    m_uFrameBytes = _Format.m_BlockAlign;
    m_uLeadFrames = _Format.m_SamplesPerSec * LeadMilliseconds / 1000;
    SDL_PauseAudioDevice(m_DeviceID, 0);
    return true;
}

uint32_t CSdlAudioOutput::GetQueuedBytes() const
{
    return m_DeviceID != 0 ? SDL_GetQueuedAudioSize(m_DeviceID) : 0;
}

uint32_t CSdlAudioOutput::GetFramesWanted()
{
    if (m_DeviceID == 0)
        return 0;
    const uint32_t uQueuedFrames = GetQueuedBytes() / m_uFrameBytes;
    return uQueuedFrames < m_uLeadFrames ? m_uLeadFrames - uQueuedFrames : 0;
}

void CSdlAudioOutput::Queue(const void* _pData, uint32_t _uBytes)
{
    if (m_DeviceID != 0 && _uBytes != 0)
        SDL_QueueAudio(m_DeviceID, _pData, _uBytes);
}
} // namespace Platform::DSound
