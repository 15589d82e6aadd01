// Splash screens added on the command line come before the main menu, one
// after the other, each for the delay given or until a click or a key
// (without a delay, until then); the start-up test shows the menu first when
// there is none.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Keyboard.h"
#include "gui/forms/Form.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"

namespace
{
// The fixture's one colour, as RGB.
constexpr uint8_t kSplashColour[3] = {224, 96, 32};
constexpr int kSplashCount = 2;

enum class Skip
{
    None,
    Click,
    Key,
};

struct SSplashCase
{
    const char* m_szName;
    const char* m_szDelay;
    Skip m_Skip;
};

void PrintTo(const SSplashCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class SplashScreens : public testing::TestWithParam<SSplashCase>
{
protected:
    // The bundled data with the fixture beside it, made once: resource
    // names stay below the data folder.
    static void SetUpTestSuite()
    {
        s_pFolder = std::make_unique<TestSupport::CTempDir>();
        const std::filesystem::path Data = s_pFolder->Join("Data");
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), Data,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Data / "Splash");
        std::filesystem::copy_file(std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/Splash.png",
                                   Data / "Splash" / "Splash.png");
    }
    static void TearDownTestSuite() { s_pFolder.reset(); }

    void TearDown() override
    {
        if (m_pHarness != nullptr && m_pHarness->IsStarted() && !m_bFinished)
            m_pHarness->Finish();
    }

    int32_t Finish()
    {
        m_bFinished = true;
        return m_pHarness->Finish();
    }

    void Start(const std::string& _strDelay)
    {
        std::string strCommandLine;
        for (int i = 0; i < kSplashCount; ++i)
            strCommandLine += "-AddSplashScreen Data/Splash/Splash.png ";
        m_pHarness = std::make_unique<TestSupport::CGameHarness>(s_pFolder->Join("Data"), strCommandLine + _strDelay);
        m_pMenus = std::make_unique<TestSupport::CMenuDriver>(*m_pHarness);
        ASSERT_TRUE(m_pHarness->StartAndRun());
    }

    // The splash screen shown, -1 for none.
    int Shown()
    {
        int iShown = -1;
        for (int i = 0; i < kSplashCount; ++i)
        {
            if (m_pMenus->Form("Menu", ("Splash" + std::to_string(i)).c_str()) != nullptr)
                iShown = iShown == -1 ? i : -2;
        }
        return iShown;
    }

    // The fixture's colour away from the middle, where the pointer goes.
    bool ShowsThePicture()
    {
        const Engine::CUInt2 Size = m_pHarness->GetFrameSize();
        const std::vector<uint8_t> Frame = m_pHarness->CaptureFrame();
        const size_t uAt = (size_t(Size.y) * 3 / 4 * Size.x + Size.x / 4) * 4;
        return Frame[uAt] == kSplashColour[0] && Frame[uAt + 1] == kSplashColour[1] &&
               Frame[uAt + 2] == kSplashColour[2];
    }

    static std::unique_ptr<TestSupport::CTempDir> s_pFolder;
    std::unique_ptr<TestSupport::CGameHarness> m_pHarness;
    std::unique_ptr<TestSupport::CMenuDriver> m_pMenus;
    bool m_bFinished = false;
};

std::unique_ptr<TestSupport::CTempDir> SplashScreens::s_pFolder;

TEST_P(SplashScreens, ComeOneAfterTheOtherBeforeTheMainMenu)
{
    const SSplashCase& Case = GetParam();
    Start(Case.m_szDelay);
    ASSERT_TRUE(m_pHarness->StepUntil([this] { return Shown() == 0; }, 20));
    bool bPicture = false;
    for (int i = 0; i < kSplashCount; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(Shown(), i);
        EXPECT_EQ(m_pMenus->Screen("MainMenu"), nullptr);
        if (Case.m_Skip == Skip::None)
        {
            // Half a second at sixty frames a second; the first one's began
            // in the start-up's frames.
            unsigned uFrames = 0;
            while (uFrames < 60 && Shown() == i)
            {
                bPicture = bPicture || ShowsThePicture();
                ASSERT_TRUE(m_pHarness->Step());
                ++uFrames;
            }
            EXPECT_GE(uFrames, i == 0 ? 1u : 29u);
            EXPECT_LE(uFrames, 31u);
            continue;
        }
        // Alt alone may be the start of Alt+Enter: it skips nothing.
        m_pHarness->Input().KeyDown(Engine::KeyScanCode::LeftAlt);
        m_pHarness->Input().KeyUp(Engine::KeyScanCode::LeftAlt);
        for (int iFrame = 0; iFrame < 180; ++iFrame)
        {
            bPicture = bPicture || ShowsThePicture();
            ASSERT_TRUE(m_pHarness->Step());
        }
        ASSERT_EQ(Shown(), i);
        if (Case.m_Skip == Skip::Click)
            m_pHarness->Input().Click(512.0f, 384.0f);
        else
        {
            m_pHarness->Input().KeyDown(Engine::KeyScanCode::Space);
            m_pHarness->Input().KeyUp(Engine::KeyScanCode::Space);
        }
        ASSERT_TRUE(m_pHarness->Step());
    }
    EXPECT_TRUE(bPicture);
    EXPECT_EQ(Shown(), -1);
    EXPECT_NE(m_pMenus->Screen("MainMenu"), nullptr);
    // The pictures are let go once shown.
    EXPECT_EQ(m_pHarness->Game().GetCachedSplashScreenCount(), 0u);
    EXPECT_EQ(Finish(), 0);
}

// The window closed while a splash screen shows: the scripts let go of it
// and of their handlers, and the run ends as an ordinary quit, without a
// report.
TEST_F(SplashScreens, ClosingTheWindowDuringOneQuitsWithZero)
{
    TestSupport::CAssertionRecorder Reports;
    Start("-SplashScreenDelay 60");
    ASSERT_TRUE(m_pHarness->StepUntil([this] { return Shown() == 0; }, 20));
    SDL_Event Event = {};
    Event.type = SDL_QUIT;
    SDL_PushEvent(&Event);
    EXPECT_TRUE(m_pHarness->StepUntil([] { return Engine::CApplication::IsQuitting(); }, 5));
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(m_pHarness->Log().Count("Game scripts released"), 1u);
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// Pictures named on the command line that cannot be shown (none there, of
// no known type, a folder) are told naming the file, and the game goes on
// through the others (one cut short among them) to its menu.
TEST_F(SplashScreens, OnesThatCannotBeShownAreToldAndTheMenuComes)
{
    const std::filesystem::path Splash = std::filesystem::path(s_pFolder->Join("Data")) / "Splash";
    std::ofstream(Splash / "Notes.xyz") << "no picture";
    std::filesystem::create_directories(Splash / "Folder.png");
    {
        std::ifstream Whole(Splash / "Splash.png", std::ios::binary);
        const std::string strWhole((std::istreambuf_iterator<char>(Whole)), std::istreambuf_iterator<char>());
        std::ofstream(Splash / "Cut.png", std::ios::binary) << strWhole.substr(0, strWhole.size() / 2);
    }
    std::string strCommandLine;
    for (const char* szName : {"Gone.png", "Notes.xyz", "Folder.png", "Cut.png", "Splash.png"})
        strCommandLine += std::string("-AddSplashScreen Data/Splash/") + szName + " ";
    m_pHarness = std::make_unique<TestSupport::CGameHarness>(s_pFolder->Join("Data"),
                                                             strCommandLine + "-SplashScreenDelay 0.2");
    m_pMenus = std::make_unique<TestSupport::CMenuDriver>(*m_pHarness);
    ASSERT_TRUE(m_pHarness->StartAndRun());
    ASSERT_TRUE(m_pHarness->StepUntil([this] { return m_pMenus->Screen("MainMenu") != nullptr; }, 300));
    EXPECT_EQ(m_pHarness->Log().Count("Splash screen Data\\Splash\\Gone.png (-AddSplashScreen) left out: the file "
                                      "does not exist"),
              1u);
    EXPECT_EQ(m_pHarness->Log().Count("Splash screen Data\\Splash\\Notes.xyz (-AddSplashScreen) left out: it is a "
                                      "file of no known type"),
              1u);
    EXPECT_TRUE(m_pHarness->Log().Contains("Folder.png"));
    EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Start, SplashScreens,
    testing::Values(SSplashCase{"TheDelayRunsOut", "-SplashScreenDelay 0.5", Skip::None},
                    SSplashCase{"AClickSkipsOne", "-SplashScreenDelay 60", Skip::Click},
                    SSplashCase{"AKeySkipsOne", "-SplashScreenDelay 60", Skip::Key},
                    SSplashCase{"WithoutADelayEachWaitsForAClick", "", Skip::Click}),
    [](const testing::TestParamInfo<SSplashCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
