/*
 * Runs one timed start-up: waits for the main menu, loads the story line, enters one level and
 * quits, noting three moments in the log. Update is a state machine with m_Phase as its memory,
 * and a call handles one phase. A screen seen ready in one update is therefore noted in the next,
 * once a frame has had time to be drawn. A step that is absent or cannot be played ends the run
 * with exit code 1, a level shown with 0.
 */
#include "td/app/LoadTiming.h"

#include <climits>
#include <cstdlib>

#include "base/FileName.h"
#include "base/Logger.h"
#include "engine/app/MainActor.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "td/app/LevelProgression.h"
#include "td/app/TD.h"
#include "td/level/Level.h"

namespace TD
{
namespace
{
// What the game scripts name: their menu module and its first screen, and
// the story line the profile screen loads.
constexpr const char* MenuModule = "Menu";
constexpr const char* MainMenuScreen = "MainMenu";
constexpr const char* StoryLineFile = "Data/Levels/StoryLine.ahsprogression";

bool IsMainMenuShown(CTD& _Game)
{
    GUI::CGuiManager* pGui = _Game.GetGuiManager();
    GUI::CGuiModule* pModule = pGui != nullptr ? pGui->GetModule(MenuModule) : nullptr;
    GUI::CForm* pForm = pModule != nullptr ? pModule->GetForm(MainMenuScreen) : nullptr;
    // A form was found only through a module, so pModule is not null here. A form awaiting
    // deletion may still be visible and does not count.
    return pForm != nullptr && pForm->IsVisible() && !pModule->IsWaitingForDeletion(pForm);
}

void Note(CTD& _Game, const Base::CString& _strLine, int32_t _iLevel = Base::LogLevel::Information)
{
    Base::CLogger::GetInstance().Log(_strLine, _iLevel, _Game.GetLogSystem());
}
} // namespace

std::unique_ptr<CLoadTiming> CLoadTiming::FromEnvironment()
{
    const char* szStep = std::getenv(EnvironmentName);
    if (szStep == nullptr || *szStep == '\0')
        return nullptr;
    char* pEnd = nullptr;
    const unsigned long uStep = std::strtoul(szStep, &pEnd, 10);
    // The whole text must be a number: "12" leaves pEnd on the terminator, "12a" on the letter,
    // which gives null. The bound keeps the cast below from dropping high bits.
    if (*pEnd != '\0' || uStep > UINT32_MAX)
        return nullptr;
    return std::make_unique<CLoadTiming>(static_cast<uint32_t>(uStep));
}

void CLoadTiming::Update(CTD& _Game)
{
    switch (m_Phase)
    {
    case Phase::WaitingForMenu:
        if (IsMainMenuShown(_Game))
            m_Phase = Phase::MenuDrawn;
        break;
    case Phase::MenuDrawn:
        Note(_Game, MenuShownLine);
        // Not part of the level's load: the profile screen has it long before.
        _Game.SetStoryLineFromFile(Base::CFileName(StoryLineFile));
        m_Phase = Phase::WaitingForStory;
        break;
    case Phase::WaitingForStory:
    {
        // A level reads the game's parameters, which the last start-up steps
        // load: it is asked for once start-up is over, as the level screen
        // is reached.
        CLevelProgression* pStory = _Game.GetStoryLine();
        // Without the null test, two actors still null would compare equal and pass for a finished
        // start-up.
        const bool bStarted = _Game.GetMainActor() != nullptr && _Game.GetRootActor() == _Game.GetMainActor();
        if (!bStarted || pStory->GetProgressionStepCount() == 0 || Engine::GetResourceManager().IsLoading())
            break;
        CTDLevelInfo* pInfo = pStory->GetLevelInfo(m_uStep);
        if (pInfo == nullptr)
        {
            Note(_Game, Base::CString::Format("Load timing: the story line has no step %u", m_uStep),
                 Base::LogLevel::Error);
            // Done is set before quitting, so an update that still follows does nothing.
            m_Phase = Phase::Done;
            Engine::CApplication::Quit(1);
            break;
        }
        // Noted before EnterLevel, so that the work done inside that call counts in the measured
        // time.
        Note(_Game, LevelRequestedLine);
        if (!_Game.EnterLevel(pInfo))
        {
            Note(_Game, Base::CString::Format("Load timing: the story line's step %u cannot be played", m_uStep),
                 Base::LogLevel::Error);
            m_Phase = Phase::Done;
            Engine::CApplication::Quit(1);
            break;
        }
        m_Phase = Phase::WaitingForLevel;
        break;
    }
    case Phase::WaitingForLevel:
        if (_Game.GetCurrentLevel() != nullptr && _Game.GetCurrentLevel()->IsSetUp() && !Engine::GetResourceManager().IsLoading())
            m_Phase = Phase::LevelDrawn;
        break;
    case Phase::LevelDrawn:
        Note(_Game, LevelShownLine);
        m_Phase = Phase::Done;
        Engine::CApplication::Quit(0);
        break;
    case Phase::Done:
        break;
    }
}
} // namespace TD
