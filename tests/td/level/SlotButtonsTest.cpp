/*
 * Checks the two slot buttons of the level's interface, the deck slot with its reuse countdown and
 * flash and the plain tool slot. The fixture registers their creation commands, loads a small
 * interface file held in a string and opens a form, and the tests then place slots on that form by
 * type name. Most tests drive a slot directly through its states, its mouse handlers and Update;
 * one goes through the harness's mouse, and the last compares a rendered frame with a stored
 * picture. The order of set-up matters, because the file's types build on the commands and the
 * placed slots build on the file's types.
 */
#include "td/level/SlotButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiModule.h"
#include "gui/core/WindowState.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Image.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;
using SetHandle = Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet>;

// A deck slot as an interface file makes it: the button's picture, the reuse
// gauge across its bottom, the flash over it all; and a plain tool slot.
const char* const kSlotsFile = R"(ROOT
{
	Type GameDeckSlot DeckSlot
	{
		Child Image Image
		{
			WindowStyleClassName Button.Image
		}
		Child Gauge ReuseGauge
		{
			WindowPosition 0 0.75
			WindowSize 1 0.25
			Child Image Image
			{
				WindowStyleClassName Gauge.Image
			}
		}
		Child Image ReuseFlash
		{
			WindowStyleClassName Image
		}
	}
	Type GameToolSlot ToolSlot
	{
		Child Image Image
		{
			WindowStyleClassName Button.Image
		}
	}
}
)";

// The shipped style, the slot commands registered as the game's start-up
// does, the slots' file loaded, and an open form to put slots on.
class SlotButtonsTest : public ::testing::Test
{
protected:
    // Runs after the member initialisers, so the harness and both commands already exist. Failures
    // in here are EXPECTs because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    SlotButtonsTest()
    {
        m_Harness.App().m_Manager.SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
        m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
        m_pFactory = m_Harness.Gui().GetComponentFactory();
        // Must come before the slots' file is loaded: its types GameDeckSlot and GameToolSlot are
        // declared on top of the names DeckSlot and ToolSlot registered here.
        for (auto& [szName, pCommand] : m_Commands)
            EXPECT_TRUE(m_pFactory->AddCreationInstruction(szName, GUI::CCreationNode(pCommand), nullptr, szName));
        const std::string strFile = StyleFixtures::MakeStyleFile(kSlotsFile, "zrcci");
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        // Loaded from memory under a made-up path, so the test needs no such file on disk. The
        // text, buffer and reader are locals that outlive the call.
        m_Set = SetHandle(Engine::GetResourceManager().LoadResourceFromStream(
            "Data/GUI/Slots.ahszrcci", Base::CFileName("Data/GUI/Slots.ahszrcci"), Reader,
            Base::CCRCString("ahszrcci"), uint32_t(strFile.size())));
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Level");
        pModule->ActivateInputHandle();
        // The cast is unchecked, so DefaultForm, which is not one of the slots' file's types, has
        // to create a CForm.
        m_pForm = static_cast<GUI::CForm*>(
            m_pFactory->CreateComponent(Base::CCRCString("DefaultForm"), Base::CCRCString("Form")));
        pModule->AddForm(m_pForm);
        m_pForm->Show();
    }
    // The body runs before any member is destroyed, so the harness and its factory are still there
    // to be used.
    ~SlotButtonsTest() override
    {
        for (auto& [szName, pCommand] : m_Commands)
        {
            // Each instruction is taken out of the factory before its command is deleted, so the
            // factory is not left with a pointer to a dead command. The check covers a command
            // whose registration failed in the constructor.
            if (m_pFactory->HasCreationInstruction(szName))
                m_pFactory->RemoveCreationInstruction(szName);
            delete pCommand;
        }
    }

    // Creates a window of a type known to the factory and puts it on the form as a square at the
    // given position. Returns null, with a failure recorded, when nothing was created or the
    // window is not a T; in the second case it is on the form all the same. Callers therefore
    // assert on the result before using it.
    template <class T>
    T* Place(const char* _szType, float _fX, float _fY, float _fSize = 96.0f)
    {
        GUI::CWindow* pWindow = m_pFactory->CreateComponent(Base::CCRCString(_szType), Base::CCRCString(_szType));
        EXPECT_NE(Base::DynamicCast<T>(pWindow), nullptr) << _szType;
        if (pWindow == nullptr)
            return nullptr;
        m_pForm->AddChildOnEnd(pWindow);
        pWindow->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pWindow->SetAbsoluteSize(CSize2f(_fSize, _fSize));
        return Base::DynamicCast<T>(pWindow);
    }

    // Declared first so that it is built before the other members and destroyed after them, the
    // resource handle included.
    TestSupport::CGuiHarness m_Harness;
    // Owned by the fixture and deleted in its destructor; the factory is only given the pointers.
    std::pair<const char*, GUI::CGuiCommand*> m_Commands[2] = {
        {"DeckSlot", new TD::CDeckSlotCreationCommand("DeckSlot")},
        {"ToolSlot", new TD::CToolSlotCreationCommand("ToolSlot")},
    };
    GUI::CComponentFactory* m_pFactory = nullptr;
    SetHandle m_Set;
    GUI::CForm* m_pForm = nullptr;
};

// One press on a slot: the button, the states the slot has at that moment and what should come of
// it. The two results are separate because a locked or disabled slot handles the press, returning
// true, yet sends no click.
struct SPressCase
{
    const char* m_szName;
    Engine::MouseButton::Type m_Button;
    uint32_t m_States;
    bool m_bHandled;
    bool m_bClick;
};

TEST_F(SlotButtonsTest, BothSlotsClickOnThePressAndLockedOrDisabledOnesSwallowIt)
{
    using namespace GUI::WindowState;
    const SPressCase aCases[] = {
        {"left over", Engine::MouseButton::LeftButton, Over, true, true},
        {"left elsewhere", Engine::MouseButton::LeftButton, 0, false, false},
        {"right over", Engine::MouseButton::RightButton, Over, false, false},
        {"middle over", Engine::MouseButton::MiddleButton, Over, false, false},
        {"locked", Engine::MouseButton::LeftButton, Over | Locked, true, false},
        {"disabled", Engine::MouseButton::LeftButton, Over | Disabled, true, false},
    };
    for (const char* szType : {"GameDeckSlot", "GameToolSlot"})
    {
        for (const SPressCase& Case : aCases)
        {
            // A new slot for each case, so that states added for one, such as Locked, do not carry
            // over into the next.
            auto* pSlot = Place<GUI::CButton>(szType, 0, 0);
            ASSERT_NE(pSlot, nullptr);
            TRecorder<void(GUI::CButton*)> Click;
            pSlot->RegisterToEventClick(&Click);
            // The handlers are called directly, with no pointer moved over the slot, so Over has
            // to be set by hand.
            pSlot->AddStates(Case.m_States);
            Engine::CMouse Mouse;
            EXPECT_EQ(pSlot->OnMouseButtonDown(Mouse, Case.m_Button), Case.m_bHandled) << szType << Case.m_szName;
            EXPECT_EQ(Click.m_iCalls, Case.m_bClick ? 1 : 0) << szType << Case.m_szName;
            // The release never clicks.
            EXPECT_FALSE(pSlot->OnMouseButtonUp(Mouse, Case.m_Button)) << szType << Case.m_szName;
            EXPECT_EQ(Click.m_iCalls, Case.m_bClick ? 1 : 0) << szType << Case.m_szName;
            // The recorder lives for one pass of the loop only, so it is unregistered before it
            // goes out of scope.
            pSlot->UnregisterFromEventClick(&Click);
            GUI::CComponentFactory::DestroyComponent(pSlot);
        }
    }
}

TEST_F(SlotButtonsTest, ThroughTheGuiAPressOverTheSlotClicksAtOnce)
{
    auto* pSlot = Place<TD::CDeckSlot>("GameDeckSlot", 400, 300);
    ASSERT_NE(pSlot, nullptr);
    TRecorder<void(GUI::CButton*)> Click;
    pSlot->RegisterToEventClick(&Click);
    // The slot is 96 units square from (400, 300), so it reaches to (496, 396) and this point lies
    // 40 units inside its left and top edges.
    m_Harness.MoveMouse(440, 340);
    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_EQ(Click.m_iCalls, 1);
    m_Harness.ReleaseMouse();
    EXPECT_EQ(Click.m_iCalls, 1);
    pSlot->UnregisterFromEventClick(&Click);
}

// Each state's style class hands the image child its own picture; the
// element's picture given to the slot stays over it.
TEST_F(SlotButtonsTest, TheElementsPictureStaysInEveryState)
{
    using namespace GUI::WindowState;
    auto* pSlot = Place<TD::CDeckSlot>("GameDeckSlot", 0, 0);
    ASSERT_NE(pSlot, nullptr);
    const Engine::CTypedResourceHandle<Engine::CMaterial> Picture =
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Materials/GUI/Cog.ahsmaterial"));
    ASSERT_TRUE(Picture.IsValidHandle());
    pSlot->SetImage(Picture);
    for (uint32_t States : {uint32_t(Over), Over | Down, uint32_t(Disabled), uint32_t(Locked), Over | Locked})
    {
        pSlot->AddStates(States);
        EXPECT_EQ(pSlot->GetImage().Get(), Picture.Get()) << States;
        // Leaving a state changes the style as entering it does, so the picture is checked after
        // both.
        pSlot->RemoveStates(States);
        EXPECT_EQ(pSlot->GetImage().Get(), Picture.Get()) << States;
    }
}

TEST_F(SlotButtonsTest, TheFileGivesTheGaugeAndTheHiddenFlash)
{
    auto* pSlot = Place<TD::CDeckSlot>("GameDeckSlot", 0, 0);
    ASSERT_NE(pSlot, nullptr);
    ASSERT_NE(pSlot->GetGauge(), nullptr);
    ASSERT_NE(pSlot->GetFlashImage(), nullptr);
    EXPECT_EQ(pSlot->GetGauge()->GetName(), Base::CCRCString("ReuseGauge"));
    // The file's text says nothing about visibility, so the flash must have been hidden while the
    // slot was put together.
    EXPECT_FALSE(pSlot->GetFlashImage()->IsVisible());
    // With a minimum of 0 the gauge can take the remaining seconds directly as its value.
    EXPECT_EQ(pSlot->GetGauge()->GetMinValue(), 0.0f);
}

// Follows the remaining time, the gauge and the number of end events through several counts on one
// slot. The recorder is never reset, so its expected total grows: 1 after the first count, 2 after
// the second.
TEST_F(SlotButtonsTest, ReuseCountsDownAndEndsOnceEvenOnAnExactZero)
{
    auto* pSlot = Place<TD::CDeckSlot>("GameDeckSlot", 0, 0);
    ASSERT_NE(pSlot, nullptr);
    TRecorder<void(TD::CDeckSlot*)> Over;
    pSlot->RegisterToEventReuseTimeOver(&Over);
    pSlot->SetReuseTime(3.0f);
    EXPECT_EQ(pSlot->GetGauge()->GetMaxValue(), 3.0f);
    pSlot->Reuse();
    EXPECT_EQ(pSlot->GetGauge()->GetValue(), 3.0f);
    // Exact steps reach 0 exactly: the end is still told, once.
    const float aExpected[] = {2.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.0f};
    // Six steps of 0.5 take 3.0 to 0.0, all of them exact in binary floating point, so plain
    // equality holds. The seventh step finds the count finished and must neither go below 0 nor
    // send the event again.
    for (float fExpected : aExpected)
    {
        pSlot->Update(0.5f);
        EXPECT_EQ(pSlot->GetRemainingTime(), fExpected);
        EXPECT_EQ(pSlot->GetGauge()->GetValue(), fExpected);
    }
    EXPECT_EQ(Over.m_iCalls, 1);
    // Inexact steps end below 0: clamped and told once.
    pSlot->Reuse();
    // 200 steps of a sixtieth come to about 3.33 seconds, some 20 steps past the end of the
    // 3-second count, and 1/60 has no exact float value.
    for (int i = 0; i < 200; ++i)
        pSlot->Update(1.0f / 60.0f);
    EXPECT_EQ(pSlot->GetRemainingTime(), 0.0f);
    EXPECT_EQ(Over.m_iCalls, 2);

    // A new reuse time while counting moves the gauge's end, not the count.
    pSlot->Reuse();
    pSlot->Update(1.0f);
    // One of the 3 seconds has passed, so 2 remain. Only the gauge's maximum goes from 3 to 10.
    pSlot->SetReuseTime(10.0f);
    EXPECT_EQ(pSlot->GetGauge()->GetMaxValue(), 10.0f);
    EXPECT_EQ(pSlot->GetRemainingTime(), 2.0f);
    // A reuse time of 0 starts nothing.
    pSlot->SetReuseTime(0.0f);
    pSlot->Reuse();
    pSlot->Update(0.5f);
    EXPECT_EQ(Over.m_iCalls, 2);
    // The slot stays on the form after this function's recorder is gone, so it must not keep a
    // pointer to it.
    pSlot->UnregisterFromEventReuseTimeOver(&Over);
}

// The slot has no clock of its own: the flash ends only through the time passed to Update.
TEST_F(SlotButtonsTest, FlashShowsForItsShortTimeInTheImagesColour)
{
    auto* pSlot = Place<TD::CDeckSlot>("GameDeckSlot", 0, 0);
    ASSERT_NE(pSlot, nullptr);
    GUI::CImage* pFlash = pSlot->GetFlashImage();
    ASSERT_NE(pFlash, nullptr);
    pFlash->SetColor(CColor(1.0f, 0.9f, 0.2f, 0.8f));
    pSlot->Flash();
    EXPECT_TRUE(pFlash->IsVisible());
    // The blinker took the image's own colour.
    EXPECT_FLOAT_EQ(pFlash->GetColor().r, 1.0f);
    EXPECT_FLOAT_EQ(pFlash->GetColor().g, 0.9f);
    EXPECT_FLOAT_EQ(pFlash->GetColor().b, 0.2f);
    pSlot->Update(0.05f);
    EXPECT_TRUE(pFlash->IsVisible());
    // The two updates add up to 0.15 seconds, so the flash has to last longer than 0.05 and no
    // longer than 0.15.
    pSlot->Update(0.1f);
    EXPECT_FALSE(pFlash->IsVisible());

    // Without a flash image nothing happens, and a slot without a gauge
    // still counts down.
    auto* pBare = new TD::CDeckSlot(Base::CCRCString("Bare"));
    m_pForm->AddChildOnEnd(pBare);
    pBare->Flash();
    pBare->SetReuseTime(1.0f);
    pBare->Reuse();
    pBare->Update(0.75f);
    // 1 - 0.75 is exact in binary, so the equality needs no tolerance.
    EXPECT_EQ(pBare->GetRemainingTime(), 0.25f);
}

// A GUI file's "ReuseGauge" that is no gauge, or "ReuseFlash" that is no
// image, is reported and left unbound: the slot counts down and flashes
// without it.
TEST_F(SlotButtonsTest, AReusePartOfAnotherClassIsReportedAndLeftUnbound)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Throws;
    TD::CDeckSlot Slot(Base::CCRCString("Slot"));
    // The names are the ones the slot looks for, but the classes are swapped: an image named as
    // the gauge and a gauge named as the flash. Each gives one report as it is added, hence the
    // count of 2.
    auto* pWrongGauge = new GUI::CImage(Base::CCRCString("ReuseGauge"));
    auto* pWrongFlash = new GUI::CGauge(Base::CCRCString("ReuseFlash"));
    EXPECT_NO_THROW(Slot.AddChildOnEnd(pWrongGauge));
    EXPECT_NO_THROW(Slot.AddChildOnEnd(pWrongFlash));
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
    EXPECT_EQ(Slot.GetGauge(), nullptr);
    EXPECT_NO_THROW(Slot.Flash());
    // Both children are detached before they are deleted, because the slot is a local that is
    // destroyed later, at the end of the function.
    Slot.RemoveChild(pWrongGauge);
    Slot.RemoveChild(pWrongFlash);
    delete pWrongGauge;
    delete pWrongFlash;
}

TEST_F(SlotButtonsTest, SlotsInTheirStatesDrawAsTheGolden)
{
    // Set up before any slot is placed, so that reports from building the slots and from their
    // state changes are counted too.
    TestSupport::CAssertionRecorder Reports;
    using namespace GUI::WindowState;
    // Deck slots: ready, a third of the way through the countdown, flashing,
    // locked; tool slots: plain, under the pointer, pressed, disabled.
    auto* pReady = Place<TD::CDeckSlot>("GameDeckSlot", 64, 96, 160);
    auto* pCounting = Place<TD::CDeckSlot>("GameDeckSlot", 288, 96, 160);
    auto* pFlashing = Place<TD::CDeckSlot>("GameDeckSlot", 512, 96, 160);
    auto* pLocked = Place<TD::CDeckSlot>("GameDeckSlot", 736, 96, 160);
    ASSERT_TRUE(pReady && pCounting && pFlashing && pLocked);
    for (TD::CDeckSlot* pSlot : {pReady, pCounting, pFlashing, pLocked})
    {
        pSlot->SetReuseTime(3.0f);
        pSlot->GetGauge()->GetImageComponent()->SetColor(CColor(0.2f, 0.4f, 1.0f, 1.0f));
        // The colour is set before Flash is called, since the blinker takes the image's colour at
        // that moment.
        pSlot->GetFlashImage()->SetColor(CColor(1.0f, 0.9f, 0.2f, 1.0f));
    }
    pCounting->Reuse();
    // One of 3 seconds is used up, which leaves the gauge at 2 of 3. The flashing slot gets no
    // update, so its flash is still showing when the frame is drawn.
    pCounting->Update(1.0f);
    pFlashing->Flash();
    pLocked->Lock();
    const uint32_t aToolStates[] = {0, Over, Over | Down, Disabled};
    float fX = 64.0f;
    for (uint32_t States : aToolStates)
    {
        auto* pTool = Place<TD::CToolSlot>("GameToolSlot", fX, 448, 160);
        ASSERT_NE(pTool, nullptr);
        pTool->AddStates(States);
        // Slots 160 wide at steps of 224 leave gaps of 64 and put the tool slots at 64, 288, 512
        // and 736, in the same columns as the deck slots above.
        fX += 224.0f;
    }
    // The streamed message is evaluated only when the check fails, so the first report is not read
    // from an empty list.
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/level/fixtures/SlotButtons.png");
}
} // namespace
