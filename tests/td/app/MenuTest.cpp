// The game's own menu scripts on the bundled data, driven through the real
// GUI with synthetic mouse and keyboard input as a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/maths/Rectangle.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Localizer.h"
#include "engine/render/ZRFont.h"
#include "engine/resources/ResourceManager.h"
#include "game/ProfileManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "td/app/LevelProgression.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/level/SlotButtons.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/MenuDriver.h"

namespace
{
const std::string kFixtures = std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/";
// The longest profile name the menus take.
constexpr size_t kMaxNameLength = 20;

// Every letter of the text window's text is laid out in its rectangle.
bool ShowsWhole(GUI::CWindow* _pWindow)
{
    auto* pText = Base::DynamicCast<GUI::CText>(_pWindow);
    if (pText == nullptr || pText->GetFont().Get() == nullptr)
        return false;
    Maths::C2DVector<float> Position = pText->GetAbsolutePosition();
    for (GUI::CWindow* pParent = pText->GetParent(); pParent != nullptr;
         pParent = pParent->GetParent())
        Position = Position + pParent->GetAbsolutePosition();
    const auto& Size = pText->GetAbsoluteSize();
    const Maths::CRectangle Rect(
        Position, Maths::C2DVector<float>(Position.x + Size.width, Position.y + Size.height));
    Engine::CTextQuads Quads;
    pText->GetFont()->LayoutText(Rect, pText->GetText(), pText->GetTextAlign(),
                                 pText->GetFontSize(), Quads);
    size_t uLetters = 0;
    for (char c : std::string(pText->GetText()))
        uLetters += c != ' ' ? 1 : 0;
    size_t uLaid = 0;
    for (size_t i = 0; i < Quads.GetSize(); ++i)
        uLaid += Quads[i].m_uChar != ' ' ? 1 : 0;
    return uLaid == uLetters;
}

// The window's rectangle on the screen, its parents' places added.
Maths::CRectangle OnScreen(GUI::CWindow* _pWindow)
{
    Maths::C2DVector<float> Position = _pWindow->GetAbsolutePosition();
    for (GUI::CWindow* pParent = _pWindow->GetParent(); pParent != nullptr; pParent = pParent->GetParent())
        Position = Position + pParent->GetAbsolutePosition();
    const auto& Size = _pWindow->GetAbsoluteSize();
    return Maths::CRectangle(Position, Maths::C2DVector<float>(Position.x + Size.width, Position.y + Size.height));
}

// Where the text window's letters are laid out, top to bottom.
Maths::CRectangle LaidOut(GUI::CWindow* _pWindow)
{
    auto* pText = Base::DynamicCast<GUI::CText>(_pWindow);
    Maths::CRectangle Laid(Maths::C2DVector<float>(1e9f, 1e9f), Maths::C2DVector<float>(-1e9f, -1e9f));
    if (pText == nullptr || pText->GetFont().Get() == nullptr)
        return Laid;
    Engine::CTextQuads Quads;
    pText->GetFont()->LayoutText(OnScreen(pText), pText->GetText(), pText->GetTextAlign(), pText->GetFontSize(),
                                 Quads);
    for (size_t i = 0; i < Quads.GetSize(); ++i)
    {
        Laid.m_Min.x = std::min(Laid.m_Min.x, Quads[i].m_Position.m_Min.x);
        Laid.m_Max.x = std::max(Laid.m_Max.x, Quads[i].m_Position.m_Max.x);
        Laid.m_Min.y = std::min(Laid.m_Min.y, Quads[i].m_Position.m_Min.y);
        Laid.m_Max.y = std::max(Laid.m_Max.y, Quads[i].m_Position.m_Max.y);
    }
    return Laid;
}

// A note's plate holds its text with the same room above as below (a few
// pixels either way), and covers none of the windows the player uses.
void ExpectAPlateFittingItsNote(GUI::CWindow* _pPlate, GUI::CWindow* _pNote, std::vector<GUI::CWindow*> _Used)
{
    ASSERT_NE(_pPlate, nullptr);
    ASSERT_NE(_pNote, nullptr);
    EXPECT_TRUE(ShowsWhole(_pNote));
    const Maths::CRectangle Plate = OnScreen(_pPlate);
    const Maths::CRectangle Laid = LaidOut(_pNote);
    const float fAbove = Laid.m_Min.y - Plate.m_Min.y;
    const float fBelow = Plate.m_Max.y - Laid.m_Max.y;
    EXPECT_GE(fAbove, 0.0f);
    EXPECT_GE(fBelow, 0.0f);
    EXPECT_LE(fBelow, fAbove + 12.0f) << "room under the note's last line: " << fBelow;
    for (size_t i = 0; i < _Used.size(); ++i)
    {
        ASSERT_NE(_Used[i], nullptr) << i;
        Maths::CRectangle Covered;
        EXPECT_FALSE(Maths::Intersect(Plate, OnScreen(_Used[i]), &Covered)) << "covers window " << i;
    }
}

// Runs its function at the level's end, after the handlers before it.
class TCallOnEnd : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    void Call(TD::CLevel*, TD::LevelEnding::Type) override
    {
        if (std::function<void()> Function = std::exchange(m_Function, nullptr))
            Function();
    }
    std::function<void()> m_Function;
};

class MenuTest : public ::testing::Test
{
protected:
    // Twice the harness's usual frame: the goldens are there to be looked at.
    explicit MenuTest(const std::string& _strDataFolder = TestSupport::CGameHarness::GetBundledDataFolder(),
                      const std::string& _strCommandLine = std::string())
        : m_Harness(_strDataFolder, "-width 512 -height 384" + _strCommandLine)
    {
    }

    void SetUp() override
    {
        // The scripts' compiler messages and errors tell what went wrong.
        try
        {
            ASSERT_TRUE(m_Harness.StartAndRun());
        }
        catch (...)
        {
            ADD_FAILURE() << "the start-up threw";
            return;
        }
        ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 20));
    }

    // The ordinary quit, so the scripts' release lets go of what they hold.
    void TearDown() override
    {
        if (HasFailure())
        {
            for (const std::string& strLine : m_Harness.Log().m_Lines)
            {
                if (strLine.find("rror") != std::string::npos || strLine.find("zrass") != std::string::npos)
                    std::fprintf(stderr, "%s\n", strLine.c_str());
            }
        }
        if (!m_bFinished && m_Harness.IsStarted())
            m_Harness.Finish();
    }

    GUI::CForm* Form(const char* _szModule, const char* _szName) { return m_Menus.Form(_szModule, _szName); }
    GUI::CForm* Screen(const char* _szName) { return m_Menus.Screen(_szName); }
    GUI::CWindow* Child(GUI::CForm* _pForm, const char* _szName) { return m_Menus.Child(_pForm, _szName); }

    bool Press(GUI::CForm* _pForm, const char* _szChild)
    {
        EXPECT_NE(Child(_pForm, _szChild), nullptr) << _szChild;
        return m_Menus.Press(_pForm, _szChild);
    }

    std::string Localized(const char* _szIdentifier)
    {
        return m_Harness.Game().GetLocalizer()->LocalizeText(_szIdentifier);
    }

    std::string TextOf(GUI::CForm* _pForm, const char* _szChild) { return m_Menus.TextOf(_pForm, _szChild); }

    // The last frame shows a caret in the empty box: a dark line on its
    // light face, where nothing else is dark.
    bool ShowsCaret(GUI::CWindow* _pBox)
    {
        const Maths::C2DVector<float> Position = _pBox->GetScreenPosition();
        const auto& Box = _pBox->GetAbsoluteSize();
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        const std::vector<uint8_t> Frame = m_Harness.CaptureFrame();
        const float fScale = float(Size.x) / 1024.0f;
        size_t uDark = 0;
        for (uint32_t y = uint32_t((Position.y + 8) * fScale); y < uint32_t((Position.y + Box.height - 8) * fScale); ++y)
        {
            for (uint32_t x = uint32_t((Position.x + 2) * fScale); x < uint32_t((Position.x + Box.width - 2) * fScale); ++x)
            {
                const uint8_t* pPixel = &Frame[(size_t(y) * Size.x + x) * 4];
                uDark += pPixel[0] < 96 && pPixel[1] < 96 && pPixel[2] < 96 ? 1 : 0;
            }
        }
        return uDark > 0;
    }

    // The middle brightness (0-255) of the last frame under a window: what
    // its letters are read against, as they cover only a little of it.
    int MedianBrightnessUnder(GUI::CWindow* _pWindow)
    {
        const Maths::C2DVector<float> Position = _pWindow->GetScreenPosition();
        const auto& Rect = _pWindow->GetAbsoluteSize();
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        const std::vector<uint8_t> Frame = m_Harness.CaptureFrame();
        const float fScale = float(Size.x) / 1024.0f;
        std::vector<int> Brightness;
        for (uint32_t y = uint32_t(Position.y * fScale); y < uint32_t((Position.y + Rect.height) * fScale); ++y)
        {
            for (uint32_t x = uint32_t(Position.x * fScale); x < uint32_t((Position.x + Rect.width) * fScale); ++x)
            {
                const uint8_t* pPixel = &Frame[(size_t(y) * Size.x + x) * 4];
                Brightness.push_back((299 * pPixel[0] + 587 * pPixel[1] + 114 * pPixel[2]) / 1000);
            }
        }
        if (Brightness.empty())
            return 255;
        std::nth_element(Brightness.begin(), Brightness.begin() + Brightness.size() / 2, Brightness.end());
        return Brightness[Brightness.size() / 2];
    }

    void AskForProfile(const std::string& _strName) { ASSERT_TRUE(m_Menus.AskForProfile(_strName)); }

    // Play asks for a profile first, then goes on to the level choice.
    void ToLevels()
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        AskForProfile("Ann");
        ASSERT_NE(Screen("Levels"), nullptr);
    }

    // The HUD once the level in play has started.
    // The HUD comes with the level; the player then goes past the level's
    // opening (its ship and barn views) with a key, to the play.
    GUI::CForm* WaitForHud(unsigned _uFrames = 600)
    {
        m_Harness.StepUntil([this] { return Form("Hud", "Hud") != nullptr; }, _uFrames);
        SkipOpening();
        return Form("Hud", "Hud");
    }

    void SkipOpening() { EXPECT_TRUE(m_Menus.SkipOpening()); }

    void LoseTheLevel() { ASSERT_TRUE(m_Menus.LoseTheLevel()); }
    void WinTheLevel() { ASSERT_TRUE(m_Menus.WinTheLevel()); }

    size_t ProfileCount() { return m_Harness.Game().GetProfileManager()->GetSaveCount(); }

    // The HUD's two bars, top over bottom, without the field between them:
    // the field is the levels' to draw.
    void ExpectBarsMatchGolden(const std::string& _strGolden)
    {
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        const std::vector<uint8_t> Frame = m_Harness.CaptureFrame();
        const uint32_t uTop = Size.y * 48 / 768;
        const uint32_t uBottom = Size.y * 96 / 768;
        const size_t uRow = size_t(Size.x) * 4;
        std::vector<uint8_t> Bars(Frame.begin(), Frame.begin() + uTop * uRow);
        Bars.insert(Bars.end(), Frame.end() - uBottom * uRow, Frame.end());
        RenderTest::ExpectMatchesGolden(Bars, Size.x, uTop + uBottom, _strGolden);
    }

    // The end screen over the field: the field shows through the veil, so
    // this golden moves with the levels' art.
    void ExpectWholeFrameAsReviewed(const std::string& _strGolden)
    {
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y, _strGolden);
    }

    int32_t Finish()
    {
        m_bFinished = true;
        return m_Harness.Finish();
    }

    TestSupport::CGameHarness m_Harness;
    TestSupport::CMenuDriver m_Menus{m_Harness};
    bool m_bFinished = false;
};

// The menu before any profile is the start-up's first form (its golden
// image is the start-up test's); with a profile it names it, over Continue:
// whose game Continue plays on.
TEST_F(MenuTest, TheMainMenuNamesTheChosenProfile)
{
    // Without a profile there is nothing to continue.
    EXPECT_EQ(Child(Screen("MainMenu"), "Continue"), nullptr);
    EXPECT_EQ(Child(Screen("MainMenu"), "Profile"), nullptr);
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    AskForProfile("Ann");
    ASSERT_NE(Screen("MainMenu"), nullptr);
    EXPECT_EQ(TextOf(Screen("MainMenu"), "Profile"), Localized("MENU_CONTINUE_AS") + " Ann");
    for (int i = 0; i < 3; ++i)
        m_Harness.Step();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y, kFixtures + "MainMenu.png");
}

TEST_F(MenuTest, PlayWithoutAProfileAsksForOneAndRefusesNamesThatCannotBeFiles)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    GUI::CForm* pProfiles = Screen("Profiles");
    ASSERT_NE(pProfiles, nullptr);

    struct SCase
    {
        const char* m_szWhat;
        std::string m_strName;
        const char* m_szMessage;
    };
    const SCase aCases[] = {
        {"empty", "", "PROFILE_NAME_EMPTY"},
        {"only spaces", "   ", "PROFILE_NAME_EMPTY"},
        {"a slash", "ann/bob", "PROFILE_NAME_REFUSED"},
        {"a backslash", "ann\\bob", "PROFILE_NAME_REFUSED"},
        {"a drive colon", "c:ann", "PROFILE_NAME_REFUSED"},
        {"only dots", "..", "PROFILE_NAME_REFUSED"},
        {"longer than its button shows", std::string(kMaxNameLength + 1, 'a'), "PROFILE_NAME_LONG"},
        {"longer than a file name holds", std::string(250, 'a'), "PROFILE_NAME_LONG"},
    };
    for (const SCase& Case : aCases)
    {
        // The box itself takes no more than the longest name: a longer one
        // reaches the check only when put in the box from outside.
        if (Case.m_strName.size() > kMaxNameLength)
        {
            auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"));
            ASSERT_NE(pBox, nullptr);
            pBox->SetText(Case.m_strName);
            ASSERT_TRUE(Press(Screen("Profiles"), "Create"));
        }
        else
            AskForProfile(Case.m_strName);
        std::string strMessage = Localized(Case.m_szMessage);
        // The length refused names the longest allowed.
        if (const size_t uAt = strMessage.find("%d"); uAt != std::string::npos)
            strMessage.replace(uAt, 2, std::to_string(kMaxNameLength));
        EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), strMessage) << Case.m_szWhat;
        EXPECT_EQ(ProfileCount(), 0u) << Case.m_szWhat;
    }
    // A control character the text box would not take from the keyboard
    // still reaches the check when the box holds it.
    auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"));
    ASSERT_NE(pBox, nullptr);
    pBox->SetText("ann\tbob");
    ASSERT_TRUE(Press(Screen("Profiles"), "Create"));
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), Localized("PROFILE_NAME_REFUSED"));
    EXPECT_EQ(ProfileCount(), 0u);

    // A good name makes the profile and chooses it; the spaces around it
    // are not part of it. Asked for by Play, the level choice follows.
    AskForProfile("  Ann ");
    ASSERT_EQ(ProfileCount(), 1u);
    EXPECT_EQ(std::string(m_Harness.Game().GetProfileManager()->GetCurrentSave()->GetName()), "Ann");
    ASSERT_NE(Screen("Levels"), nullptr);
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    ASSERT_NE(Screen("MainMenu"), nullptr);
    EXPECT_NE(TextOf(Screen("MainMenu"), "Profile").find("Ann"), std::string::npos);

    // The same name again is taken.
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    AskForProfile("Ann");
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), Localized("PROFILE_NAME_TAKEN"));
    EXPECT_EQ(ProfileCount(), 1u);
    ASSERT_TRUE(Press(Screen("Profiles"), "Back"));
    EXPECT_NE(Screen("MainMenu"), nullptr);
}

// The name box is ready for typing as the screen opens, keeps its caret
// when a press lands beside it (it takes the letters all the same), stops at
// the longest name and says why, tells a letter it cannot write long enough
// to be read, forgets an old message once the player types, and Enter asks
// for the profile.
TEST_F(MenuTest, TheNameBoxTellsWhatItRefusesAndEnterCreates)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"));
    ASSERT_NE(pBox, nullptr);
    // Its caret shows without a click, and after a press on the screen's
    // empty sky, drawn in the empty box.
    EXPECT_TRUE(pBox->IsActive());
    m_Harness.Input().Click(512, 300);
    m_Harness.Step();
    EXPECT_TRUE(pBox->IsActive());
    EXPECT_TRUE(ShowsCaret(pBox));
    ASSERT_TRUE(Press(Screen("Profiles"), "Create"));
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), Localized("PROFILE_NAME_EMPTY"));
    m_Harness.Input().Char('Z');
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), "");

    // What arrives for a letter beyond the code page (see the platform's
    // text input), the colour marker, and letters of the code page the font
    // does not draw: each is told, and the letters typed on at once leave
    // the message up for its reading time; then it goes, the name having
    // changed since.
    const std::string strLetter = Localized("PROFILE_NAME_LETTER");
    const auto Seconds = [](float _fSeconds) { return unsigned(_fSeconds / TestSupport::CGameHarness::TimeStep); };
    for (const unsigned char cRefused : {0x7Fu, unsigned('%'), 0xF8u, 0x80u})
    {
        m_Harness.Input().Char(cRefused);
        EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), strLetter) << int(cRefused);
        EXPECT_EQ(std::string(pBox->GetText()), "Z") << int(cRefused);
        for (const char c : std::string("oe"))
        {
            m_Harness.Input().Char(static_cast<unsigned char>(c));
            m_Harness.Step();
        }
        EXPECT_EQ(std::string(pBox->GetText()), "Zoe") << int(cRefused);
        EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), strLetter) << int(cRefused);
        EXPECT_FALSE(m_Harness.StepUntil([&] { return TextOf(Screen("Profiles"), "Message") != strLetter; },
                                         Seconds(3.0f)))
            << int(cRefused);
        EXPECT_TRUE(m_Harness.StepUntil([&] { return TextOf(Screen("Profiles"), "Message").empty(); },
                                        Seconds(2.0f)))
            << int(cRefused);
        for (int i = 0; i < 2; ++i)
        {
            m_Harness.Input().KeyDown(Engine::KeyScanCode::BackSpace);
            m_Harness.Input().KeyUp(Engine::KeyScanCode::BackSpace);
        }
    }
    // Told with nothing typed after it, the message stays until the name
    // changes.
    m_Harness.Input().Char(0xF8u);
    EXPECT_FALSE(m_Harness.StepUntil([&] { return TextOf(Screen("Profiles"), "Message") != strLetter; },
                                     Seconds(6.0f)));
    m_Harness.Input().Char('e');
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), "");
    m_Harness.Input().KeyDown(Engine::KeyScanCode::BackSpace);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::BackSpace);

    for (size_t i = 0; i < kMaxNameLength + 5; ++i)
        m_Harness.Input().Char('e');
    std::string strLongest(kMaxNameLength, 'e');
    strLongest[0] = 'Z';
    EXPECT_EQ(std::string(pBox->GetText()), strLongest);
    std::string strTooLong = Localized("PROFILE_NAME_LONG");
    strTooLong.replace(strTooLong.find("%d"), 2, std::to_string(kMaxNameLength));
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), strTooLong);

    // A name refused on Create is not held: it goes with the next letter.
    pBox->SetText("Ann/");
    ASSERT_TRUE(Press(Screen("Profiles"), "Create"));
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), Localized("PROFILE_NAME_REFUSED"));
    m_Harness.Input().KeyDown(Engine::KeyScanCode::End);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::End);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::BackSpace);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::BackSpace);
    EXPECT_EQ(TextOf(Screen("Profiles"), "Message"), "");
    pBox->SetText(strLongest);

    m_Harness.Input().KeyDown(Engine::KeyScanCode::Return);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Return);
    m_Harness.Step();
    ASSERT_NE(Screen("Levels"), nullptr);
    ASSERT_EQ(ProfileCount(), 1u);
    EXPECT_EQ(std::string(m_Harness.Game().GetProfileManager()->GetCurrentSave()->GetName()), strLongest);
}

// Alt+Enter with a name typed switches the screen mode and nothing else:
// its Enter is the game's, not a key that asks for the profile.
TEST_F(MenuTest, AltEnterOnTheProfilesScreenCreatesNoProfile)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"));
    ASSERT_NE(pBox, nullptr);
    m_Harness.Input().Char('Z');
    Engine::CRenderer* pRenderer = m_Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    const bool bFullScreen = pRenderer->IsFullScreen();

    m_Harness.Input().KeyDown(Engine::KeyScanCode::LeftAlt);
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Return);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Return);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::LeftAlt);
    m_Harness.Step();
    EXPECT_NE(pRenderer->IsFullScreen(), bFullScreen);
    EXPECT_NE(Screen("Profiles"), nullptr);
    EXPECT_EQ(ProfileCount(), 0u);
    EXPECT_EQ(std::string(pBox->GetText()), "Z");
}

// Play asks for a profile on its way to the level choice; the main menu's
// Profiles, or a Play given up, goes back to the main menu.
TEST_F(MenuTest, OnlyAProfileAskedForByPlayGoesOnToTheLevels)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Profiles"), "Back"));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    AskForProfile("Ann");
    ASSERT_NE(Screen("MainMenu"), nullptr);
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    ASSERT_TRUE(Press(Screen("Profiles"), "Profile0"));
    ASSERT_NE(Screen("MainMenu"), nullptr);
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    EXPECT_NE(Screen("Levels"), nullptr);
}

// Escape leaves the screens whose only way on is back to the main menu.
TEST_F(MenuTest, EscapeGoesBackFromTheProfilesCreditsAndAchievements)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    AskForProfile("Ann");
    for (const char* szScreen : {"Profiles", "Credits", "Achievements"})
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), szScreen));
        ASSERT_NE(Screen(szScreen), nullptr);
        m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
        m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
        m_Harness.Step();
        EXPECT_NE(Screen("MainMenu"), nullptr) << szScreen;
    }
}

// Every letter of the longest name a profile may have is on its button,
// marked as the current profile, and on the main menu, in the font's widest
// letter.
TEST_F(MenuTest, TheLongestNameShowsWholeOnItsButtonAndTheMenu)
{
    GUI::CForm* pMenu = Screen("MainMenu");
    auto* pTitle = Base::DynamicCast<GUI::CText>(Child(pMenu, "Title"));
    ASSERT_NE(pTitle, nullptr);
    ASSERT_NE(pTitle->GetFont().Get(), nullptr);
    const Engine::CZRFont& Font = *pTitle->GetFont();
    // The widest letter a name may hold: no control character, separator
    // or colon.
    uint8_t uWidest = 'W';
    uint32_t uWidth = 0;
    for (size_t i = 0; i < Font.GetCharCount(); ++i)
    {
        const Engine::CFontChar& Char = Font.GetChar(i);
        if (Char.m_uChar <= ' ' || Char.m_uChar == 127 || Char.m_uChar == '/' ||
            Char.m_uChar == '\\' || Char.m_uChar == ':')
            continue;
        if (Char.GetWidth() > uWidth)
        {
            uWidth = Char.GetWidth();
            uWidest = Char.m_uChar;
        }
    }
    const std::string strName(kMaxNameLength, static_cast<char>(uWidest));
    ASSERT_TRUE(Press(pMenu, "Profiles"));
    AskForProfile(strName);
    ASSERT_EQ(ProfileCount(), 1u);
    EXPECT_TRUE(ShowsWhole(Child(Screen("MainMenu"), "Profile")))
        << TextOf(Screen("MainMenu"), "Profile");
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    GUI::CWindow* pButton = Child(Screen("Profiles"), "Profile0");
    ASSERT_NE(pButton, nullptr);
    GUI::CWindow* pLabel = pButton->GetChild("Text");
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(Base::DynamicCast<GUI::CText>(pLabel)->GetText(), "> " + strName + " <");
    EXPECT_TRUE(ShowsWhole(pLabel));
}

// More profiles than one screen lists: the list turns its pages, every
// profile is reached and chosen there, and the current one is marked, on the
// page the screen opens with.
TEST_F(MenuTest, EveryProfileOfALongListIsReachedChosenAndMarked)
{
    constexpr size_t kProfiles = 8;
    std::vector<std::string> Names;
    for (size_t i = 0; i < kProfiles; ++i)
    {
        Names.push_back("Player " + std::to_string(i + 1));
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        AskForProfile(Names.back());
        ASSERT_NE(Screen("MainMenu"), nullptr) << Names.back();
    }
    ASSERT_EQ(ProfileCount(), kProfiles);

    auto IsEnabled = [this](const char* _szButton)
    {
        auto* pButton = Base::DynamicCast<GUI::CButton>(Child(Screen("Profiles"), _szButton));
        return pButton != nullptr && pButton->IsEnabled();
    };
    // The profile buttons of the page shown, by label.
    auto Listed = [this]
    {
        std::vector<std::string> Labels;
        for (size_t i = 0; i < kProfiles + 1; ++i)
        {
            auto* pButton =
                Base::DynamicCast<GUI::CButton>(Child(Screen("Profiles"), ("Profile" + std::to_string(i)).c_str()));
            if (pButton != nullptr)
                Labels.push_back(std::string(pButton->GetText()));
        }
        return Labels;
    };
    auto Contains = [](const std::vector<std::string>& _Labels, const std::string& _strLabel)
    { return std::find(_Labels.begin(), _Labels.end(), _strLabel) != _Labels.end(); };

    for (const std::string& strName : Names)
    {
        SCOPED_TRACE(strName);
        const std::string strCurrent = m_Harness.Game().GetProfileManager()->GetCurrentSave()->GetName().c_str();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        EXPECT_TRUE(Contains(Listed(), "> " + strCurrent + " <"));
        // The first page: nothing before it.
        for (size_t i = 0; i < kProfiles && IsEnabled("Previous"); ++i)
            ASSERT_TRUE(Press(Screen("Profiles"), "Previous"));
        const std::string strFirstPage = TextOf(Screen("Profiles"), "Page");
        ASSERT_TRUE(Press(Screen("Profiles"), "Previous"));
        EXPECT_EQ(TextOf(Screen("Profiles"), "Page"), strFirstPage);
        // Page by page to the last: each profile once, the current one
        // alone marked; the name typed meanwhile stays.
        auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"));
        ASSERT_NE(pBox, nullptr);
        pBox->SetText("Typed");
        std::vector<std::string> All = Listed();
        size_t uPages = 1;
        for (; uPages <= kProfiles && IsEnabled("Next"); ++uPages)
        {
            ASSERT_TRUE(Press(Screen("Profiles"), "Next"));
            EXPECT_NE(TextOf(Screen("Profiles"), "Page"), strFirstPage);
            const std::vector<std::string> Page = Listed();
            EXPECT_FALSE(Page.empty());
            All.insert(All.end(), Page.begin(), Page.end());
        }
        EXPECT_EQ(uPages, 2u);
        EXPECT_EQ(std::string(Base::DynamicCast<GUI::CTextBox>(Child(Screen("Profiles"), "Name"))->GetText()),
                  "Typed");
        ASSERT_EQ(All.size(), kProfiles);
        for (const std::string& strOther : Names)
            EXPECT_TRUE(Contains(All, strOther == strCurrent ? "> " + strOther + " <" : strOther)) << strOther;

        // The profile chosen from its page, back from the last.
        for (size_t i = 0; i < kProfiles && !Contains(Listed(), strName) && !Contains(Listed(), "> " + strName + " <");
             ++i)
            ASSERT_TRUE(Press(Screen("Profiles"), "Previous"));
        bool bPressed = false;
        for (size_t i = 0; i < kProfiles && !bPressed; ++i)
        {
            const std::string strButton = "Profile" + std::to_string(i);
            auto* pButton = Base::DynamicCast<GUI::CButton>(Child(Screen("Profiles"), strButton.c_str()));
            if (pButton != nullptr && std::string(pButton->GetText()).find(strName) != std::string::npos)
                bPressed = Press(Screen("Profiles"), strButton.c_str());
        }
        ASSERT_TRUE(bPressed);
        ASSERT_NE(Screen("MainMenu"), nullptr);
        EXPECT_EQ(std::string(m_Harness.Game().GetProfileManager()->GetCurrentSave()->GetName()), strName);
    }
}

// The list is in the order of the names as they read, the same as the next
// start lists the files: not in the order they were made, nor by who played
// last.
TEST_F(MenuTest, TheProfilesAreListedByTheirNames)
{
    for (const char* szName : {"Zoe", "ann", "Bob"})
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        AskForProfile(szName);
        ASSERT_NE(Screen("MainMenu"), nullptr) << szName;
    }
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    std::vector<std::string> Labels;
    for (const char* szButton : {"Profile0", "Profile1", "Profile2"})
    {
        auto* pButton = Base::DynamicCast<GUI::CButton>(Child(Screen("Profiles"), szButton));
        ASSERT_NE(pButton, nullptr) << szButton;
        Labels.push_back(std::string(pButton->GetText()));
    }
    EXPECT_EQ(Labels, (std::vector<std::string>{"ann", "> Bob <", "Zoe"}));
}

TEST_F(MenuTest, CreditsAndBackThenQuit)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Credits"));
    ASSERT_NE(Screen("Credits"), nullptr);
    EXPECT_EQ(TextOf(Screen("Credits"), "Text"), Localized("CREDITS_TEXT"));
    // Whole, and clear of the ship's pale beam on the backdrop's right
    // (from x 740 of the 1024 the screens are laid out in).
    EXPECT_TRUE(ShowsWhole(Child(Screen("Credits"), "Text")));
    EXPECT_LT(LaidOut(Child(Screen("Credits"), "Text")).m_Max.x, 740.0f);
    ASSERT_TRUE(Press(Screen("Credits"), "Back"));
    ASSERT_NE(Screen("MainMenu"), nullptr);
    ASSERT_TRUE(Press(Screen("MainMenu"), "Quit"));
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(m_Harness.Log().Count("Game scripts released"), 1u);
}

TEST_F(MenuTest, TheStoryLineOpensWithItsFirstLevelOnly)
{
    ToLevels();
    GUI::CForm* pLevels = Screen("Levels");
    auto* pFirst = Base::DynamicCast<GUI::CButton>(Child(pLevels, "Level0"));
    auto* pSecond = Base::DynamicCast<GUI::CButton>(Child(pLevels, "Level1"));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_TRUE(pFirst->IsEnabled());
    EXPECT_FALSE(pSecond->IsEnabled());
    // Marked under its button, which keeps its name whole.
    EXPECT_EQ(TextOf(pLevels, "Status1"), Localized("LEVEL_LOCKED"));
    EXPECT_EQ(TextOf(pLevels, "Status0"), "<none>");
    EXPECT_TRUE(ShowsWhole(pSecond->GetTextComponent()));
    // Each note reads on a dark ground, the pale beam behind the third
    // level's included.
    m_Harness.Step();
    for (const char* szNote : {"Status1", "Status2", "Status3", "Status4"})
    {
        GUI::CWindow* pNote = Child(pLevels, szNote);
        ASSERT_NE(pNote, nullptr) << szNote;
        EXPECT_LT(MedianBrightnessUnder(pNote), 110) << szNote;
    }
    // A locked level is not started by a click.
    ASSERT_TRUE(Press(pLevels, "Level1"));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_NE(Screen("Levels"), nullptr);
}

TEST_F(MenuTest, TheFirstLevelShowsTheHudPausesAndIsLostBackToTheMenu)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    GUI::CForm* pHud = WaitForHud();
    ASSERT_NE(pHud, nullptr);
    EXPECT_EQ(Screen("Levels"), nullptr);
    GUI::CForm* pDeck = Form("Hud", "Deck");
    ASSERT_NE(pDeck, nullptr);
    TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
    ASSERT_GT(pPlayer->GetSlotCount(), 0u);
    for (uint32_t i = 0; i < pPlayer->GetSlotCount() && i < 8; ++i)
        EXPECT_NE(Base::DynamicCast<TD::CDeckSlot>(Child(pDeck, ("Deck" + std::to_string(i)).c_str())), nullptr) << i;
    for (const char* szTool : {"Zapper", "CowBell", "Wrench"})
        EXPECT_NE(Base::DynamicCast<TD::CToolSlot>(Child(pDeck, szTool)), nullptr) << szTool;
    std::string strCogs = Localized("HUD_COGS");
    strCogs.replace(strCogs.find("%d"), 2, std::to_string(pPlayer->GetCogCount()));
    EXPECT_EQ(TextOf(pHud, "Cogs"), strCogs);
    EXPECT_NE(TextOf(pHud, "Assault"), "");
    for (int i = 0; i < 3; ++i)
        m_Harness.Step();
    ExpectBarsMatchGolden(kFixtures + "Hud.png");

    // A deck slot takes the build tool into the hand while the cogs pay for
    // it, and is locked while they do not.
    auto* pSlot = Base::DynamicCast<TD::CDeckSlot>(Child(pDeck, "Deck0"));
    ASSERT_NE(pSlot, nullptr);
    const uint32_t uCost = pPlayer->GetSlot(0).GetCost();
    ASSERT_GT(uCost, 0u);
    const uint32_t uCogs = pPlayer->GetCogCount();
    pPlayer->RemoveCogs(uCogs - (uCost - 1));
    EXPECT_TRUE(pSlot->IsLocked());
    ASSERT_TRUE(Press(pDeck, "Deck0"));
    EXPECT_EQ(pPlayer->GetPlayerHand()->GetCurrentTool(), nullptr);
    pPlayer->AddCogs(1);
    EXPECT_FALSE(pSlot->IsLocked());
    ASSERT_TRUE(Press(pDeck, "Deck0"));
    EXPECT_EQ(pPlayer->GetPlayerHand()->GetCurrentTool(), static_cast<TD::CPlayerSkill*>(pPlayer->GetBuildTowerTool()));
    pPlayer->GetPlayerHand()->DropCurrentTool();

    // Escape pauses, the pause form's button resumes.
    m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    EXPECT_TRUE(m_Harness.Game().IsPaused());
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Resume"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return !m_Harness.Game().IsPaused(); }, 5));
    EXPECT_EQ(Form("Hud", "Pause"), nullptr);
    // The HUD's own pause button does the same.
    ASSERT_TRUE(Press(Form("Hud", "Hud"), "Pause"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Resume"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return !m_Harness.Game().IsPaused(); }, 5));

    // Lost: no next level; "Retry" plays the same level again with a new
    // HUD, "Menu" leaves it.
    LoseTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Lost") != nullptr; }, 600));
    EXPECT_EQ(Child(Form("Hud", "Lost"), "Next"), nullptr);
    const Base::CHandle<TD::CLevel> Lost(m_Harness.Game().GetCurrentLevel());
    const std::string strLost = Lost->GetLevelInfo()->GetShortName().c_str();
    ASSERT_TRUE(Press(Form("Hud", "Lost"), "Retry"));
    ASSERT_TRUE(m_Menus.WaitForNextLevel(Lost));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo()->GetShortName().c_str(), strLost);
    EXPECT_EQ(Form("Hud", "Lost"), nullptr);
    SkipOpening();
    LoseTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Lost") != nullptr; }, 600));
    ASSERT_TRUE(Press(Form("Hud", "Lost"), "Menu"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Form("Hud", "Hud"), nullptr);
    EXPECT_EQ(Form("Hud", "Deck"), nullptr);
}

TEST_F(MenuTest, AWonLevelOpensTheNextWhichTheEndScreenAndContinueStart)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    const Base::CHandle<TD::CLevel> First(m_Harness.Game().GetCurrentLevel());
    const TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
    ASSERT_NE(pStory, nullptr);
    ASSERT_GT(pStory->GetProgressionStepCount(), 1u);
    EXPECT_EQ(First->GetLevelInfo()->GetShortName(), pStory->GetLevelInfo(0)->GetShortName());
    WinTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
    ExpectWholeFrameAsReviewed(kFixtures + "Won.png");

    // Next takes the second level of the story line.
    ASSERT_TRUE(Press(Form("Hud", "Won"), "Next"));
    ASSERT_TRUE(m_Menus.WaitForNextLevel(First));
    const std::string strSecond = pStory->GetLevelInfo(1)->GetShortName().c_str();
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo()->GetShortName().c_str(), strSecond);
    // The opening's fades cover the screen, clicks included, while they run.
    SkipOpening();

    // Back in the menu through the pause form, "Continue" starts the newest
    // open level: the second.
    ASSERT_TRUE(Press(Form("Hud", "Hud"), "Pause"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Menu"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Continue"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Hud") != nullptr; }, 600));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo()->GetShortName().c_str(), strSecond);
}

// The last wave is over and, in the moment before the end dialog, the
// player takes the zapper again and holds its beam where the dialog's edge
// comes: the dialog comes with the pointer as the arrow and nothing in the
// hand, its edge whole.
TEST_F(MenuTest, TheEndDialogComesWithNothingInTheHand)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    TD::CPointer* pHand = m_Harness.Game().GetPlayer()->GetPlayerHand();
    WinTheLevel();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Press(Form("Hud", "Deck"), "Zapper"));
    m_Harness.Input().MoveMouse(422.0f, 186.0f);
    m_Harness.Input().PressMouse();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
    EXPECT_EQ(pHand->GetCurrentTool(), nullptr);
    m_Harness.Input().ReleaseMouse();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(pHand->GetCurrentTool(), nullptr);
    ExpectWholeFrameAsReviewed(kFixtures + "WonWithTheZapper.png");
    // Nor is one taken while the dialog is up.
    EXPECT_TRUE(Press(Form("Hud", "Deck"), "Zapper"));
    EXPECT_EQ(pHand->GetCurrentTool(), nullptr);
}

// The end screen tells how the play went, and the level list keeps it: a
// field won with a cow lost is won, not the safe herd of a perfect one.
TEST_F(MenuTest, TheEndScreenTellsTheResultAndTheLevelListMarksIt)
{
    ToLevels();
    const auto EndOfThePlay = [this](bool _bLoseACow)
    {
        EXPECT_TRUE(Press(Screen("Levels"), "Level0"));
        EXPECT_NE(WaitForHud(), nullptr);
        TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
        if (_bLoseACow)
        {
            TD::CCow* pCow = pLevel->GetCows().front();
            pLevel->GetMap()->Unregister(pCow);
            pLevel->RemoveCow(pCow);
        }
        const uint32_t uLeft = pLevel->GetMap()->GetCowCount();
        WinTheLevel();
        EXPECT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
        return uLeft;
    };
    const auto Cows = [this](const char* _szId, uint32_t _uLeft)
    {
        std::string strCows = Localized(_szId);
        strCows.replace(strCows.find("%d"), 2, std::to_string(_uLeft));
        strCows.replace(strCows.find("%n"), 2, std::to_string(m_Harness.Game().GetStoryLine()->GetLevelInfo(0)->GetCowCount()));
        return strCows;
    };
    const auto ToTheList = [this]
    {
        EXPECT_TRUE(Press(Form("Hud", "Won"), "Menu"));
        EXPECT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
        EXPECT_TRUE(Press(Screen("MainMenu"), "Play"));
        return Screen("Levels");
    };
    std::string strNone = Localized("END_ALIENS");
    strNone.replace(strNone.find("%d"), 2, "0");

    const uint32_t uKept = EndOfThePlay(true);
    ASSERT_GT(uKept, 0u);
    EXPECT_EQ(TextOf(Form("Hud", "Won"), "Title"), Localized("END_WON_SOME"));
    EXPECT_EQ(TextOf(Form("Hud", "Won"), "Result"), Cows("END_COWS", uKept) + "\n" + strNone);
    GUI::CForm* pLevels = ToTheList();
    ASSERT_NE(pLevels, nullptr);
    EXPECT_EQ(TextOf(pLevels, "Status0"), Cows("LEVEL_WON", uKept));
    EXPECT_EQ(TextOf(pLevels, "Status1"), "<none>");

    const uint32_t uAll = EndOfThePlay(false);
    EXPECT_EQ(TextOf(Form("Hud", "Won"), "Title"), Localized("END_WON"));
    EXPECT_EQ(TextOf(Form("Hud", "Won"), "Result"),
              Cows("END_COWS", uAll) + "\n" + strNone + "\n" + Localized("END_PERFECT"));
    pLevels = ToTheList();
    ASSERT_NE(pLevels, nullptr);
    EXPECT_EQ(TextOf(pLevels, "Status0"), Localized("LEVEL_PERFECTED"));
}

// A level script may choose another field in place of the one the player
// chose: the end screen measures the herd of the field played, and its Next
// follows that field.
TEST_F(MenuTest, TheEndScreenIsThatOfTheFieldAScriptChose)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level3"));
    ASSERT_NE(WaitForHud(), nullptr);
    TD::CTDLevelInfo* pChosen = m_Harness.Game().GetStoryLine()->GetLevelInfo(2);
    ASSERT_NE(pChosen->GetCowCount(), m_Harness.Game().GetCurrentLevel()->GetLevelInfo()->GetCowCount());
    m_Harness.Game().SetCurrentLevel(pChosen);
    ASSERT_TRUE(m_Harness.StepUntil(
        [&]
        {
            const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->GetLevelInfo() == pChosen && pLevel->IsSetUp();
        },
        60 * 60));
    ASSERT_NE(WaitForHud(), nullptr);
    const uint32_t uLeft = m_Harness.Game().GetCurrentLevel()->GetMap()->GetCowCount();
    WinTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
    std::string strCows = Localized("END_COWS");
    strCows.replace(strCows.find("%d"), 2, std::to_string(uLeft));
    strCows.replace(strCows.find("%n"), 2, std::to_string(pChosen->GetCowCount()));
    const std::string strResult = TextOf(Form("Hud", "Won"), "Result");
    EXPECT_EQ(strResult.substr(0, strResult.find('\n')), strCows);
    ASSERT_TRUE(Press(Form("Hud", "Won"), "Next"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo(), m_Harness.Game().GetStoryLine()->GetLevelInfo(3));
}

// A handler of the level change that chooses another field as the player
// enters one from the list (a level script may): the field chosen last
// plays, with its HUD, and the list neither stays nor calls the player's
// field unplayable.
TEST_F(MenuTest, AFieldReplacedAsItIsEnteredPlaysWithoutTheList)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    struct CChooser : Base::CEventSubscriber<void(TD::CLevel*, TD::CLevel*)>
    {
        void Call(TD::CLevel*, TD::CLevel* _pNew) override
        {
            if (_pNew != nullptr && std::exchange(m_bArmed, false))
                m_pGame->SetCurrentLevel(m_pOther);
        }
        TD::CTD* m_pGame = nullptr;
        TD::CTDLevelInfo* m_pOther = nullptr;
        bool m_bArmed = true;
    } Chooser;
    Chooser.m_pGame = &m_Harness.Game();
    Chooser.m_pOther = m_Harness.Game().GetStoryLine()->GetLevelInfo(2);
    m_Harness.Game().RegisterToEventLevelChanged(&Chooser);
    ASSERT_TRUE(Press(Screen("Levels"), "Level3"));
    m_Harness.Game().UnregisterFromEventLevelChanged(&Chooser);
    EXPECT_FALSE(Chooser.m_bArmed);
    ASSERT_NE(WaitForHud(), nullptr);
    ASSERT_NE(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo(), Chooser.m_pOther);
    EXPECT_EQ(Screen("Levels"), nullptr);
}

// A field that goes without the HUD hearing its end (a level script
// choosing no field, which raises none; or a field entered and ended in
// one frame, before the loads of its change were over): the player is back
// at the main menu, not left on the bars of a field that has gone.
TEST_F(MenuTest, AFieldGoneWithoutTheHudHearingItsEndLeavesForTheMainMenu)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    m_Harness.Game().SetCurrentLevel(nullptr);
    EXPECT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 600));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Form("Hud", "Hud"), nullptr);
    EXPECT_EQ(Form("Hud", "Deck"), nullptr);
}

// A field let go by a handler of its entry, before the loads of that change
// were over, leaves the player where they were: the same field asked for
// again is entered, not taken for the request already answered.
// A level button pressed inside a frame asks for its field, entered at the
// frame's safe point; other loads ending in that frame bring a LoadEnded
// before then, with no field in play yet. The HUD still holds the ask: the
// button pressed again as the field loads is the same request, and the
// field is begun once.
TEST_F(MenuTest, ALevelPressedAgainAfterALoadEndedOfOtherLoadsIsBegunOnce)
{
    ToLevels();
    ASSERT_TRUE(m_Harness.WaitForLoads());
    // Does its work inside the GUI's update, after the frame's loads ran.
    struct CInFrame : GUI::CForm
    {
        using GUI::CForm::CForm;
        void Update(float _fDeltaTime) override
        {
            if (m_Do)
                std::exchange(m_Do, {})();
            GUI::CForm::Update(_fDeltaTime);
        }
        std::function<void()> m_Do;
    };
    auto* pHook = new CInFrame(Base::CCRCString("InFrame"));
    GUI::CGuiModule* pModule = m_Harness.Game().GetGuiManager()->GetSystemModule();
    pModule->AddForm(pHook);
    struct CWatch : Base::CEventSubscriber<void()>
    {
        void Call() override { m_uWithoutLevel += m_pGame->GetCurrentLevel() == nullptr ? 1 : 0; }
        TD::CTD* m_pGame = nullptr;
        unsigned m_uWithoutLevel = 0;
    } LoadEnded;
    LoadEnded.m_pGame = &m_Harness.Game();
    m_Harness.Game().RegisterToEventLoadEnded(&LoadEnded);
    struct CEntries : Base::CEventSubscriber<void(TD::CLevel*, TD::CLevel*)>
    {
        void Call(TD::CLevel*, TD::CLevel* _pNew) override { m_uEntered += _pNew != nullptr ? 1 : 0; }
        unsigned m_uEntered = 0;
    } Entries;
    m_Harness.Game().RegisterToEventLevelChanged(&Entries);

    // A load the next frame ends.
    Engine::CResourceHandle Puff;
    pHook->m_Do = [&] { Puff = Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Effects/Puff.ahsvfx")); };
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Engine::GetResourceManager().IsLoading());
    pHook->m_Do = [&] { EXPECT_TRUE(m_Menus.Click(Screen("Levels"), "Level0")); };
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(LoadEnded.m_uWithoutLevel, 1u);
    EXPECT_EQ(Entries.m_uEntered, 1u);
    ASSERT_NE(Screen("Levels"), nullptr) << "the field came before a second press could";
    EXPECT_TRUE(m_Menus.Click(Screen("Levels"), "Level0"));
    EXPECT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(Entries.m_uEntered, 1u);
    m_Harness.Game().UnregisterFromEventLevelChanged(&Entries);
    m_Harness.Game().UnregisterFromEventLoadEnded(&LoadEnded);
    pModule->DestroyForm(pHook);
}

TEST_F(MenuTest, AFieldLetGoAsItIsEnteredCanBeChosenAgain)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    struct CLeaver : Base::CEventSubscriber<void(TD::CLevel*, TD::CLevel*)>
    {
        void Call(TD::CLevel*, TD::CLevel* _pNew) override
        {
            if (_pNew != nullptr && std::exchange(m_bArmed, false))
                m_pGame->SetCurrentLevel(nullptr);
        }
        TD::CTD* m_pGame = nullptr;
        bool m_bArmed = true;
    } Leaver;
    Leaver.m_pGame = &m_Harness.Game();
    m_Harness.Game().RegisterToEventLevelChanged(&Leaver);
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    EXPECT_TRUE(m_Harness.StepUntil([&] { return !Leaver.m_bArmed && !m_Harness.Game().IsLoading(); }, 600));
    m_Harness.Game().UnregisterFromEventLevelChanged(&Leaver);
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    if (Screen("Levels") == nullptr)
    {
        ASSERT_NE(Screen("MainMenu"), nullptr) << "the player is on a menu screen";
        ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    }
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    EXPECT_NE(WaitForHud(), nullptr);
    ASSERT_NE(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo(), m_Harness.Game().GetStoryLine()->GetLevelInfo(0));
}

// A level script changes the field under the pause; as the HUD is taken
// down for the new level, its pause dialog goes and the focus comes back to
// the deck below it, where a handler (a level script may hold one) chooses
// yet another field: the game goes on with the field chosen last and its
// HUD, and the HUD never touches the field let go under it. (The field left
// has no hint up once its opening ends: the deck is just below the dialog.)
TEST_F(MenuTest, AFieldChosenAsTheHudGoesForAnotherPlaysWithItsHud)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level2"));
    ASSERT_NE(WaitForHud(), nullptr);
    ASSERT_TRUE(m_Menus.SkipOpening());
    m_Menus.PressEscape();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    ASSERT_TRUE(Form("Hud", "Pause")->HasFocus());
    struct CChooser : Base::CEventSubscriber<void(GUI::CForm*)>
    {
        void Call(GUI::CForm* _pForm) override
        {
            if (_pForm->HasFocus() && std::exchange(m_bArmed, false))
                m_pGame->EnterLevel(m_pOther);
        }
        TD::CTD* m_pGame = nullptr;
        TD::CTDLevelInfo* m_pOther = nullptr;
        bool m_bArmed = true;
    } Chooser;
    Chooser.m_pGame = &m_Harness.Game();
    Chooser.m_pOther = m_Harness.Game().GetStoryLine()->GetLevelInfo(0);
    Form("Hud", "Deck")->RegisterToEventFocusChanged(&Chooser);
    ASSERT_TRUE(m_Harness.Game().EnterLevel(m_Harness.Game().GetStoryLine()->GetLevelInfo(1)));
    ASSERT_TRUE(m_Harness.StepUntil(
        [&]
        {
            const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->GetLevelInfo() == Chooser.m_pOther && pLevel->IsSetUp();
        },
        60 * 60));
    EXPECT_FALSE(Chooser.m_bArmed);
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetLevelInfo(), Chooser.m_pOther);
    EXPECT_EQ(Form("Hud", "Pause"), nullptr);
    EXPECT_FALSE(m_Harness.Game().IsPaused());
    EXPECT_TRUE(m_Harness.Step());
}

// A field entered by a script while the main menu is up (at the main menu,
// or from a handler of the end of the level the player left for it) is
// played without the menu, whose buttons would take the player's presses.
class AFieldEnteredUnderTheMainMenu : public MenuTest, public testing::WithParamInterface<bool>
{
};

TEST_P(AFieldEnteredUnderTheMainMenu, ClosesTheMenu)
{
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    TD::CTDLevelInfo* pInfo = m_Harness.Game().GetStoryLine()->GetLevelInfo(1);
    TCallOnEnd Enter;
    if (GetParam())
    {
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        ASSERT_NE(WaitForHud(), nullptr);
        Enter.m_Function = [&] { m_Harness.Game().EnterLevel(pInfo); };
        m_Harness.Game().GetCurrentLevel()->RegisterToEventEnded(&Enter);
        ASSERT_TRUE(m_Menus.ThroughThePauseDialog("Menu"));
    }
    else
    {
        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        ASSERT_NE(Screen("MainMenu"), nullptr);
        ASSERT_TRUE(m_Harness.Game().EnterLevel(pInfo));
    }
    ASSERT_TRUE(m_Harness.StepUntil(
        [&]
        {
            const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->GetLevelInfo() == pInfo && pLevel->IsSetUp();
        },
        60 * 60));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(Screen("MainMenu"), nullptr);
    EXPECT_EQ(Screen("Levels"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menu, AFieldEnteredUnderTheMainMenu, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& _Info)
                         { return std::string(_Info.param ? "FromTheEndOfTheLevelLeft" : "AtTheMainMenu"); });

// Nothing built on the second field: the aliens take the whole herd. The
// last cow is still rising into the ship when the end screen comes, and no
// cow is saved all the same.
TEST_F(MenuTest, TheAliensTakingTheHerdLeaveNoCowSavedOnTheEndScreen)
{
    // The unlock name opens every field of the story.
    ASSERT_TRUE(m_Menus.ToTheLevelList("Voxendril"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level1"));
    ASSERT_NE(WaitForHud(), nullptr);
    const TD::CTDLevelInfo* pInfo = m_Harness.Game().GetCurrentLevel()->GetLevelInfo();
    ASSERT_EQ(pInfo->GetShortName(), Base::CString("Crossroads"));
    for (int i = 0; i < 300 * 60 && Form("Hud", "Lost") == nullptr; ++i)
        ASSERT_TRUE(m_Harness.StepWithoutDrawing());
    ASSERT_NE(Form("Hud", "Lost"), nullptr);
    std::string strCows = Localized("END_COWS");
    strCows.replace(strCows.find("%d"), 2, "0");
    strCows.replace(strCows.find("%n"), 2, std::to_string(pInfo->GetCowCount()));
    EXPECT_EQ(TextOf(Form("Hud", "Lost"), "Title"), Localized("END_LOST"));
    const std::string strResult = TextOf(Form("Hud", "Lost"), "Result");
    EXPECT_EQ(strResult.substr(0, strResult.find('\n')), strCows);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel()->GetMap()->GetCowCount(), 0u);
}

// Every ending a level raises, in order.
class CEndings : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    void Call(TD::CLevel*, TD::LevelEnding::Type _Ending) override { m_Endings.push_back(_Ending); }
    std::vector<TD::LevelEnding::Type> m_Endings;
};

struct SLeaveCase
{
    const char* m_szName;
    // The pause dialog's button, and the one ending the player meant.
    const char* m_szButton;
    TD::LevelEnding::Type m_Ending;
};

void PrintTo(const SLeaveCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LeavingAsTheFieldIsWon : public MenuTest, public testing::WithParamInterface<SLeaveCase>
{
};

// The last wave is over, and in the moment before the end screen the player
// pauses and leaves: the level ends as the player left it, and the win the
// player never saw is neither counted nor opens the next field.
TEST_P(LeavingAsTheFieldIsWon, CountsNoWinAndReportsOneEnd)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
    const Base::CHandle<TD::CLevel> Level(pLevel);
    TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo();
    CEndings Endings;
    pLevel->RegisterToEventEnded(&Endings);
    WinTheLevel();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(m_Menus.ThroughThePauseDialog(GetParam().m_szButton));
    ASSERT_TRUE(m_Harness.StepUntil([&] { return !Level.IsAlive(); }, 60));
    EXPECT_EQ(Endings.m_Endings, std::vector<TD::LevelEnding::Type>{GetParam().m_Ending});
    EXPECT_FALSE(pInfo->IsWon(false));
    EXPECT_EQ(pInfo->GetWonCount(), 0u);
    EXPECT_EQ(Form("Hud", "Won"), nullptr);
    // The level list has nothing new to show.
    if (GetParam().m_Ending == TD::LevelEnding::Restart)
    {
        ASSERT_TRUE(m_Menus.WaitForField(Level) && m_Menus.ThroughThePauseDialog("Menu"));
    }
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 600));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Status0"), "<none>");
    EXPECT_EQ(TextOf(Screen("Levels"), "Status1"), Localized("LEVEL_LOCKED"));
}

INSTANTIATE_TEST_SUITE_P(Menu, LeavingAsTheFieldIsWon,
                         testing::Values(SLeaveCase{"ForTheMenu", "Menu", TD::LevelEnding::End},
                                         SLeaveCase{"ToRestart", "Restart", TD::LevelEnding::Restart}),
                         [](const testing::TestParamInfo<SLeaveCase>& _Info)
                         { return std::string(_Info.param.m_szName); });

// The close box clicked with a level on: the level, its scripts' handlers
// and the HUD's go without a report, wherever in the level the player is.
class QuitDuringALevel;

struct SQuitCase
{
    const char* m_szName;
    // What happens once the level was chosen; false when it did not.
    std::function<bool(QuitDuringALevel&)> m_Before;
};

void PrintTo(const SQuitCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class QuitDuringALevel : public MenuTest, public testing::WithParamInterface<SQuitCase>
{
public:
    bool Hud() { return WaitForHud() != nullptr; }
    bool Pause()
    {
        m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
        m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
        return m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5);
    }
    bool Won()
    {
        WinTheLevel();
        return m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600);
    }
    bool Lost()
    {
        LoseTheLevel();
        return m_Harness.StepUntil([this] { return Form("Hud", "Lost") != nullptr; }, 600);
    }
    bool Next()
    {
        const Base::CHandle<TD::CLevel> First(m_Harness.Game().GetCurrentLevel());
        return Won() && Press(Form("Hud", "Won"), "Next") && m_Menus.WaitForNextLevel(First);
    }
    bool Play(unsigned _uFrames)
    {
        for (unsigned i = 0; i < _uFrames; ++i)
        {
            if (!m_Harness.Step())
                return false;
        }
        return true;
    }
};

TEST_P(QuitDuringALevel, LeavesNoReport)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_TRUE(GetParam().m_Before(*this));
    TestSupport::CAssertionRecorder Reports;
    SDL_Event Event = {};
    Event.type = SDL_QUIT;
    SDL_PushEvent(&Event);
    m_Harness.StepUntil([] { return Engine::CApplication::IsQuitting(); }, 5);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(m_Harness.Log().Count("Game scripts released"), 1u);
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

INSTANTIATE_TEST_SUITE_P(
    Menu, QuitDuringALevel,
    testing::Values(SQuitCase{"WhileItLoads", [](QuitDuringALevel& _Test) { return _Test.Play(1); }},
                    SQuitCase{"WithAliensOnTheField",
                              [](QuitDuringALevel& _Test) { return _Test.Hud() && _Test.Play(900); }},
                    SQuitCase{"Paused",
                              [](QuitDuringALevel& _Test) { return _Test.Hud() && _Test.Play(120) && _Test.Pause(); }},
                    SQuitCase{"OnTheWonScreen", [](QuitDuringALevel& _Test) { return _Test.Hud() && _Test.Won(); }},
                    SQuitCase{"OnTheLostScreen", [](QuitDuringALevel& _Test) { return _Test.Hud() && _Test.Lost(); }},
                    SQuitCase{"InTheNextLevel", [](QuitDuringALevel& _Test) { return _Test.Hud() && _Test.Next(); }}),
    [](const testing::TestParamInfo<SQuitCase>& _Info) { return std::string(_Info.param.m_szName); });

// A level info without its level file: its "StepFileName" missing or
// misspelt (read as none), naming a file that is not there, or a folder.
struct SUnplayableCase
{
    const char* m_szName;
    const char* m_szStepFile;
    // The line the log gives, with the info and the file.
    const char* m_szLogLine;
    // The field as the level list names it.
    const char* m_szShownName;
};

void PrintTo(const SUnplayableCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class UnplayableField : public MenuTest, public testing::WithParamInterface<SUnplayableCase>
{
protected:
    // The story line given the case's field first, then the first bundled
    // one, both open; the player on the level list with a new profile.
    void ToTheListWithTheField()
    {
        ToLevels();
        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        const std::vector<TD::CTDLevelInfo*> Levels =
            m_Harness.SetStoryLevels({GetParam().m_szStepFile, "Data/Levels/Homestead.ahslevel"});
        for (TD::CTDLevelInfo* pLevel : Levels)
            pLevel->Unlock();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_NE(Screen("Levels"), nullptr);
    }

    std::string Told() const
    {
        return std::string("1. ") + GetParam().m_szShownName + " cannot be played: its level file is missing or damaged.";
    }
};

// Chosen on the level list (or by Continue), the field is not entered: the
// player stays on the level list, which names it, the log names the level
// info and the file, and the next field is played as ever.
TEST_P(UnplayableField, IsNotEnteredAndTheLevelListSaysWhich)
{
    ToTheListWithTheField();
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"), "");
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"), Told());
    ExpectAPlateFittingItsNote(Child(Screen("Levels"), "MessagePlate"), Child(Screen("Levels"), "Message"),
                               {Child(Screen("Levels"), "Back"), Child(Screen("Levels"), "Level0"),
                                Child(Screen("Levels"), "Level1")});
    EXPECT_TRUE(m_Harness.Log().Contains(GetParam().m_szLogLine)) << GetParam().m_szLogLine;

    // Continue takes the newest open field, here the one before it.
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    m_Harness.Game().GetStoryLine()->GetLevelInfo(1)->Lock();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Continue"));
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"), Told());

    m_Harness.Game().GetStoryLine()->GetLevelInfo(1)->Unlock();
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level1"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Menus.TryTheHud(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Menu, UnplayableField,
    testing::Values(SUnplayableCase{"NoStepFileName", "",
                                    "[Error] No level file named by Harness level  (\"StepFileName\")", ""},
                    SUnplayableCase{"AMissingFile", "Data/Levels/Gone.ahslevel",
                                    "[Error] Level file not found: Data\\Levels\\Gone.ahslevel, named by Harness "
                                    "level Data/Levels/Gone.ahslevel (\"StepFileName\")",
                                    "Gone"},
                    SUnplayableCase{"AFolder", "Data/Levels",
                                    "[Error] Level file is a folder: Data\\Levels, named by Harness level "
                                    "Data/Levels (\"StepFileName\")",
                                    "Levels"}),
    [](const testing::TestParamInfo<SUnplayableCase>& _Info) { return std::string(_Info.param.m_szName); });

// Next on a won field's end screen, when the next field cannot be played:
// the end screen stays over the won field, saying which, and its other
// buttons go on as ever.
TEST_F(MenuTest, ANextFieldThatCannotBePlayedLeavesTheEndScreenSayingWhich)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    for (TD::CTDLevelInfo* pLevel :
         m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel", "Data/Levels/Gone.ahslevel"}))
        pLevel->Unlock();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    const Base::CHandle<TD::CLevel> Won(m_Harness.Game().GetCurrentLevel());
    WinTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
    ASSERT_TRUE(Press(Form("Hud", "Won"), "Next"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_TRUE(Won.IsAlive());
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), Won.Get());
    ASSERT_NE(Form("Hud", "Won"), nullptr);
    EXPECT_EQ(TextOf(Form("Hud", "Won"), "Note"), "2. Gone cannot be played: its level file is missing or damaged.");
    // Clear of the top bar, the deck with its tools and the dialog.
    ExpectAPlateFittingItsNote(Child(Form("Hud", "Won"), "NotePlate"), Child(Form("Hud", "Won"), "Note"),
                               {Form("Hud", "Hud"), Form("Hud", "Deck"), Child(Form("Hud", "Won"), "Panel")});
    ASSERT_TRUE(Press(Form("Hud", "Won"), "Menu"));
    EXPECT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
}

// A copy of the bundled data, whose level files a test may damage or take
// away while the game runs ("-unsafe": a changed file is then read for what
// it holds, not refused by the master file's record of it).
class CLevelDataCopy
{
protected:
    CLevelDataCopy()
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strData,
                              std::filesystem::copy_options::recursive);
    }

    std::string LevelPath(const char* _szLevel) const { return m_strData + "/Levels/" + _szLevel + ".ahslevel"; }

    TestSupport::CTempDir m_Temp;
    std::string m_strData = m_Temp.Join("Data");
};

// A level file that is there but cannot be read or played: cut short,
// naming a map that is not there, or lacking a template the field needs.
struct SDamagedCase
{
    const char* m_szName;
    std::function<std::string(const std::string&)> m_Damage;
    // What the log says of the file.
    const char* m_szLogLine;
    // The shipped level damaged.
    const char* m_szFrom = "Homestead";
};

// A key renamed to one no reader knows, the file keeping its length.
std::string WithoutKey(const std::string& _strWhole, const std::string& _strKey)
{
    std::string strDamaged = _strWhole;
    const size_t uAt = strDamaged.find("\t" + _strKey + " ");
    if (uAt != std::string::npos)
        strDamaged[uAt + _strKey.size()] = '_';
    return strDamaged;
}

void PrintTo(const SDamagedCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelFilesOfTheirOwn : private CLevelDataCopy, public MenuTest
{
protected:
    LevelFilesOfTheirOwn() : MenuTest(m_strData, " -unsafe") {}

    using CLevelDataCopy::LevelPath;
    using CLevelDataCopy::m_strData;

    // The story line of the first field alone, open, its level list shown.
    void ShowHomesteadAlone()
    {
        ToLevels();
        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        for (TD::CTDLevelInfo* pLevel : m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"}))
            pLevel->Unlock();
    }
    // The first field and one without a file, past the menus.
    std::vector<TD::CTDLevelInfo*> HomesteadAndTest()
    {
        ToLevels();
        EXPECT_TRUE(Press(Screen("Levels"), "Back"));
        return m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel", "Data/Levels/Test.ahslevel"});
    }
    // Chosen from the list, the first field is not entered: the list says so.
    void ExpectHomesteadRefused(const std::string& _strWhy = "its level file is missing or damaged.")
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        m_Harness.StepUntil([] { return false; }, 10);
        EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
        ASSERT_NE(Screen("Levels"), nullptr);
        EXPECT_EQ(TextOf(Screen("Levels"), "Message"), "1. Homestead cannot be played: " + _strWhy);
    }
};

// Restart in the pause dialog, or Retry on the end screen, of a field whose
// level file has gone since it was entered: the field goes on as it was,
// the dialog saying which, and the log naming the file; Menu leaves it.
TEST_F(LevelFilesOfTheirOwn, AFieldWhoseFileWentIsNotBegunAgain)
{
    ShowHomesteadAlone();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    const Base::CHandle<TD::CLevel> Played(m_Harness.Game().GetCurrentLevel());
    std::filesystem::remove(LevelPath("Homestead"));
    const std::string strTold = "1. Homestead cannot be played: its level file is missing or damaged.";

    ASSERT_TRUE(Press(Form("Hud", "Hud"), "Pause"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Restart"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), Played.Get());
    ASSERT_NE(Form("Hud", "Pause"), nullptr);
    EXPECT_EQ(TextOf(Form("Hud", "Pause"), "Note"), strTold);
    EXPECT_TRUE(ShowsWhole(Child(Form("Hud", "Pause"), "Note")));
    EXPECT_TRUE(m_Harness.Log().Contains("Level file not found: Data\\Levels\\Homestead.ahslevel, named by Harness "
                                         "level Data/Levels/Homestead.ahslevel (\"StepFileName\")"));

    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Resume"));
    LoseTheLevel();
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Lost") != nullptr; }, 600));
    ASSERT_TRUE(Press(Form("Hud", "Lost"), "Retry"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), Played.Get());
    ASSERT_NE(Form("Hud", "Lost"), nullptr);
    EXPECT_EQ(TextOf(Form("Hud", "Lost"), "Note"), strTold);
    ASSERT_TRUE(Press(Form("Hud", "Lost"), "Menu"));
    EXPECT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
}

// A field a level script chose in place of the player's, whose level file
// has gone since it was entered: the refused Restart names the field in
// play, not the one the player chose.
TEST_F(LevelFilesOfTheirOwn, ARefusedRestartNamesTheFieldAScriptChose)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    const std::vector<TD::CTDLevelInfo*> Story =
        m_Harness.SetStoryLevels({"Data/Levels/Orchard.ahslevel", "Data/Levels/Homestead.ahslevel"});
    ASSERT_EQ(Story.size(), 2u);
    for (TD::CTDLevelInfo* pLevel : Story)
        pLevel->Unlock();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    m_Harness.Game().SetCurrentLevel(Story[1]);
    ASSERT_TRUE(m_Harness.StepUntil(
        [&]
        {
            const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->GetLevelInfo() == Story[1] && pLevel->IsSetUp();
        },
        60 * 60));
    ASSERT_NE(WaitForHud(), nullptr);
    std::filesystem::remove(LevelPath("Homestead"));
    ASSERT_TRUE(Press(Form("Hud", "Hud"), "Pause"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5));
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Restart"));
    m_Harness.StepUntil([] { return false; }, 10);
    ASSERT_NE(Form("Hud", "Pause"), nullptr);
    EXPECT_EQ(TextOf(Form("Hud", "Pause"), "Note"),
              "2. Homestead cannot be played: its level file is missing or damaged.");
}

class DamagedLevelFile : public LevelFilesOfTheirOwn, public testing::WithParamInterface<SDamagedCase>
{
protected:

    // The story line of the damaged field, then Homestead, both open; the
    // player on the level list with a new profile.
    void ToTheListWithTheField()
    {
        std::ifstream Whole(LevelPath(GetParam().m_szFrom), std::ios::binary);
        const std::string strWhole((std::istreambuf_iterator<char>(Whole)), std::istreambuf_iterator<char>());
        std::ofstream(LevelPath("Damaged"), std::ios::binary) << GetParam().m_Damage(strWhole);
        ToLevels();
        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        for (TD::CTDLevelInfo* pLevel :
             m_Harness.SetStoryLevels({"Data/Levels/Damaged.ahslevel", "Data/Levels/Homestead.ahslevel"}))
            pLevel->Unlock();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_NE(Screen("Levels"), nullptr);
    }
};

// Chosen on the level list, the field whose file fails to load is not
// entered: the player stays on the list, which names it, and the log names
// the level info and the file; the next field is played as ever.
TEST_P(DamagedLevelFile, IsNotEnteredAndTheLevelListSaysWhich)
{
    ToTheListWithTheField();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"), "1. Damaged cannot be played: its level file is missing or damaged.");
    EXPECT_TRUE(m_Harness.Log().Contains("Level file cannot be loaded: Data\\Levels\\Damaged.ahslevel, named by "
                                         "Harness level Data/Levels/Damaged.ahslevel (\"StepFileName\")"));
    EXPECT_TRUE(m_Harness.Log().Contains(GetParam().m_szLogLine)) << GetParam().m_szLogLine;

    ASSERT_TRUE(Press(Screen("Levels"), "Level1"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Menus.TryTheHud(), "");
    EXPECT_FALSE(m_Harness.Log().Contains("Resource loading cycle"));
}

INSTANTIATE_TEST_SUITE_P(
    Menu, DamagedLevelFile,
    testing::Values(
        SDamagedCase{"CutShort", [](const std::string& _strWhole) { return _strWhole.substr(0, _strWhole.size() / 2); },
                     "Level file cannot be loaded: Data\\Levels\\Damaged.ahslevel, named by Harness level "
                     "Data/Levels/Damaged.ahslevel (\"StepFileName\")"},
        SDamagedCase{"ItsMapMissing",
                     [](const std::string& _strWhole) {
                         std::string strDamaged = _strWhole;
                         const size_t uAt = strDamaged.find("Maps/Homestead");
                         strDamaged.replace(uAt, 14, "Maps/Homestea_");
                         return strDamaged;
                     },
                     "Homestea_.ahsmap, which does not exist"},
        SDamagedCase{"NoBarneyTemplate",
                     [](const std::string& _strWhole) { return WithoutKey(_strWhole, "BarneyTemplate"); },
                     "it names no \"BarneyTemplate\""},
        SDamagedCase{"ZapperWithoutItsTemplate",
                     [](const std::string& _strWhole) { return WithoutKey(_strWhole, "ZapperTemplate"); },
                     "\"UseZapper\" is set, and it names no \"ZapperTemplate\""},
        SDamagedCase{"PortalsWithoutTheirTemplate",
                     [](const std::string& _strWhole) { return WithoutKey(_strWhole, "PortalTemplate"); },
                     "its map has portals, and it names no \"PortalTemplate\"", "Stonefield"},
        // Read from the queue, the level has its map only once its waves are
        // read: the entrance is checked as the field is.
        SDamagedCase{"AWaveFromAnEntranceTheMapLacks",
                     [](const std::string& _strWhole) {
                         std::string strDamaged = _strWhole;
                         strDamaged.replace(strDamaged.find("EntranceID -1"), 13, "EntranceID 09");
                         return strDamaged;
                     },
                     "a wave sends an alien from the secondary entrance 9 (\"EntranceID\"), and its map has 0"}),
    [](const testing::TestParamInfo<SDamagedCase>& _Info) { return std::string(_Info.param.m_szName); });

// A level file of no known type, or of another kind, holds no level: the
// field is not entered, the list says which, the log names the file and
// why, and the game goes on.
TEST_F(LevelFilesOfTheirOwn, ALevelFileOfNoKnownTypeOrAnotherKindIsNotEntered)
{
    std::ofstream(m_strData + "/Levels/Damaged.txt") << "no level here";
    const struct
    {
        const char* m_szStepFile;
        const char* m_szShownName;
        const char* m_szWhy;
    } kCases[] = {
        {"Data/Levels/Damaged.txt", "Damaged", "it is a file of no known type"},
        {"Data/Maps/Homestead.ahsmap", "Homestead", "it is a file of another kind"},
    };
    ToLevels();
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szStepFile);
        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        for (TD::CTDLevelInfo* pLevel : m_Harness.SetStoryLevels({Case.m_szStepFile, "Data/Levels/Homestead.ahslevel"}))
            pLevel->Unlock();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        m_Harness.StepUntil([] { return false; }, 5);
        EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
        ASSERT_NE(Screen("Levels"), nullptr);
        EXPECT_EQ(TextOf(Screen("Levels"), "Message"),
                  std::string("1. ") + Case.m_szShownName + " cannot be played: its level file is missing or damaged.");
        const std::string strFile = std::filesystem::path(Case.m_szStepFile).filename().string();
        EXPECT_TRUE(m_Harness.Log().Contains("Level file cannot be loaded: ")) << strFile;
        EXPECT_TRUE(m_Harness.Log().Contains(Case.m_szWhy)) << strFile;
    }
    ASSERT_TRUE(Press(Screen("Levels"), "Level1"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Menus.TryTheHud(), "");
}

// A field whose script does not compile cannot be played: it is not
// entered, the note says its script is what failed, and the game goes on,
// as for a field whose files fail.
TEST_F(LevelFilesOfTheirOwn, AFieldWhoseScriptDoesNotCompileIsNotEntered)
{
    std::ofstream(m_strData + "/Scripts/Levels/Homestead.zrass", std::ios::app) << "\nvoid Broken( {\n";
    ShowHomesteadAlone();
    ExpectHomesteadRefused("its script Homestead.bhsproj does not compile.");
    EXPECT_TRUE(m_Harness.Log().Contains("Homestead.bhsproj does not compile"));
}

// A field whose script fails as it plays (a null handle used, a text grown
// past the cap) is left for the level list, which names the script and the
// line; the game goes on and the field can be chosen again.
struct SFailingScriptCase
{
    const char* m_szName;
    // Below the data folder; the failing line goes just after _szAfter.
    const char* m_szFile;
    const char* m_szAfter;
    const char* m_szFailing;
    // Whether the failure waits for the opening to be cut short.
    bool m_bStopPreviews = false;
};

void PrintTo(const SFailingScriptCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class FailingFieldScript : public LevelFilesOfTheirOwn, public testing::WithParamInterface<SFailingScriptCase>
{
};

TEST_P(FailingFieldScript, LeavesTheFieldForTheLevelListNamingTheScript)
{
    const SFailingScriptCase& Case = GetParam();
    const std::string strPath = m_strData + "/" + Case.m_szFile;
    std::string strWhole;
    {
        std::ifstream Whole(strPath, std::ios::binary);
        strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
    }
    const size_t uAt = strWhole.find(Case.m_szAfter);
    ASSERT_NE(uAt, std::string::npos);
    const size_t uInsert = uAt + std::strlen(Case.m_szAfter);
    const size_t uLine = 1 + static_cast<size_t>(std::count(strWhole.begin(), strWhole.begin() + uInsert, '\n'));
    strWhole.insert(uInsert, std::string(Case.m_szFailing) + "\n");
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole;

    ShowHomesteadAlone();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 10);
    if (Case.m_bStopPreviews)
    {
        if (TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel())
            pLevel->StopPreviews();
    }
    // A stop asked while the camera is on its way to the ship is heard once
    // the camera is back over the field: two travels of a second each.
    ASSERT_TRUE(m_Harness.StepUntil(
        [this] { return m_Harness.Game().GetCurrentLevel() == nullptr && Screen("Levels") != nullptr; }, 180));
    // The script file as the game names it, then its line.
    const std::string strNote = TextOf(Screen("Levels"), "Message");
    const std::string strBegins = "1. Homestead cannot be played: its script failed in ";
    const std::string strFile = std::string(Case.m_szFile).substr(std::string("Scripts/Levels/").size());
    const std::string strEnds = strFile + ", line " + std::to_string(uLine) + ".";
    EXPECT_EQ(strNote.substr(0, strBegins.size()), strBegins) << strNote;
    EXPECT_TRUE(strNote.size() >= strEnds.size() && strNote.substr(strNote.size() - strEnds.size()) == strEnds)
        << strNote;
    EXPECT_TRUE(m_Harness.Log().Contains("An exception occurred in the script"));
    // The game goes on: the list still works.
    EXPECT_TRUE(Press(Screen("Levels"), "Back"));
    EXPECT_NE(Screen("MainMenu"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, FailingFieldScript,
    testing::Values(
        SFailingScriptCase{"Main", "Scripts/Levels/Homestead.zrass", "void main()\n{\n",
                           "    CHint@ Broken = null; Broken.m_strLine = \"\";"},
        SFailingScriptCase{"Open", "Scripts/Levels/Field.zrass", "    void Open()\n    {\n",
                           "        CHint@ Broken = null; Broken.m_strLine = \"\";"},
        SFailingScriptCase{"Tick", "Scripts/Levels/Field.zrass", "    void Tick(float _fDeltaTime)\n    {\n",
                           "        CHint@ Broken = null; Broken.m_strLine = \"\";"},
        SFailingScriptCase{"BarneyEnter", "Scripts/Levels/Field.zrass", "    void Enter()\n    {\n",
                           "        CHint@ Broken = null; Broken.m_strLine = \"\";"},
        SFailingScriptCase{"BarneyUpdate", "Scripts/Levels/Field.zrass",
                           "    void Update(float _fDeltaTime)\n    {\n",
                           "        CHint@ Broken = null; Broken.m_strLine = \"\";"},
        SFailingScriptCase{"PreviewsStopped", "Scripts/Levels/Field.zrass",
                           "    void OnPreviewsStopped()\n    {\n",
                           "        CHint@ Broken = null; Broken.m_strLine = \"\";", true},
        SFailingScriptCase{"TextPastTheCap", "Scripts/Levels/Homestead.zrass", "void main()\n{\n",
                           "    CString strGrown = \"a\"; while (true) strGrown += strGrown;"}),
    [](const testing::TestParamInfo<SFailingScriptCase>& _Info) { return std::string(_Info.param.m_szName); });

// A level script whose global variable's initializer chooses a field runs
// as the script is built, before its own field is entered: the choice is
// carried out after that entry, as one made just after it (here, the field
// begun again, as often as its script asks), never as another entry nested
// inside it, which read and built the field again without end.
TEST_F(LevelFilesOfTheirOwn, AFieldChosenWhileItsScriptIsBuiltIsChosenAfterItsEntry)
{
    std::ofstream(m_strData + "/Scripts/Levels/Homestead.zrass", std::ios::app)
        << "\nbool g_bChosen = ChooseThisField();\n"
           "bool ChooseThisField()\n{\n"
           "    GetGame().SetCurrentLevel(GetGame().GetStoryLine().GetLevelInfo(0));\n"
           "    return true;\n}\n";
    ShowHomesteadAlone();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 3);
    const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(pLevel->GetLevelInfo()->GetShortName(), m_Harness.Game().GetStoryLine()->GetLevelInfo(0)->GetShortName());
}

// A field entered from a handler of the teardown of the level in play reads
// and builds its script once, as when entered just after: its global
// initializers (here, one turning the veteran mode over) run once.
TEST_F(LevelFilesOfTheirOwn, AFieldEnteredFromATeardownBuildsItsScriptOnce)
{
    std::ofstream(m_strData + "/Scripts/Levels/Homestead.zrass", std::ios::app)
        << "\nbool g_bTurned = TurnVeteranOver();\n"
           "bool TurnVeteranOver()\n{\n"
           "    GetGame().SetVeteranMode(!GetGame().IsVeteranModeEnabled());\n"
           "    return true;\n}\n";
    const std::vector<TD::CTDLevelInfo*> Story = HomesteadAndTest();
    TD::CTD& Game = m_Harness.Game();
    TD::CTDLevelInfo* pHomestead = Story[0];
    Game.SetCurrentLevel(Story[1]);
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_FALSE(Game.IsVeteranModeEnabled());
    struct CEnter : Base::CEventSubscriber<void(TD::CLevel*, TD::CLevel*)>
    {
        void Call(TD::CLevel*, TD::CLevel* _pNew) override
        {
            if (_pNew == nullptr && std::exchange(m_pInfo, nullptr) != nullptr)
                m_bEntered = TD::GetGame()->EnterLevel(m_pInfoKept);
        }
        TD::CTDLevelInfo* m_pInfo = nullptr;
        TD::CTDLevelInfo* m_pInfoKept = nullptr;
        bool m_bEntered = false;
    } Enter;
    Enter.m_pInfo = Enter.m_pInfoKept = pHomestead;
    Game.RegisterToEventLevelChanged(&Enter);
    Game.SetCurrentLevel(nullptr);
    Game.UnregisterFromEventLevelChanged(&Enter);
    EXPECT_TRUE(Enter.m_bEntered);
    ASSERT_NE(Game.GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game.GetCurrentLevel()->GetLevelInfo(), pHomestead);
    EXPECT_TRUE(Game.IsVeteranModeEnabled());
    Game.SetVeteranMode(false);
}

// A level script's handler of a game event goes with its level: paused in
// the next field, the game does not call it.
TEST_F(LevelFilesOfTheirOwn, ALevelScriptsGameEventHandlerGoesWithItsLevel)
{
    std::ofstream(m_strData + "/Scripts/Levels/Homestead.zrass", std::ios::app)
        << "\nclass CPauseWatch : IEventHandler\n{\n"
           "    void OnPaused() { GetGame().SetVeteranMode(true); }\n}\n"
           "CPauseWatch g_PauseWatch;\n"
           "CGameEventHandler@ g_PauseHandler = WatchThePause();\n"
           "CGameEventHandler@ WatchThePause()\n{\n"
           "    CGameEventHandler@ Handler = CGameEventHandler();\n"
           "    Handler.SetCallback(@g_PauseWatch, GameEvent(g_PauseWatch.OnPaused));\n"
           "    GetGame().RegisterToEventGamePaused(Handler);\n"
           "    return Handler;\n}\n";
    const std::vector<TD::CTDLevelInfo*> Story = HomesteadAndTest();
    TD::CTD& Game = m_Harness.Game();
    ASSERT_TRUE(Game.EnterLevel(Story[0]));
    m_Harness.StepUntil([] { return false; }, 3);
    Game.SetCurrentLevel(Story[1]);
    ASSERT_TRUE(m_Harness.Step());
    Game.Pause();
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Game.IsPaused());
    EXPECT_FALSE(Game.IsVeteranModeEnabled());
    Game.SetVeteranMode(false);
}

// A template naming a class of actor the game does not make gives no actor:
// the field plays on without it, and the log names the file.
TEST_F(LevelFilesOfTheirOwn, AnAlienTemplateOfNoKnownClassEndsNoGame)
{
    const std::string strPath = m_strData + "/Templates/Grunt.ahsalientemplate";
    std::string strWhole;
    {
        std::ifstream Whole(strPath, std::ios::binary);
        strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
    }
    const size_t uAt = strWhole.find("ClassName Grunt");
    ASSERT_NE(uAt, std::string::npos);
    strWhole[uAt + 14] = 'x';
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole;
    ShowHomesteadAlone();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    m_Harness.StepUntil([] { return false; }, 900);
    EXPECT_NE(m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_TRUE(m_Harness.Log().Contains("Grunt.ahsalientemplate"));
}

// A field whose own actors' template names a class the game does not make
// (its Barney, its cows, its portals) cannot be played: it is not entered,
// and the log names the template's file.
struct SFieldTemplateCase
{
    const char* m_szName;
    const char* m_szLevel;
    // Below the data folder.
    const char* m_szTemplate;
    const char* m_szClass;
};

void PrintTo(const SFieldTemplateCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class FieldTemplateOfNoKnownClass : public LevelFilesOfTheirOwn,
                                    public testing::WithParamInterface<SFieldTemplateCase>
{
};

TEST_P(FieldTemplateOfNoKnownClass, KeepsTheFieldFromBeingEntered)
{
    const std::string strPath = m_strData + "/" + GetParam().m_szTemplate;
    std::string strWhole;
    {
        std::ifstream Whole(strPath, std::ios::binary);
        strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
    }
    const std::string strClass = std::string("ClassName ") + GetParam().m_szClass;
    const size_t uAt = strWhole.find(strClass);
    ASSERT_NE(uAt, std::string::npos);
    strWhole[uAt + strClass.size() - 1] = 'x';
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole;

    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    const std::string strLevel = GetParam().m_szLevel;
    for (TD::CTDLevelInfo* pLevel : m_Harness.SetStoryLevels({"Data/Levels/" + strLevel + ".ahslevel"}))
        pLevel->Unlock();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 10);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"),
              "1. " + strLevel + " cannot be played: its level file is missing or damaged.");
    const std::string strFile = std::filesystem::path(GetParam().m_szTemplate).filename().string();
    EXPECT_TRUE(m_Harness.Log().Contains("Level file cannot be loaded: Data\\Levels\\" + strLevel + ".ahslevel"));
    EXPECT_TRUE(m_Harness.Log().Contains(strFile + " names the class")) << strFile;
}

INSTANTIATE_TEST_SUITE_P(
    Menu, FieldTemplateOfNoKnownClass,
    testing::Values(SFieldTemplateCase{"Barney", "Homestead", "Templates/Barney.ahsbarneytemplate", "Barney"},
                    SFieldTemplateCase{"Cows", "Homestead", "Templates/Cow.ahscowtemplate", "Cow"},
                    SFieldTemplateCase{"Portals", "Stonefield", "Templates/Portal.ahsobstacletemplate", "Portal"}),
    [](const testing::TestParamInfo<SFieldTemplateCase>& _Info) { return std::string(_Info.param.m_szName); });

// A field's own template naming a class the game makes, but from another
// kind of template (a Barney file naming the portals' class, a portal file
// naming Barney's), makes no actor either: the field is not entered.
TEST_F(LevelFilesOfTheirOwn, AFieldTemplateNamingAClassOfAnotherFamilyKeepsTheFieldFromBeingEntered)
{
    const struct
    {
        const char* m_szLevel;
        const char* m_szTemplate;
        // Of one length: the file's header holds its size.
        const char* m_szClass;
        const char* m_szOther;
    } kCases[] = {{"Homestead", "Barney.ahsbarneytemplate", "Barney", "Portal"},
                  {"Stonefield", "Portal.ahsobstacletemplate", "Portal", "Barney"}};
    ToLevels();
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szTemplate);
        const std::string strPath = m_strData + "/Templates/" + Case.m_szTemplate;
        std::string strWhole;
        {
            std::ifstream Whole(strPath, std::ios::binary);
            strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
        }
        const std::string strClass = std::string("ClassName ") + Case.m_szClass;
        const size_t uAt = strWhole.find(strClass);
        ASSERT_NE(uAt, std::string::npos);
        const std::string strOriginal = strWhole;
        strWhole.replace(uAt, strClass.size(), std::string("ClassName ") + Case.m_szOther);
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole;

        ASSERT_TRUE(Press(Screen("Levels"), "Back"));
        const std::string strLevel = Case.m_szLevel;
        for (TD::CTDLevelInfo* pLevel : m_Harness.SetStoryLevels({"Data/Levels/" + strLevel + ".ahslevel"}))
            pLevel->Unlock();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        m_Harness.StepUntil([] { return false; }, 10);
        EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
        ASSERT_NE(Screen("Levels"), nullptr);
        EXPECT_EQ(TextOf(Screen("Levels"), "Message"),
                  "1. " + strLevel + " cannot be played: its level file is missing or damaged.");
        EXPECT_TRUE(m_Harness.Log().Contains(std::string(Case.m_szTemplate) + " names the class"));
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strOriginal;
    }
}

// A file of the game's resource paths that is not there is left out of a
// field's files, for play to find missing. Asked for meanwhile and failed,
// it keeps no field from being entered while it is still held.
TEST_F(LevelFilesOfTheirOwn, APlayFileThatFailedBeforeKeepsNoFieldFromBeingEntered)
{
    std::filesystem::remove(m_strData + "/Effects/Puff.ahsvfx");
    ShowHomesteadAlone();
    const Engine::CResourceHandle Puff =
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Effects/Puff.ahsvfx"));
    ASSERT_TRUE(Puff.IsValidHandle());
    m_Harness.StepUntil([&] { return Puff.GetResource()->IsLoadFailed(); }, 10);
    ASSERT_TRUE(Puff.GetResource()->IsLoadFailed());
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_FALSE(m_Harness.Log().Contains("cannot be played"));
}

// A good level file naming a file that is damaged (cut short): the field is
// not entered, the list says which and the log names the damaged file; with
// the file mended, the same field plays.
struct SDamagedNamedFile
{
    const char* m_szName;
    // Below the data folder.
    const char* m_szFile;
};

void PrintTo(const SDamagedNamedFile& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class DamagedFileOfAField : public LevelFilesOfTheirOwn, public testing::WithParamInterface<SDamagedNamedFile>
{
};

TEST_P(DamagedFileOfAField, KeepsTheFieldFromBeingEntered)
{
    const std::string strPath = m_strData + "/" + GetParam().m_szFile;
    std::string strWhole;
    {
        std::ifstream Whole(strPath, std::ios::binary);
        ASSERT_TRUE(Whole.good()) << strPath;
        strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
    }
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole.substr(0, strWhole.size() / 2);

    ShowHomesteadAlone();
    ExpectHomesteadRefused();
    EXPECT_TRUE(m_Harness.Log().Contains("Level file cannot be loaded: Data\\Levels\\Homestead.ahslevel"));
    const std::string strFile = std::filesystem::path(GetParam().m_szFile).filename().string();
    EXPECT_TRUE(m_Harness.Log().Contains("Load of ") && m_Harness.Log().Contains(strFile + " failed"))
        << strFile;

    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strWhole;
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ASSERT_NE(WaitForHud(), nullptr);
    EXPECT_EQ(m_Menus.TryTheHud(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Menu, DamagedFileOfAField,
    testing::Values(SDamagedNamedFile{"ItsMap", "Maps/Homestead.ahsmap"},
                    SDamagedNamedFile{"AnAlienTemplate", "Templates/Grunt.ahsalientemplate"},
                    SDamagedNamedFile{"ItsBarn", "Scenes/Barn.ahsbarn"},
                    SDamagedNamedFile{"ItsShip", "Scenes/Ship.ahsship"},
                    SDamagedNamedFile{"AnAnimation", "Anims/Cow/Abduction.ahsanimation"},
                    SDamagedNamedFile{"ItsScript", "Scripts/Levels/Homestead.bhsproj"}),
    [](const testing::TestParamInfo<SDamagedNamedFile>& _Info) { return std::string(_Info.param.m_szName); });

// A file replaced, in the data copy, as a damaged install may hold it.
void DamageDataFile(const std::string& _strPath, const std::string& _strDamage)
{
    std::string strWhole;
    {
        std::ifstream Whole(_strPath, std::ios::binary);
        strWhole.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(_strPath);
    if (_strDamage == "missing")
        return;
    if (_strDamage == "folder")
    {
        std::filesystem::create_directory(_strPath);
        return;
    }
    std::string strBytes;
    if (_strDamage == "half")
        strBytes = strWhole.substr(0, strWhole.size() / 2);
    else if (_strDamage == "garbage")
    {
        uint32_t uSeed = 12345;
        for (size_t i = 0; i < strWhole.size(); ++i)
        {
            uSeed = uSeed * 1103515245u + 12345u;
            strBytes += char(uSeed >> 24);
        }
    }
    std::ofstream(_strPath, std::ios::binary) << strBytes;
}

// A file of the GUI's look that cannot be read (the window types or the
// style): the menus and the HUD are built of blank windows, the log names
// the file, and the game goes on to its own quit. With the style kept, its
// fonts still show the words and take a profile's name: the fields play.
struct SDamagedLook
{
    const char* m_szName;
    // Below the data folder.
    const char* m_szFile;
    const char* m_szDamage;
    bool m_bStyleKept = true;
};

void PrintTo(const SDamagedLook& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CDamagedLookCopy : protected CLevelDataCopy
{
protected:
    explicit CDamagedLookCopy(const SDamagedLook& _Case)
    {
        DamageDataFile(m_strData + "/" + _Case.m_szFile, _Case.m_szDamage);
    }
};

class DamagedLook : public testing::WithParamInterface<SDamagedLook>, private CDamagedLookCopy, public MenuTest
{
protected:
    DamagedLook() : CDamagedLookCopy(GetParam()), MenuTest(m_strData, " -unsafe") {}
};

TEST_P(DamagedLook, LeavesBlankMenusAndHudAndTheGameGoing)
{
    if (GetParam().m_bStyleKept)
    {
        ToLevels();
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        ASSERT_NE(WaitForHud(), nullptr);
        EXPECT_EQ(m_Menus.TryTheHud(), "");
    }
    // The load's own report names the file; the stand-ins are told once,
    // naming it too.
    const std::string strFile = std::filesystem::path(GetParam().m_szFile).filename().string();
    size_t uNamed = 0;
    size_t uStandIns = 0;
    for (const std::string& strLine : m_Harness.Log().m_Lines)
    {
        const bool bStandIn = strLine.find("blank windows stand in") != std::string::npos;
        uStandIns += bStandIn;
        uNamed += !bStandIn && strLine.find(strFile) != std::string::npos;
        EXPECT_EQ(bStandIn, bStandIn && strLine.find(strFile) != std::string::npos) << strLine;
    }
    EXPECT_GE(uNamed, 1u) << strFile;
    EXPECT_EQ(uStandIns, 1u);
    EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, DamagedLook,
    testing::Values(SDamagedLook{"TypesMissing", "GUI/Default.ahszrcci", "missing"},
                    SDamagedLook{"TypesEmpty", "GUI/Default.ahszrcci", "empty"},
                    SDamagedLook{"TypesGarbage", "GUI/Default.ahszrcci", "garbage"},
                    SDamagedLook{"StyleMissing", "GUI/Default.ahszriss", "missing", false},
                    SDamagedLook{"StyleCutInHalf", "GUI/Default.ahszriss", "half", false}),
    [](const testing::TestParamInfo<SDamagedLook>& _Info) { return std::string(_Info.param.m_szName); });

// Without the texts (their file failed) a field whose barn the texts name
// cannot be played: it is not entered, and the list still names it, in
// plain words of the player's language.
struct STextsLost
{
    const char* m_szName;
    const char* m_szCommandLine;
    const char* m_szNote;
};

void PrintTo(const STextsLost& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class TextsLost : public testing::WithParamInterface<STextsLost>, private CDamagedLookCopy, public MenuTest
{
protected:
    TextsLost()
        : CDamagedLookCopy({"", "Texts/Texts.ahslocalizedtexts", "missing"}),
          MenuTest(m_strData, std::string(" -unsafe") + GetParam().m_szCommandLine)
    {
        // The barn named through the texts, in as many bytes as the file's
        // own barn line.
        const std::string strPath = m_strData + "/Levels/Homestead.ahslevel";
        std::string strLevel;
        {
            std::ifstream Whole(strPath, std::ios::binary);
            strLevel.assign(std::istreambuf_iterator<char>(Whole), std::istreambuf_iterator<char>());
        }
        const std::string strBarn = "Barn Data/Scenes/Barn.ahsbarn";
        const size_t uAt = strLevel.find(strBarn);
        if (uAt != std::string::npos)
            strLevel.replace(uAt, strBarn.size(), "BarnIdentifier BARN_HOMESTEAD");
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strLevel;
    }
};

TEST_P(TextsLost, TheUnplayableFieldIsStillNamed)
{
    ToLevels();
    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    m_Harness.StepUntil([] { return false; }, 5);
    EXPECT_EQ(m_Harness.Game().GetCurrentLevel(), nullptr);
    ASSERT_NE(Screen("Levels"), nullptr);
    EXPECT_EQ(TextOf(Screen("Levels"), "Message"), GetParam().m_szNote);
    EXPECT_TRUE(m_Harness.Log().Contains("Texts.ahslocalizedtexts"));
    EXPECT_TRUE(m_Harness.Log().Contains("Level file cannot be loaded: Data\\Levels\\Homestead.ahslevel"));
    EXPECT_TRUE(m_Harness.Log().Contains("its barn \"BARN_HOMESTEAD\" is named by none of the localized texts"));
    EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, TextsLost,
    testing::Values(STextsLost{"English", " -forcelanguage English",
                               "1. Homestead cannot be played: its level file is missing or damaged."},
                    STextsLost{"French", " -forcelanguage French",
                               "1. Homestead ne peut pas se jouer : son fichier de niveau manque ou est corrompu."}),
    [](const testing::TestParamInfo<STextsLost>& _Info) { return std::string(_Info.param.m_szName); });

// However the player comes into a field, and however many frames its files
// take to come, the field has its HUD to build and zap with and its pause
// dialog.
class WaysIntoAField : public MenuTest, public testing::WithParamInterface<TestSupport::CMenuDriver::SWayIntoAField>
{
};

TEST_P(WaysIntoAField, BringTheHudAndThePauseDialog)
{
    ASSERT_TRUE(GetParam().m_Take(m_Menus));
    EXPECT_EQ(m_Menus.TryTheHud(), "");
}

INSTANTIATE_TEST_SUITE_P(Menu, WaysIntoAField, testing::ValuesIn(TestSupport::CMenuDriver::WaysIntoAField()),
                         [](const testing::TestParamInfo<TestSupport::CMenuDriver::SWayIntoAField>& _Info)
                         { return std::string(_Info.param.m_szName); });
} // namespace
