// The game layer's start-up step for the GUI: it makes the manager, hands it
// to the application with the GUI target and puts it, started and active,
// under the actor the application updates.
#include <gtest/gtest.h>

#include <memory>

#include "base/Actor.h"
#include "base/Logger.h"
#include "engine/app/CreateStates.h"
#include "engine/app/ReleaseChain.h"
#include "game/CreateGuiManagerState.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "tests/support/AppFixture.h"

namespace
{
TEST(CreateGuiManagerState, StartsTheManagerUnderTheRootActor)
{
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CHostApplication App;
    Base::CActor Initializer;
    Initializer.Activate();
    App.m_pRootActor = &Initializer;

    auto* pAction = new Game::CCreateGuiManagerState();
    EXPECT_EQ(pAction->GetID(), 16);
    EXPECT_EQ(pAction->GetPriority(), 4);
    EXPECT_EQ(pAction->GetDependencies(), std::vector<int32_t>{Engine::InitActionID::ResourceManager});
    pAction->SetParams(new Engine::CTypedInitActionParams<Engine::IGuiManager*>(App.GetLogSystem(), &App.m_pGuiManager));
    Initializer.PushState(pAction);
    Initializer.Update(0.016f);

    GUI::CGuiManager* pGui = GUI::GetGuiManager();
    ASSERT_NE(pGui, nullptr);
    EXPECT_EQ(App.GetGuiManager(), pGui);
    EXPECT_EQ(pGui->GetParentActor(), &Initializer);
    EXPECT_TRUE(pGui->IsActive());
    EXPECT_NE(pGui->GetSystemModule(), nullptr);
    EXPECT_EQ(Initializer.GetCurrentState(), nullptr);
    EXPECT_TRUE(Log.Contains("Starting GuiManager"));
    EXPECT_EQ(Reports.GetCount(), 0u);

    // What the game layer does at shutdown.
    const std::unique_ptr<Base::CActor> pOwned = Initializer.RemoveChildActor(pGui);
    App.m_pGuiManager = nullptr;
    App.m_pRootActor = nullptr;
    pGui->Release();
}

// The step brings its release: among the layers' steps, ahead of the engine's,
// it takes the manager out of the tree that owns it and releases it.
TEST(CreateGuiManagerState, ReleaseStepTakesTheManagerOutOfTheTree)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CHostApplication App;
    Base::CActor Initializer;
    Initializer.Activate();
    App.m_pRootActor = &Initializer;
    auto* pAction = new Game::CCreateGuiManagerState();
    pAction->SetParams(new Engine::CTypedInitActionParams<Engine::IGuiManager*>(App.GetLogSystem(), &App.m_pGuiManager));
    Initializer.PushState(pAction);
    Initializer.Update(0.016f);
    ASSERT_NE(App.GetGuiManager(), nullptr);
    EXPECT_EQ(Initializer.GetNode()->GetChildCount(), 1u);

    App.GetReleaseChain().RunBefore(Engine::ReleaseStage::SoundPlayer);
    EXPECT_EQ(App.GetGuiManager(), nullptr);
    EXPECT_EQ(Initializer.GetNode()->GetChildCount(), 0u);
    App.m_pRootActor = nullptr;
    EXPECT_EQ(Reports.GetCount(), 0u);
}
} // namespace

namespace
{
// A manager whose first start fails after it made its services, as a real
// failure part-way through would.
class CFailingOnceGuiManager : public GUI::CGuiManager
{
public:
    explicit CFailingOnceGuiManager(unsigned& _uAttempts) : m_uAttempts(_uAttempts) {}
    bool Init() override { return GUI::CGuiManager::Init() && ++m_uAttempts > 1; }

private:
    unsigned& m_uAttempts;
};

class CFailingOnceState : public Game::CCreateGuiManagerState
{
public:
    mutable unsigned m_uAttempts = 0;

protected:
    std::unique_ptr<GUI::CGuiManager> NewGuiManager() const override
    {
        return std::make_unique<CFailingOnceGuiManager>(m_uAttempts);
    }
};

// A manager that cannot start is reported, leaves nothing registered or
// allocated behind (the sanitizer checks the memory), and the next frame
// starts a new one.
TEST(CreateGuiManagerState, AFailedStartIsReportedAndFreedBeforeTheRetry)
{
    struct CRig
    {
        CRig()
        {
            m_Initializer.Activate();
            m_App.m_pRootActor = &m_Initializer;
        }
        ~CRig()
        {
            m_App.GetReleaseChain().RunBefore(Engine::ReleaseStage::SoundPlayer);
            m_App.m_pRootActor = nullptr;
        }
        TestSupport::CLogRecorder m_Log;
        TestSupport::CAssertionRecorder m_Reports;
        TestSupport::CHostApplication m_App;
        Base::CActor m_Initializer;
    } Rig;
    auto* pAction = new CFailingOnceState();
    pAction->SetParams(
        new Engine::CTypedInitActionParams<Engine::IGuiManager*>(Rig.m_App.GetLogSystem(), &Rig.m_App.m_pGuiManager));
    Rig.m_Initializer.PushState(pAction);

    Rig.m_Initializer.Update(0.016f);
    EXPECT_EQ(Rig.m_Log.Count("Cannot start gui manager"), 1u);
    EXPECT_EQ(Rig.m_App.GetGuiManager(), nullptr);
    EXPECT_EQ(Rig.m_Initializer.GetCurrentState(), pAction);
    EXPECT_EQ(Rig.m_Initializer.GetNode()->GetChildCount(), 0u);

    Rig.m_Initializer.Update(0.016f);
    EXPECT_EQ(Rig.m_Log.Count("Cannot start gui manager"), 1u);
    ASSERT_NE(Rig.m_App.GetGuiManager(), nullptr);
    EXPECT_EQ(Rig.m_Initializer.GetCurrentState(), nullptr);
    EXPECT_EQ(Rig.m_Initializer.GetNode()->GetChildCount(), 1u);
    EXPECT_EQ(Rig.m_Reports.GetCount(), 0u);
}
} // namespace
