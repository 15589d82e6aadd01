// The game's own command-line words, read after the engine's and, like its,
// also from the "arguments" file after the command line: splash screens in
// order (each cached as the material "SplashScreen<index>"), their delay as a
// number (0 when it is not one), "-NoLinks", and a trailing word without its
// value. Scripts read only the materials cached.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/script/ScriptRunner.h"

namespace
{
struct SCommandLineCase
{
    const char* m_szName;
    const char* m_szCommandLine;
    std::vector<std::string> m_SplashScreens;
    float m_fDelay;
    bool m_bLinks;
    // The "arguments" file's text; none when null.
    const char* m_szArgumentsFile = nullptr;
    // The delay's value said to be refused, in quotes; none when null.
    const char* m_szRefusedDelay = nullptr;
};

void PrintTo(const SCommandLineCase& _Case, std::ostream* _pOut)
{
    *_pOut << '"' << _Case.m_szCommandLine << '"';
}

class GameCommandLine : public testing::TestWithParam<SCommandLineCase>
{
};

TEST_P(GameCommandLine, ReadsTheGamesWords)
{
    const SCommandLineCase& Case = GetParam();
    TestSupport::CLogRecorder Log;
    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(), Case.m_szCommandLine);
    const TestSupport::CTempDir Folder;
    if (Case.m_szArgumentsFile != nullptr)
    {
        std::ofstream(Folder.Join("arguments"), std::ios::binary) << Case.m_szArgumentsFile;
        Harness.SetArgumentsFile(Folder.Join("arguments"));
    }
    ASSERT_TRUE(Harness.Start());
    TD::CTD& Game = Harness.Game();
    ASSERT_EQ(Game.GetSplashScreenCount(), Case.m_SplashScreens.size());
    for (uint32_t i = 0; i < Game.GetSplashScreenCount(); ++i)
        EXPECT_EQ(Game.GetSplashScreenName(i), Base::CFileName(Case.m_SplashScreens[i].c_str()));
    EXPECT_FLOAT_EQ(Game.GetSplashScreenDelay(), Case.m_fDelay);
    // A refused delay is said, as the engine's options' bad values are.
    EXPECT_EQ(Log.Count("-SplashScreenDelay ignored"), Case.m_szRefusedDelay != nullptr ? 1u : 0u);
    if (Case.m_szRefusedDelay != nullptr)
    {
        EXPECT_TRUE(Log.Contains("-SplashScreenDelay ignored: \"" + std::string(Case.m_szRefusedDelay) +
                                 "\" is not a number of seconds from 0 to 3600, keeping " +
                                 Base::ConvertToString(Case.m_fDelay)));
    }
    EXPECT_EQ(Game.CanHaveExternalLinks(), Case.m_bLinks);
    EXPECT_FALSE(Game.IsAutoUpdateEnabled());
    if (!Case.m_bLinks)
    {
        // Answered without asking the service anything.
        EXPECT_TRUE(Game.IsUpToDate());
        EXPECT_FALSE(Game.IsServiceAvailable());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameCommandLine,
    testing::Values(
        SCommandLineCase{"None", "", {}, 0.0f, true},
        SCommandLineCase{"ThreeSplashScreens",
                         "-AddSplashScreen Data/Fonts/Sans.png -AddSplashScreen Data/A.png -AddSplashScreen Data/B.png",
                         {"Data/Fonts/Sans.png", "Data/A.png", "Data/B.png"},
                         0.0f,
                         true},
        SCommandLineCase{"Delay", "-SplashScreenDelay 2.5", {}, 2.5f, true},
        SCommandLineCase{"DelayNotANumber", "-SplashScreenDelay abc", {}, 0.0f, true, nullptr, "abc"},
        SCommandLineCase{"DelayNegative", "-SplashScreenDelay -1", {}, 0.0f, true, nullptr, "-1"},
        // Past a float's range it would be infinite; past an hour, no delay.
        SCommandLineCase{"DelayPastAFloat", "-SplashScreenDelay 1e308", {}, 0.0f, true, nullptr, "1e308"},
        SCommandLineCase{"DelayPastAnHourAfterAGoodOne", "-SplashScreenDelay 3600 -SplashScreenDelay 3600.5",
                         {}, 3600.0f, true, nullptr, "3600.5"},
        SCommandLineCase{"DelayWithLettersAfterAGoodOne", "-SplashScreenDelay .5 -SplashScreenDelay 2s", {},
                         0.5f, true, nullptr, "2s"},
        SCommandLineCase{"DelayNotANumberWord", "-SplashScreenDelay inf", {}, 0.0f, true, nullptr, "inf"},
        SCommandLineCase{"NoLinks", "-NoLinks", {}, 0.0f, false},
        SCommandLineCase{"TrailingSplashScreenWithoutFile", "-NoLinks -AddSplashScreen", {}, 0.0f, false},
        SCommandLineCase{"DelayWithoutValue", "-SplashScreenDelay", {}, 0.0f, true, nullptr, ""},
        SCommandLineCase{"FromTheArgumentsFile",
                         "",
                         {"Data/A.png"},
                         3.0f,
                         false,
                         "-NoLinks -SplashScreenDelay 3 -AddSplashScreen Data/A.png"},
        SCommandLineCase{"CommandLineThenArgumentsFileOverLines",
                         "-AddSplashScreen Data/A.png -SplashScreenDelay 1",
                         {"Data/A.png", "Data/B.png"},
                         2.0f,
                         true,
                         "-AddSplashScreen Data/B.png\r\n-SplashScreenDelay 2\n"}),
    [](const testing::TestParamInfo<SCommandLineCase>& _Info) { return std::string(_Info.param.m_szName); });

// Three splash screens become the materials SplashScreen0..2 over their
// textures; caching again changes nothing, clearing drops the materials.
TEST(GameSplashScreens, CacheAsNumberedMaterials)
{
    const std::string strSplash = "-AddSplashScreen Data/Fonts/Sans.png";
    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(),
                                      strSplash + " " + strSplash + " " + strSplash);
    ASSERT_TRUE(Harness.StartAndRun());
    TD::CTD& Game = Harness.Game();
    Game.CacheSplashScreens();
    ASSERT_EQ(Game.GetCachedSplashScreenCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Engine::CMaterial* pMaterial = Game.GetSplashScreenMaterial(i).Get();
        ASSERT_NE(pMaterial, nullptr);
        EXPECT_EQ(Game.GetSplashScreenMaterial(i).GetResource(),
                  Engine::GetResourceManager().GetLoadedResource("SplashScreen" + Base::ConvertToString(i)).GetResource());
        EXPECT_TRUE(pMaterial->GetDiffuse().IsValidHandle());
    }
    const Engine::CMaterial* pFirst = Game.GetSplashScreenMaterial(0).Get();
    Game.CacheSplashScreens();
    EXPECT_EQ(Game.GetSplashScreenMaterial(0).Get(), pFirst);
    ASSERT_TRUE(Harness.Step());
    Game.ClearSplashScreens();
    EXPECT_EQ(Game.GetCachedSplashScreenCount(), 0u);
    EXPECT_EQ(Game.GetSplashScreenCount(), 3u);
    EXPECT_EQ(Harness.Finish(), 0);
}

// A script asks for a splash screen's material by index: only the cached
// ones exist, so when none are cached (the start-up scripts cache them to
// show them, then clear them), after clearing and past the cache the call is
// the script's "Index out of range", whatever the names given.
TEST(GameSplashScreens, AScriptReadsOnlyCachedMaterials)
{
    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(),
                                      "-AddSplashScreen Data/Fonts/Sans.png -AddSplashScreen Data/Fonts/Sans.png");
    ASSERT_TRUE(Harness.StartAndRun());
    {
        ScriptTest::CScriptRunner Runner(Harness.Game().GetScriptCompiler());
        ASSERT_TRUE(Runner.IsReady());
        const struct
        {
            const char* m_szWhat;
            const char* m_szBody;
            const char* m_szException;
        } kSteps[] = {
            {"none cached", "GetGame().ClearSplashScreens(); GetGame().GetSplashScreenMaterial(0);",
             "Index out of range"},
            {"cached", "GetGame().CacheSplashScreens(); GetGame().GetSplashScreenMaterial(1);", ""},
            {"past the cache", "GetGame().GetSplashScreenMaterial(2);", "Index out of range"},
            {"after clearing", "GetGame().ClearSplashScreens(); GetGame().GetSplashScreenMaterial(0);",
             "Index out of range"},
        };
        for (const auto& Step : kSteps)
        {
            SCOPED_TRACE(Step.m_szWhat);
            EXPECT_EQ(Runner.Run(Step.m_szBody), Step.m_szException);
        }
    }
    EXPECT_EQ(Harness.Game().GetSplashScreenCount(), 2u);
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
