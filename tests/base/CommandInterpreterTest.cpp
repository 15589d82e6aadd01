/*
 * Follows text commands from parsing through the queue to execution and release, and checks who
 * owns the factories that create them. Recording commands and factories write everything that
 * happens to them into a record held by the test, so results stay readable after the objects are
 * gone. The registry is shared by the whole process, so both fixtures empty it and check that on
 * the way out. The later tests cover factory sets, which register factories as a group and take
 * them back on release.
 */
#include "base/CommandInterpreter.h"

#include "base/CommandFactorySet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Logger.h"
#include "tests/support/TestSupport.h"

using Base::CArray;
using Base::CCommand;
using Base::CCommandFactory;
using Base::CCommandInterpreter;
using Base::CCRCString;
using Base::CString;

namespace
{
// What the commands of one factory went through.
struct CRecord
{
    // One entry per SetParams call, so its size also tells how many commands were given their
    // words.
    std::vector<std::vector<std::string>> m_Params;
    // The first word of each executed command, in execution order.
    std::vector<std::string> m_Executed;
    int m_iOnExecuted = 0;
    // Counts only commands handed back through the factory; one freed any other way leaves it
    // unchanged.
    int m_iReleased = 0;
    int m_iFactoriesDeleted = 0;
    // What Execute returns, so a test can make a command fail.
    bool m_bResult = true;
    // Runs inside Execute when set, which lets a test call the interpreter while a command is
    // still running.
    std::function<void()> m_OnExecute;
};

// Touches only the record, never its factory, so it can still run and be deleted after that
// factory is gone. The record has to outlive both.
class CRecordingCommand : public CCommand
{
public:
    CRecordingCommand(const CCRCString& _Name, CRecord& _Record)
        : CCommand(_Name), m_Record(_Record)
    {
    }
    void SetParams(const CArray<CString>& _Params) override
    {
        std::vector<std::string> Params(_Params.begin(), _Params.end());
        m_Record.m_Params.push_back(Params);
        m_strLabel = Params.empty() ? std::string() : Params[0];
    }
    void OnExecuted() override { ++m_Record.m_iOnExecuted; }
    bool Execute() override
    {
        // Logged before the hook runs, so an outer command appears ahead of those it executes
        // itself.
        m_Record.m_Executed.push_back(m_strLabel);
        if (m_Record.m_OnExecute)
            m_Record.m_OnExecute();
        return m_Record.m_bResult;
    }
    void Undo() override {}

private:
    CRecord& m_Record;
    std::string m_strLabel;
};

// Creates commands that share its record and counts its own destruction there, which is how the
// tests tell a factory that was deleted from one merely taken out of the registry.
class CRecordingFactory : public CCommandFactory
{
public:
    CRecordingFactory(const char* _szName, CRecord& _Record)
        : CCommandFactory(_szName), m_Record(_Record)
    {
    }
    ~CRecordingFactory() override { ++m_Record.m_iFactoriesDeleted; }
    CCommand* CreateCommand(const CCRCString& _Name) override
    {
        return new CRecordingCommand(_Name, m_Record);
    }
    void ReleaseCommand(CCommand* _pCommand) override
    {
        ++m_Record.m_iReleased;
        delete _pCommand;
    }

private:
    CRecord& m_Record;
};

// Registers "Echo" by hand with an initialised interpreter; the registry is
// shared by the process, so every test leaves it empty.
class CommandInterpreterTest : public testing::Test
{
protected:
    CommandInterpreterTest()
    {
        m_pFactory = new CRecordingFactory("Echo", m_Record);
        // The registry stores the pointer without the interpreter taking ownership, so releasing
        // an interpreter does not free it.
        CCommandInterpreter::AddCommandFactory(m_pFactory);
        m_Interpreter.Init();
    }
    ~CommandInterpreterTest() override
    {
        // Comes first so that commands still queued can go back to their factory while it is
        // registered; the next call deletes it.
        m_Interpreter.Release();
        // Added by hand, so taken back by hand (the tests that deleted it
        // themselves left nothing to find).
        CCommandInterpreter::DeleteCommandFactory("Echo");
        // A factory left here would be found by later tests and change their results.
        EXPECT_TRUE(Base::CommandsFactories().empty());
    }

    // The last line the logger handed to its listeners.
    class CLastLine : public Base::CLogger::CListener
    {
    public:
        void Call(const CString& _strLine) override { m_strLine = _strLine; }
        CString m_strLine;
    };

    // Declared before the interpreter and therefore destroyed after it, so commands freed late
    // still have a record to write to.
    CRecord m_Record;
    // Dangles once a test has deleted the factory; the destructor therefore goes by name and does
    // not use it.
    CRecordingFactory* m_pFactory;
    CCommandInterpreter m_Interpreter;
};

TEST_F(CommandInterpreterTest, WordsAreSplitAtEverySingleBlank)
{
    struct Case
    {
        const char* m_szText;
        std::vector<std::string> m_Params;
    };
    // Each blank ends a word, so two in a row give an empty parameter between them, while a blank
    // at the very end adds nothing. The command name itself is not among the parameters.
    const Case Cases[] = {
        {"Echo Data/Textures/a.png", {"Data/Textures/a.png"}},
        {"Echo", {}},
        {"Echo  word", {"", "word"}},
        {"Echo a b ", {"a", "b"}},
        // Quotes mean nothing: a quoted text is split like any other.
        {"Echo \"two words\" x", {"\"two", "words\"", "x"}},
    };
    for (const Case& c : Cases)
    {
        // The record collects over all cases, so it is emptied to make entry 0 belong to this one.
        m_Record.m_Params.clear();
        CCommand* pCommand = m_Interpreter.CreateCommandFromText(c.m_szText);
        ASSERT_NE(pCommand, nullptr) << c.m_szText;
        EXPECT_EQ(pCommand->GetName(), CCRCString("Echo"));
        ASSERT_EQ(m_Record.m_Params.size(), 1u) << c.m_szText;
        EXPECT_EQ(m_Record.m_Params[0], c.m_Params) << c.m_szText;
        // The command was created directly and never queued, so no interpreter will free it and
        // the test hands it back.
        m_pFactory->ReleaseCommand(pCommand);
    }
    // Names are compared exactly, as their CRC.
    EXPECT_EQ(m_Interpreter.CreateCommandFromText("echo x"), nullptr);
}

TEST_F(CommandInterpreterTest, UnknownAndEmptyCommandsAreReportedAndSkipped)
{
    TestSupport::CAssertionRecorder Recorder;
    CLastLine LastLine;
    // The listener is a local object, so it has to be removed again before the test returns.
    Base::CLogger::GetInstance().AddListener(&LastLine);
    m_Interpreter.PushCommand("LoadTexture a.png b.png");
    EXPECT_EQ(LastLine.m_strLine,
              "[Command interpreter][Warning] Command LoadTexture a.png b.png does not exist");
    EXPECT_FALSE(m_Interpreter.ExecuteCommand("Nope"));
    EXPECT_EQ(LastLine.m_strLine, "[Command interpreter][Warning] Command Nope does not exist");
    Base::CLogger::GetInstance().RemoveListener(&LastLine);
    EXPECT_EQ(m_Interpreter.GetQueuedCount(), 0u);

    EXPECT_EQ(m_Interpreter.CreateCommandFromText(""), nullptr);
    // Still only one report after the two unknown names above: those go to the log as warnings,
    // while an empty command raises an assertion.
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "paramsArray.GetSize() failed\n An empty command has been pushed! \nin  at line 0");
    m_Interpreter.PushCommand("");
    // Pushing an empty text adds two reports, and the check in PushCommand is the first of them.
    ASSERT_EQ(Recorder.GetCount(), 3u);
    EXPECT_EQ(Recorder.GetReports()[1],
              "_strCommand != \"\" failed\n You cannot push an empty command \nin  at line 0");
    EXPECT_EQ(m_Interpreter.GetQueuedCount(), 0u);
    // None of these texts got as far as a command receiving parameters.
    EXPECT_TRUE(m_Record.m_Params.empty());
}

TEST_F(CommandInterpreterTest, OneCommandPerUpdateInPushOrder)
{
    // An empty queue counts as success.
    EXPECT_TRUE(m_Interpreter.Update(0.0f));
    m_Interpreter.PushCommand("Echo first");
    m_Interpreter.PushCommand("Echo second");
    m_Interpreter.PushCommand("Echo third");
    EXPECT_EQ(m_Interpreter.GetQueuedCount(), 3u);
    EXPECT_TRUE(m_Record.m_Executed.empty());

    const std::vector<std::vector<std::string>> Expected = {
        {"first"}, {"first", "second"}, {"first", "second", "third"}};
    for (size_t i = 0; i < Expected.size(); ++i)
    {
        // The second command fails, and the loop shows that a failure changes only the return
        // value: that command is still notified and released, and the third runs on the next
        // update.
        m_Record.m_bResult = i != 1; // the command's result is the update's
        EXPECT_EQ(m_Interpreter.Update(0.0f), i != 1);
        EXPECT_EQ(m_Record.m_Executed, Expected[i]);
        EXPECT_EQ(m_Record.m_iOnExecuted, static_cast<int>(i + 1));
        // Released within the same update that ran it, not kept until the queue is empty.
        EXPECT_EQ(m_Record.m_iReleased, static_cast<int>(i + 1));
    }
    EXPECT_TRUE(m_Interpreter.Update(0.0f));
    EXPECT_EQ(m_Record.m_Executed.size(), 3u);
}

TEST_F(CommandInterpreterTest, CommandsMayQueueCommands)
{
    // Makes the running command use the interpreter in both ways: pushing defers a command to a
    // later update, while ExecuteCommand runs one at once, inside the outer one.
    m_Record.m_OnExecute = [this]
    {
        m_Record.m_OnExecute = nullptr;
        m_Interpreter.PushCommand("Echo later");
        EXPECT_TRUE(m_Interpreter.ExecuteCommand("Echo nested"));
    };
    m_Interpreter.PushCommand("Echo outer");
    m_Interpreter.Update(0.0f);
    // "later" was pushed before "nested" was executed, yet it is missing here because it waits in
    // the queue; the single update took only "outer" from it.
    EXPECT_EQ(m_Record.m_Executed, (std::vector<std::string>{"outer", "nested"}));
    EXPECT_EQ(m_Interpreter.GetQueuedCount(), 1u);
    m_Interpreter.Update(0.0f);
    EXPECT_EQ(m_Record.m_Executed, (std::vector<std::string>{"outer", "nested", "later"}));
}

TEST_F(CommandInterpreterTest, Registry)
{
    TestSupport::CAssertionRecorder Recorder;
    // A second factory under the same name replaces the first.
    CRecord Second;
    CRecordingFactory* pSecond = new CRecordingFactory("Echo", Second);
    // Replacing does not delete the first factory, and it makes no report either: the three
    // reports counted below come from the lookup, the removal and the null registration.
    CCommandInterpreter::AddCommandFactory(pSecond);
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pSecond);
    EXPECT_TRUE(m_Interpreter.ExecuteCommand("Echo x"));
    EXPECT_EQ(Second.m_Executed.size(), 1u);
    EXPECT_TRUE(m_Record.m_Executed.empty());
    delete m_pFactory; // replaced: its owner deletes it

    // An unknown name is reported and leaves no empty entry behind.
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Missing"), nullptr);
    // The lookup must not insert the missing name, which would leave a null factory in the
    // registry.
    EXPECT_EQ(Base::CommandsFactories().size(), 1u);
    CCommandInterpreter::RemoveCommandFactory("Missing");
    CCommandInterpreter::AddCommandFactory(nullptr);
    ASSERT_EQ(Recorder.GetCount(), 3u);
    EXPECT_EQ(
        Recorder.GetReports()[0],
        "CommandsFactories().Find(_type) != CommandsFactories().End() failed\n cannot find command "
        "factory \nin  at line 0");
    EXPECT_EQ(
        Recorder.GetReports()[1],
        "oIter != CommandsFactories().End() failed\n Trying to remove a command factory that does "
        "not exist \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[2],
              "_pFactory != NULL failed\n Try to add NULL CommandFactory \nin  at line 0");

    // Removing only unregisters, so the factory is still valid and the test deletes it at the end.
    CCommandInterpreter::RemoveCommandFactory("Echo");
    EXPECT_TRUE(Base::CommandsFactories().empty());
    EXPECT_FALSE(m_Interpreter.ExecuteCommand("Echo y"));
    delete pSecond;
}

TEST_F(CommandInterpreterTest, ReleaseHandsBackCommandsAndLeavesTheFactories)
{
    CCommandInterpreter Second;
    Second.Init();
    // Interpreters initialised side by side share one log system.
    EXPECT_EQ(Second.GetLogSystem(), m_Interpreter.GetLogSystem());
    Second.PushCommand("Echo queued");
    Second.Release();
    // Handed back unrun.
    EXPECT_EQ(m_Record.m_iReleased, 1);
    EXPECT_TRUE(m_Record.m_Executed.empty());
    // Releasing twice must be harmless. The count of 2 further down confirms it: one command from
    // this interpreter and one from the fixture's, with none handed back again.
    Second.Release();

    // Even the last interpreter leaves the factory to whoever registered it.
    m_Interpreter.PushCommand("Echo left");
    m_Interpreter.Release();
    EXPECT_EQ(m_Record.m_iReleased, 2);
    EXPECT_EQ(m_Record.m_iFactoriesDeleted, 0);
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), m_pFactory);
}

TEST_F(CommandInterpreterTest, CommandsOutlivingTheirFactory)
{
    // A subsystem that shut down first took its factory away: the queued
    // commands are still freed (the sanitizers check nothing leaks).
    m_Interpreter.PushCommand("Echo one");
    m_Interpreter.PushCommand("Echo two");
    CCommandInterpreter::RemoveCommandFactory("Echo");
    EXPECT_TRUE(m_Interpreter.Update(0.0f));
    EXPECT_EQ(m_Record.m_Executed, std::vector<std::string>{"one"});
    // The command ran and was freed, but not through the factory, which can no longer be found by
    // name.
    EXPECT_EQ(m_Record.m_iReleased, 0);
    delete m_pFactory;
    // "two" goes with the interpreter's Release.
}

TEST(CommandInterpreterIdentityTest, IsAnActor)
{
    CCommandInterpreter Interpreter;
    EXPECT_TRUE(Interpreter.IsTypeOf(CCommandInterpreter::GetStaticType()));
    EXPECT_TRUE(Interpreter.IsTypeOf(Base::CActor::GetStaticType()));
    EXPECT_TRUE(Interpreter.IsTypeOf(Base::CStateMachine::GetStaticType()));
    // An interpreter that was never initialised does not touch the count.
    Interpreter.Release();
}
// Two layers' sets, as two GUI managers register the same words; "Other"
// stands for a factory some code added by hand.
class CommandFactorySetTest : public testing::Test
{
protected:
    // Keeps the raw pointer before ownership moves into the set, so tests can compare it with the
    // registry. It is valid only until that set is released.
    CRecordingFactory* AddTo(Base::CCommandFactorySet& _Set, const char* _szName, CRecord& _Record)
    {
        auto pFactory = std::make_unique<CRecordingFactory>(_szName, _Record);
        CRecordingFactory* pRaw = pFactory.get();
        EXPECT_TRUE(_Set.Add(std::move(pFactory)));
        return pRaw;
    }
    ~CommandFactorySetTest() override
    {
        // Harmless for tests that released their sets already, since a second release finds
        // nothing.
        m_First.Release();
        m_Second.Release();
        EXPECT_TRUE(Base::CommandsFactories().empty());
    }

    // The records stand before the sets so that they are destroyed after them: a factory's
    // destructor still writes to its record.
    CRecord m_FirstRecord;
    CRecord m_SecondRecord;
    Base::CCommandFactorySet m_First;
    Base::CCommandFactorySet m_Second;
    TestSupport::CAssertionRecorder m_Reports;
};

TEST_F(CommandFactorySetTest, ReleaseTakesBackExactlyItsOwnFactories)
{
    CRecord HandRecord;
    // Lives on the stack, so nothing may ever delete it. That is why the test ends with
    // RemoveCommandFactory and not DeleteCommandFactory.
    CRecordingFactory Other("Other", HandRecord);
    CCommandInterpreter::AddCommandFactory(&Other);
    CRecordingFactory* pEcho = AddTo(m_First, "Echo", m_FirstRecord);
    AddTo(m_First, "Load", m_FirstRecord);
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pEcho);
    EXPECT_TRUE(m_First.Contains("Load"));
    EXPECT_TRUE(Base::CCommandFactorySet::IsOwned(pEcho));
    EXPECT_FALSE(Base::CCommandFactorySet::IsOwned(&Other));

    m_First.Release();
    EXPECT_EQ(m_FirstRecord.m_iFactoriesDeleted, 2);
    EXPECT_EQ(m_First.GetCount(), 0u);
    // Only "Other" is left, as "Echo" and "Load" belonged to the set.
    EXPECT_EQ(Base::CommandsFactories().size(), 1u);
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Other"), &Other);
    m_First.Release(); // a second release finds nothing
    EXPECT_EQ(m_FirstRecord.m_iFactoriesDeleted, 2);
    CCommandInterpreter::RemoveCommandFactory("Other");
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Both sets register "Echo", and the most recent one answers lookups. Releasing it brings the
// earlier factory back; releasing the earlier one first must leave the later in place and not
// bring back a deleted factory afterwards.
TEST_F(CommandFactorySetTest, ALaterSetHidesAnEarlierOneUntilItIsReleased)
{
    struct Case
    {
        const char* m_szLabel;
        bool m_bLaterGoesFirst;
    };
    for (const Case& c : {Case{"later released first", true}, Case{"earlier released first", false}})
    {
        SCOPED_TRACE(c.m_szLabel);
        // The fixture is shared by both rounds, so the deletion counts have to start from zero
        // again.
        m_FirstRecord = CRecord();
        m_SecondRecord = CRecord();
        CRecordingFactory* pEarlier = AddTo(m_First, "Echo", m_FirstRecord);
        CRecordingFactory* pLater = AddTo(m_Second, "Echo", m_SecondRecord);
        EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pLater);
        if (c.m_bLaterGoesFirst)
        {
            m_Second.Release();
            EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pEarlier);
        }
        else
        {
            m_First.Release();
            EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pLater);
        }
        // One of these sets was released above; the deletion counts of 1 show that its factory is
        // not freed again.
        m_First.Release();
        m_Second.Release();
        EXPECT_TRUE(Base::CommandsFactories().empty());
        EXPECT_EQ(m_FirstRecord.m_iFactoriesDeleted, 1);
        EXPECT_EQ(m_SecondRecord.m_iFactoriesDeleted, 1);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(CommandFactorySetTest, BadRegistrationsAreReportedAndNeverFreedTwice)
{
    EXPECT_FALSE(m_First.Add(nullptr));
    EXPECT_TRUE(m_Reports.Contains("Try to add NULL CommandFactory"));

    CRecordingFactory* pEcho = AddTo(m_First, "Echo", m_FirstRecord);
    m_Reports.Clear();
    // Ownership has passed to Add even though it refuses, so the rejected factory is destroyed
    // there, as the count of 1 confirms, and the registered one keeps answering.
    EXPECT_FALSE(m_First.Add(std::make_unique<CRecordingFactory>("Echo", m_SecondRecord)));
    EXPECT_TRUE(m_Reports.Contains("This layer registered a command factory of that name already"));
    EXPECT_EQ(m_SecondRecord.m_iFactoriesDeleted, 1);
    EXPECT_EQ(CCommandInterpreter::GetCommandFactory("Echo"), pEcho);

    // Deleting by name what a set owns only takes it out of the registry.
    m_Reports.Clear();
    CCommandInterpreter::DeleteCommandFactory("Echo");
    EXPECT_TRUE(m_Reports.Contains("This command factory belongs to a layer"));
    EXPECT_EQ(m_FirstRecord.m_iFactoriesDeleted, 0);
    EXPECT_TRUE(Base::CommandsFactories().empty());
    // The set still owns the factory after it left the registry, and frees it once, here.
    m_First.Release();
    EXPECT_EQ(m_FirstRecord.m_iFactoriesDeleted, 1);
}

TEST_F(CommandFactorySetTest, QueuedCommandsOutliveTheirSet)
{
    AddTo(m_First, "Echo", m_FirstRecord);
    CCommandInterpreter Interpreter;
    Interpreter.Init();
    Interpreter.PushCommand("Echo later");
    // Frees the factory while its command is still queued; the command writes only to the record,
    // which belongs to the fixture.
    m_First.Release();
    // Run and deleted without its factory (the sanitizers check the rest).
    EXPECT_TRUE(Interpreter.Update(0.0f));
    EXPECT_EQ(m_FirstRecord.m_Executed, std::vector<std::string>{"later"});
    Interpreter.Release();
}
} // namespace
