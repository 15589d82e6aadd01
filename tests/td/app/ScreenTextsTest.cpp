// Every text the game's screens show, in each language it ships, laid out
// with the bundled font in the box that shows it, as the box draws it: no
// text may lose a character or reach past what its parents show, and a
// tool's name stays inside the ring drawn around it. The screens are the
// real ones, walked as a player walks them; texts that a box shows only now
// and then (hints, messages, the largest counts) are laid out in that box.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/File.h"
#include "engine/app/Localizer.h"
#include "engine/render/ZRFont.h"
#include "game/AchievementManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "td/app/LevelProgression.h"
#include "td/app/SaveManager.h"
#include "td/level/SlotButtons.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"

namespace
{
// The tool ring's opening, as a part of the slot's width: the ring's inner
// edge in content/art/gui/toolslot.svg (radius 22 less half its stroke of
// 3, in a picture 56 wide).
constexpr float kToolRingOpening = 20.5f / 56.0f;
// The longest profile name the menus accept (the profile screen refuses a
// longer one with its reason), when the name box sets no limit of its own.
constexpr size_t kProfileNameLength = 20;

struct SLanguage
{
    const char* m_szName;
    const char* m_szLocale;
};

void PrintTo(const SLanguage& _Language, std::ostream* _pOut)
{
    *_pOut << _Language.m_szName;
}

std::string ReadFile(const std::filesystem::path& _Path)
{
    std::ifstream File(_Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// The identifiers of the bundled text tables.
std::set<std::string> TableIdentifiers()
{
    const std::string strTable =
        ReadFile(TestSupport::CGameHarness::GetBundledDataFolder() + "/Texts/Texts.ahslocalizedtexts");
    const std::regex Identifier("Identifier ([A-Za-z0-9_]+)");
    std::set<std::string> Identifiers;
    for (auto oIter = std::sregex_iterator(strTable.begin(), strTable.end(), Identifier);
         oIter != std::sregex_iterator(); ++oIter)
        Identifiers.insert((*oIter)[1]);
    return Identifiers;
}

// The quoted words of the scripts under the folder that name a text of the
// tables: what those scripts may show.
std::set<std::string> QuotedIdentifiers(const std::string& _strFolder)
{
    const std::set<std::string> Table = TableIdentifiers();
    std::set<std::string> Identifiers;
    const std::regex Quoted("\"([A-Z][A-Z0-9_]+)\"");
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(_strFolder))
    {
        if (Entry.path().extension() != ".zrass")
            continue;
        const std::string strSource = ReadFile(Entry.path());
        for (auto oIter = std::sregex_iterator(strSource.begin(), strSource.end(), Quoted);
             oIter != std::sregex_iterator(); ++oIter)
        {
            if (Table.count((*oIter)[1]) != 0)
                Identifiers.insert((*oIter)[1]);
        }
    }
    return Identifiers;
}

class ScreenTextsTest : public ::testing::TestWithParam<SLanguage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
    }

    void TearDown() override
    {
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }

    GUI::CForm* Screen(const char* _szName) { return m_Menus.Screen(_szName); }
    GUI::CForm* Form(const char* _szModule, const char* _szName) { return m_Menus.Form(_szModule, _szName); }
    std::string Localized(const std::string& _strId)
    {
        return m_Harness.Game().GetLocalizer()->LocalizeText(_strId.c_str()).c_str();
    }

    // The text laid out in the window's box with the window's font, size and
    // alignment; a failure names what was cut.
    testing::AssertionResult Fits(const GUI::CText& _Text, const std::string& _strText)
    {
        Engine::CZRFont* pFont = _Text.GetFont().Get();
        if (pFont == nullptr || !pFont->IsLoaded())
            return testing::AssertionFailure() << "no font";
        const Maths::CRectangle Box = _Text.GetAbsoluteRect();
        const Maths::CRectangle Shown = _Text.GetScreenRect();
        Engine::CTextQuads Quads;
        pFont->LayoutText(Box, _strText.c_str(), _Text.GetTextAlign(), _Text.GetFontSize(), Quads);
        size_t uDrawable = 0;
        for (char c : _strText)
            uDrawable += c != ' ' && c != '\n' && pFont->HasChar(c) ? 1 : 0;
        size_t uGlyphs = 0;
        for (const Engine::CTextQuad& Quad : Quads)
        {
            if (Quad.m_uChar == ' ' || Quad.m_uChar == '\n')
                continue;
            ++uGlyphs;
            const Maths::CRectangle& Glyph = Quad.m_Position;
            constexpr float kEpsilon = 0.01f;
            if (Glyph.m_Min.x < Shown.m_Min.x - kEpsilon || Glyph.m_Min.y < Shown.m_Min.y - kEpsilon ||
                Glyph.m_Max.x > Shown.m_Max.x + kEpsilon || Glyph.m_Max.y > Shown.m_Max.y + kEpsilon)
                return testing::AssertionFailure() << "'" << char(Quad.m_uChar) << "' reaches past what is shown";
            if (const auto* pTool = Base::DynamicCast<TD::CToolSlot>(_Text.GetParent()))
            {
                const Maths::CRectangle Slot = pTool->GetAbsoluteRect();
                const float fCentreX = (Slot.m_Min.x + Slot.m_Max.x) * 0.5f;
                const float fCentreY = (Slot.m_Min.y + Slot.m_Max.y) * 0.5f;
                const float fOpening = (Slot.m_Max.x - Slot.m_Min.x) * kToolRingOpening;
                for (const float fX : {Glyph.m_Min.x, Glyph.m_Max.x})
                    for (const float fY : {Glyph.m_Min.y, Glyph.m_Max.y})
                        if (std::hypot(fX - fCentreX, fY - fCentreY) > fOpening)
                            return testing::AssertionFailure() << "'" << char(Quad.m_uChar) << "' touches the ring";
            }
        }
        if (uGlyphs < uDrawable)
            return testing::AssertionFailure() << uGlyphs << " of " << uDrawable << " characters fit";
        return testing::AssertionSuccess();
    }

    void Expect(const GUI::CText& _Text, const std::string& _strText, const std::string& _strWhere)
    {
        // A text in the same place as before (the HUD on every screen of a
        // level) is told once.
        const Maths::CRectangle Box = _Text.GetAbsoluteRect();
        const std::string strKey = _strText + "@" + std::to_string(Box.m_Min.x) + "," + std::to_string(Box.m_Min.y) +
                                   "," + std::to_string(Box.m_Max.x) + "," + std::to_string(Box.m_Max.y) + "," +
                                   std::to_string(_Text.GetFontSize());
        if (!m_Seen.insert(strKey).second)
            return;
        EXPECT_TRUE(Fits(_Text, _strText))
            << GetParam().m_szName << ", " << _strWhere << ": \"" << _strText << "\" in a box of "
            << _Text.GetAbsoluteSize().width << " x " << _Text.GetAbsoluteSize().height << " at size "
            << _Text.GetFontSize();
        m_LaidOut.push_back(_strText);
    }

    // Every text shown now, in every module's shown forms.
    void CheckScreen(const std::string& _strScene)
    {
        GUI::CGuiManager* pGui = m_Harness.Game().GetGuiManager();
        ASSERT_NE(pGui, nullptr);
        size_t uShown = 0;
        for (uint32_t i = 0; i < pGui->GetModuleCount(); ++i)
        {
            GUI::CGuiModule* pModule = pGui->GetModule(i);
            for (uint32_t j = 0; j < pModule->GetFormCount(); ++j)
            {
                GUI::CForm* pForm = pModule->GetForm(j);
                if (pForm->IsVisible() && !pModule->IsWaitingForDeletion(pForm))
                    CheckWindow(*pForm, _strScene, uShown);
            }
        }
        EXPECT_GT(uShown, 0u) << _strScene;
    }

    void CheckWindow(const GUI::CWindow& _Window, const std::string& _strWhere, size_t& _uShown)
    {
        if (!_Window.IsVisible())
            return;
        if (const auto* pText = Base::DynamicCast<GUI::CText>(&_Window); pText != nullptr && !pText->GetText().empty())
        {
            ++_uShown;
            Expect(*pText, pText->GetText().c_str(), _strWhere);
        }
        for (const GUI::CWindow* pChild = _Window.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
            CheckWindow(*pChild, _strWhere, _uShown);
    }

    // Texts that the box shows only in some cases, laid out in it.
    void CheckInBox(GUI::CForm* _pForm, const char* _szWindow, const std::vector<std::string>& _Texts)
    {
        const auto* pText = Base::DynamicCast<GUI::CText>(m_Menus.Child(_pForm, _szWindow));
        ASSERT_NE(pText, nullptr) << _szWindow;
        for (const std::string& strText : _Texts)
            Expect(*pText, strText, std::string("the box ") + _szWindow);
    }

    // A text of the tables was laid out when every piece of it between its
    // markers (numbers, names) was, in order, in one text.
    bool WasLaidOut(const std::string& _strText) const
    {
        std::vector<std::string> Pieces;
        const std::regex Marker("%[dnsfl]");
        std::sregex_token_iterator oIter(_strText.begin(), _strText.end(), Marker, -1);
        for (; oIter != std::sregex_token_iterator(); ++oIter)
            Pieces.push_back(*oIter);
        for (const std::string& strShown : m_LaidOut)
        {
            size_t uAt = 0;
            bool bAll = true;
            for (const std::string& strPiece : Pieces)
            {
                uAt = strShown.find(strPiece, uAt);
                if (uAt == std::string::npos)
                {
                    bAll = false;
                    break;
                }
                uAt += strPiece.size();
            }
            if (bAll)
                return true;
        }
        return false;
    }

    // The table's text with its numbers in place.
    static std::string WithNumbers(std::string _strText, const std::string& _strD, const std::string& _strN)
    {
        if (const size_t uAt = _strText.find("%d"); uAt != std::string::npos)
            _strText.replace(uAt, 2, _strD);
        if (const size_t uAt = _strText.find("%n"); uAt != std::string::npos)
            _strText.replace(uAt, 2, _strN);
        return _strText;
    }

    // What a field that cannot be played is told with, for each field of
    // the story as its button names it.
    // Each note names the field, and the script that failed where it says
    // so (by its file, the longest of the fields' script names, at a
    // five-digit line).
    std::vector<std::string> Unplayable()
    {
        std::vector<std::string> Texts;
        for (size_t i = 0; i < m_LevelNames.size(); ++i)
        {
            for (const char* szId : {"LEVEL_UNPLAYABLE", "LEVEL_SCRIPT_BROKEN", "LEVEL_SCRIPT_FAILED"})
            {
                std::string strText = Localized(szId);
                strText.replace(strText.find("%s"), 2, std::to_string(i + 1) + ". " + m_LevelNames[i]);
                if (const size_t uAt = strText.find("%f"); uAt != std::string::npos)
                    strText.replace(uAt, 2, "Stonefield.bhsproj");
                if (const size_t uAt = strText.find("%l"); uAt != std::string::npos)
                    strText.replace(uAt, 2, "99999");
                Texts.push_back(strText);
            }
        }
        EXPECT_FALSE(Texts.empty());
        return Texts;
    }

    // The longest name the profile screen takes, of the font's widest letter
    // that a name may hold.
    std::string WidestProfileName()
    {
        auto* pBox = Base::DynamicCast<GUI::CTextBox>(m_Menus.Child(Screen("Profiles"), "Name"));
        EXPECT_NE(pBox, nullptr);
        size_t uLength = kProfileNameLength;
        if (pBox != nullptr && pBox->GetMaxLength() < GUI::CTextBox::DefaultMaxLength)
            uLength = size_t(pBox->GetMaxLength() - 1);
        const auto* pText = Base::DynamicCast<GUI::CText>(m_Menus.Child(Screen("Profiles"), "Title"));
        Engine::CZRFont* pFont = pText != nullptr ? pText->GetFont().Get() : nullptr;
        char cWidest = 'W';
        uint32_t uWidest = 0;
        for (size_t i = 0; pFont != nullptr && i < pFont->GetCharCount(); ++i)
        {
            const Engine::CFontChar& Char = pFont->GetChar(i);
            const bool bNameLetter = Char.m_uChar > ' ' && Char.m_uChar < 127 && Char.m_uChar != '/' &&
                                     Char.m_uChar != '\\' && Char.m_uChar != ':';
            if (bNameLetter && Char.GetWidth() > uWidest)
            {
                uWidest = Char.GetWidth();
                cWidest = char(Char.m_uChar);
            }
        }
        return std::string(uLength, cWidest);
    }

    void UnlockEverything()
    {
        TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
        for (uint32_t i = 0; i < pStory->GetProgressionStepCount(); ++i)
            pStory->GetLevelInfo(i)->Unlock();
        Game::CAchievementManager* pAchievements = m_Harness.Game().GetAchievementManager();
        for (uint32_t i = 0; i < pAchievements->GetAchievementCount(); ++i)
            pAchievements->GetAchievementByIndex(i)->UnlockQuietly();
    }

    bool Press(GUI::CForm* _pForm, const char* _szChild)
    {
        EXPECT_NE(m_Menus.Child(_pForm, _szChild), nullptr) << _szChild;
        return m_Menus.Press(_pForm, _szChild);
    }

    // The level in play past its opening, its HUD up.
    void ToThePlay(const std::string& _strOpening)
    {
        ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Hud") != nullptr; }, 600));
        ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hints", "Hint") != nullptr; }, 60));
        CheckScreen(_strOpening);
        ASSERT_TRUE(m_Menus.SkipOpening());
    }

    // The locale first: the game takes its language at the start.
    TestSupport::CScopedEnvironment m_All{"LC_ALL", GetParam().m_szLocale};
    TestSupport::CScopedEnvironment m_Messages{"LC_MESSAGES", GetParam().m_szLocale};
    TestSupport::CScopedEnvironment m_Lang{"LANG", GetParam().m_szLocale};
    TestSupport::CGameHarness m_Harness;
    TestSupport::CMenuDriver m_Menus{m_Harness};
    std::vector<std::string> m_LaidOut;
    std::set<std::string> m_Seen;
    std::vector<std::string> m_LevelNames;
};

TEST_P(ScreenTextsTest, EveryTextFitsTheBoxThatShowsIt)
{
    CheckScreen("main menu");
    ASSERT_TRUE(Press(Screen("MainMenu"), "Credits"));
    CheckScreen("credits");
    ASSERT_TRUE(Press(Screen("Credits"), "Back"));

    // A save that cannot be read is listed, marked, and has a screen of its own.
    const std::filesystem::path Damaged = Base::CFile::GetPlatformPath(TD::CSaveManager::GetSaveFileName("Zed"));
    std::filesystem::create_directories(Damaged.parent_path());
    std::ofstream(Damaged, std::ios::binary) << "not a save";
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    CheckScreen("profiles");
    std::string strTooLong = Localized("PROFILE_NAME_LONG");
    strTooLong.replace(strTooLong.find("%d"), 2, std::to_string(kProfileNameLength));
    // What a failed save says, cause then what was kept.
    std::vector<std::string> SaveProblems = {Localized("SAVE_FAILED_DAMAGED")};
    for (const char* szCause :
         {"SAVE_FAILED_FOLDER", "SAVE_FAILED_FULL", "SAVE_FAILED_QUOTA", "SAVE_FAILED_FILE_LIMIT", "SAVE_FAILED"})
        for (const char* szKept : {"SAVE_KEPT_LAST", "SAVE_KEPT_NONE"})
            SaveProblems.push_back(Localized(szCause) + " " + Localized(szKept));
    std::vector<std::string> Messages = {Localized("PROFILE_NAME_EMPTY"), Localized("PROFILE_NAME_REFUSED"),
                                         Localized("PROFILE_NAME_TAKEN"), Localized("PROFILE_NAME_LETTER"),
                                         strTooLong};
    Messages.insert(Messages.end(), SaveProblems.begin(), SaveProblems.end());
    CheckInBox(Screen("Profiles"), "Message", Messages);
    ASSERT_TRUE(Press(Screen("Profiles"), "Profile0"));
    ASSERT_NE(Screen("DamagedProfile"), nullptr);
    CheckScreen("a damaged save");
    CheckInBox(Screen("DamagedProfile"), "Message", {Localized("PROFILE_REPLACE_FAILED")});
    // What stands in the place of a save that is no file, said in the same box.
    CheckInBox(Screen("DamagedProfile"), "Text",
               {Localized("PROFILE_FOLDER_TEXT"), Localized("PROFILE_PIPE_TEXT"), Localized("PROFILE_NOT_FILE_TEXT")});
    ASSERT_TRUE(Press(Screen("DamagedProfile"), "Back"));
    ASSERT_NE(Screen("Profiles"), nullptr);
    const std::string strName = WidestProfileName();
    ASSERT_TRUE(m_Menus.AskForProfile(strName));
    ASSERT_NE(Screen("MainMenu"), nullptr) << strName.size() << " letters refused";
    CheckScreen("main menu with a profile");
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    CheckScreen("profiles with one");
    ASSERT_TRUE(Press(Screen("Profiles"), "Back"));
    // More profiles than the screen lists at once: its pages, the largest
    // page numbers in their box, then the widest name chosen again.
    for (int i = 1; i <= 6; ++i)
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        ASSERT_TRUE(m_Menus.AskForProfile("Player " + std::to_string(i)));
        ASSERT_NE(Screen("MainMenu"), nullptr);
    }
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    CheckScreen("profiles, the last page");
    std::string strPage = Localized("PROFILE_PAGE");
    strPage.replace(strPage.find("%d"), 2, "99");
    strPage.replace(strPage.find("%n"), 2, "99");
    CheckInBox(Screen("Profiles"), "Page", {strPage});
    ASSERT_TRUE(Press(Screen("Profiles"), "Previous"));
    CheckScreen("profiles, the first page");
    bool bChosen = false;
    for (int i = 0; i < 8 && !bChosen; ++i)
    {
        const std::string strButton = "Profile" + std::to_string(i);
        const auto* pButton = Base::DynamicCast<GUI::CButton>(m_Menus.Child(Screen("Profiles"), strButton.c_str()));
        if (pButton != nullptr && std::string(pButton->GetText()) == strName)
            bChosen = Press(Screen("Profiles"), strButton.c_str());
    }
    ASSERT_TRUE(bChosen);
    ASSERT_NE(Screen("MainMenu"), nullptr);

    ASSERT_TRUE(Press(Screen("MainMenu"), "Achievements"));
    CheckScreen("achievements, all locked");
    ASSERT_TRUE(Press(Screen("Achievements"), "Back"));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    CheckScreen("levels, the first open");
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));
    UnlockEverything();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Achievements"));
    CheckScreen("achievements, all unlocked");
    ASSERT_TRUE(Press(Screen("Achievements"), "Back"));
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    CheckScreen("levels, all open");
    TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
    for (uint32_t i = 0; i < pStory->GetProgressionStepCount(); ++i)
        m_LevelNames.push_back(pStory->GetLevelInfo(i)->GetLocalizedName().c_str());

    ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
    ToThePlay("the field's opening");
    CheckScreen("the field");
    // Each field's hints come in the same strip; the largest counts.
    std::vector<std::string> Hints;
    for (const std::string& strId :
         QuotedIdentifiers(TestSupport::CGameHarness::GetBundledDataFolder() + "/Scripts/Levels"))
        Hints.push_back(Localized(strId));
    CheckInBox(Form("Hints", "Hint"), "Line", Hints);
    std::string strAliens = Localized("HUD_ALIENS");
    strAliens.replace(strAliens.find("%d"), 2, "999");
    CheckInBox(Form("Hud", "Hud"), "Assault", {strAliens + " - " + Localized("HUD_LAST_WAVE")});
    CheckInBox(Form("Hud", "Hud"), "Cogs", {WithNumbers(Localized("HUD_COGS"), "9999", "")});

    ASSERT_TRUE(Press(Form("Hud", "Hud"), "Pause"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 10));
    CheckScreen("pause");
    ASSERT_TRUE(Press(Form("Hud", "Pause"), "Resume"));

    // The win cannot be saved (a file stands where the Saves folder was):
    // the end screen's note says so under the dialog.
    const std::filesystem::path SavesFolder = Damaged.parent_path();
    const std::filesystem::path SavesAside = SavesFolder.string() + ".aside";
    std::filesystem::rename(SavesFolder, SavesAside);
    std::ofstream(SavesFolder, std::ios::binary) << "in the way";
    ASSERT_TRUE(m_Menus.WinTheLevel());
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Won") != nullptr; }, 600));
    CheckScreen("won");
    // The note also tells of a next field that cannot be played.
    CheckInBox(Form("Hud", "Won"), "Note", SaveProblems);
    CheckInBox(Form("Hud", "Won"), "Note", Unplayable());
    CheckInBox(Form("Hud", "Won"), "Title", {Localized("END_WON_SOME")});
    // The result at its largest counts, with each of its last lines.
    const std::string strResult = WithNumbers(Localized("END_COWS"), "99", "99") + "\n" +
                                  WithNumbers(Localized("END_ALIENS"), "999", "");
    CheckInBox(Form("Hud", "Won"), "Result",
               {strResult + "\n" + Localized("END_BEST"), strResult + "\n" + Localized("END_PERFECT")});
    std::filesystem::remove(SavesFolder);
    std::filesystem::rename(SavesAside, SavesFolder);
    ASSERT_TRUE(Press(Form("Hud", "Won"), "Retry"));
    ToThePlay("the field's opening again");
    ASSERT_TRUE(m_Menus.LoseTheLevel());
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Form("Hud", "Lost") != nullptr; }, 600));
    CheckScreen("lost");
    ASSERT_TRUE(Press(Form("Hud", "Lost"), "Menu"));
    ASSERT_TRUE(m_Harness.StepUntil([this] { return Screen("MainMenu") != nullptr; }, 60));
    // The won level marked in the list, with each of its marks.
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    CheckScreen("levels, one won");
    CheckInBox(Screen("Levels"), "Status0",
               {WithNumbers(Localized("LEVEL_WON"), "99", "99"), Localized("LEVEL_PERFECTED"), Localized("LEVEL_LOCKED")});
    // A field that cannot be played, named under the levels.
    CheckInBox(Screen("Levels"), "Message", Unplayable());
    ASSERT_TRUE(Press(Screen("Levels"), "Back"));

    // A story without levels yet.
    m_Harness.SetStoryLevels({});
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    CheckScreen("levels, none ready");

    // Every text the scripts name, every level's name and every achievement's: nothing but
    // names of data files (music, in the tables by language) may go unseen.
    std::vector<std::string> Texts = m_LevelNames;
    const std::set<std::string> Shown =
        QuotedIdentifiers(TestSupport::CGameHarness::GetBundledDataFolder() + "/Scripts");
    for (const std::string& strId : Shown)
        if (Localized(strId).rfind("Data/", 0) != 0)
            Texts.push_back(Localized(strId));
    Game::CAchievementManager* pAchievements = m_Harness.Game().GetAchievementManager();
    for (uint32_t i = 0; i < pAchievements->GetAchievementCount(); ++i)
    {
        Texts.push_back(pAchievements->GetAchievementByIndex(i)->GetLocalizedName().c_str());
        Texts.push_back(pAchievements->GetAchievementByIndex(i)->GetLocalizedDescription().c_str());
    }
    for (const std::string& strText : Texts)
        EXPECT_TRUE(WasLaidOut(strText)) << GetParam().m_szName << ": \"" << strText << "\" was never laid out";
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTextsTest,
                         testing::Values(SLanguage{"English", "en_GB.UTF-8"}, SLanguage{"French", "fr_FR.UTF-8"}),
                         [](const testing::TestParamInfo<SLanguage>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
