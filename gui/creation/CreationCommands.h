// Creation commands: the GUI commands that make windows. Applying one makes a
// new window the context's current window; each application makes another
// window, so one stored command serves every component built from its tree.
#pragma once

#include "base/Assert.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Component.h"
#include "gui/forms/Form.h"
#include "gui/forms/Frame.h"
#include "gui/widgets/Gauge.h"
#include "gui/creation/GuiCommand.h"
#include "gui/creation/GuiCommandContext.h"
#include "gui/widgets/Image.h"
#include "gui/dialogs/InputBox.h"
#include "gui/forms/LinkedForm.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "gui/widgets/SkinDisplay.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/URLButton.h"

namespace GUI
{
class CCreationCommand : public CGuiCommand
{
    BASE_DECLARE_TYPE(CCreationCommand, CGuiCommand)
public:
    explicit CCreationCommand(const Base::CCRCString& _Name) : CGuiCommand(_Name) {}

    void SetParams(const Base::CArray<Base::CString>& /*_Params*/) override {}
    void OnExecuted() override {}
    bool Execute() override
    {
        Base::AssertMsg(false, "0", "Creation command should not be passed to the interpreter directly", "",
                        0);
        return false;
    }
    void Undo() override {}
};

// A new, unnamed and unattached window of one class: the walk that builds a
// component links it to its parent and names the root.
template <class TWindow>
class TCreationCommand : public CCreationCommand
{
public:
    explicit TCreationCommand(const Base::CCRCString& _Name) : CCreationCommand(_Name) {}
    bool ApplyToContext(CGuiCommandContext& _Context) override
    {
        _Context.m_pCurrentWindow = new TWindow(Base::CCRCString());
        return true;
    }
};


#define GUI_CREATION_COMMAND(_Word)                                                                \
    class C##_Word##CreationCommand final : public TCreationCommand<C##_Word>                      \
    {                                                                                              \
        BASE_DECLARE_TYPE(C##_Word##CreationCommand, CCreationCommand)                             \
    public:                                                                                        \
        using TCreationCommand::TCreationCommand;                                                  \
    };                                                                                             \
    class C##_Word##CreationCommandFactory final                                                   \
        : public TGuiCommandFactory<C##_Word##CreationCommand>                                     \
    {                                                                                              \
        BASE_DECLARE_TYPE(C##_Word##CreationCommandFactory, CGuiCommandFactory)                    \
    public:                                                                                        \
        using TGuiCommandFactory::TGuiCommandFactory;                                              \
    };

GUI_CREATION_COMMAND(Button)
GUI_CREATION_COMMAND(URLButton)
GUI_CREATION_COMMAND(RadioButton)
GUI_CREATION_COMMAND(CheckBox)
GUI_CREATION_COMMAND(Image)
GUI_CREATION_COMMAND(BackImage)
GUI_CREATION_COMMAND(Form)
GUI_CREATION_COMMAND(LinkedForm)
GUI_CREATION_COMMAND(InputBox)
GUI_CREATION_COMMAND(MessageBox)
GUI_CREATION_COMMAND(PopupForm)
GUI_CREATION_COMMAND(Text)
GUI_CREATION_COMMAND(Gauge)
GUI_CREATION_COMMAND(Frame)
GUI_CREATION_COMMAND(ScrollableFrame)
GUI_CREATION_COMMAND(Component)
GUI_CREATION_COMMAND(SkinDisplay)
GUI_CREATION_COMMAND(Slider)
GUI_CREATION_COMMAND(TextBox)
GUI_CREATION_COMMAND(ScrollBar)

#undef GUI_CREATION_COMMAND

// Builds a whole registered component (its own lines and children) through
// the GUI manager's component factory: how files express both a type derived
// from another and a child.
class CGenericCreationCommand final : public CGuiCommand
{
    BASE_DECLARE_TYPE(CGenericCreationCommand, CGuiCommand)
public:
    explicit CGenericCreationCommand(const Base::CCRCString& _Name) : CGuiCommand(_Name) {}

    // The type, and the window's name when exactly two words are given.
    void SetParams(const Base::CArray<Base::CString>& _Params) override;
    void OnExecuted() override {}
    // Reported like every creation command, but counted as done.
    bool Execute() override;
    void Undo() override {}
    bool ApplyToContext(CGuiCommandContext& _Context) override;

    const Base::CCRCString& GetTypeName() const { return m_TypeName; }
    const Base::CCRCString& GetWindowName() const { return m_WindowName; }

private:
    Base::CCRCString m_TypeName;
    Base::CCRCString m_WindowName;
};

class CGenericCreationCommandFactory final : public TGuiCommandFactory<CGenericCreationCommand>
{
    BASE_DECLARE_TYPE(CGenericCreationCommandFactory, CGuiCommandFactory)
public:
    using TGuiCommandFactory::TGuiCommandFactory;
};
} // namespace GUI
