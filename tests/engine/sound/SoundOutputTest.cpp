/*
 * Checks where the sound player meets the device: what reaches a real SDL output, what happens
 * when no device opens, and what the start-up step leaves in the application. The first test plays
 * in real time and compares the length and loudness of the captured file with the decoded sound,
 * using Measure on both. The others read the log and the kind of player created. Where SDL's
 * driver matters it is picked through environment variables, which have to be set before the
 * player is made.
 */
#include "engine/sound/DirectSSoundPlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/StateMachine.h"
#include "engine/app/CreateStates.h"
#include "engine/app/MainActor.h"
#include "engine/sound/SoundTrack.h"
#include "platform/dsound/SdlAudioOutput.h"
#include "platform/dsound/SoundDevice.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/engine/sound/SoundFixture.h"

namespace SoundTest
{
namespace
{
// The frames of stereo 16-bit PCM that are not silent, and their level.
struct SLevel
{
    size_t m_uFrames = 0;
    double m_dRms = 0.0;
};

// Frames where both channels are zero are left out, so silence around the sound changes neither
// figure. For the samples 0, 0, 3, 4 one frame counts and the level is sqrt((9 + 16) / 2), about
// 3.54. An odd sample at the end is ignored, and silent or empty input gives a level of zero.
SLevel Measure(const std::vector<int16_t>& _Stereo)
{
    SLevel Level;
    double dSum = 0.0;
    for (size_t i = 0; i + 1 < _Stereo.size(); i += 2)
    {
        if (_Stereo[i] == 0 && _Stereo[i + 1] == 0)
            continue;
        ++Level.m_uFrames;
        dSum += double(_Stereo[i]) * _Stereo[i] + double(_Stereo[i + 1]) * _Stereo[i + 1];
    }
    if (Level.m_uFrames != 0)
        Level.m_dRms = std::sqrt(dSum / double(2 * Level.m_uFrames));
    return Level;
}

// A mono sound is heard at the same level on both channels, so the reference doubles each sample:
// 5, 7 becomes 5, 5, 7, 7.
std::vector<int16_t> ToStereo(const std::vector<int16_t>& _Mono)
{
    std::vector<int16_t> Stereo;
    for (int16_t Sample : _Mono)
        Stereo.insert(Stereo.end(), {Sample, Sample});
    return Stereo;
}

class SoundOutputTest : public CSoundFixture
{
};

// SDL's disk driver writes what a sound card would have played, at the pace
// a sound card would take it.
TEST_F(SoundOutputTest, RealOutputCarriesTheDecodedSamples)
{
    // Audio must be closed beforehand, since SDL chooses its driver when audio is initialised and
    // an open one would ignore the variables set below.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // Both sounds last 0.4 s. 8820 frames at 22050 Hz come out as 17640 frames at 44100 Hz, hence
    // the stretch of 2.
    const std::vector<int16_t> Wave = MakeSine(1, 22050, 8820, 9000);
    Write("voice.wav", MakeWave(1, 22050, 16, Wave));
    const std::vector<uint8_t> Ogg = TestOgg::EncodeSine(2, 44100, 17640, 0.25f);
    ASSERT_FALSE(Ogg.empty());
    Write("tune.ogg", ToString(Ogg));
    const struct
    {
        const char* m_szFile;
        std::vector<int16_t> m_Reference;
        // Output frames per frame of the sound.
        double m_dStretch;
    } kCases[] = {{"voice.wav", ToStereo(Wave), 2.0}, {"tune.ogg", DecodeOgg(Ogg), 1.0}};

    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        TestSupport::CTempDir Capture;
        const std::string strFile = Capture.Join("output.raw");
        {
            // The player is declared after the variables and so is destroyed before them; leaving
            // this block closes the device before the file is read.
            TestSupport::CScopedEnvironment Driver("SDL_AUDIODRIVER", "disk");
            TestSupport::CScopedEnvironment File("SDL_DISKAUDIOFILE", strFile.c_str());
            Engine::CDirectSSoundPlayer Player;
            Player.Activate();
            Engine::CTypedResourceHandle<Engine::CSound> Sound = Load(Case.m_szFile);
            ASSERT_NE(Player.PlaySound(Sound, false, 0.0f), nullptr);
            const auto Start = std::chrono::steady_clock::now();
            // The disk driver runs in real time, so the loop sleeps and passes on the same 5 ms.
            // The 5 s limit turns a track that does not end into a failed check.
            while (Player.GetTrackCount() != 0 && std::chrono::steady_clock::now() - Start < std::chrono::seconds(5))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                Player.Update(0.005f);
            }
            EXPECT_EQ(Player.GetTrackCount(), 0u);
            // Let the sound card take what is queued before the device closes.
            auto* pOutput = dynamic_cast<Platform::DSound::CSdlAudioOutput*>(Player.GetDevice()->GetOutput());
            ASSERT_NE(pOutput, nullptr);
            while (pOutput->GetQueuedBytes() != 0 && std::chrono::steady_clock::now() - Start < std::chrono::seconds(8))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::ifstream Input(strFile, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> Bytes((std::istreambuf_iterator<char>(Input)), std::istreambuf_iterator<char>());
        std::vector<int16_t> Captured(Bytes.size() / 2);
        std::memcpy(Captured.data(), Bytes.data(), Captured.size() * 2);

        const SLevel Expected = Measure(Case.m_Reference);
        const SLevel Heard = Measure(Captured);
        ASSERT_GT(Expected.m_uFrames, 0u);
        // Within 1 percent, about 176 frames of 17640: a frame that is zero on one side and not on
        // the other shifts the count slightly.
        EXPECT_NEAR(double(Heard.m_uFrames), double(Expected.m_uFrames) * Case.m_dStretch,
                    double(Expected.m_uFrames) * Case.m_dStretch * 0.01);
        EXPECT_NEAR(Heard.m_dRms, Expected.m_dRms, Expected.m_dRms * 0.02);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SoundOutputTest, WithoutADeviceTheSilentPlayerTakesOverWithOneLogLine)
{
    TestSupport::CAssertionRecorder Recorder;
    AppTest::CLogRecorder Log;
    TestSupport::CScopedEnvironment Driver("SDL_AUDIODRIVER", "no-such-driver");
    std::unique_ptr<Engine::CSoundPlayer> pPlayer(Engine::CreateSoundPlayerOrSilent());
    ASSERT_NE(Base::DynamicCast<Engine::CDummySoundPlayer>(pPlayer.get()), nullptr);
    // One plain line with SDL's reason; nothing reported as a failed check.
    EXPECT_EQ(Log.m_Lines.size(), 1u);
    EXPECT_EQ(Log.Count("[Warning] No sound device ("), 1u);
    EXPECT_EQ(Log.Count("): sound is off"), 1u);
    EXPECT_EQ(Recorder.GetCount(), 0u);

    // The silent player has to be usable in place of the real one: it answers a play with null,
    // keeps no track and still updates.
    Write("beep.wav", MakeWave(2, 44100, 16, MakeSine(2, 44100, 4410, 8000)));
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Load("beep.wav");
    EXPECT_EQ(pPlayer->PlaySound(Beep, false, 0.0f), nullptr);
    pPlayer->Activate();
    EXPECT_TRUE(pPlayer->Update(0.1f));
    EXPECT_EQ(pPlayer->GetTrackCount(), 0u);
}

// ALSA prints every step of an open that fails (nine lines on a machine
// without a sound card): SDL's reason in the log is the one report.
TEST_F(SoundOutputTest, OpeningThroughAlsaPrintsNothingOnStderr)
{
    TestSupport::CAssertionRecorder Recorder;
    AppTest::CLogRecorder Log;
    TestSupport::CScopedEnvironment Driver("SDL_AUDIODRIVER", "alsa");
    testing::internal::CaptureStderr();
    std::unique_ptr<Engine::CSoundPlayer> pPlayer(Engine::CreateSoundPlayerOrSilent());
    // Destroyed before the capture ends, so that closing the device is covered too. The kind of
    // player is not checked, as a machine with a sound card gets a real one.
    pPlayer.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Recorder.GetCount(), 0u);
    EXPECT_EQ(Log.Count("[Error]"), 0u);
}

// Decides through CreateSoundPlayer which of three outcomes the start-up step meets. The player
// pointer is made public so that the test can hand its address to the step.
class CSoundStartApplication : public Engine::CApplication
{
public:
    enum class EDevice
    {
        Opens,
        Missing,
        // The engine's own answer: no player at all.
        NoPlayer,
    };
    explicit CSoundStartApplication(EDevice _Device) : m_Device(_Device) { m_pMainActor = std::make_unique<Engine::CMainActor>(); }
    Engine::CSoundPlayer* CreateSoundPlayer() override
    {
        if (m_Device == EDevice::NoPlayer)
            return CApplication::CreateSoundPlayer();
        // The flag tells the virtual output whether opening succeeds; a refusal makes the factory
        // fall back to the silent player.
        return Engine::CreateSoundPlayerOrSilent(
            std::make_unique<TestSupport::CVirtualAudioOutput>(m_Device == EDevice::Opens));
    }
    using Engine::CApplication::m_pSoundPlayer;

private:
    EDevice m_Device;
};

TEST(SoundPlayerStartUp, StepPutsThePlayerUnderTheMainActorOrGoesOnWithout)
{
    using EDevice = CSoundStartApplication::EDevice;
    const struct
    {
        EDevice m_Device;
        bool m_bDirect;
        bool m_bSilent;
    } kCases[] = {{EDevice::Opens, true, false}, {EDevice::Missing, false, true}, {EDevice::NoPlayer, false, false}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(int(Case.m_Device));
        TestSupport::CAssertionRecorder Recorder;
        AppTest::CLogRecorder Log;
        CSoundStartApplication App(Case.m_Device);
        Base::CStateMachine Initializer;
        auto* pAction = new Engine::CCreateSoundPlayerState();
        // The step is given the address of the application's pointer and stores the player there;
        // GetSoundPlayer below reads it back.
        pAction->SetParams(new Engine::CTypedInitActionParams<Engine::CSoundPlayer*>(0, &App.m_pSoundPlayer));
        Initializer.PushState(pAction);
        Initializer.Activate();
        Initializer.Update(0.0f);
        EXPECT_EQ(Initializer.GetStateCount(), 0u);
        EXPECT_TRUE(Log.Contains("Starting Sound player"));

        Engine::CSoundPlayer* pPlayer = App.GetSoundPlayer();
        EXPECT_EQ(Base::DynamicCast<Engine::CDirectSSoundPlayer>(pPlayer) != nullptr, Case.m_bDirect);
        EXPECT_EQ(Base::DynamicCast<Engine::CDummySoundPlayer>(pPlayer) != nullptr, Case.m_bSilent);
        if (pPlayer != nullptr)
        {
            EXPECT_EQ(pPlayer->GetParentActor(), App.GetMainActor());
            EXPECT_TRUE(pPlayer->IsActive());
            EXPECT_FALSE(Log.Contains("Cannot start sound player"));
        }
        else
        {
            EXPECT_EQ(Log.Count("[Warning] Cannot start sound player"), 1u);
        }
        // The virtual output gives no reason, so this line has no parentheses, unlike the one that
        // carries SDL's reason.
        EXPECT_EQ(Log.Count("[Warning] No sound device: sound is off"), Case.m_bSilent ? 1u : 0u);
        EXPECT_EQ(Log.Count("[Error]"), 0u);
    }
}
} // namespace
} // namespace SoundTest
