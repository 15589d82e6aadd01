// The game's menu scripts driven as a player would: forms found by module
// and name, clicks in the middle of their children through the harness's
// synthetic mouse, a new profile typed into the profile screen, and the
// level in play won or lost outright.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/TypeInfo.h"
#include "engine/app/Keyboard.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "td/actors/cows/Cow.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/GameHarness.h"

namespace TestSupport
{
class CMenuDriver
{
public:
    explicit CMenuDriver(CGameHarness& _Harness) : m_Harness(_Harness) {}

    GUI::CGuiManager* Gui() { return m_Harness.Game().GetGuiManager(); }

    // The shown form of that name in the module, null when there is none.
    GUI::CForm* Form(const char* _szModule, const char* _szName)
    {
        GUI::CGuiModule* pModule = Gui() != nullptr ? Gui()->GetModule(_szModule) : nullptr;
        if (pModule == nullptr)
            return nullptr;
        GUI::CForm* pForm = pModule->GetForm(_szName);
        return pForm != nullptr && pForm->IsVisible() && !pModule->IsWaitingForDeletion(pForm) ? pForm : nullptr;
    }
    GUI::CForm* Screen(const char* _szName) { return Form("Menu", _szName); }

    static GUI::CWindow* Child(GUI::CForm* _pForm, const char* _szName)
    {
        return _pForm != nullptr ? _pForm->GetChild(_szName) : nullptr;
    }

    // A click in the middle of the form's child, then a frame for the
    // GUI's deferred work; false when there is no such child.
    bool Press(GUI::CForm* _pForm, const char* _szChild)
    {
        if (!Click(_pForm, _szChild))
            return false;
        m_Harness.Step();
        return true;
    }

    // The click alone, handled at once, before any frame: a player quicker
    // than the loads.
    bool Click(GUI::CForm* _pForm, const char* _szChild)
    {
        GUI::CWindow* pWindow = Child(_pForm, _szChild);
        if (pWindow == nullptr)
            return false;
        // A window's pixel position counts from its parent's.
        Maths::C2DVector<float> Position = pWindow->GetAbsolutePosition();
        for (GUI::CWindow* pParent = pWindow->GetParent(); pParent != nullptr; pParent = pParent->GetParent())
            Position = Position + pParent->GetAbsolutePosition();
        const auto& Size = pWindow->GetAbsoluteSize();
        // From elsewhere, as a hand moves: a button takes Over on the move.
        m_Harness.Input().MoveMouse(1.0f, 384.0f);
        m_Harness.Input().Click(Position.x + Size.width / 2, Position.y + Size.height / 2);
        return true;
    }

    static std::string TextOf(GUI::CForm* _pForm, const char* _szChild)
    {
        auto* pText = Base::DynamicCast<GUI::CText>(Child(_pForm, _szChild));
        return pText != nullptr ? std::string(pText->GetText()) : std::string("<none>");
    }

    // Types the name into the profile screen's box and asks for it; false
    // when the screen or its parts are not there.
    bool AskForProfile(const std::string& _strName)
    {
        // A player takes longer to type a name than the files the profile
        // screen asked for (the story line's among them) take to come.
        if (!m_Harness.WaitForLoads())
            return false;
        GUI::CForm* pProfiles = Screen("Profiles");
        auto* pBox = Base::DynamicCast<GUI::CTextBox>(Child(pProfiles, "Name"));
        if (pBox == nullptr)
            return false;
        pBox->SetText("");
        if (!Press(pProfiles, "Name"))
            return false;
        for (char c : _strName)
            m_Harness.Input().Char(static_cast<unsigned char>(c));
        return Press(pProfiles, "Create");
    }

    // Past the level's opening (its ship and barn views) with a key for
    // each scene, as the opening invites; false when the play does not start.
    bool SkipOpening()
    {
        TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
        if (pLevel == nullptr)
            return false;
        // Held by handle: a frame may end the level, and a new one may take
        // its address.
        const Base::CHandle<TD::CLevel> Level(pLevel);
        // The HUD comes with the level's set-up; the opening takes keys once
        // the level's script has run, which may be a frame later.
        m_Harness.StepUntil([&] { return !Level.IsAlive() || Level->GetCurrentProgram() != nullptr; }, 600);
        auto InBarn = [&Level]
        {
            const Base::CState* pState = Level.IsAlive() ? Level->GetCurrentState() : nullptr;
            return pState != nullptr && pState->IsTypeOf(TD::CLevelSeeBarnState::GetStaticType());
        };
        for (int iScene = 0; iScene < 2 && Level.IsAlive() && !Level->IsStarted(); ++iScene)
        {
            const bool bWasInBarn = InBarn();
            m_Harness.Input().KeyDown(Engine::KeyScanCode::Space);
            m_Harness.Input().KeyUp(Engine::KeyScanCode::Space);
            m_Harness.StepUntil(
                [&] { return !Level.IsAlive() || Level->IsStarted() || (!bWasInBarn && InBarn()); }, 120);
        }
        return Level.IsAlive() && Level->IsStarted();
    }

    // Frames until the level held has gone and another is in play with its
    // HUD shown: a restart, a retry or the next level. The new level is told
    // by the old one's handle, never by address, which the new one may take.
    bool WaitForNextLevel(const Base::CHandle<TD::CLevel>& _Before, unsigned _uFrames = 600)
    {
        return m_Harness.StepUntil(
            [&]
            {
                return !_Before.IsAlive() && m_Harness.Game().GetCurrentLevel() != nullptr &&
                       Form("Hud", "Hud") != nullptr;
            },
            _uFrames);
    }

    // The current level left with all its cows gone: lost.
    bool LoseTheLevel()
    {
        TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
        if (pLevel == nullptr)
            return false;
        for (TD::CCow* pCow : std::vector<TD::CCow*>(pLevel->GetCows()))
        {
            pLevel->GetMap()->Unregister(pCow);
            pLevel->RemoveCow(pCow);
        }
        return true;
    }

    bool WinTheLevel()
    {
        TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
        if (pLevel == nullptr)
            return false;
        pLevel->ChangeState<TD::CLevelWonState>(TD::CLevelStateParams(pLevel));
        return true;
    }

    void PressEscape()
    {
        m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
        m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    }

    // A new profile from the main menu: asked for by Play, it goes on to
    // its level list once the files it asked for have come.
    bool ToTheLevelList(const std::string& _strProfile = "Ann")
    {
        return Press(Screen("MainMenu"), "Play") && AskForProfile(_strProfile) &&
               m_Harness.StepUntil([&] { return Screen("Levels") != nullptr; }, 600);
    }

    // Frames until a level other than _Before (none when empty) is set up,
    // then past its opening: the field in play, whichever way the player
    // came. The HUD is not waited for: whether it came is for the caller.
    bool WaitForField(const Base::CHandle<TD::CLevel>& _Before = Base::CHandle<TD::CLevel>(), unsigned _uFrames = 600)
    {
        const bool bSetUp = m_Harness.StepUntil(
            [&]
            {
                const TD::CLevel* pLevel = m_Harness.Game().GetCurrentLevel();
                return !_Before.IsAlive() && pLevel != nullptr && pLevel->IsSetUp();
            },
            _uFrames);
        return bSetUp && SkipOpening();
    }

    // Escape, then the pause dialog's button; false when the dialog did not
    // come.
    bool ThroughThePauseDialog(const char* _szButton)
    {
        PressEscape();
        return m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5) &&
               Press(Form("Hud", "Pause"), _szButton);
    }

    // What the player needs of a field's HUD, tried as the player would:
    // both bars; the first deck slot putting its element into the hand when
    // the cogs pay for it; Escape pausing with the pause dialog, and again
    // resuming without it. Empty when all of it holds, else what did not.
    std::string TryTheHud()
    {
        GUI::CForm* pDeck = Form("Hud", "Deck");
        if (Form("Hud", "Hud") == nullptr || pDeck == nullptr)
            return "the HUD's bars are not shown";
        TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
        if (pPlayer->GetSlotCount() > 0 && pPlayer->GetSlot(0).GetCost() <= pPlayer->GetCogCount())
        {
            if (!Press(pDeck, "Deck0") || pPlayer->GetPlayerHand()->GetCurrentTool() !=
                                              static_cast<TD::CPlayerSkill*>(pPlayer->GetBuildTowerTool()))
                return "the first deck slot puts nothing into the hand";
            pPlayer->GetPlayerHand()->DropCurrentTool();
        }
        PressEscape();
        if (!m_Harness.StepUntil([this] { return Form("Hud", "Pause") != nullptr; }, 5) ||
            !m_Harness.Game().IsPaused())
            return "Escape does not pause with the pause dialog";
        PressEscape();
        if (!m_Harness.StepUntil([this] { return !m_Harness.Game().IsPaused(); }, 5) ||
            Form("Hud", "Pause") != nullptr)
            return "Escape again does not resume and close the pause dialog";
        return std::string();
    }

    // The ways into a field the menus and the HUD offer, each taken from a
    // new profile in the main menu as a player would, up to the field in
    // play past its opening; false when a step on the way was not there.
    struct SWayIntoAField
    {
        const char* m_szName;
        std::function<bool(CMenuDriver&)> m_Take;

        friend void PrintTo(const SWayIntoAField& _Way, std::ostream* _pOut) { *_pOut << _Way.m_szName; }
    };
    static std::vector<SWayIntoAField> WaysIntoAField()
    {
        const auto FirstField = [](CMenuDriver& _Menus)
        { return _Menus.ToTheLevelList() && _Menus.Press(_Menus.Screen("Levels"), "Level0") && _Menus.WaitForField(); };
        const auto BackToTheMenu = [](CMenuDriver& _Menus)
        {
            return _Menus.ThroughThePauseDialog("Menu") &&
                   _Menus.m_Harness.StepUntil([&] { return _Menus.Screen("MainMenu") != nullptr; }, 60);
        };
        // From the field in play, through one of its dialogs' buttons.
        const auto Again = [](CMenuDriver& _Menus, const std::function<bool()>& _Leave)
        {
            const Base::CHandle<TD::CLevel> Before(_Menus.m_Harness.Game().GetCurrentLevel());
            return _Leave() && _Menus.WaitForField(Before);
        };
        const auto EndScreen = [](CMenuDriver& _Menus, const char* _szForm, const char* _szButton)
        {
            return _Menus.m_Harness.StepUntil([&] { return _Menus.Form("Hud", _szForm) != nullptr; }, 600) &&
                   _Menus.Press(_Menus.Form("Hud", _szForm), _szButton);
        };
        return {
            {"FirstTime", FirstField},
            {"LevelListAgain",
             [=](CMenuDriver& _Menus)
             {
                 return FirstField(_Menus) && BackToTheMenu(_Menus) && _Menus.Press(_Menus.Screen("MainMenu"), "Play") &&
                        _Menus.Press(_Menus.Screen("Levels"), "Level0") && _Menus.WaitForField();
             }},
            {"Continue",
             [=](CMenuDriver& _Menus)
             {
                 return FirstField(_Menus) && BackToTheMenu(_Menus) &&
                        _Menus.Press(_Menus.Screen("MainMenu"), "Continue") && _Menus.WaitForField();
             }},
            {"Restart",
             [=](CMenuDriver& _Menus)
             { return FirstField(_Menus) && Again(_Menus, [&] { return _Menus.ThroughThePauseDialog("Restart"); }); }},
            {"TryAgain",
             [=](CMenuDriver& _Menus)
             {
                 return FirstField(_Menus) &&
                        Again(_Menus, [&] { return _Menus.LoseTheLevel() && EndScreen(_Menus, "Lost", "Retry"); });
             }},
            {"NextLevel",
             [=](CMenuDriver& _Menus)
             {
                 return FirstField(_Menus) &&
                        Again(_Menus, [&] { return _Menus.WinTheLevel() && EndScreen(_Menus, "Won", "Next"); });
             }},
        };
    }

private:
    CGameHarness& m_Harness;
};
} // namespace TestSupport
