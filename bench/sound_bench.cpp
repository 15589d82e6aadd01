// The processor time of a minute of sound with sixteen tracks, eight streamed
// Ogg Vorbis and eight Wave in memory, all 44100 Hz stereo: the engine's
// player on its software sound device, against SDL_mixer 2 playing the same
// files (its chunks decode Ogg whole when they load, so the loading is
// counted too). Both sides report the process's processor time, SDL_mixer's
// audio thread included, as their time, and the same per second of sound.
//
// SDL_mixer mixes on SDL's disk driver without delay, into /dev/null, so it
// runs as fast as it can; the engine's device is driven by a clock that jumps
// one frame of 1/60 s at a time.
//
// Both sides keep the first seconds they mix in their first run; the program
// ends by comparing the two (lined up on their first sound) and fails when
// they differ by more than a small tolerance: the times only mean something
// if both sides made the same sound.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundMixer.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/engine/sound/WaveFiles.h"

namespace
{
constexpr int TrackCount = 8;
constexpr uint32_t Rate = 44100;
constexpr double Seconds = 60.0;
constexpr double FrameTime = 1.0 / 60.0;
// Interleaved stereo samples each side keeps for the comparison.
constexpr size_t ComparedSamples = size_t(Rate) * 2 * 5;

// The first seconds of each side's mix (16-bit stereo).
std::vector<int16_t> s_EngineMix;
std::vector<int16_t> s_MixerMix;

void Keep(std::vector<int16_t>& _Mix, const void* _pData, size_t _Bytes)
{
    const size_t Samples =
        std::min(_Bytes / 2, ComparedSamples - std::min(ComparedSamples, _Mix.size()));
    const size_t Start = _Mix.size();
    _Mix.resize(Start + Samples);
    std::memcpy(_Mix.data() + Start, _pData, Samples * 2);
}

double ProcessSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
}

// The two files, written once for every run of the program.
class CFiles
{
public:
    CFiles()
    {
        char szTemplate[] = "/tmp/ostravel-sound-bench-XXXXXX";
        m_strFolder = mkdtemp(szTemplate);
        std::filesystem::create_directories(m_strFolder + "/Sounds");
        const std::vector<uint8_t> Ogg = TestOgg::EncodeSine(2, Rate, long(Rate * Seconds), 0.1f);
        std::ofstream(m_strFolder + "/Sounds/tune.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(Ogg.data()), std::streamsize(Ogg.size()));
        std::ofstream(m_strFolder + "/Sounds/noise.wav", std::ios::binary) << TestWave::MakeWave(
            2, Rate, 16, TestWave::MakeSine(2, Rate, uint32_t(Rate * Seconds), 3000));
    }
    ~CFiles() { std::filesystem::remove_all(m_strFolder); }
    static const CFiles& Get()
    {
        static const CFiles s_Files;
        return s_Files;
    }
    std::string m_strFolder;
};

class CBenchApplication : public Engine::CApplication
{
public:
    CBenchApplication() { m_pResourceManager = std::make_unique<Engine::CResourceManager>(); }
    ~CBenchApplication() override { m_pResourceManager->Shutdown(); }
};

// Wants the frames one frame of the game has made due and drops them.
class CFrameOutput : public Platform::DSound::IAudioOutput
{
public:
    bool Open(const Platform::DSound::SWaveFormat& _Format) override
    {
        m_uFrameBytes = _Format.m_BlockAlign;
        return true;
    }
    uint32_t GetFramesWanted() override
    {
        const uint32_t uWanted = m_uDue;
        m_uDue = 0;
        return uWanted;
    }
    void Queue(const void* _pData, uint32_t _uBytes) override
    {
        if (m_pKept != nullptr)
            Keep(*m_pKept, _pData, _uBytes);
        m_uBytes += _uBytes;
        m_uCheck += static_cast<const uint8_t*>(_pData)[_uBytes / 2];
    }
    uint32_t m_uDue = 0;
    uint32_t m_uFrameBytes = 4;
    uint64_t m_uBytes = 0;
    uint64_t m_uCheck = 0;
    std::vector<int16_t>* m_pKept = nullptr;
};

void EnginePlayer(benchmark::State& _State)
{
    const CFiles& Files = CFiles::Get();
    CBenchApplication App;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDataFolder(Base::CDirName(Files.m_strFolder + "/"));
    if (!Manager.Init())
    {
        _State.SkipWithError("resource manager");
        return;
    }
    Manager.SetDeferredLoading(false);
    for (auto _ : _State)
    {
        const double dStart = ProcessSeconds();
        {
            auto pOutput = std::make_unique<CFrameOutput>();
            CFrameOutput* pFrames = pOutput.get();
            if (s_EngineMix.empty())
                pFrames->m_pKept = &s_EngineMix;
            Engine::CDirectSSoundPlayer Player(std::move(pOutput));
            Player.Activate();
            Engine::CTypedResourceHandle<Engine::CSound> Ogg(
                Manager.LoadStreamedResource(Base::CFileName("Data/Sounds/tune.ogg")));
            Engine::CTypedResourceHandle<Engine::CSound> Wave(
                Manager.LoadResource(Base::CFileName("Data/Sounds/noise.wav")));
            Engine::CSoundMixEntry Entry;
            Entry.m_uMaxInstance = TrackCount;
            Player.GetSoundMixer()->SetMixEntry(Ogg->GetFileName().GetFullFileName(), Entry);
            Player.GetSoundMixer()->SetMixEntry(Wave->GetFileName().GetFullFileName(), Entry);
            for (int i = 0; i < TrackCount; ++i)
            {
                Player.PlaySound(Ogg, false, 0.0f);
                Player.PlaySound(Wave, false, 0.0f);
            }
            if (Player.GetTrackCount() != 2 * TrackCount)
                _State.SkipWithError("tracks refused");
            const int Frames = int(Seconds / FrameTime);
            for (int Frame = 0; Frame < Frames; ++Frame)
            {
                pFrames->m_uDue = uint32_t(std::lround(Rate * FrameTime));
                Player.Update(float(FrameTime));
                // A second before the end every track must still play.
                if (Frame == Frames - 60 && Player.GetTrackCount() != 2 * TrackCount)
                    _State.SkipWithError("tracks ended early");
            }
            benchmark::DoNotOptimize(pFrames->m_uCheck);
        }
        const double dSpent = ProcessSeconds() - dStart;
        _State.SetIterationTime(dSpent);
        _State.counters["cpu_per_sound_second"] = dSpent / Seconds;
    }
}

std::atomic<uint64_t> s_MixedBytes{0};

// On SDL's audio thread; the main thread reads the kept mix only after the
// device is closed.
void CountMixed(void* _pKeep, Uint8* _pStream, int _Length)
{
    if (_pKeep != nullptr)
        Keep(*static_cast<std::vector<int16_t>*>(_pKeep), _pStream, size_t(_Length));
    s_MixedBytes += uint64_t(_Length);
}

void SdlMixer(benchmark::State& _State)
{
    const CFiles& Files = CFiles::Get();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        _State.SkipWithError(SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    const uint64_t uTarget = uint64_t(Rate * Seconds) * 4;
    for (auto _ : _State)
    {
        const double dStart = ProcessSeconds();
        if (Mix_OpenAudio(int(Rate), AUDIO_S16LSB, 2, 1024) != 0)
        {
            _State.SkipWithError(Mix_GetError());
            break;
        }
        Mix_AllocateChannels(2 * TrackCount);
        std::vector<Mix_Chunk*> Chunks;
        Mix_Chunk* pWave = Mix_LoadWAV((Files.m_strFolder + "/Sounds/noise.wav").c_str());
        for (int i = 0; i < TrackCount; ++i)
            Chunks.push_back(Mix_LoadWAV((Files.m_strFolder + "/Sounds/tune.ogg").c_str()));
        bool bLoaded = pWave != nullptr;
        for (Mix_Chunk* pChunk : Chunks)
            bLoaded = bLoaded && pChunk != nullptr;
        if (bLoaded)
        {
            // The count starts with the tracks, all in the same mixed block.
            SDL_LockAudio();
            s_MixedBytes = 0;
            Mix_SetPostMix(&CountMixed, s_MixerMix.empty() ? &s_MixerMix : nullptr);
            for (int i = 0; i < TrackCount; ++i)
            {
                Mix_PlayChannel(2 * i, Chunks[size_t(i)], 0);
                Mix_PlayChannel(2 * i + 1, pWave, 0);
            }
            SDL_UnlockAudio();
            while (s_MixedBytes < uTarget)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Mix_SetPostMix(nullptr, nullptr);
        }
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        for (Mix_Chunk* pChunk : Chunks)
            Mix_FreeChunk(pChunk);
        Mix_FreeChunk(pWave);
        if (!bLoaded)
        {
            _State.SkipWithError(Mix_GetError());
            break;
        }
        const double dSpent = ProcessSeconds() - dStart;
        _State.SetIterationTime(dSpent);
        _State.counters["cpu_per_sound_second"] = dSpent / Seconds;
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

BENCHMARK(EnginePlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SdlMixer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

size_t FirstSound(const std::vector<int16_t>& _Mix)
{
    size_t i = 0;
    while (i < _Mix.size() && std::abs(int(_Mix[i])) < 64)
        ++i;
    return i & ~size_t(1); // a whole stereo frame
}

// Lines both mixes up on their first sound, then the root mean square of the
// difference against that of SDL_mixer's mix. False when they differ by more
// than 1 % of the signal, or when a side made no sound.
bool CompareMixes()
{
    const size_t EngineStart = FirstSound(s_EngineMix);
    const size_t MixerStart = FirstSound(s_MixerMix);
    const size_t Length =
        std::min(s_EngineMix.size() - EngineStart, s_MixerMix.size() - MixerStart);
    if (Length < size_t(Rate))
    {
        std::printf("sound: too little sound to compare (engine %zu samples, SDL_mixer %zu)\n",
                    s_EngineMix.size() - EngineStart, s_MixerMix.size() - MixerStart);
        return false;
    }
    double fSignal = 0.0;
    double fError = 0.0;
    int Largest = 0;
    for (size_t i = 0; i < Length; ++i)
    {
        const int Reference = s_MixerMix[MixerStart + i];
        const int Difference = int(s_EngineMix[EngineStart + i]) - Reference;
        fSignal += double(Reference) * Reference;
        fError += double(Difference) * Difference;
        Largest = std::max(Largest, std::abs(Difference));
    }
    const double fRelative = fSignal > 0 ? std::sqrt(fError / fSignal) : 1.0;
    std::printf(
        "sound: %.2f s compared, difference %.3f %% of the signal (largest %d), first sound at "
        "frame %zu (engine) and %zu (SDL_mixer)\n",
        double(Length) / (2.0 * Rate), 100.0 * fRelative, Largest, EngineStart / 2, MixerStart / 2);
    return fRelative <= 0.01;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_EngineMix.empty() || s_MixerMix.empty())
    {
        std::printf("sound: one side did not run, nothing compared\n");
        return 0;
    }
    if (!CompareMixes())
    {
        std::printf("sound: the engine and SDL_mixer did not make the same sound\n");
        return 1;
    }
    return 0;
}
