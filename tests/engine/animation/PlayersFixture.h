// An application with the animation player (and the engine's message
// handlers), the cut-scene player, the effect manager and a display tree,
// over a started resource manager whose data folder is a temporary folder
// the test writes its files into; files load at once unless a test defers
// them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/PngWriter.h"
#include "engine/animation/AnimationMessageHandlers.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/animation/VfxManager.h"
#include "engine/render/DisplayTree.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/HostApplication.h"
#include "tests/support/TestSupport.h"

namespace AnimationTest
{
class CPlayersApplication : public TestSupport::CHostApplication
{
public:
    CPlayersApplication()
    {
        m_pDisplayTree = std::make_unique<Engine::CDisplayTree>();
        m_pAnimationPlayer = &m_AnimationPlayer;
        m_AnimationPlayer.Activate();
        Engine::AddEngineMessageHandlers(m_AnimationPlayer);
        m_pRtcPlayer = m_pOwnedRtcPlayer.get();
        m_pVfxManager = m_pOwnedVfxManager.get();
        m_pVfxManager->Activate();
    }
    ~CPlayersApplication() override
    {
        ReleasePlayers();
        m_pAnimationPlayer = nullptr;
    }

    // Effects and cut-scenes first, while the animation player takes their
    // tracks back; the tracks left go before the resources.
    void ReleasePlayers()
    {
        m_pOwnedVfxManager.reset();
        m_pVfxManager = nullptr;
        m_pOwnedRtcPlayer.reset();
        m_pRtcPlayer = nullptr;
        m_AnimationPlayer.DestroyAllChildActors();
    }
    void SetSoundPlayer(std::unique_ptr<Engine::CSoundPlayer> _pPlayer)
    {
        m_pOwnedSoundPlayer = std::move(_pPlayer);
        m_pSoundPlayer = m_pOwnedSoundPlayer.get();
    }

    Engine::CResourceManager m_Manager;
    Engine::CAnimationPlayer m_AnimationPlayer;
    std::unique_ptr<Engine::CRtcPlayer> m_pOwnedRtcPlayer = std::make_unique<Engine::CRtcPlayer>();
    std::unique_ptr<Engine::CVfxManager> m_pOwnedVfxManager = std::make_unique<Engine::CVfxManager>();
    std::unique_ptr<Engine::CSoundPlayer> m_pOwnedSoundPlayer;
};

class PlayersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        Manager().SetDeferredLoading(false);
    }
    void TearDown() override
    {
        m_App.ReleasePlayers();
        ReleaseResources();
        TestSupport::CFatalThrows Fatal;
        EXPECT_NO_THROW(Manager().Shutdown());
    }
    // Handles the test fixture holds, given back before the shutdown.
    virtual void ReleaseResources() {}

    Engine::CResourceManager& Manager() { return m_App.m_Manager; }
    Engine::CAnimationPlayer& AnimationPlayer() { return m_App.m_AnimationPlayer; }
    Engine::CRtcPlayer& RtcPlayer() { return *m_App.GetRtcPlayer(); }
    Engine::CVfxManager& VfxManager() { return *m_App.GetVfxManager(); }

    // "Data/..." written into the data folder, with the header of its type
    // in front when the type has one.
    void WriteResource(const std::string& _strName, const std::string& _strBody)
    {
        const Base::CFileName FileName(_strName);
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(FileName);
        ASSERT_NE(pInfo, nullptr) << _strName;
        WriteBytes(_strName, LoaderFixtures::MakeFile(*pInfo, _strBody));
    }
    void WriteBytes(const std::string& _strName, const Base::CBuffer& _Bytes)
    {
        const std::filesystem::path Path =
            std::filesystem::path(m_Dir.GetPath()) / _strName.substr(_strName.find('/') + 1);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(_Bytes.GetData()), static_cast<std::streamsize>(_Bytes.GetSize()));
    }

    // A 2 x 2 opaque picture of one colour.
    void WritePng(const std::string& _strName, uint8_t _r, uint8_t _g, uint8_t _b)
    {
        const std::vector<uint8_t> Pixels = {_r, _g, _b, 255, _r, _g, _b, 255, _r, _g, _b, 255, _r, _g, _b, 255};
        Base::CBuffer Png;
        ASSERT_TRUE(Base::CPngWriter::Encode(Pixels.data(), 2, 2, 8, Base::CPngWriter::ColorType::RGBA, Png));
        WriteBytes(_strName, Png);
    }

    // Declared first: reports made while the rest is torn down are caught too.
    TestSupport::CAssertionRecorder m_Reports;
    TestSupport::CTempDir m_Dir;
    CPlayersApplication m_App;
};
} // namespace AnimationTest
