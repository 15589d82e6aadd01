// The deck and tool slot buttons the game's forms are built with, and the
// creation commands ("DeckSlot", "ToolSlot") that GUI creation files use to
// make them. A slot button is a button; what a slot shows and does comes with
// the player's deck.
#pragma once

#include "gui/creation/CreationCommands.h"
#include "gui/widgets/Button.h"

namespace TD
{
class CDeckSlotButton : public GUI::CButton
{
    BASE_DECLARE_TYPE(CDeckSlotButton, GUI::CButton)
public:
    using GUI::CButton::CButton;
};

class CToolSlotButton : public GUI::CButton
{
    BASE_DECLARE_TYPE(CToolSlotButton, GUI::CButton)
public:
    using GUI::CButton::CButton;
};

class CDeckSlotCreationCommand final : public GUI::TCreationCommand<CDeckSlotButton>
{
    BASE_DECLARE_TYPE(CDeckSlotCreationCommand, GUI::CCreationCommand)
public:
    using TCreationCommand::TCreationCommand;
};

class CToolSlotCreationCommand final : public GUI::TCreationCommand<CToolSlotButton>
{
    BASE_DECLARE_TYPE(CToolSlotCreationCommand, GUI::CCreationCommand)
public:
    using TCreationCommand::TCreationCommand;
};

class CDeckSlotCreationCommandFactory final : public GUI::TGuiCommandFactory<CDeckSlotCreationCommand>
{
    BASE_DECLARE_TYPE(CDeckSlotCreationCommandFactory, GUI::CGuiCommandFactory)
public:
    using TGuiCommandFactory::TGuiCommandFactory;
};

class CToolSlotCreationCommandFactory final : public GUI::TGuiCommandFactory<CToolSlotCreationCommand>
{
    BASE_DECLARE_TYPE(CToolSlotCreationCommandFactory, GUI::CGuiCommandFactory)
public:
    using TGuiCommandFactory::TGuiCommandFactory;
};
} // namespace TD
