/*
 * Tests how start-up actions are ordered in the application's queue, how they run frame by frame
 * and which parameter blocks they accept. The order tests pass table rows through QueueOrder,
 * which turns them into fake actions and reads back the queued ids; the engine's own table is
 * checked for its resulting order and against the real step classes. The run tests then hand the
 * queue to the application's initializer and step it. Actions that are queued or pushed are made
 * with new and passed on, so the tests don't delete them.
 */
#include "engine/app/InitAction.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/CommandInterpreter.h"

#include "engine/app/CreateStates.h"
#include "engine/app/MainActor.h"
#include "engine/app/System.h"
#include "engine/render/DebugDisplay.h"
#include "engine/resources/ResourceManager.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace
{
using AppTest::CTestApplication;

struct SActionRow
{
    int32_t m_ID;
    int32_t m_Priority;
    // Ids of the actions that must stand earlier in the queue. An id that is not queued yet, such
    // as 42 in the cases below, counts as missing.
    std::vector<int32_t> m_Dependencies;
};

// An action with the id, priority and dependencies of a table row. It
// finishes when run unless told to wait.
class CFakeAction : public Engine::CInitAction
{
public:
    // Copies the row, because the action can outlive it: OneActionFinishesPerFocusedFrame loops
    // over a temporary table and runs the actions afterwards. The log is not owned and must live
    // until the last Update; null turns logging off.
    explicit CFakeAction(const SActionRow& _Row, std::vector<int32_t>* _pRunLog = nullptr)
        : m_Row(_Row), m_pRunLog(_pRunLog)
    {
    }
    bool Update(float _fDeltaTime) override
    {
        CInitAction::Update(_fDeltaTime);
        if (m_pRunLog != nullptr)
            m_pRunLog->push_back(m_Row.m_ID);
        // Marks the action as done, so the machine that runs it drops it in the same update and it
        // gets exactly one log entry.
        Finish();
        return true;
    }
    int32_t GetPriority() const override { return m_Row.m_Priority; }
    // The reference points into m_Row and is valid only as long as the action lives.
    const std::vector<int32_t>& GetDependencies() const override { return m_Row.m_Dependencies; }
    int32_t GetID() const override { return m_Row.m_ID; }

private:
    SActionRow m_Row;
    std::vector<int32_t>* m_pRunLog;
};

// Adds the rows in the given order and returns the ids as queued; nothing is run. The queue
// belongs to _App, so a second call on the same application would add to the first one's entries.
std::vector<int32_t> QueueOrder(CTestApplication& _App, const std::vector<SActionRow>& _Rows)
{
    for (const SActionRow& Row : _Rows)
    {
        Engine::CInitAction* pAction = new CFakeAction(Row);
        // Each action gets a block of its own, since the block is deleted together with its
        // action.
        pAction->SetParams(new Engine::CInitActionParams(0));
        _App.AddInitAction(pAction);
    }
    return _App.GetQueuedIDs();
}

struct SOrderCase
{
    const char* m_szName;
    std::vector<SActionRow> m_Added;
    std::vector<int32_t> m_Expected;
    // Assertions expected while adding: one for each action that lacks a dependency, whether or
    // not its other dependencies were found.
    size_t m_MissingDependencies;
};

// A new action goes behind the last of its dependencies, skips one entry unseen, then stops before
// the first entry of lower priority. In the second case 3 has priority 4: the walk passes 5, skips
// 6 and stops at 7, whose priority is 3. Without dependencies the skipped entry is the head of the
// queue, so 2 with priority 9 still lands behind 1 with priority 0.
TEST(InitActionOrder, InsertionFollowsDependenciesThenPriority)
{
    const SOrderCase Cases[] = {
        // The walk stops after 5; 3 is passed without comparison; end.
        {"pass one after the dependencies",
         {{9, 4, {}}, {5, 3, {9}}, {3, 4, {9, 5}}, {6, 3, {5}}},
         {9, 5, 3, 6},
         0},
        // 6 is passed without comparison, 7 is the first of lower priority.
        {"first entry of lower priority",
         {{9, 4, {}}, {5, 3, {9}}, {6, 3, {5}}, {7, 3, {6}}, {10, 3, {6, 7}}, {3, 4, {9, 5}}},
         {9, 5, 6, 3, 7, 10},
         0},
        {"no dependencies never goes first",
         {{1, 0, {}}, {2, 9, {}}},
         {1, 2},
         0},
        {"no dependencies stops at lower priority",
         {{1, 5, {}}, {2, 5, {}}, {3, 1, {}}, {4, 3, {}}},
         {1, 2, 4, 3},
         0},
        {"missing dependency is appended",
         {{1, 0, {}}, {2, 0, {}}, {3, 9, {42}}},
         {1, 2, 3},
         1},
        {"one of two dependencies missing",
         {{1, 5, {}}, {2, 9, {1, 42}}, {3, 1, {}}},
         {1, 2, 3},
         1},
    };
    for (const SOrderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // A new recorder and application for each case keep the queue and the assertion count from
        // carrying over.
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        EXPECT_EQ(QueueOrder(App, Case.m_Added), Case.m_Expected);
        EXPECT_EQ(Recorder.GetCount(), Case.m_MissingDependencies);
        if (Case.m_MissingDependencies != 0)
        {
            EXPECT_TRUE(Recorder.Contains("bDepenciesOk"));
            EXPECT_TRUE(Recorder.Contains("Trying to add action Init with a missing dependency"));
        }
    }
}

// The engine's fourteen steps, in the order the application adds them.
const std::vector<SActionRow>& EngineRows()
{
    using namespace Engine::InitActionID;
    // Built at the first call and shared by the two tests that read it, so the order test and the
    // comparison with the real classes can't drift apart.
    static const std::vector<SActionRow> s_Rows = {
        {System, 4, {}},
        {MainWindow, 3, {System}},
        {Renderer, 3, {MainWindow}},
        {ResourceManager, 3, {Renderer}},
        {DefaultShaders, 3, {Renderer, ResourceManager}},
        {InputManager, 4, {System, MainWindow}},
        {CommandInterpreter, 2, {ResourceManager}},
        {DebugDisplay, 2, {Renderer}},
        {AnimationPlayer, 3, {ResourceManager}},
        {RtcPlayer, 3, {ResourceManager}},
        {VfxManager, 3, {ResourceManager}},
        {Localizer, 3, {ResourceManager}},
        {SoundPlayer, 3, {ResourceManager}},
        {Last, 0, {}},
    };
    return s_Rows;
}

// InputManager shows the skipped entry at work: it needs MainWindow, passes Renderer uncompared
// and stops before ResourceManager, as 3 is below its 4. The priority 3 steps added late pass
// DefaultShaders and their equals but stop before CommandInterpreter, which has 2.
TEST(InitActionOrder, EngineStepsRunInTheirStartUpOrder)
{
    using namespace Engine::InitActionID;
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    const std::vector<int32_t> Expected = {System,    MainWindow,  Renderer,           InputManager,
                                           ResourceManager, DefaultShaders, AnimationPlayer,
                                           RtcPlayer, VfxManager,  Localizer,          SoundPlayer,
                                           CommandInterpreter, DebugDisplay, Last};
    EXPECT_EQ(QueueOrder(App, EngineRows()), Expected);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

// Ties the table to the classes, so that a changed priority or dependency list shows up here. The
// search goes from built step to row, hence the Renderer and DefaultShaders rows, which have no
// object in the list, are not compared.
TEST(InitActionOrder, BuiltStepsMatchTheEngineTable)
{
    const std::unique_ptr<Engine::CInitAction> Built[] = {
        std::make_unique<Engine::CCreateSystemState>(),
        std::make_unique<Engine::CCreateMainWindowState>(),
        std::make_unique<Engine::CCreateInputManagerState>(),
        std::make_unique<Engine::CCreateResourceManagerState>(),
        std::make_unique<Engine::CCreateCommandInterpreterState>(),
        std::make_unique<Engine::CCreateDebugDisplayState>(),
        std::make_unique<Engine::CCreateAnimationPlayerState>(),
        std::make_unique<Engine::CCreateRtcPlayerState>(),
        std::make_unique<Engine::CCreateVfxManagerState>(),
        std::make_unique<Engine::CCreateLocalizerState>(),
        std::make_unique<Engine::CCreateSoundPlayerState>(),
        std::make_unique<Engine::CLastInitAction>(),
    };
    for (const auto& pAction : Built)
    {
        SCOPED_TRACE(pAction->GetID());
        // Without this flag a step whose id is in no row would pass, since the loop would compare
        // nothing.
        bool bFound = false;
        for (const SActionRow& Row : EngineRows())
        {
            if (Row.m_ID != pAction->GetID())
                continue;
            bFound = true;
            EXPECT_EQ(pAction->GetPriority(), Row.m_Priority);
            EXPECT_EQ(pAction->GetDependencies(), Row.m_Dependencies);
        }
        EXPECT_TRUE(bFound);
    }
}

TEST(InitActionRun, OneActionFinishesPerFocusedFrame)
{
    AppTest::CFakeClock Clock;
    CTestApplication App;
    std::vector<int32_t> RunLog;
    for (const SActionRow& Row : std::vector<SActionRow>{{1, 5, {}}, {2, 4, {}}, {3, 3, {}}})
    {
        Engine::CInitAction* pAction = new CFakeAction(Row, &RunLog);
        pAction->SetParams(new Engine::CInitActionParams(0));
        App.AddInitAction(pAction);
    }
    TestSupport::CAssertionRecorder Recorder;
    // Init adds the engine's steps to the queue that already holds the fakes.
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    // The three fakes and the engine's own steps.
    const size_t uStates = App.GetQueuedIDs().size();
    EXPECT_GT(uStates, 3u);
    App.RegisterInitActions();
    EXPECT_EQ(App.GetAppInitializer()->GetStateCount(), uStates);
    // The count must fall by exactly one per step, so neither an idle frame nor two actions
    // finishing in one frame would pass.
    for (size_t uFrame = 1; uFrame <= uStates; ++uFrame)
    {
        App.Step();
        EXPECT_EQ(App.GetAppInitializer()->GetStateCount(), uStates - uFrame);
    }
    ASSERT_NE(App.GetCommandInterpreter(), nullptr);
    ASSERT_NE(App.GetDebugDisplay(), nullptr);
    EXPECT_EQ(App.GetCommandInterpreter()->GetParentActor(), App.GetMainActor());
    // Only the fakes write here, so the log shows their order among themselves and not where the
    // engine's steps ran.
    EXPECT_EQ(RunLog, (std::vector<int32_t>{1, 2, 3}));
    // Once the initializer is empty the main actor is the root; until then it is the initializer,
    // as the next test checks.
    EXPECT_EQ(App.GetRootActor(), App.GetMainActor());
}

class CFailingResourceManager : public Engine::CResourceManager
{
public:
    bool Init() override { return false; }
};

// Four steps finish in frames 1 to 4, so of the seven frames 5, 6 and 7 each try the resource
// manager and log one failure. The action stays on the machine, which keeps the later steps from
// starting.
TEST(InitActionRun, ResourceManagerThatFailsIsRetriedEveryFrame)
{
    AppTest::CFakeClock Clock;
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    // Has to be in place before the frames run, as the step starts the manager it finds here.
    App.m_pResourceManager = std::make_unique<CFailingResourceManager>();
    App.RegisterInitActions();
    // The system, the main window, the renderer and the input manager come first.
    for (int i = 0; i < 7; ++i)
        App.Step();
    EXPECT_EQ(Log.Count("Cannot start resource manager"), 3u);
    EXPECT_FALSE(Log.Contains("ResourceManager Started"));
    EXPECT_FALSE(Log.Contains("Application Started OK"));
    EXPECT_EQ(App.GetRootActor(), App.GetAppInitializer());
}

// Fills the debug-display member, so it checks its block's type.
class CTypedFakeAction : public CFakeAction
{
public:
    CTypedFakeAction() : CFakeAction({2, 2, {}}) {}
    bool Update(float /*_fDeltaTime*/) override
    {
        // The type check happens in GetTarget, not in SetParams. The block holds the address of
        // the caller's pointer, so reset empties the caller's variable.
        GetTarget<std::unique_ptr<Engine::CDebugDisplay>>()->reset();
        return true;
    }
};

// A block is checked at two points: SetParams refuses one that is no init block at all, while a
// wrong target type or a null block is noticed only when Update asks for the target.
TEST(InitActionParams, WrongBlockIsFatal)
{
    // Turns a fatal error into an exception, so the test can go on to the next block.
    TestSupport::CFatalThrows Fatal;
    {
        CTypedFakeAction Action;
        const Base::CStateParams NotAnInitBlock;
        try
        {
            Action.SetParams(&NotAnInitBlock);
            FAIL() << "a block of another class was accepted";
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            EXPECT_NE(Thrown.m_strReport.find("Bad cast, object type is not this one"),
                      std::string::npos);
        }
        // The refused block was not stored, so the action will not try to delete an object that
        // lives on the stack.
        EXPECT_EQ(Action.GetParams(), nullptr);
    }
    {
        CTypedFakeAction Action;
        std::unique_ptr<Engine::CSystem> pSystem;
        Action.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CSystem>>(0, &pSystem));
        EXPECT_THROW(Action.Update(0.0f), TestSupport::CFatalThrown);
    }
    {
        // The same mismatch with a real engine step, to show that the check is not particular to
        // the fake.
        Engine::CCreateCommandInterpreterState Action;
        std::unique_ptr<Engine::CSystem> pSystem;
        Action.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CSystem>>(0, &pSystem));
        EXPECT_THROW(Action.Update(0.0f), TestSupport::CFatalThrown);
    }
    {
        CTypedFakeAction Action;
        Action.SetParams(nullptr);
        EXPECT_THROW(Action.Update(0.0f), TestSupport::CFatalThrown);
    }
    {
        CTypedFakeAction Action;
        auto pDisplay = std::make_unique<Engine::CDebugDisplay>();
        Action.SetParams(new Engine::CTypedInitActionParams<std::unique_ptr<Engine::CDebugDisplay>>(0, &pDisplay));
        EXPECT_NO_THROW(Action.Update(0.0f));
        EXPECT_EQ(pDisplay, nullptr);
    }
}

TEST(InitActionParams, BlockIsDeletedWhenTheMachineReleasesTheAction)
{
    Base::CStateMachine Machine;
    auto* pAction = new CFakeAction({1, 0, {}});
    pAction->SetParams(new Engine::CInitActionParams(7));
    ASSERT_NE(pAction->GetParams(), nullptr);
    EXPECT_EQ(pAction->GetParams()->m_LogSystem, 7u);
    // The machine owns the action from here on; pAction must not be used after the update below.
    Machine.PushState(pAction);
    Machine.Activate();
    // The action pops itself; its block goes when the machine deletes it.
    Machine.Update(0.0f);
    EXPECT_EQ(Machine.GetStateCount(), 0u);
}
} // namespace
