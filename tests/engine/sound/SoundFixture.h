// What the sound tests share: Wave files written in code, an application
// with a resource manager over a temporary data folder, and a sound player
// whose device output runs on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "engine/sound/Sound.h"
#include "tests/support/TestSupport.h"
#include "tests/engine/sound/WaveFiles.h"
#include "tests/support/VirtualAudioOutput.h"

namespace SoundTest
{
using TestWave::MakeSine;
using TestWave::MakeWave;
// The PCM that the engine's decoder makes of a whole Ogg file.
std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& _File);
std::string ToString(const std::vector<uint8_t>& _Bytes);

class CSoundApplication : public Engine::CApplication
{
public:
    CSoundApplication();
    ~CSoundApplication() override;
};

class CSoundFixture : public testing::Test
{
protected:
    void SetUp() override;

    void Write(const std::string& _strName, const std::string& _strBytes);
    // "Data/Sounds/" + name, whole or streamed.
    Engine::CTypedResourceHandle<Engine::CSound> Load(const std::string& _strName);
    Engine::CTypedResourceHandle<Engine::CSound> Stream(const std::string& _strName);
    std::string PathOf(const std::string& _strName) const { return m_Dir.Join("Sounds/" + _strName); }

    // Made on first use, active, on the virtual output.
    Engine::CDirectSSoundPlayer& Player();
    TestSupport::CVirtualAudioOutput& Output() { return *m_pOutput; }
    // Frames of _dStep seconds: the clock moves, then the player updates.
    void Run(double _dSeconds, double _dStep = 1.0 / 32.0);

    TestSupport::CTempDir m_Dir;
    CSoundApplication m_App;
    TestSupport::CVirtualAudioOutput* m_pOutput = nullptr;
    std::unique_ptr<Engine::CDirectSSoundPlayer> m_pPlayer;
};
} // namespace SoundTest
