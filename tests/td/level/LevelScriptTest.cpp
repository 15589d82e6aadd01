// What level scripts call on their level ("CLevel"), run as scripts on the
// game's own script engine against a level the harness plays.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Handle.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundTrack.h"
#include "gui/forms/FadeForm.h"
#include "scripting/AngelScriptCompiler.h"
#include "td/actors/creeps/Creep.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/LevelStates.h"
#include "td/level/ScenePreview.h"
#include "tests/td/level/LevelFixture.h"

namespace LevelTest
{
namespace
{
class LevelScriptTest : public LevelFixture
{
protected:
    void TearDown() override
    {
        if (m_pModule != nullptr)
            m_pModule->Discard();
        LevelFixture::TearDown();
    }

    // Runs the statements as the body of a function "bool Run()" given the
    // current level as "level"; what it answered. A build failure or a
    // script exception fails the test.
    bool Run(const std::string& _strStatements)
    {
        auto* pCompiler =
            dynamic_cast<Scripting::CAngelScriptCompiler*>(Game().GetScriptCompiler());
        EXPECT_NE(pCompiler, nullptr);
        if (pCompiler == nullptr)
            return false;
        AngelScript::asIScriptEngine* pEngine = pCompiler->GetASEngine();
        if (m_pModule != nullptr)
            m_pModule->Discard();
        const std::string strSource = "bool Run()\n{\n    CLevel@ level = GetGame().GetLevel();\n" +
                                      _strStatements + "\n    return true;\n}\n";
        m_pModule = pEngine->GetModule("LevelScriptTest", AngelScript::asGM_ALWAYS_CREATE);
        m_pModule->AddScriptSection("LevelScriptTest", strSource.c_str(), strSource.size());
        const int iBuilt = m_pModule->Build();
        EXPECT_GE(iBuilt, 0) << strSource;
        if (iBuilt < 0)
            return false;
        AngelScript::asIScriptContext* pContext = pEngine->CreateContext();
        pContext->Prepare(m_pModule->GetFunctionByDecl("bool Run()"));
        const int iResult = pContext->Execute();
        EXPECT_EQ(iResult, AngelScript::asEXECUTION_FINISHED)
            << (iResult == AngelScript::asEXECUTION_EXCEPTION ? pContext->GetExceptionString() : "")
            << strSource;
        const bool bAnswer =
            iResult == AngelScript::asEXECUTION_FINISHED && pContext->GetReturnByte() != 0;
        pContext->Release();
        return bAnswer;
    }

    size_t CreepCount()
    {
        std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
        return Creeps.size();
    }

    AngelScript::asIScriptModule* m_pModule = nullptr;
};

TEST_F(LevelScriptTest, PreviewsRunFromTheShipToTheBarnAndStopFromThere)
{
    SLevelSpec Spec;
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    Spec.m_BarnDummies = {CFloat2(50.0f, 100.0f), CFloat2(150.0f, 100.0f)};
    Spec.m_bShip = true;
    Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);

    EXPECT_TRUE(
        Run("level.StartPreviews(); return level.IsBarnAvailable() && level.IsShipAvailable() && "
            "level.GetBarn() !is null && level.GetShip() !is null;"));
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(Level()); }, 200));
    EXPECT_TRUE(Run("level.GoToBarn();"));
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(Level()); }, 200));
    EXPECT_EQ(Level()->GetBarn()->GetPosition(), CFloat2(0.0f, 0.0f));

    // From the barn, stopping travels back to the field before the
    // previews end.
    EXPECT_TRUE(Run("level.StopPreviews();"));
    Steps(1);
    EXPECT_NE(Level()->GetBarn(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Level()->GetBarn() == nullptr; }, 200));
    EXPECT_EQ(Level()->GetShip(), nullptr);
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_TRUE(Run("return level.GetBarn() is null && !level.IsBarnAvailable();"));
}

// The camera's fade to the ship is half a second under the cover, then half a
// second out. A script that starts the level, or leaves it, under the cover
// drops that travel: the field stays where play is, nothing is left waiting
// for the cover's end, and the cover lifts.
class LevelScriptUnderTheFade : public LevelScriptTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(LevelScriptUnderTheFade, DropsTheTravelToTheShip)
{
    SLevelSpec Spec;
    Spec.m_bShip = true;
    Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    const GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm();
    ASSERT_NE(pFade, nullptr);
    ASSERT_FALSE(pFade->IsVisible());

    EXPECT_TRUE(Run("level.StartPreviews();"));
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelGoToShipState>(Level()); }, 60));
    ASSERT_NE(Level()->GetShip(), nullptr);
    const CFloat2 ShipAt = Level()->GetShip()->GetPosition();
    Steps(10);
    ASSERT_TRUE(pFade->IsFadingIn());
    const Base::CHandle<Base::CActor> Started(Level());
    EXPECT_TRUE(Run(GetParam()));
    Steps(2);
    EXPECT_FALSE(pFade->FadeInEnded.HasSubscribers());
    EXPECT_TRUE(pFade->IsFadingOut());
    Steps(90);

    EXPECT_FALSE(pFade->IsVisible());
    if (Started.IsAlive())
    {
        ASSERT_EQ(Level(), Started.Get());
        EXPECT_FALSE(IsIn<TD::CLevelTravelState>(Level()));
        EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
        EXPECT_EQ(Level()->GetShip()->GetPosition(), ShipAt);
    }
    else
        EXPECT_EQ(Level(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelScriptUnderTheFade,
                         testing::Values("level.Start();", "GetGame().EndCurrentLevel();"),
                         [](const testing::TestParamInfo<const char*>& _Info)
                         { return _Info.index == 0 ? "Start" : "Leave"; });

TEST_F(LevelScriptTest, AnAssaultPausedBeforeStartWaitsForTheScriptToResumeIt)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 0.5f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    EXPECT_TRUE(Run("level.PauseAssault(); level.Start(); return level.IsAssaultPaused();"));
    Steps(90);
    EXPECT_EQ(CreepCount(), 0u);
    EXPECT_TRUE(Run("level.ResumeAssault(); return !level.IsAssaultPaused();"));
    ASSERT_TRUE(StepUntil([&] { return CreepCount() == 2u; }, 100));
    EXPECT_TRUE(Run("return level.IsThereLivingAlien() && level.IsLastWave();"));
}

// The fields' music: the menus' theme plays beside it until a menu starts
// a level, which this fixture does not do.
const char* const kFieldMusic = "CFileName Music; Music.Set(\"Data/Sounds/Field.ogg\"); level.ChangeMusic(Music);";

TEST_F(LevelScriptTest, ChangingToTheMusicAlreadyPlayingStartsItAgain)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    const std::string strChange = kFieldMusic;
    EXPECT_TRUE(Run(strChange));
    Steps(2);
    TD::CLevel* pLevel = Level();
    ASSERT_NE(pLevel->GetMusicTrack(), nullptr);
    const Base::CHandle<Engine::CSoundTrack> First(pLevel->GetMusicTrack());
    EXPECT_TRUE(First->IsLooping());
    const Engine::CSound* pSound = First->GetSound().Get();

    EXPECT_TRUE(Run(strChange));
    Engine::CSoundTrack* pSecond = pLevel->GetMusicTrack();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(Base::CHandle<Engine::CSoundTrack>(pSecond), First);
    EXPECT_EQ(pSecond->GetSound().Get(), pSound);
    EXPECT_TRUE(pSecond->IsLooping());

    // An invalid name only stops the music.
    EXPECT_TRUE(Run("CFileName None; level.ChangeMusic(None); return "
                    "level.GetLevelMusicFileName().IsValid() == false;"));
    EXPECT_EQ(pLevel->GetMusicTrack(), nullptr);
}

// Music that cannot be played costs the level its music, never the game,
// whatever is wrong with the file; each is told alike, naming the file.
TEST_F(LevelScriptTest, MusicThatCannotBePlayedIsToldAndTheLevelGoesOn)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    // The damaged file lives in a data folder of the test's own for the
    // while the music is changed.
    TestSupport::CTempDir Data;
    std::filesystem::create_directories(Data.Join("Sounds"));
    std::ofstream(Data.Join("Sounds/Broken.ogg"), std::ios::binary) << "OggS, then nothing a decoder can read";
    EXPECT_TRUE(Run(kFieldMusic));
    Steps(2);
    ASSERT_NE(Level()->GetMusicTrack(), nullptr);
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Base::CDirName Bundled = Manager.GetDataFolder();
    Manager.SetDataFolder(Base::CDirName(Data.GetPath() + "/"));
    // The script's call refuses what it can tell by the name; the level
    // tells what only opening the file shows. The music goes on either way.
    const struct
    {
        const char* m_szFile;
        const char* m_szLine;
    } kCases[] = {
        {"Data/Sounds/Missing.ogg",
         "[Error] CLevel.ChangeMusic refused Data\\Sounds\\Missing.ogg: the file does not exist (called from "},
        {"Data/Sounds/Broken.ogg",
         "[Warning] Music Data\\Sounds\\Broken.ogg cannot be played: the file holds no sound that can be played; "
         "the music stays as it was"},
        {"Data/Sounds/Field.ahsmaterial",
         "[Error] CLevel.ChangeMusic refused Data\\Sounds\\Field.ahsmaterial: it is a file of another kind ("},
    };
    const Base::CHandle<Engine::CSoundTrack> Playing(Level()->GetMusicTrack());
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        EXPECT_TRUE(Run(std::string("CFileName Music; Music.Set(\"") + Case.m_szFile + "\"); level.ChangeMusic(Music);"));
        EXPECT_EQ(Base::CHandle<Engine::CSoundTrack>(Level()->GetMusicTrack()), Playing);
        ASSERT_NE(Playing.Get(), nullptr);
        EXPECT_FALSE(Playing.Get()->IsStopped());
        EXPECT_EQ(m_Harness.Log().Count(Case.m_szLine), 1u);
    }
    Manager.SetDataFolder(Bundled);
    Steps(2);
    EXPECT_TRUE(Run(kFieldMusic));
    Steps(2);
    EXPECT_NE(Level()->GetMusicTrack(), nullptr);
}

// The sound player owns the tracks: a script that stops every sound ends
// the level's music too, and the level's own stop at its end, or a change
// of music, then has nothing to stop.
TEST_F(LevelScriptTest, MusicThatTheScriptsStoppedIsNoLongerTheLevels)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    EXPECT_TRUE(Run(kFieldMusic));
    Steps(2);
    ASSERT_NE(Level()->GetMusicTrack(), nullptr);
    EXPECT_TRUE(Run("StopAllSounds();"));
    Steps(2);
    EXPECT_EQ(Level()->GetMusicTrack(), nullptr);
    Level()->StopMusic();
    EXPECT_TRUE(Run(kFieldMusic));
    Steps(2);
    EXPECT_NE(Level()->GetMusicTrack(), nullptr);
}
} // namespace
} // namespace LevelTest
