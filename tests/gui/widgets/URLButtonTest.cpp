// URL buttons: a click raises Click and then hands the address to the
// system layer; only plain web addresses are accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/System.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/URLButton.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;

// Records the addresses it is asked to open; the rest is never called.
class CRecordingSystem : public Engine::CSystem
{
public:
    // The journal is held by reference and shared with CClickJournal, so both kinds of entry land
    // in one list in the order they happen.
    explicit CRecordingSystem(std::vector<std::string>& _Journal) : m_Journal(_Journal) {}
    Engine::CSysConsole* CreateConsole() override { return nullptr; }
    void CreateMainWindow(const Base::CString&, int32_t, int32_t, int32_t, int32_t) override {}
    Engine::CRenderer* CreateRenderer(const Maths::C2DVector<uint32_t>&, const Maths::C2DVector<uint32_t>&,
                                      bool) override
    {
        return nullptr;
    }
    void DestroyRenderer(Engine::CRenderer*&) override {}
    Engine::CInputManager* CreateInputManager() override { return nullptr; }
    Base::CNetworkManager* CreateNetworkManager() override { return nullptr; }
    int32_t GetDesktopWidth() override { return 0; }
    int32_t GetDesktopHeight() override { return 0; }
    Base::CDirName GetUserFolder() override { return Base::CDirName(); }
    void ShowSystemCursor() override {}
    void HideSystemCursor() override {}
    Engine::Language::Type GetOSLanguage() override { return Engine::Language::English; }
    // The "open " prefix tells an opened address from the "click" entries in the shared journal.
    void OpenURL(const Base::CString& _strURL) override { m_Journal.push_back("open " + _strURL); }
    bool SelectRenderer(const Base::CString&) override { return false; }

private:
    std::vector<std::string>& m_Journal;
};

// Writes to the same journal as the recording system, which lets one comparison check both that
// the events happened and which came first.
class CClickJournal : public GUI::CButton::ButtonEvent::Subscriber
{
public:
    explicit CClickJournal(std::vector<std::string>& _Journal) : m_Journal(_Journal) {}
    void Call(GUI::CButton*) override { m_Journal.push_back("click"); }

private:
    std::vector<std::string>& m_Journal;
};

TEST(URLButton, ClickRaisesClickThenOpensTheAddressThroughTheSystem)
{
    TestSupport::CGuiHarness Harness;
    std::vector<std::string> Journal;
    Harness.App().m_pSystem.reset(new CRecordingSystem(Journal));
    GUI::CGuiModule* pModule = Harness.Gui().CreateModule("Links");
    pModule->ActivateInputHandle();
    auto* pForm = new GUI::CForm(Base::CCRCString("form"));
    pModule->AddForm(pForm);
    pForm->Show();
    auto* pButton = new GUI::CURLButton(Base::CCRCString("link"));
    pForm->AddChildOnEnd(pButton);
    // The button covers x from 10 to 110 and y from 10 to 30, so the clicks at (50, 20) below land
    // inside it.
    pButton->SetAbsolutePosition(C2DVector<float>(10, 10));
    pButton->SetAbsoluteSize(CSize2f(100, 20));
    CClickJournal Clicks(Journal);
    pButton->RegisterToEventClick(&Clicks);

    // Without an address the click only clicks.
    Harness.Click(50, 20);
    pButton->SetURL("http://example.org/a?b=c");
    Harness.Click(50, 20);
    // The first click leaves one "click"; the second, made after SetURL, leaves "click" and then
    // "open". Swapping the event and the opening would change the order of the last two entries
    // and fail here.
    EXPECT_EQ(Journal, (std::vector<std::string>{"click", "click", "open http://example.org/a?b=c"}));
    // Clicks is a local destroyed before the harness, while the button still exists, so it has to
    // be taken off the button's event first.
    pButton->UnregisterFromEventClick(&Clicks);
}

TEST(URLButton, OnlyPlainWebAddressesAreAccepted)
{
    // Turns a fatal report into a CFatalThrown exception, which lets the loop carry on after each
    // refused address.
    TestSupport::CFatalThrows Fatal;
    GUI::CURLButton Button(Base::CCRCString("link"));
    // The system layer opens only these; a secure address would be ignored
    // there, so it is refused here at once.
    for (const char* szBad : {"", "http:/", "https://example.org", "HTTP://example.org", "file:///etc/passwd",
                              "javascript:alert(1)"})
    {
        SCOPED_TRACE(szBad);
        try
        {
            Button.SetURL(szBad);
            // Reached only when SetURL returned without a fatal report, that is, when a bad
            // address got through.
            ADD_FAILURE() << "accepted";
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            EXPECT_NE(Thrown.m_strReport.find("Invalid URL"), std::string::npos);
        }
        // A refused address must not be stored either: the button keeps the empty address it began
        // with through the whole loop.
        EXPECT_EQ(Button.GetURL(), "");
    }
    // The bare prefix is the shortest accepted address. "http:/" in the list above is one
    // character shorter and is refused, so the two mark the boundary.
    Button.SetURL("http://");
    EXPECT_EQ(Button.GetURL(), "http://");
    // No system layer (as in this test): nothing happens.
    Button.GoToURL();
}
} // namespace
