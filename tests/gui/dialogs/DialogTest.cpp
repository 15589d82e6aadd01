// Dialogs: message boxes answered once through their buttons, pop-up
// notices shown one after another for their times, the errors of types
// that lack a required child, and a message box shown over a form from the
// shipped style and creation instructions, answered with the mouse.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "gui/widgets/Button.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/dialogs/InputBox.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using SetHandle = Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet>;
using MessageResult = GUI::MessageBox::Result::Type;

// Every call with its arguments, in order.
template <class... Args>
class CRecorder : public Base::CEventSubscriber<void(Args...)>
{
public:
    void Call(Args... _Args) override { m_Calls.emplace_back(_Args...); }
    // decay_t drops the reference from const Base::CString&, so the entry holds a string of its
    // own and stays readable after the sender's string has gone.
    std::vector<std::tuple<std::decay_t<Args>...>> m_Calls;
};
using CMessageRecorder = CRecorder<MessageResult>;
using InputResult = GUI::InputBox::Result::Type;
using CInputRecorder = CRecorder<InputResult, const Base::CString&>;

// Types that lack one child each, or have one of the wrong class, over the
// shipped ones.
const char* const kBrokenTypes = R"(ROOT
{
	Type BoxWithoutNo MessageBox
	{
		Child DefaultButton Ok
		Child DefaultButton Yes
		Child DefaultButton Cancel
	}
	Type BoxWithoutYes MessageBox
	{
		Child DefaultButton Ok
		Child DefaultButton No
	}
	Type BoxWithoutCancel MessageBox
	{
		Child DefaultButton Ok
	}
	Type BoxWithoutOk MessageBox
	{
		Child DefaultText Title
	}
	Type BoxWithTwoOks MessageBox
	{
		Child DefaultButton Ok
		Child DefaultButton Ok
	}
	Type InputWithoutInput InputBox
	{
		Child DefaultButton Ok
	}
	Type InputWithoutOk InputBox
	{
		Child TextBox Input
		{
			Child Text Text
		}
	}
	Type InputWithoutCancel InputBox
	{
		Child TextBox Input
		{
			Child Text Text
		}
		Child DefaultButton Ok
	}
	Type PopupWithoutChildren PopupForm
	{
	}
	Type BoxWithBareOk MessageBox
	{
		Child Button Ok
	}
	Type InputWithBareInput InputBox
	{
		Child TextBox Input
		Child DefaultButton Ok
	}
	Type InputWithBareOk InputBox
	{
		Child TextBox Input
		{
			Child Text Text
		}
		Child Button Ok
	}
}
)";

// Each test starts from the shipped style with no dialog open. Dialogs appear as forms of the
// GUI's system module, where Held finds them by form name and DialogCount counts them, so the
// tests check both that a dialog came up and that it went away again.
class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder comes first, since the style file named below is looked up by a path starting
        // at Data.
        Harness.App().m_Manager.SetDataFolder(
            Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
        Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
        // A failed ASSERT in SetUp keeps gtest from running the test body, which could not do
        // anything useful without the style.
        ASSERT_TRUE(Harness.Gui().IsStyleAvailable());
        // Counted after the style is in place and before any dialog, so the difference taken in
        // DialogCount starts at 0.
        m_uOwnForms = System().GetFormCount();
    }

    GUI::CGuiModule& System() { return *Harness.Gui().GetSystemModule(); }
    // The system module's forms besides the GUI's own.
    uint32_t DialogCount() { return System().GetFormCount() - m_uOwnForms; }

    template <class TForm>
    TForm* Held(const char* _szName)
    {
        // The name is the form's, not its type's: a box built from DefaultMessageBox is found as
        // "MessageBox".
        return Base::DynamicCast<TForm>(System().GetForm(_szName));
    }

    void LoadBrokenTypes()
    {
        // Has to run before a test names one of these types. The content is read from memory; the
        // path only names the resource.
        const std::string strFile = StyleFixtures::MakeStyleFile(kBrokenTypes, "zrcci");
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        m_Broken = SetHandle(Engine::GetResourceManager().LoadResourceFromStream(
            "Broken", Base::CFileName("Data/GUI/Broken.ahszrcci"), Reader, Base::CCRCString("ahszrcci"),
            uint32_t(strFile.size())));
        ASSERT_NE(m_Broken.Get(), nullptr);
    }

    // A left click on the window's middle, in logical pixels.
    bool ClickOn(const GUI::CWindow* _pWindow)
    {
        // Half the size is added to the corner: a window at 64, 64 on the screen and 320 by 96 in
        // size is clicked at 224, 112.
        const Maths::C2DVector<float> vPos = _pWindow->GetScreenPosition();
        return Harness.Click(vPos.x + _pWindow->GetAbsoluteWidth() * 0.5f,
                             vPos.y + _pWindow->GetAbsoluteHeight() * 0.5f);
    }

    // Members are destroyed in reverse order, so the handle in m_Broken is released while the
    // harness still stands. Keep Harness first.
    TestSupport::CGuiHarness Harness;
    SetHandle m_Broken;
    uint32_t m_uOwnForms = 0;
};

struct SButtonCase
{
    // The four texts are also the choice of buttons: an empty one hides its button.
    const char* m_szOk;
    const char* m_szYes;
    const char* m_szNo;
    const char* m_szCancel;
    // Which button is clicked, and the answer it gives.
    const char* m_szClicked;
    MessageResult m_Answer;
};

// Every case opens a box, compares all four buttons with the texts asked for, clicks one and looks
// for exactly one answer. All the boxes take the same form name, so one has to be gone before the
// next is opened.
TEST_F(DialogTest, MessageBoxShowsTheGivenButtonsAndReportsTheClickedOneOnce)
{
    const SButtonCase aCases[] = {
        {"Fine", "", "", "", "Ok", MessageResult::Ok},
        {"", "Sure", "Never", "", "Yes", MessageResult::Yes},
        {"", "Sure", "Never", "", "No", MessageResult::No},
        {"", "Sure", "Never", "Back", "Cancel", MessageResult::Cancel},
        {"Fine", "Sure", "Never", "Back", "No", MessageResult::No},
    };
    for (const SButtonCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szClicked);
        // The box is handed the recorder's address, so the answer has to come before the recorder
        // ends with this pass of the loop.
        CMessageRecorder Answers;
        GUI::CMessageBox::ShowMessageBox("DefaultMessageBox", "Title", "Text", Case.m_szOk, Case.m_szYes,
                                         Case.m_szNo, Case.m_szCancel, &Answers);
        auto* pBox = Held<GUI::CMessageBox>("MessageBox");
        ASSERT_NE(pBox, nullptr);
        EXPECT_TRUE(pBox->IsVisible());
        EXPECT_TRUE(pBox->HasFocus());
        EXPECT_EQ(pBox->GetTitle()->GetText(), "Title");
        EXPECT_EQ(pBox->GetTextWindow()->GetText(), "Text");
        const std::tuple<GUI::CButton*, const char*> aButtons[] = {{pBox->GetOkButton(), Case.m_szOk},
                                                                   {pBox->GetYesButton(), Case.m_szYes},
                                                                   {pBox->GetNoButton(), Case.m_szNo},
                                                                   {pBox->GetCancelButton(), Case.m_szCancel}};
        GUI::CButton* pClicked = nullptr;
        for (const auto& [pButton, szText] : aButtons)
        {
            const bool bShown = *szText != '\0';
            EXPECT_EQ(pButton->IsVisible(), bShown) << szText;
            if (bShown)
            {
                EXPECT_EQ(pButton->GetText(), szText);
            }
            // The button is looked up by its name, which comes from the type, and not by its text:
            // the button named "Ok" shows "Fine" in the first case.
            if (pButton->GetName() == Base::CCRCString(Case.m_szClicked))
                pClicked = pButton;
        }
        ASSERT_NE(pClicked, nullptr);
        EXPECT_TRUE(ClickOn(pClicked));
        ASSERT_EQ(Answers.m_Calls.size(), 1u);
        EXPECT_EQ(std::get<0>(Answers.m_Calls[0]), Case.m_Answer);
        // Gone from the module at once, deleted at its next update; nothing
        // more is reported.
        EXPECT_EQ(System().GetForm("MessageBox"), nullptr);
        Harness.Update();
        EXPECT_EQ(Answers.m_Calls.size(), 1u);
    }
}

TEST_F(DialogTest, MessageBoxHiddenByAScriptAnswersOkAndAClickBesideTheButtonsDoesNothing)
{
    CMessageRecorder Answers;
    GUI::CMessageBox::ShowMessageBox("DefaultMessageBox", "Title", "Text", "", "Yes", "No", "", &Answers);
    auto* pBox = Held<GUI::CMessageBox>("MessageBox");
    ASSERT_NE(pBox, nullptr);
    // On the box between its title and its buttons, then on the screen's
    // corner far from it.
    Harness.Click(pBox->GetAbsoluteX() + 8.0f, pBox->GetAbsoluteY() + 100.0f);
    Harness.Click(4.0f, 4.0f);
    Harness.Update();
    EXPECT_TRUE(Answers.m_Calls.empty());
    EXPECT_EQ(Held<GUI::CMessageBox>("MessageBox"), pBox);
    EXPECT_TRUE(pBox->IsVisible());

    // The answer is Ok although this box shows only Yes and No, so a caller that offers just those
    // two must still be ready for Ok.
    pBox->Hide();
    ASSERT_EQ(Answers.m_Calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Answers.m_Calls[0]), MessageResult::Ok);
    Harness.Update();
    EXPECT_EQ(DialogCount(), 0u);

    // A type that is not registered shows nothing, and no subscriber is
    // needed.
    TestSupport::CAssertionRecorder Reports;
    GUI::CMessageBox::ShowMessageBox("NoSuchBox", "", "", "Ok", "", "", "", nullptr);
    EXPECT_EQ(DialogCount(), 0u);
    EXPECT_TRUE(Reports.Contains("oIter != m_CreateInstructions.End()"));
}

// For each type the wanted button is missing or the class is wrong; the call must stop with the
// matching report, leave no form behind and call no subscriber.
TEST_F(DialogTest, MessageBoxTypesWithoutTheNeededChildStopTheRun)
{
    LoadBrokenTypes();
    TestSupport::CAssertionRecorder Reports;
    // Makes a fatal stop a CFatalThrown that EXPECT_THROW can catch, so the loop goes on to the
    // next type.
    TestSupport::CFatalThrows Fatal;
    struct SCase
    {
        const char* m_szType;
        const char* m_szOk;
        const char* m_szYes;
        const char* m_szNo;
        const char* m_szCancel;
        const char* m_szReport;
    };
    // Only the buttons that are asked for have to exist: BoxWithoutCancel has no Yes and no No
    // either, but its row gives just a Cancel text. DefaultForm is a type that can be built but is
    // no message box, so it fails at the cast.
    const SCase aCases[] = {
        {"BoxWithoutNo", "", "Yes", "No", "", "pThis->m_pNoButton"},
        {"BoxWithoutYes", "", "Yes", "No", "", "MessageBox Yes button is not defined. Please define it in the "
                                              "ZRCCI with 'Yes' as name, or use another button combination"},
        {"BoxWithoutCancel", "", "", "", "Cancel", "MessageBox Cancel button is not defined. Please define it in "
                                                   "the ZRCCI with 'Cancel' as name, or use another button "
                                                   "combination"},
        {"BoxWithoutOk", "Ok", "", "", "", "MessageBox Ok button is not defined. Please define it in the ZRCCI "
                                           "with 'Ok' as name, or use another button combination"},
        {"DefaultForm", "Ok", "", "", "", "Bad cast, object type is not this one"},
    };
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szType);
        Reports.Clear();
        CMessageRecorder Answers;
        EXPECT_THROW(GUI::CMessageBox::ShowMessageBox(Case.m_szType, "", "", Case.m_szOk, Case.m_szYes,
                                                      Case.m_szNo, Case.m_szCancel, &Answers),
                     TestSupport::CFatalThrown);
        EXPECT_TRUE(Reports.Contains(Case.m_szReport));
        EXPECT_EQ(DialogCount(), 0u);
        EXPECT_TRUE(Answers.m_Calls.empty());
    }

    // A child of the right name and the wrong class is reported and left
    // unbound.
    {
        GUI::CMessageBox Box(Base::CCRCString("Box"));
        auto* pWrong = new GUI::CText(Base::CCRCString("Ok"));
        Reports.Clear();
        EXPECT_NO_THROW(Box.AddChildOnEnd(pWrong));
        EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
        EXPECT_EQ(Box.GetOkButton(), nullptr);
        // Taken out before the delete, so that Box does not keep a pointer to a freed child until
        // it ends with the block.
        Box.RemoveChild(pWrong);
        delete pWrong;
    }

    // A second button of one name is reported and answers in the first
    // one's place.
    Reports.Clear();
    CMessageRecorder Answers;
    GUI::CMessageBox::ShowMessageBox("BoxWithTwoOks", "", "", "Ok", "", "", "", &Answers);
    EXPECT_TRUE(Reports.Contains("!m_pOkButton"));
    auto* pBox = Held<GUI::CMessageBox>("MessageBox");
    ASSERT_NE(pBox, nullptr);
    GUI::CButton* pFirst = Base::DynamicCast<GUI::CButton>(pBox->GetFirstChild());
    // The first child is the button added first, while the box is bound to the later one.
    ASSERT_NE(pFirst, pBox->GetOkButton());
    // The events are called directly, without the mouse, so there is no doubt which of the two
    // equally named buttons is meant.
    pFirst->Click.Call(pFirst);
    EXPECT_TRUE(Answers.m_Calls.empty());
    pBox->GetOkButton()->Click.Call(pBox->GetOkButton());
    EXPECT_EQ(Answers.m_Calls.size(), 1u);
}

// Goes once through typing and Ok, then twice through Cancel, by click and by Hide; each pass
// expects one call holding the result and the text.
TEST_F(DialogTest, InputBoxReportsTheWholeTypedTextOnceWithItsAnswer)
{
    CInputRecorder Answers;
    GUI::CInputBox* pBox =
        GUI::CInputBox::ShowInputBox("DefaultInputBox", "Name", "Who are you?", "Ann", "Fine", "Back", &Answers);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(Held<GUI::CInputBox>("InputBox"), pBox);
    EXPECT_TRUE(pBox->HasFocus());
    EXPECT_EQ(pBox->GetOkButton()->GetText(), "Fine");
    EXPECT_EQ(pBox->GetCancelButton()->GetText(), "Back");
    GUI::CTextBox* pInput = pBox->GetInput();
    ASSERT_NE(pInput, nullptr);
    EXPECT_EQ(pInput->GetText(), "Ann");

    // Typed after the initial text, far past what the entry shows.
    ClickOn(pInput);
    // The click in the middle of the entry may put the caret inside the text; End moves it behind
    // "Ann", so the typed words follow it.
    Harness.KeyDown(Engine::KeyScanCode::End);
    std::string strTyped;
    // 12 times 11 characters make 132, and with "Ann" the answer must hold 135.
    for (int i = 0; i < 12; ++i)
        strTyped += " and others";
    for (char c : strTyped)
        Harness.Char(static_cast<unsigned char>(c));
    // A first visible character above 0 shows that the entry has scrolled, so an answer taken from
    // the visible part would be too short.
    EXPECT_GT(pInput->GetFirstVisible(), 0u);
    EXPECT_TRUE(Answers.m_Calls.empty());
    EXPECT_TRUE(ClickOn(pBox->GetOkButton()));
    ASSERT_EQ(Answers.m_Calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Answers.m_Calls[0]), InputResult::Ok);
    EXPECT_EQ(std::get<1>(Answers.m_Calls[0]), "Ann" + strTyped);
    Harness.Update();
    EXPECT_EQ(DialogCount(), 0u);

    // Without a Cancel text the button keeps the type's own and answers
    // Cancel; hidden by a script, the box answers Cancel with its text.
    for (bool bClick : {true, false})
    {
        SCOPED_TRACE(bClick);
        CInputRecorder Others;
        pBox = GUI::CInputBox::ShowInputBox("DefaultInputBox", "", "", "Bob", "Ok", "", &Others);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetCancelButton()->GetText(), "Cancel");
        EXPECT_TRUE(pBox->GetCancelButton()->IsVisible());
        if (bClick)
        {
            EXPECT_TRUE(ClickOn(pBox->GetCancelButton()));
        }
        else
        {
            pBox->Hide();
        }
        ASSERT_EQ(Others.m_Calls.size(), 1u);
        EXPECT_EQ(std::get<0>(Others.m_Calls[0]), InputResult::Cancel);
        EXPECT_EQ(std::get<1>(Others.m_Calls[0]), "Bob");
        Harness.Update();
        EXPECT_EQ(DialogCount(), 0u);
    }
}

TEST_F(DialogTest, InputBoxTypesWithoutTheNeededChildStopTheRun)
{
    LoadBrokenTypes();
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    // The entries are type, Cancel text and expected report. The first two types lack a Cancel
    // button as well, though "Back" asks for one, so Input and Ok must be checked before Cancel
    // for these reports to come.
    const std::tuple<const char*, const char*, const char*> aCases[] = {
        {"InputWithoutInput", "Back",
         "InputText texbox is not defined. Please define it in the ZRCCI with 'Input' as name"},
        {"InputWithoutOk", "Back",
         "InputText Ok button is not defined. Please define it in the ZRCCI with 'Ok' as name"},
        {"InputWithoutCancel", "Back",
         "InputText Cancel button is not defined. Please define it in the ZRCCI with 'Cancel' as name, or use "
         "another button combination"},
        {"DefaultMessageBox", "", "Bad cast, object type is not this one"},
    };
    for (const auto& [szType, szCancel, szReport] : aCases)
    {
        SCOPED_TRACE(szType);
        Reports.Clear();
        EXPECT_THROW(GUI::CInputBox::ShowInputBox(szType, "", "", "", "Ok", szCancel, nullptr),
                     TestSupport::CFatalThrown);
        EXPECT_TRUE(Reports.Contains(szReport));
        EXPECT_EQ(DialogCount(), 0u);
    }
    // Without a Cancel text no Cancel button is needed; an unknown type
    // shows nothing.
    EXPECT_NE(GUI::CInputBox::ShowInputBox("InputWithoutCancel", "", "", "", "Ok", "", nullptr), nullptr);
    EXPECT_EQ(GUI::CInputBox::ShowInputBox("NoSuchBox", "", "", "", "Ok", "", nullptr), nullptr);
}

// A button or an entry built without its words cannot show what the caller
// gives it: a caller that takes refusals (a script) is told, and no box
// comes up. An entry that loses its words while up answers with what was
// typed.
TEST_F(DialogTest, ABoxWhosePartsHaveNoWordsIsRefusedToACallerThatTakesIt)
{
    LoadBrokenTypes();
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    // Each type has the named child but no text child inside it, so the part itself is there and
    // only its words are missing.
    for (const char* szType : {"BoxWithBareOk", "InputWithBareInput", "InputWithBareOk"})
    {
        SCOPED_TRACE(szType);
        // Passing this string is what makes the caller one that takes refusals: the reason is
        // written into it and nothing is thrown, although CFatalThrows is active.
        Base::CString strRefusal;
        CMessageRecorder Answers;
        if (std::string(szType).starts_with("Box"))
            EXPECT_NO_THROW(GUI::CMessageBox::ShowMessageBox(szType, "", "", "Fine", "", "", "", &Answers,
                                                             &strRefusal));
        else
            EXPECT_NO_THROW(GUI::CInputBox::ShowInputBox(szType, "", "", "typed", "Fine", "", nullptr,
                                                         &strRefusal));
        EXPECT_FALSE(strRefusal.empty());
        EXPECT_EQ(DialogCount(), 0u);
    }

    CInputRecorder Answers;
    GUI::CInputBox* pBox = GUI::CInputBox::ShowInputBox("DefaultInputBox", "", "", "typed", "Ok", "", &Answers);
    ASSERT_NE(pBox, nullptr);
    // The text child is destroyed while the box is up. Hide must then still answer with the
    // entry's text, so it cannot depend on that child.
    GUI::CComponentFactory::DestroyComponent(pBox->GetInput()->GetTextComponent());
    EXPECT_NO_THROW(pBox->Hide());
    ASSERT_EQ(Answers.m_Calls.size(), 1u);
    EXPECT_EQ(std::get<1>(Answers.m_Calls[0]), "typed");
}

// The form's state after each update: shown or not, and its text.
struct SPopupStep
{
    bool m_bShown;
    const char* m_szText;
    // The notice on show is counted too: 3 while the first of three is up.
    size_t m_uQueued;
};

TEST_F(DialogTest, PopupsFollowEachOtherForTheirTimes)
{
    TestSupport::CAssertionRecorder Reports;
    const Engine::CTypedResourceHandle<Engine::CMaterial> Icon = Harness.GetWhiteMaterial();
    GUI::ShowPopup("DefaultPopup", "Notices", "First", Icon, 0.5f);
    GUI::ShowPopup("DefaultPopup", "Notices", "Second", Engine::CTypedResourceHandle<Engine::CMaterial>(), 0.0f);
    // No text: the last one stays.
    GUI::ShowPopup("NoSuchType", "Notices", "", Engine::CTypedResourceHandle<Engine::CMaterial>(), -1.0f);
    auto* pForm = Held<GUI::CPopupForm>("Notices");
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(DialogCount(), 1u);
    EXPECT_FALSE(pForm->IsVisible());
    // The third call named a type that is not registered and still gave no report, since a form
    // named Notices was there already and no new one had to be built.
    EXPECT_EQ(Reports.GetCount(), 0u);

    // The update that shows a notice does not use up its time: of 0.5 s all is left after step 0
    // and half after step 1. Hiding one notice and showing the next take separate updates, so a
    // hidden step lies between First and Second, and the hidden form keeps its old text.
    const SPopupStep aSteps[] = {
        {true, "First", 3},   // up for 0.5 s
        {true, "First", 3},   // 0.25 s left
        {false, "First", 2},  // spent: hidden and dropped
        {true, "Second", 2},  // time 0: one update up
        {false, "Second", 1}, // and dropped at the next
        {true, "Second", 1},  // a negative time: up for good
        {true, "Second", 1},
        {true, "Second", 1},
    };
    for (size_t i = 0; i < std::size(aSteps); ++i)
    {
        SCOPED_TRACE(i);
        Harness.Update(0.25f);
        EXPECT_EQ(pForm->IsVisible(), aSteps[i].m_bShown);
        EXPECT_EQ(pForm->GetTextWindow()->GetText(), aSteps[i].m_szText);
        EXPECT_EQ(pForm->GetPopupCount(), aSteps[i].m_uQueued);
    }
    // Only the first notice brought a picture. The later ones gave an empty handle, which leaves
    // the picture in place instead of clearing it.
    EXPECT_EQ(pForm->GetImageWindow()->GetImage(), Icon);
    // Queued behind the endless one, never shown.
    GUI::ShowPopup("DefaultPopup", "Notices", "Third", Icon, 1.0f);
    Harness.Update(5.0f);
    EXPECT_EQ(pForm->GetTextWindow()->GetText(), "Second");
    // The two are the endless notice on show and the one waiting behind it.
    EXPECT_EQ(pForm->GetPopupCount(), 2u);
    EXPECT_EQ(DialogCount(), 1u);
}

// A pop-up needs its Text child only for words and its Image child only for a picture; with
// neither given, the bare type works. The missing child is noticed in the update that shows the
// notice, not in ShowPopup.
TEST_F(DialogTest, PopupsWithoutAChildShowOnlyWhatNeedsNoChild)
{
    LoadBrokenTypes();
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    const Engine::CTypedResourceHandle<Engine::CMaterial> None;
    GUI::ShowPopup("PopupWithoutChildren", "Bare", "", None, 0.0f);
    Harness.Update();
    EXPECT_TRUE(Held<GUI::CPopupForm>("Bare")->IsVisible());
    // With a time of 0 this update ends the first notice, which leaves the form free for the next.
    Harness.Update();
    EXPECT_EQ(Reports.GetCount(), 0u);

    // No type is needed here: the form named Bare outlived its first notice and takes this one
    // too.
    GUI::ShowPopup("", "Bare", "Words", None, 1.0f);
    EXPECT_THROW(Harness.Update(), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Popup Text is not defined Please define It in the ZRCCI with 'Text' as name."));
    GUI::ShowPopup("", "Other", "", Harness.GetWhiteMaterial(), 1.0f);
    GUI::ShowPopup("PopupWithoutChildren", "Other", "", Harness.GetWhiteMaterial(), 1.0f);
    Reports.Clear();
    // Bare goes first, so that the throw of the next update can come only from the form named
    // Other.
    System().DestroyForm(System().GetForm("Bare"));
    EXPECT_THROW(Harness.Update(), TestSupport::CFatalThrown);
    EXPECT_TRUE(
        Reports.Contains("Popup Image is not defined Please define It in the ZRCCI with 'Image' as name."));

    // A window of another class under the name, or built from the type, is
    // not taken for a pop-up form.
    EXPECT_THROW(GUI::ShowPopup("DefaultForm", "Plain", "", None, 1.0f), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}

// The shipped style and creation instructions, a form with a button, and a
// message box over it: the frames before and after the click on "Ok".
TEST_F(DialogTest, MessageBoxOverAFormIsAnsweredWithTheMouseAsTheGoldens)
{
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    GUI::CGuiModule* pModule = Harness.Gui().CreateModule("Menu");
    auto* pForm = Base::DynamicCast<GUI::CForm>(
        Factory.CreateComponent(Base::CCRCString("DefaultForm"), Base::CCRCString("Menu")));
    ASSERT_NE(pForm, nullptr);
    pModule->AddForm(pForm);
    pModule->ActivateInputHandle();
    pForm->Show();
    auto* pPlay = Base::DynamicCast<GUI::CButton>(
        Factory.CreateComponent(Base::CCRCString("DefaultButton"), Base::CCRCString("Play")));
    ASSERT_NE(pPlay, nullptr);
    pForm->AddChildOnEnd(pPlay);
    pPlay->SetAbsolutePosition(Maths::C2DVector<float>(64, 64));
    pPlay->SetAbsoluteSize(CSize2f(320, 96));
    pPlay->SetText("Play");
    CRecorder<GUI::CButton*> PlayClicks;
    // The button keeps the recorder's address until it is unregistered at the end of the test.
    // PlayClicks tells whether a click got through to the form below the box.
    pPlay->RegisterToEventClick(&PlayClicks);

    CMessageRecorder Answers;
    GUI::CMessageBox::ShowMessageBox("DefaultMessageBox", "Leaving", "Quit the game?", "Ok", "", "", "",
                                     &Answers);
    auto* pBox = Held<GUI::CMessageBox>("MessageBox");
    ASSERT_NE(pBox, nullptr);
    // The message is evaluated only when the check fails, and then there is at least one report to
    // index.
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    Harness.Update();
    const std::string strFixtures = std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/";
    const Engine::CUInt2 Size = Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Harness.RenderFrame(), Size.x, Size.y, strFixtures + "MessageBoxShown.png");

    EXPECT_TRUE(ClickOn(pBox->GetOkButton()));
    ASSERT_EQ(Answers.m_Calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Answers.m_Calls[0]), MessageResult::Ok);
    EXPECT_TRUE(PlayClicks.m_Calls.empty());
    // The answered box is deleted here, before the second frame is drawn without it.
    Harness.Update();
    EXPECT_EQ(DialogCount(), 0u);
    RenderTest::ExpectMatchesGolden(Harness.RenderFrame(), Size.x, Size.y,
                                    strFixtures + "MessageBoxAnswered.png");
    // The form below takes the mouse again.
    EXPECT_TRUE(ClickOn(pPlay));
    // One click in all: the one just made, with none left over from the time the box was up.
    EXPECT_EQ(PlayClicks.m_Calls.size(), 1u);
    // PlayClicks ends before the harness and the button in it, so the button must drop its address
    // first.
    pPlay->UnregisterFromEventClick(&PlayClicks);
}
} // namespace
