/*
 * Sets up and drives what the sound tests run on. SetUp points the resource manager at the
 * temporary folder before anything is loaded, Write puts a file there, and Load or Stream opens it
 * by its data path. Player makes the output and the player together on its first call, and Run
 * needs that call to have happened, because it moves the output's clock first.
 */
#include "tests/engine/sound/SoundFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/resources/ResourceManager.h"
#include "tests/support/DecodedOgg.h"

namespace SoundTest
{
std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& _File)
{
    return TestSupport::DecodeOgg(_File.data(), _File.size());
}

std::string ToString(const std::vector<uint8_t>& _Bytes)
{
    return std::string(_Bytes.begin(), _Bytes.end());
}

CSoundApplication::CSoundApplication()
{
    m_pResourceManager = std::make_unique<Engine::CResourceManager>();
}

CSoundApplication::~CSoundApplication()
{
    m_pResourceManager->Shutdown();
    m_pResourceManager.reset();
}

void CSoundFixture::SetUp()
{
    std::filesystem::create_directories(m_Dir.Join("Sounds"));
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
    ASSERT_TRUE(Manager.Init());
    // With the queue off, Load gives back a sound that is already loaded; tests of waiting sounds
    // turn it on again.
    Manager.SetDeferredLoading(false);
}

void CSoundFixture::Write(const std::string& _strName, const std::string& _strBytes)
{
    std::ofstream(PathOf(_strName), std::ios::binary) << _strBytes;
}

Engine::CTypedResourceHandle<Engine::CSound> CSoundFixture::Load(const std::string& _strName)
{
    return Engine::CTypedResourceHandle<Engine::CSound>(
        Engine::GetResourceManager().LoadResource(Base::CFileName(Base::CString("Data/Sounds/" + _strName))));
}

Engine::CTypedResourceHandle<Engine::CSound> CSoundFixture::Stream(const std::string& _strName)
{
    return Engine::CTypedResourceHandle<Engine::CSound>(Engine::GetResourceManager().LoadStreamedResource(
        Base::CFileName(Base::CString("Data/Sounds/" + _strName))));
}

Engine::CDirectSSoundPlayer& CSoundFixture::Player()
{
    if (m_pPlayer == nullptr)
    {
        auto pOutput = std::make_unique<TestSupport::CVirtualAudioOutput>();
        // The player takes ownership, so the raw pointer is kept before the move.
        m_pOutput = pOutput.get();
        m_pPlayer = std::make_unique<Engine::CDirectSSoundPlayer>(std::move(pOutput));
        m_pPlayer->Activate();
    }
    return *m_pPlayer;
}

void CSoundFixture::Run(double _dSeconds, double _dStep)
{
    // The small margin keeps rounding from adding a step. A length between steps is rounded up:
    // 0.1 s in steps of 1/32 runs four, 0.125 s.
    for (double dDone = 0.0; dDone + 1e-9 < _dSeconds; dDone += _dStep)
    {
        m_pOutput->Advance(_dStep);
        Player().Update(float(_dStep));
    }
}
} // namespace SoundTest
