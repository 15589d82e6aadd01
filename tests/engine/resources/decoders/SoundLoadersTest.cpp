/*
 * Loads generated wave and Ogg files through a real resource manager and checks the sound that
 * comes back, both read whole and streamed. SetUp writes one good and one bad file into a
 * temporary folder and makes that folder the manager's data folder, so "Sounds/beep.wav" on disk
 * is loaded as "Data/Sounds/beep.wav". Tests add further files with Write before they load them.
 * Recorders are created ahead of the load whose reports they count. A sound lives as long as a
 * handle holds it, and several tests depend on when that handle goes.
 */
#include "engine/resources/decoders/SoundLoaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Application.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/sound/Sound.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/support/AppFixture.h"
#include "tests/support/ResourceHostApplication.h"
#include "tests/support/TestSupport.h"

namespace
{
class CEngineApplication : public TestSupport::CResourceHostApplication
{
public:
    // The derived destructor runs before the base class is torn down, so the manager shuts down
    // while the rest of the application still exists.
    ~CEngineApplication() override { m_Manager.Shutdown(); }
};

// Low byte first, as RIFF stores its numbers: 0x1234 becomes 34 12.
void Put16(std::string& _strOut, uint16_t _Value)
{
    _strOut += static_cast<char>(_Value & 0xFF);
    _strOut += static_cast<char>(_Value >> 8);
}

void Put32(std::string& _strOut, uint32_t _Value)
{
    Put16(_strOut, static_cast<uint16_t>(_Value & 0xFFFF));
    Put16(_strOut, static_cast<uint16_t>(_Value >> 16));
}

// A canonical 16-bit file at 22050 Hz with two sample frames, stereo unless
// told; the block size is the channels' whatever they are.
std::string MakeWave(uint16_t _Channels = 2, uint16_t _BlockAlign = 4)
{
    std::string strFile = "RIFF";
    // The RIFF size counts what follows this field: 4 for "WAVE", 24 for the format chunk with its
    // header and 8 for the data header make 36, plus 8 bytes of samples. The whole file is thus 52
    // bytes.
    Put32(strFile, 36 + 8);
    strFile += "WAVEfmt ";
    Put32(strFile, 16);
    Put16(strFile, 1);
    Put16(strFile, _Channels);
    Put32(strFile, 22050);
    // Byte rate is rate times block size, 88200 for the default stereo file. The block size is
    // taken as passed, so a caller can make it contradict the channel count.
    Put32(strFile, 22050u * _BlockAlign);
    Put16(strFile, _BlockAlign);
    Put16(strFile, 16);
    strFile += "data";
    Put32(strFile, 8);
    strFile += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    return strFile;
}

class SoundLoadersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to exist first, because an ofstream creates a file but not its directory.
        std::filesystem::create_directories(m_Dir.Join("Sounds"));
        Write("Sounds/beep.wav", MakeWave());
        // The extension leads to the wave loader, and the content then fails at the first four
        // bytes.
        Write("Sounds/noise.wav", "this is not a wave file at all, only text");
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        // The tests look at a sound right after the load call, so loading must not be put off.
        Manager().SetDeferredLoading(false);
    }

    void Write(const std::string& _strName, const std::string& _strData)
    {
        // Binary mode keeps a 0x0A byte from being widened to a line end on Windows. The temporary
        // stream closes at the end of the statement, so the file is complete before the next line
        // runs.
        std::ofstream(m_Dir.Join(_strName), std::ios::binary) << _strData;
    }
    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    // Declared before m_App and therefore destroyed after it: the manager has shut down by the
    // time the folder object goes.
    TestSupport::CTempDir m_Dir;
    CEngineApplication m_App;
};

TEST_F(SoundLoadersTest, WaveLoadsIntoMemoryWithItsDescription)
{
    Engine::CTypedResourceHandle<Engine::CSound> Sound(Manager().LoadResource(Base::CFileName("Data/Sounds/beep.wav")));
    ASSERT_TRUE(Sound.IsValidHandle());
    EXPECT_TRUE(Sound->IsLoaded());
    // 44 bytes of headers and 8 of samples: the buffer keeps the file as it is, header included.
    EXPECT_EQ(Sound->GetBuffer().GetSize(), 52u);
    ASSERT_NE(Sound->GetSoundInfo(), nullptr);
    EXPECT_EQ(Sound->GetSoundInfo()->m_Channels, 2u);
    EXPECT_EQ(Sound->GetSoundInfo()->m_SampleRate, 22050u);
    EXPECT_NE(Sound->GetDecoder(), nullptr);
    EXPECT_EQ(Sound->GetStream(), nullptr);
}

TEST_F(SoundLoadersTest, StreamedWaveKeepsItsFileOpenUntilFreed)
{
    Engine::CTypedResourceHandle<Engine::CSound> Sound(
        Manager().LoadStreamedResource(Base::CFileName("Data/Sounds/beep.wav")));
    ASSERT_TRUE(Sound.IsValidHandle());
    EXPECT_TRUE(Sound->IsStreamed());
    EXPECT_TRUE(Sound->IsStreamedSound());
    EXPECT_NE(Sound->GetStream(), nullptr);
    // A streamed sound reads from its open file, so nothing is held in the buffer.
    EXPECT_TRUE(Sound->GetBuffer().IsEmpty());
    ASSERT_NE(Sound->GetSoundInfo(), nullptr);
    EXPECT_EQ(Sound->GetSoundInfo()->m_BlockAlign, 4u);
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 1u);
    // This is the last handle, so releasing it frees the sound, and the open stream must go with
    // it.
    Sound.Release();
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 0u);
}

TEST_F(SoundLoadersTest, RefusedHeaderLeavesTheSoundWithoutDecoder)
{
    TestSupport::CAssertionRecorder Recorder;
    Engine::CTypedResourceHandle<Engine::CSound> Sound(Manager().LoadResource(Base::CFileName("Data/Sounds/noise.wav")));
    // A refused header still gives a valid handle; the failure shows in the missing description
    // and decoder.
    ASSERT_TRUE(Sound.IsValidHandle());
    EXPECT_GT(Recorder.GetCount(), 0u);
    EXPECT_EQ(Sound->GetSoundInfo(), nullptr);
    EXPECT_EQ(Sound->GetDecoder(), nullptr);

    // Sound still holds this name, so the streamed request must return the same object instead of
    // making a second one.
    Engine::CTypedResourceHandle<Engine::CSound> Streamed(
        Manager().LoadStreamedResource(Base::CFileName("Data/Sounds/noise.wav")));
    EXPECT_EQ(Streamed.Get(), Sound.Get());
}

// A header the decoder refuses is told with the file it came from, loaded
// whole or streamed, and the sound stays silent.
TEST_F(SoundLoadersTest, ARefusedHeaderIsToldWithItsFile)
{
    // The rows stop at different checks. An empty file has no RIFF mark; 20 bytes end right after
    // the format chunk's id and size, before its body. Nine channels of 16 bits do make 18 bytes a
    // frame, so there the channel count itself is refused.
    const struct
    {
        const char* m_szFile;
        std::string m_strBytes;
        const char* m_szWhy;
    } kCases[] = {
        {"empty.wav", "", "Not a wave file (RIFF)"},
        {"cut.wav", MakeWave().substr(0, 20), "Wave format chunk is ill-formed"},
        // Seven channels of 16 bits hold 14 bytes a frame, not 16.
        {"seven.wav", MakeWave(7, 16), "Wave format is not one a sound card plays"},
        {"nine.wav", MakeWave(9, 18), "Wave format is not one a sound card plays"},
        {"text.ogg", "this is no Ogg stream either", "cannot read OGG header"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        Write(std::string("Sounds/") + Case.m_szFile, Case.m_strBytes);
        const Base::CFileName File(std::string("Data/Sounds/") + Case.m_szFile);
        const std::string strReport =
            std::string(Case.m_szWhy) + " in Data/Sounds/" + Case.m_szFile + "; it stays silent";
        // The handle and the recorder end with each pass. Were the handle kept, the streamed load
        // would get the sound the whole load made, and its own report would be missing.
        for (const bool bStreamed : {false, true})
        {
            SCOPED_TRACE(bStreamed ? "streamed" : "whole");
            TestSupport::CAssertionRecorder Reports;
            Engine::CTypedResourceHandle<Engine::CSound> Sound(bStreamed ? Manager().LoadStreamedResource(File)
                                                                         : Manager().LoadResource(File));
            ASSERT_TRUE(Sound.IsValidHandle());
            EXPECT_EQ(Sound->GetSoundInfo(), nullptr);
            EXPECT_EQ(Reports.GetCount(), 1u) << testing::PrintToString(Reports.GetReports());
            EXPECT_TRUE(Reports.Contains(strReport)) << testing::PrintToString(Reports.GetReports());
        }
    }
}

// A good start grown past what a data file may hold (sparse: it costs the
// disk nothing) is refused by its size before a decoder reads any of it,
// told once while the sound lives, and leaves no file open.
TEST_F(SoundLoadersTest, AStreamedFileLargerThanADataFileMayHoldIsRefusedUnread)
{
    const std::vector<uint8_t> Ogg = TestOgg::EncodeSine(1, 22050, 2000, 0.5f);
    Write("Sounds/grown.ogg", std::string(Ogg.begin(), Ogg.end()));
    // 128 MiB and one byte, 134217729, is the smallest size that must be refused. The file still
    // begins with valid Ogg data, so its content gives no reason to refuse it.
    std::filesystem::resize_file(m_Dir.Join("Sounds/grown.ogg"), uintmax_t{Engine::CResourceLoader::kMaxDataSize} + 1);
    const Base::CFileName File("Data/Sounds/grown.ogg");
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<Engine::CSound> Sound(Manager().LoadStreamedResource(File));
    // As with a bad header the handle stays valid; here the sound is also marked as failed.
    ASSERT_TRUE(Sound.IsValidHandle());
    EXPECT_TRUE(Sound->IsLoadFailed());
    EXPECT_EQ(Sound->GetSoundInfo(), nullptr);
    EXPECT_EQ(Sound->GetStream(), nullptr);
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 0u);
    const std::string strRefusal = "Data/Sounds/grown.ogg is larger than the 128 MiB a data file may hold";
    EXPECT_EQ(Log.Count(strRefusal), 1u) << testing::PrintToString(Log.m_Lines);

    // With Sound still alive the second request finds the failed object, so the log count stays at
    // 1 and no stream is opened.
    Engine::CTypedResourceHandle<Engine::CSound> Again(Manager().LoadStreamedResource(File));
    EXPECT_EQ(Again.Get(), Sound.Get());
    EXPECT_EQ(Log.Count(strRefusal), 1u);
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 0u);
}

TEST_F(SoundLoadersTest, EngineRegistersBothSoundExtensions)
{
    for (const char* szName : {"x.wav", "x.ogg"})
    {
        // The lookup goes by the name's extension; no such file is ever written.
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CFileName(szName));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_FALSE(pInfo->m_bHasHeader);
        EXPECT_NE(pInfo->m_pLoader, nullptr);
        // Sounds can be loaded but not saved.
        EXPECT_EQ(pInfo->m_pSaver, nullptr);
    }
    EXPECT_TRUE(Base::DynamicCast<Engine::COggLoader>(
                    Manager().GetLoaderManager()->FindInfo(Base::CFileName("x.ogg"))->m_pLoader) != nullptr);
}
} // namespace
