/*
 * Fills the command registry with one factory per GUI word and turns a line of text into a GUI
 * command object. A single table, pairing each word with a function that makes its factory, drives
 * both the registration and the word list, so the two share one order. The factories are held in
 * m_Factories from Init to Release, and lines can become GUI commands only while they are
 * registered.
 */
#include "gui/creation/GuiCommandInterpreter.h"

#include "base/Assert.h"
#include "gui/creation/CreationCommands.h"
#include "gui/creation/PropertyCommands.h"

namespace GUI
{
namespace
{
// Every instantiation has the same signature whatever the factory class, so its address fits the
// table's function pointer.
template <class TFactory>
CGuiCommandFactory* MakeFactory(const Base::CCRCString& _Name)
{
    return new TFactory(_Name);
}

struct SRegistration
{
    const char* m_szWord;
    CGuiCommandFactory* (*m_pMake)(const Base::CCRCString& _Name);
};

// The word's text and the class name come from one token, so they cannot drift apart: TextColor
// gives the text "TextColor" and the class CTextColorPropertyCommandFactory.
#define GUI_PROPERTY_ROW(_Word) {#_Word, &MakeFactory<C##_Word##PropertyCommandFactory>}
#define GUI_CREATION_ROW(_Word) {#_Word, &MakeFactory<C##_Word##CreationCommandFactory>}

// Registered in this order; a later word of the same CRC would replace an
// earlier one in the registry.
const SRegistration s_Registrations[] = {
    GUI_PROPERTY_ROW(WindowPosition),
    GUI_PROPERTY_ROW(WindowSize),
    GUI_PROPERTY_ROW(WindowAbsolutePosition),
    GUI_PROPERTY_ROW(WindowAbsoluteSize),
    GUI_PROPERTY_ROW(WindowAbsoluteHeight),
    GUI_PROPERTY_ROW(WindowAbsoluteWidth),
    GUI_PROPERTY_ROW(WindowVisible),
    GUI_PROPERTY_ROW(WindowName),
    GUI_PROPERTY_ROW(WindowStyleClassName),
    GUI_PROPERTY_ROW(WindowResizeWithParent),
    GUI_PROPERTY_ROW(ComponentText),
    GUI_PROPERTY_ROW(TextText),
    GUI_PROPERTY_ROW(TextColor),
    GUI_PROPERTY_ROW(TextTextAlign),
    GUI_PROPERTY_ROW(TextBoxMaxLength),
    GUI_PROPERTY_ROW(ImageStretch),
    GUI_PROPERTY_ROW(ImageImageName),
    GUI_PROPERTY_ROW(BackImageImageName),
    GUI_PROPERTY_ROW(GaugeValue),
    GUI_PROPERTY_ROW(GaugeMinValue),
    GUI_PROPERTY_ROW(GaugeMaxValue),
    GUI_PROPERTY_ROW(GaugeStep),
    GUI_PROPERTY_ROW(GaugeOrientation),
    GUI_PROPERTY_ROW(SliderValue),
    GUI_PROPERTY_ROW(SliderMinValue),
    GUI_PROPERTY_ROW(SliderMaxValue),
    GUI_PROPERTY_ROW(SliderStep),
    GUI_PROPERTY_ROW(SliderMinAbsoluteOffset),
    GUI_PROPERTY_ROW(SliderMaxAbsoluteOffset),
    GUI_PROPERTY_ROW(SliderOrientation),
    GUI_PROPERTY_ROW(ScrollBarScrollStep),
    GUI_CREATION_ROW(Button),
    GUI_CREATION_ROW(URLButton),
    GUI_CREATION_ROW(RadioButton),
    GUI_CREATION_ROW(CheckBox),
    GUI_CREATION_ROW(Image),
    GUI_CREATION_ROW(BackImage),
    GUI_CREATION_ROW(Form),
    GUI_CREATION_ROW(LinkedForm),
    GUI_CREATION_ROW(InputBox),
    GUI_CREATION_ROW(MessageBox),
    GUI_CREATION_ROW(PopupForm),
    GUI_CREATION_ROW(Text),
    GUI_CREATION_ROW(Gauge),
    GUI_CREATION_ROW(Frame),
    GUI_CREATION_ROW(ScrollableFrame),
    GUI_CREATION_ROW(Component),
    GUI_CREATION_ROW(SkinDisplay),
    GUI_CREATION_ROW(Slider),
    GUI_CREATION_ROW(TextBox),
    GUI_CREATION_ROW(ScrollBar),
    {"GenericCreationCommand", &MakeFactory<CGenericCreationCommandFactory>},
};

#undef GUI_CREATION_ROW
#undef GUI_PROPERTY_ROW
} // namespace

bool CGuiCommandInterpreter::Init()
{
    if (!Base::CCommandInterpreter::Init())
        return false;
    // A second Init keeps the factories of the first.
    if (m_Factories.GetCount() != 0)
        return true;
    for (const SRegistration& Row : s_Registrations)
    {
        const Base::CCRCString Name(Row.m_szWord);
        // The unique_ptr takes the new factory at once and hands its ownership to the set.
        m_Factories.Add(std::unique_ptr<Base::CCommandFactory>(Row.m_pMake(Name)));
    }
    return true;
}

void CGuiCommandInterpreter::Release()
{
    // The base is released while the GUI factories still exist. Init registers again only when the
    // set counts zero.
    Base::CCommandInterpreter::Release();
    m_Factories.Release();
}

// The base interpreter parses the line, then the result is filtered by type. A refused command
// goes back to the factory registered under its own name, and is deleted here only when none is
// found.
CGuiCommand* CGuiCommandInterpreter::CreateGuiCommand(const Base::CString& _strLine)
{
    Base::CCommand* pCommand = CreateCommandFromText(_strLine);
    // Null from the parser passes straight through; otherwise the cast is reached only after the
    // type check.
    if (pCommand == nullptr || pCommand->IsTypeOf(CGuiCommand::GetStaticType()))
        return static_cast<CGuiCommand*>(pCommand);
    // The registry is the program's: a line of a data file may name a
    // command of another layer ("LoadResource"). That is a bad line of the
    // file, refused as an unknown word is, not the end of the program.
    if (Base::CCommandFactory* pFactory = GetCommandFactory(pCommand->GetName()))
        pFactory->ReleaseCommand(pCommand);
    else
        delete pCommand;
    // The command is already gone here, so the message is made from the line's text.
    Base::AssertMsg(false, "pCommand->IsTypeOf(CGuiCommand::GetStaticType())",
                    ("Not a GUI command: " + _strLine).c_str(), "", 0);
    return nullptr;
}

const Base::CArray<Base::CString>& CGuiCommandInterpreter::GetCommandWords()
{
    // Built on the first call and kept, so the returned reference stays valid; it reads the table
    // alone and needs no Init.
    static const Base::CArray<Base::CString> s_Words = [] {
        Base::CArray<Base::CString> Words;
        for (const SRegistration& Row : s_Registrations)
            Words.Add(Row.m_szWord);
        return Words;
    }();
    return s_Words;
}
} // namespace GUI
