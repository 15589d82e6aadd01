/*
 * Checks that release steps run in stage order, both on a bare chain and through a whole
 * application run. The first tests fill a chain by hand and compare the order in which its steps
 * write their names. The last one lets an application start several init actions, each of which
 * logs its start and adds a step that logs its undoing. Those entries and the application's own
 * log lines land in one shared list, so positions in that list tell what happened before what.
 */
#include "engine/app/ReleaseChain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "engine/app/InitAction.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace
{
using Engine::ReleaseStage::Type;
namespace Stage = Engine::ReleaseStage;

std::vector<std::string>& Events()
{
    // One list for the whole process: it keeps its entries from test to test, so a test that reads
    // it has to clear it first.
    static std::vector<std::string> s_Events;
    return s_Events;
}

TEST(ReleaseChain, StagesInOrderAndTheLaterOfOneStageFirst)
{
    Engine::CReleaseChain Chain;
    const std::pair<Type, const char*> Added[] = {
        {Stage::Layers, "gui"},          {Stage::ResourceManager, "resources"},
        {Stage::AnimationPlayers, "animations"}, {Stage::Layers, "web service"},
        {Stage::SoundPlayer, "sound"},   {Stage::AnimationPlayers, "effects"},
        {Stage::AdsManager, "ads"},
    };
    std::vector<std::string> Order;
    for (const auto& [StepStage, szName] : Added)
        Chain.Add(StepStage, [&Order, strName = std::string(szName)] { Order.push_back(strName); });
    // An empty step is no step.
    Chain.Add(Stage::System, nullptr);
    EXPECT_EQ(Chain.GetStepCount(), 7u);

    // Of the stages used here, Layers and SoundPlayer come before GuiCamera, so three steps run
    // now and four stay queued for Run.
    Chain.RunBefore(Stage::GuiCamera);
    EXPECT_EQ(Order, (std::vector<std::string>{"web service", "gui", "sound"}));
    Chain.Run();
    EXPECT_EQ(Order, (std::vector<std::string>{"web service", "gui", "sound", "effects", "animations",
                                               "resources", "ads"}));
    // Each step runs once, however often the chain runs.
    Chain.Run();
    EXPECT_EQ(Order.size(), 7u);
    EXPECT_EQ(Chain.GetStepCount(), 0u);
}

TEST(ReleaseChain, StepsAddedWhileReleasingJoinTheChain)
{
    Engine::CReleaseChain Chain;
    std::vector<std::string> Order;
    // The returned step keeps the bare pointer, so the name must outlive the chain's run; the
    // string literals passed here do.
    const auto Record = [&Order](const char* _szName) { return [&Order, _szName] { Order.push_back(_szName); }; };
    Chain.Add(Stage::System, Record("system"));
    // Added second but run first, since its stage precedes those of the other two steps. It adds
    // to the chain that is running it.
    Chain.Add(Stage::LeaveActorTree, [&] {
        Order.push_back("leaves the tree");
        // Later than the running stage: waits for its turn; earlier: next.
        Chain.Add(Stage::CommandInterpreter, Record("interpreter"));
        Chain.Add(Stage::Layers, Record("late layer step"));
    });
    Chain.Add(Stage::MainActor, Record("main actor"));
    Chain.Run();
    EXPECT_EQ(Order, (std::vector<std::string>{"leaves the tree", "late layer step", "main actor", "interpreter",
                                               "system"}));
}

// A start-up step of a layer above the engine that records its work and
// brings the step undoing it.
class CLayerStep : public Engine::CInitAction
{
public:
    CLayerStep(std::string _strName, int32_t _ID, int32_t _Priority, std::vector<int32_t> _Dependencies)
        : m_strName(std::move(_strName)), m_ID(_ID), m_Priority(_Priority), m_Dependencies(std::move(_Dependencies))
    {
    }
    bool Update(float _fDeltaTime) override
    {
        CInitAction::Update(_fDeltaTime);
        Events().push_back("start " + m_strName);
        Finish();
        return true;
    }
    int32_t GetPriority() const override { return m_Priority; }
    const std::vector<int32_t>& GetDependencies() const override { return m_Dependencies; }
    int32_t GetID() const override { return m_ID; }

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override
    {
        // The step holds a copy of the name instead of the action's address, so it can run without
        // the action.
        _Chain.Add(Engine::ReleaseStage::Layers, [strName = m_strName] { Events().push_back("undo " + strName); });
    }

private:
    std::string m_strName;
    int32_t m_ID;
    int32_t m_Priority;
    std::vector<int32_t> m_Dependencies;
};

// Quits with 0 once the named step has started, with -1 when it does not.
class CLayeredApplication : public AppTest::CTestApplication
{
public:
    void Update(float _fDeltaTime) override
    {
        CTestApplication::Update(_fDeltaTime);
        // The list is searched from its start in each frame, so an entry left from before the run
        // would count as well.
        for (const std::string& strEvent : Events())
        {
            if (strEvent == m_strLastStep)
                Quit(0);
        }
        // Ends a run in which the awaited step never starts; the -1 then fails the check on Run's
        // result instead of hanging the test.
        if (++m_uFrames == 100)
            Quit(-1);
    }
    unsigned m_uFrames = 0;
    // Compared with the whole entry, so it needs the "start " prefix as well as the step's name.
    std::string m_strLastStep;
};

TEST(ApplicationRelease, LayerStepsAreUndoneInMirrorOrderBeforeTheEngine)
{
    AppTest::CFakeClock Clock;
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Reports;
    CLayeredApplication App;
    ASSERT_TRUE(App.Init("T", "App", 0, 0, 320, 240, Base::CBuffer()));
    const int32_t FirstID = Engine::InitActionID::FirstGameAction + 20;
    // Queued in another order than they start (a higher priority starts
    // earlier); the last one never runs, since the application quits before.
    const struct
    {
        const char* m_szName;
        int32_t m_ID;
        int32_t m_Priority;
        // IDs of the actions that must come first: "never" names FirstID, which is "saves", the
        // very step whose start makes the application quit.
        std::vector<int32_t> m_Dependencies;
    } kSteps[] = {
        {"saves", FirstID, 1, {Engine::InitActionID::ResourceManager}},
        {"settings", FirstID + 1, 3, {Engine::InitActionID::ResourceManager}},
        {"profiles", FirstID + 2, 2, {Engine::InitActionID::ResourceManager}},
        {"never", FirstID + 3, 0, {FirstID}},
    };
    for (const auto& Step : kSteps)
    {
        auto* pStep = new CLayerStep(Step.m_szName, Step.m_ID, Step.m_Priority, Step.m_Dependencies);
        pStep->SetParams(new Engine::CInitActionParams(App.GetLogSystem()));
        App.AddInitAction(pStep);
    }
    App.m_strLastStep = "start saves";

    // When the test is repeated in one process, an old "start saves" would make the application
    // quit in its first frame.
    Events().clear();
    {
        // Log lines join the steps' entries only within this block, which ends before the list is
        // read.
        AppTest::CLogInto Forward(Events());
        EXPECT_EQ(App.Run(), 0);
    }

    std::vector<std::string> Started;
    std::vector<std::string> Undone;
    size_t Announced = 0;
    size_t LastUndo = 0;
    for (size_t i = 0; i < Events().size(); ++i)
    {
        const std::string& strEvent = Events()[i];
        if (strEvent.rfind("start ", 0) == 0)
            Started.push_back(strEvent.substr(6));
        if (strEvent.rfind("undo ", 0) == 0)
        {
            Undone.push_back(strEvent.substr(5));
            LastUndo = i;
        }
        // Keeps the first match. Zero also means not found, and then the LastUndo check below
        // fails, as no index is less than 0.
        if (Announced == 0 && strEvent.find("Stopping Application (Release)") != std::string::npos)
            Announced = i;
    }
    ASSERT_EQ(Started, (std::vector<std::string>{"settings", "profiles", "saves"}));
    // Mirror of what ran, not of the order the steps were queued in.
    EXPECT_EQ(Undone, (std::vector<std::string>{"saves", "profiles", "settings"}));
    // The layers let go first, while the engine still runs.
    EXPECT_LT(LastUndo, Announced);
    // Run has already released everything when it returns, while the application object itself
    // still exists.
    EXPECT_EQ(App.GetReleaseChain().GetStepCount(), 0u);
    EXPECT_EQ(App.GetMainActor(), nullptr);
    EXPECT_EQ(App.GetSystem(), nullptr);
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}
} // namespace
