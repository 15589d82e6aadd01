// What the game sounds like: the menus' theme and the fields' music played
// by the game's own scripts, at the volumes of the bundled sound mix and the
// player's music volume, read back from the sound device's mix, captured on
// the harness's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/FileName.h"
#include "base/maths/RandomGenerator.h"
#include "engine/app/Localizer.h"
#include "engine/sound/DirectSSoundTrack.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"
#include "td/level/Level.h"
#include "tests/support/DecodedOgg.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/PlayScript.h"
#include "tests/support/PlayThrough.h"

namespace
{
const std::string kPlays = std::string(OSTRAVEL_TEST_FIXTURES) + "/data/playthroughs/";

struct SLoudness
{
    int32_t m_iPeak = 0;
    // Samples at either end of the 16-bit range: what a full mix is clamped to.
    size_t m_uClipped = 0;
    // Samples that are not silence.
    size_t m_uHeard = 0;
};

SLoudness Measure(const std::vector<int16_t>& _Samples)
{
    SLoudness Loudness;
    for (int16_t Sample : _Samples)
    {
        const int32_t iLevel = std::abs(int32_t(Sample));
        Loudness.m_iPeak = std::max(Loudness.m_iPeak, iLevel);
        Loudness.m_uClipped += Sample == 32767 || Sample == -32768 ? 1 : 0;
        Loudness.m_uHeard += Sample != 0 ? 1 : 0;
    }
    return Loudness;
}

// The whole file decoded as the game decodes it.
std::vector<int16_t> DecodeBundledOgg(const std::string& _strName)
{
    // Names in the data start with the folder that stands for "Data".
    std::ifstream File(TestSupport::CGameHarness::GetBundledDataFolder() + "/../" + _strName, std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    return TestSupport::DecodeOgg(Bytes.data(), Bytes.size());
}

// The device's factor for a track's level: its volume is in hundredths of
// a decibel of amplitude.
double DeviceGain(float _fLevel)
{
    return std::pow(10.0, Engine::CDirectSSoundTrack::ConvertToDeviceVolume(_fLevel) / 2000.0);
}

class GameSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plays are tuned to one sequence of random numbers.
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
        m_Harness.CaptureSound();
        ASSERT_TRUE(m_Harness.StartAndRun());
        ASSERT_NE(m_Harness.GetSoundCapture(), nullptr);
    }

    void TearDown() override
    {
        if (m_Harness.IsStarted())
        {
            EXPECT_EQ(m_Harness.Finish(), 0);
        }
    }

    Engine::CSoundPlayer& Player() { return *m_Harness.Game().GetSoundPlayer(); }

    // The playing tracks of that file (its name as the data names it).
    std::vector<Engine::CSoundTrack*> TracksOf(const std::string& _strFile)
    {
        const Base::CString strFull = Base::CFileName(_strFile).GetFullFileName();
        std::vector<Engine::CSoundTrack*> Tracks;
        for (uint32_t i = 0; i < Player().GetTrackCount(); ++i)
        {
            Engine::CSoundTrack* pTrack = Player().GetTrack(i);
            if (pTrack != nullptr && pTrack->GetSoundFileName() == strFull && !pTrack->IsStopped())
                Tracks.push_back(pTrack);
        }
        return Tracks;
    }

    std::string Theme() { return m_Harness.Game().GetLocalizer()->LocalizeText("MUSIC_THEME"); }

    // Game time, undrawn, with a fresh capture of what it sounded like.
    SLoudness Listen(float _fSeconds)
    {
        m_Harness.GetSoundCapture()->ClearCapture();
        for (int i = 0; i < int(_fSeconds / TestSupport::CGameHarness::TimeStep); ++i)
            m_Harness.StepWithoutDrawing();
        return Measure(m_Harness.GetSoundCapture()->GetSamples());
    }

    TestSupport::CGameHarness m_Harness{TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync"};
    TestSupport::CMenuDriver m_Menus{m_Harness};
};

TEST_F(GameSoundTest, TheMenusPlayTheThemeAndEachFieldItsOwnMusic)
{
    ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Screen("MainMenu") != nullptr; }, 60));
    EXPECT_GT(Listen(1.0f).m_uHeard, 0u);
    ASSERT_EQ(TracksOf(Theme()).size(), 1u);
    EXPECT_EQ(TracksOf(Theme())[0]->GetSoundType(), Engine::SoundType::Music);
    EXPECT_TRUE(TracksOf(Theme())[0]->IsLooping());

    // A level chosen in the menus: the theme makes way for the field's music.
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Play"));
    ASSERT_TRUE(m_Menus.AskForProfile("Ann"));
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("Levels"), "Level0"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Harness.Game().GetCurrentLevel() != nullptr &&
                                                    m_Harness.Game().GetCurrentLevel()->GetMusicTrack() != nullptr; },
                                    600));
    TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
    const std::string strFieldMusic = pLevel->GetLevelMusicFileName().GetFullFileName().c_str();
    ASSERT_FALSE(strFieldMusic.empty());
    EXPECT_NE(Base::CFileName(strFieldMusic).GetFullFileName(), Base::CFileName(Theme()).GetFullFileName());
    EXPECT_GT(Listen(3.0f).m_uHeard, 0u);
    EXPECT_TRUE(TracksOf(Theme()).empty());
    ASSERT_EQ(TracksOf(strFieldMusic).size(), 1u);
    EXPECT_EQ(TracksOf(strFieldMusic)[0], pLevel->GetMusicTrack());

    // The play won, the field's music fades away, and comes back under the
    // end screen, however long the player stays there; back in the menus,
    // the theme again, although the level stops every sound as it goes.
    ASSERT_TRUE(m_Menus.WinTheLevel());
    ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Form("Hud", "Won") != nullptr; }, 120));
    const SLoudness EndScreen = Listen(30.0f);
    EXPECT_GT(EndScreen.m_uHeard, m_Harness.GetSoundCapture()->GetSamples().size() / 2);
    ASSERT_EQ(TracksOf(strFieldMusic).size(), 1u);
    EXPECT_EQ(TracksOf(strFieldMusic)[0], pLevel->GetMusicTrack());
    ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Won"), "Menu"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Screen("MainMenu") != nullptr; }, 60));
    EXPECT_GT(Listen(1.0f).m_uHeard, 0u);
    EXPECT_EQ(TracksOf(Theme()).size(), 1u);
}

// The theme's whole loop heard through the mix: its peak is the file's at the
// mix's volume for it, and follows the player's music volume (what a save
// applies).
TEST_F(GameSoundTest, TheMixAndThePlayersMusicVolumeScaleTheOutput)
{
    ASSERT_TRUE(m_Harness.StepUntil([this] { return TracksOf(Theme()).size() == 1; }, 60));
    const Engine::CSoundMixEntry& Entry = Player().GetSoundMixer()->GetMixEntry(
        Base::CFileName(Theme()).GetFullFileName());
    EXPECT_LT(Entry.m_fVolume, 1.0f);
    EXPECT_EQ(TracksOf(Theme())[0]->GetVolume(), Entry.m_fVolume);
    const SLoudness File = Measure(DecodeBundledOgg(Theme()));
    ASSERT_GT(File.m_iPeak, 0);
    // Over the 16-second loop and a little more.
    constexpr float kLoop = 17.0f;

    for (const float fMusicVolume : {1.0f, 0.5f})
    {
        SCOPED_TRACE(fMusicVolume);
        Player().GetSoundMixer()->SetGeneralVolume(Engine::SoundType::Music, fMusicVolume);
        const SLoudness Heard = Listen(kLoop);
        const double dExpected = File.m_iPeak * DeviceGain(Entry.m_fVolume * fMusicVolume);
        EXPECT_NEAR(Heard.m_iPeak, dExpected, dExpected * 0.03 + 2.0);
        EXPECT_EQ(Heard.m_uClipped, 0u);
    }
}

// The last field played to its end as the play-through plays it, every
// kind of tower, trap and alien making its sounds over the field's music:
// nothing comes near full scale.
TEST_F(GameSoundTest, TheBusiestFieldNeverClips)
{
    const TestSupport::SPlayScript Script = TestSupport::LoadPlayScript(kPlays + "LongnightWin.txt");
    TestSupport::CPlayThrough Play(m_Harness);
    ASSERT_TRUE(Play.EnterLevel(Script.m_strLevel));
    m_Harness.GetSoundCapture()->ClearCapture();
    EXPECT_TRUE(Play.Play(Script));
    const SLoudness Heard = Measure(m_Harness.GetSoundCapture()->GetSamples());
    EXPECT_GT(Heard.m_uHeard, 0u);
    EXPECT_EQ(Heard.m_uClipped, 0u);
    // Room to spare: other plays of the field bring other crowds of sounds.
    EXPECT_LT(Heard.m_iPeak, 32767 * 3 / 4);
}
} // namespace
