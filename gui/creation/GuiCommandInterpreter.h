// The command interpreter that knows every GUI command word. GUI commands are
// never queued: the creation-instruction loader turns each line into a command
// object once, and building a component replays the stored objects.
#pragma once

#include "base/CommandFactorySet.h"
#include "base/CommandInterpreter.h"
#include "gui/creation/GuiCommand.h"

namespace GUI
{
class CGuiCommandInterpreter : public Base::CCommandInterpreter
{
    BASE_DECLARE_TYPE(CGuiCommandInterpreter, Base::CCommandInterpreter)
public:
    // The base's Init, then one factory per GUI command word. The registry is
    // process-wide, so the application's own interpreter knows them too.
    bool Init() override;
    // The base's Release, then the GUI's factories leave the registry.
    void Release() override;

    // A command of a GUI word with its parameters set; null with a warning for
    // an unknown word; null with a report for a word of another kind of
    // command (one of the program's other layers registered); a number
    // that is no number throws Base::CException naming the word.
    CGuiCommand* CreateGuiCommand(const Base::CString& _strLine);

    // The GUI command words in the order Init registers them.
    static const Base::CArray<Base::CString>& GetCommandWords();

private:
    Base::CCommandFactorySet m_Factories;
};
} // namespace GUI
