// Scripts that never end or grow a text without end: each call the engine
// makes ends as a script exception within the time budget, a text stops at
// its cap, memory and objects at theirs, and the next call runs as usual.
// Bad settings keep the defaults.
#include <algorithm>
#include <gtest/gtest.h>

#include <ctime>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Event.h"
#include "base/Timer.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/EngineScriptApi.h"
#include "scripting/ExecuteContext.h"
#include "scripting/ScriptLimits.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::CLogLines;
using ScriptFixture::Records;

namespace
{
using PlainSig = void();

class CTicker
{
public:
    void RegisterToEventTick(Scripting::CAngelScriptSubscriber<PlainSig>* _p) { m_Subscriptions.Subscribe(m_Tick, _p); }
    Base::CEvent<PlainSig> m_Tick;
    // Last, so it leaves the event before it goes.
    Scripting::CScriptSubscriptions m_Subscriptions;
};

// Short limits so a runaway script ends quickly; the defaults come back after.
constexpr int64_t kBudget = 300;
constexpr int64_t kCap = 1 << 20;
// Scheduling on a loaded machine under the sanitizers, on top of the budget.
constexpr int64_t kSlack = 1500;

class ScriptLimitsTest : public ScriptFixture::CScriptTest
{
protected:
    void SetUp() override
    {
        CScriptTest::SetUp();
        ASSERT_TRUE(Scripting::SetTimeBudget(kBudget));
        ASSERT_TRUE(Scripting::SetTextCap(kCap));
    }
    void TearDown() override
    {
        m_pTicker.reset();
        Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget);
        Scripting::SetTextCap(Scripting::kDefaultTextCap);
        CScriptTest::TearDown();
    }
    void RegisterScriptApi() override
    {
        Scripting::CAngelScriptCompiler* pCompiler = m_pCompiler.get();
        {
            TestSupport::CAssertionRecorder Quiet;
            Scripting::RegisterEngineScriptAPI(pCompiler);
        }
        ScriptFixture::RegisterRecordFunctions(pCompiler);
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<PlainSig>::RegisterEvent(pCompiler, "void TickEvent()",
                                                                                "CTickEventHandler"));
        Scripting::CAngelScriptClass<CTicker>(pCompiler, "CTicker")
            .RegisterRefType()
            .Method("void RegisterToEventTick(CTickEventHandler@+)", &CTicker::RegisterToEventTick);
        m_pTicker = std::make_unique<CTicker>();
        EXPECT_TRUE(Scripting::RegisterGlobalProperty(pCompiler, "CTicker Ticker", m_pTicker.get()));
    }

    static int64_t ThreadMilliseconds()
    {
        timespec Now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
        return static_cast<int64_t>(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000;
    }

    // Runs _Call, whose script call must fail alone: reported, its owner
    // told, the program going on; answers how long its thread worked.
    template <class F>
    int64_t EndsAsScriptException(F _Call, const char* _szException)
    {
        TestSupport::CFatalThrows Fatal;
        TestSupport::CAssertionRecorder Reports;
        CLogLines Log;
        std::vector<std::string> Told;
        const Scripting::ScriptFailureListener Previous = Scripting::SetScriptFailureListener(
            [&Told](const Scripting::SScriptFailure& _Failure) { Told.push_back(_Failure.m_strWhat); });
        // The budget is of the time the thread works: measured the same way,
        // a loaded machine that holds the thread up changes nothing here.
        const int64_t Start = ThreadMilliseconds();
        EXPECT_NO_THROW(_Call());
        const int64_t Elapsed = ThreadMilliseconds() - Start;
        Scripting::SetScriptFailureListener(Previous);
        EXPECT_TRUE(Log.Contains(std::string("An exception occurred in the script\n") + _szException));
        EXPECT_TRUE(Log.Contains("Call Stack"));
        EXPECT_NE(std::find(Told.begin(), Told.end(), std::string(_szException)), Told.end());
        return Elapsed;
    }

    // The count the script recorded last, which tells how far it got before
    // a limit stopped it, within [_Least, _Most].
    static void ExpectLastCountWithin(int _Least, int _Most)
    {
        ASSERT_FALSE(Records().empty());
        const int iCount = std::stoi(Records().back());
        EXPECT_GE(iCount, _Least);
        EXPECT_LE(iCount, _Most);
    }

    std::unique_ptr<CTicker> m_pTicker;
};

const char* const kOverBudget = "Script ran past its time budget (300 ms)";

// The game's timer may stand still (a test harness, a replay): the budget
// is the player's wait and still ends an endless loop.
void StillTimer(uint64_t* _pCounter, uint64_t* _pFrequency)
{
    *_pCounter = 1000000;
    *_pFrequency = 1000000;
}

TEST_F(ScriptLimitsTest, TheBudgetHoldsWhileTheGamesTimerStandsStill)
{
    Scripting::CAngelScriptProgram* pProgram = Compile("void main()\n{\n    while (true) {}\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    const Base::TimerCounterSource pPrevious = Base::SetTimerCounterSource(&StillTimer);
    EndsAsScriptException([&] { pProgram->Execute({}); }, kOverBudget);
    Base::SetTimerCounterSource(pPrevious);
}

// A script held up by the machine (a loaded machine, the sanitizers, a
// slow disk under a load it asked for) has not spent the player's patience:
// the budget counts the time the script's thread works, not the time it
// waits.
void Nap(int64_t _Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(_Milliseconds));
}

TEST_F(ScriptLimitsTest, TimeTheScriptsThreadWaitsIsNotSpentFromTheBudget)
{
    ASSERT_TRUE(Scripting::RegisterGlobalFunction(&Compiler(), "void Nap(int64)", &Nap));
    // Enough statements after the nap that the clock is read again.
    Scripting::CAngelScriptProgram* pProgram =
        Compile("void main()\n{\n    Nap(" + std::to_string(2 * kBudget) +
                ");\n    int n = 0;\n    for (int i = 0; i < 1000; ++i)\n        n += i;\n    Record(\"woke\");\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    EXPECT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(Records(), std::vector<std::string>{"woke"});
}

TEST_F(ScriptLimitsTest, EndlessLoopsInAnEntryPointEndWithinTheBudgetAndTheNextCallRuns)
{
    // Loops without a call inside, with one, and without a body.
    const char* const Loops[] = {
        "while (true) {}",
        "for (;;) { Spin(); }",
        "do { int n = 1; n++; } while (true);",
    };
    for (const char* szLoop : Loops)
    {
        Scripting::CAngelScriptProgram* pProgram = Compile(std::string("void Spin() {}\nvoid Done() { Record(\"done\"); }\n"
                                                                       "void main()\n{\n") +
                                                           szLoop + "\n}\n");
        ASSERT_TRUE(pProgram->IsCompiled()) << szLoop;
        CLogLines Log;
        const int64_t Elapsed = EndsAsScriptException([&] { pProgram->Execute({}); }, kOverBudget);
        // The two clocks round apart by a millisecond or so.
        EXPECT_GE(Elapsed, kBudget - 5) << szLoop;
        EXPECT_LT(Elapsed, kBudget + kSlack) << szLoop;
        EXPECT_TRUE(Log.Contains("file: Main.zrass")) << szLoop;
        EXPECT_TRUE(Log.Contains("Main.zrass(5) : void main()")) << szLoop;
        // The budget is per call: the next one starts with all of it.
        Records().clear();
        pProgram->SetEntryPoint("Done");
        EXPECT_TRUE(pProgram->Execute({})) << szLoop;
        EXPECT_EQ(Records(), std::vector<std::string>{"done"});
        Release(pProgram);
        m_Programs.clear();
    }
}

TEST_F(ScriptLimitsTest, EndlessLoopInAnEventHandlerEndsWithinTheBudgetAndLaterEventsRun)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class Listener : IEventHandler
{
    CTickEventHandler@ tick;
    int ticks = 0;
    Listener()
    {
        @tick = CTickEventHandler();
        tick.SetCallback(this, TickEvent(this.OnTick));
    }
    void OnTick()
    {
        ++ticks;
        RecordInt(ticks);
        while (ticks == 1) {}
    }
}
Listener@ g_Listener;
void main() { @g_Listener = Listener(); Ticker.RegisterToEventTick(g_Listener.tick); }
)");
    ASSERT_TRUE(pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    CLogLines Log;
    const int64_t Elapsed = EndsAsScriptException([&] { m_pTicker->m_Tick.Call(); }, kOverBudget);
    EXPECT_LT(Elapsed, kBudget + kSlack);
    EXPECT_TRUE(Log.Contains("void Listener::OnTick()"));
    m_pTicker->m_Tick.Call();
    EXPECT_EQ(Records(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(ScriptLimitsTest, EndlessLoopInAnInitialiserEndsWithinTheBudgetAndTheBuildFails)
{
    CLogLines Log;
    // The thread's own time, as the budget counts it: a loaded machine that
    // holds the thread up changes nothing here.
    const int64_t Start = ThreadMilliseconds();
    Scripting::CAngelScriptProgram* pProgram =
        Compile("int Forever()\n{\n    while (true) {}\n    return 1;\n}\nint g_Value = Forever();\nvoid main() {}\n");
    const int64_t Elapsed = ThreadMilliseconds() - Start;
    // A script exception in an initialiser fails the build: so does this one.
    EXPECT_FALSE(pProgram->IsCompiled());
    EXPECT_TRUE(m_Messages.Contains("Failed to initialize global variable 'g_Value'"));
    EXPECT_LT(Elapsed, kBudget + kSlack);
    EXPECT_TRUE(Log.Contains(std::string("An exception occurred in the script\n") + kOverBudget));
    EXPECT_TRUE(Log.Contains("Main.zrass(3) : int Forever()"));
    Release(pProgram);
    m_Programs.clear();
    // So does a constructor the engine runs for the program.
    pProgram = Compile("class Stuck { Stuck() { while (true) {} } }\nvoid main() { Record(\"ran\"); }\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    EXPECT_EQ(pProgram->CreateObject("Stuck"), nullptr);
    EXPECT_EQ(Log.Count(std::string("An exception occurred in the script\n") + kOverBudget), 2u);
    ASSERT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(Records(), std::vector<std::string>{"ran"});
}

TEST_F(ScriptLimitsTest, GrowingTextStopsAtTheCapWithAScriptException)
{
    // Rewriting a megabyte takes a while under the sanitizers: the cap, not
    // the clock, must stop these.
    ASSERT_TRUE(Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget));
    const char* const Growths[] = {
        "text += text;",
        "text = text + text;",
        "text.ReplaceAll(\"a\", \"bb\"); text.ReplaceAll(\"b\", \"aa\");",
    };
    for (const char* szGrowth : Growths)
    {
        Scripting::CAngelScriptProgram* pProgram =
            Compile(std::string("void main()\n{\n    CString text = \"a\";\n    while (true)\n    {\n"
                                "        RecordInt(text.GetLength());\n        ") +
                    szGrowth + "\n    }\n}\n");
        ASSERT_TRUE(pProgram->IsCompiled()) << szGrowth;
        Records().clear();
        EndsAsScriptException([&] { pProgram->Execute({}); }, "Text longer than the script text cap (1048576 bytes)");
        // Growing by powers of two from one byte: the last text within the cap
        // is the cap.
        ASSERT_FALSE(Records().empty());
        EXPECT_EQ(Records().back(), std::to_string(kCap)) << szGrowth;
        Release(pProgram);
        m_Programs.clear();
    }
}

TEST_F(ScriptLimitsTest, ManyTextsHeldByScriptObjectsStopAtTheMemoryCap)
{
    // Every text stays under its own cap; only their sum can take the
    // machine. The clock must not be what stops it, also on a machine so
    // busy that the default budget would run out first.
    ASSERT_TRUE(Scripting::SetTimeBudget(10 * 60 * 1000));
    constexpr int64_t kMemoryCap = 64 << 20;
    ASSERT_TRUE(Scripting::SetMemoryCap(kMemoryCap));
    Scripting::CAngelScriptProgram* pProgram = Compile(
        "class Node\n{\n    Node@ next;\n    CString text;\n}\n"
        "void main()\n{\n    CString chunk = \"a\";\n"
        "    while (chunk.GetLength() < 262144)\n        chunk += chunk;\n"
        "    Node@ head = null;\n    int count = 0;\n    while (true)\n    {\n"
        "        Node@ node = Node();\n        node.text = chunk + \"b\";\n"
        "        @node.next = head;\n        @head = node;\n        count++;\n"
        "        RecordInt(count);\n    }\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    Records().clear();
    EndsAsScriptException([&] { pProgram->Execute({}); }, "Script grew the memory past its cap (67108864 bytes)");
    // A quarter of a megabyte a node: the cap, give or take what a
    // millisecond between two looks at the heap lets through.
    ExpectLastCountWithin(200, 1024);
    Release(pProgram);
    m_Programs.clear();
    EXPECT_TRUE(Scripting::SetMemoryCap(Scripting::kDefaultMemoryCap));
    EXPECT_TRUE(Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget));
}

TEST_F(ScriptLimitsTest, ManyObjectsStopAtTheObjectCap)
{
    // Objects this small fit the memory cap many times over; without a cap
    // of their own, a million of one class end the process inside the
    // script engine.
    ASSERT_TRUE(Scripting::SetTimeBudget(10 * 60 * 1000));
    Scripting::CAngelScriptProgram* pProgram = Compile(
        "class Node\n{\n    Node@ next;\n}\n"
        "void main()\n{\n    Node@ head = null;\n    int count = 0;\n    while (true)\n    {\n"
        "        Node@ node = Node();\n        @node.next = head;\n        @head = node;\n        count++;\n"
        "        RecordInt(count);\n    }\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    // The engine's own parts count as well: the cap is set this far above
    // what it holds now.
    const int64_t Cap = Scripting::GetScriptObjectCount() + 20000;
    ASSERT_TRUE(Scripting::SetObjectCap(Cap));
    Records().clear();
    EndsAsScriptException([&] { pProgram->Execute({}); },
                          ("Scripts hold more objects than the script object cap (" + std::to_string(Cap) + ")").c_str());
    // A node is a block or two (its object and the collector's record of
    // it): the cap, not the clock, stopped the loop.
    ExpectLastCountWithin(9900, 20000);
    // The stopped run is not handed back (the game ends at a script
    // exception): its nodes go when the fixture releases the engine.
    EXPECT_TRUE(Scripting::SetObjectCap(Scripting::kDefaultObjectCap));
    EXPECT_TRUE(Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget));
}

TEST_F(ScriptLimitsTest, ManyHoldersOfOneObjectStopBeforeTheEngineCannotCountThem)
{
    // Few objects, each with many handles to one shared object: the objects
    // stay far below their cap, while the shared object's holders would
    // reach the count at which the script engine ends the process.
    ASSERT_TRUE(Scripting::SetTimeBudget(10 * 60 * 1000));
    std::string strHandles;
    std::string strSets;
    for (int i = 0; i < 16; ++i)
    {
        strHandles += "    Shared@ h" + std::to_string(i) + ";\n";
        strSets += "        @holder.h" + std::to_string(i) + " = shared;\n";
    }
    Scripting::CAngelScriptProgram* pProgram = Compile(
        "class Shared\n{\n}\nclass Holder\n{\n    Holder@ next;\n" + strHandles +
        "}\nvoid main()\n{\n    Shared shared;\n    Holder@ head = null;\n    int count = 0;\n"
        "    while (count < 62500)\n    {\n        Holder holder;\n" + strSets +
        "        @holder.next = head;\n        @head = holder;\n        count++;\n        RecordInt(count);\n    }\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    Records().clear();
    CLogLines Log;
    EndsAsScriptException([&] { pProgram->Execute({}); },
                          "Scripts hold more handles than the script engine can count (900000)");
    EXPECT_TRUE(Log.Contains("file: Main.zrass"));
    // Stopped by the handles, while the objects were well below their cap.
    ExpectLastCountWithin(1, 62499);
    EXPECT_LT(Scripting::GetScriptObjectCount(), Scripting::kDefaultObjectCap / 2);
    EXPECT_TRUE(Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget));
}

TEST_F(ScriptLimitsTest, MemoryKeptCallAfterCallStopsAtTheTotalCap)
{
    // Each call keeps a megabyte more, far within the cap of one call; the
    // calls come as frames do, a little apart.
    constexpr int64_t kTotalCap = 32 << 20;
    ASSERT_TRUE(Scripting::SetTotalMemoryCap(kTotalCap));
    Scripting::MarkMemoryBaseline();
    Scripting::CAngelScriptProgram* pProgram = Compile(
        "class Kept\n{\n    Kept@ next;\n    CString text;\n}\nKept@ g_Head;\nint g_Count = 0;\n"
        "void main()\n{\n    CString chunk = \"a\";\n    while (chunk.GetLength() < 524288)\n        chunk += chunk;\n"
        "    Kept kept;\n    kept.text = chunk + chunk;\n    @kept.next = g_Head;\n    @g_Head = kept;\n"
        "    g_Count++;\n    RecordInt(g_Count);\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    Records().clear();
    CLogLines Log;
    EndsAsScriptException(
        [&] {
            for (int i = 0; i < 200; ++i)
            {
                pProgram->Execute({});
                std::this_thread::sleep_for(std::chrono::milliseconds(12));
            }
        },
        "Scripts grew the memory past the total cap (33554432 bytes)");
    EXPECT_TRUE(Log.Contains("file: Main.zrass"));
    // A megabyte a call: the cap, give or take a call or two and what the
    // heap did besides.
    ExpectLastCountWithin(16, 48);
    Release(pProgram);
    m_Programs.clear();
    EXPECT_TRUE(Scripting::SetTotalMemoryCap(Scripting::kDefaultTotalMemoryCap));
}

TEST(ScriptLimits, ZeroOrNegativeSettingsAreRefusedAndTheDefaultsKept)
{
    struct SCase
    {
        const char* m_szValue;
        int64_t m_Expected;
    };
    const SCase Cases[] = {
        {"0", Scripting::kDefaultTimeBudget}, {"-20", Scripting::kDefaultTimeBudget},
        {"abc", Scripting::kDefaultTimeBudget}, {"12ms", Scripting::kDefaultTimeBudget},
        {"", Scripting::kDefaultTimeBudget},   {"250", 250},
    };
    for (const SCase& Case : Cases)
    {
        TestSupport::CScopedEnvironment Budget("OSTRAVEL_SCRIPT_TIME_BUDGET", Case.m_szValue);
        TestSupport::CScopedEnvironment Cap("OSTRAVEL_SCRIPT_TEXT_CAP", Case.m_szValue);
        TestSupport::CScopedEnvironment Memory("OSTRAVEL_SCRIPT_MEMORY_CAP", Case.m_szValue);
        TestSupport::CScopedEnvironment Objects("OSTRAVEL_SCRIPT_OBJECT_CAP", Case.m_szValue);
        TestSupport::CScopedEnvironment Total("OSTRAVEL_SCRIPT_TOTAL_MEMORY_CAP", Case.m_szValue);
        CLogLines Log;
        Scripting::ReadLimitSettings();
        EXPECT_EQ(Scripting::GetTimeBudget(), Case.m_Expected) << Case.m_szValue;
        EXPECT_EQ(Scripting::GetTextCap(), Case.m_Expected == 250 ? 250 : Scripting::kDefaultTextCap)
            << Case.m_szValue;
        EXPECT_EQ(Log.Contains("Refused script time budget"), Case.m_Expected != 250) << Case.m_szValue;
        EXPECT_EQ(Log.Contains("Refused script text cap"), Case.m_Expected != 250) << Case.m_szValue;
        EXPECT_EQ(Scripting::GetMemoryCap(), Case.m_Expected == 250 ? 250 : Scripting::kDefaultMemoryCap)
            << Case.m_szValue;
        EXPECT_EQ(Log.Contains("Refused script memory cap"), Case.m_Expected != 250) << Case.m_szValue;
        EXPECT_EQ(Scripting::GetObjectCap(), Case.m_Expected == 250 ? 250 : Scripting::kDefaultObjectCap)
            << Case.m_szValue;
        EXPECT_EQ(Log.Contains("Refused script object cap"), Case.m_Expected != 250) << Case.m_szValue;
        EXPECT_EQ(Scripting::GetTotalMemoryCap(), Case.m_Expected == 250 ? 250 : Scripting::kDefaultTotalMemoryCap)
            << Case.m_szValue;
        EXPECT_EQ(Log.Contains("Refused script total memory cap"), Case.m_Expected != 250) << Case.m_szValue;
    }
    // Set in code, a bad value leaves the one in force.
    CLogLines Log;
    EXPECT_FALSE(Scripting::SetTimeBudget(0));
    EXPECT_FALSE(Scripting::SetTimeBudget(-1));
    EXPECT_FALSE(Scripting::SetTextCap(0));
    EXPECT_FALSE(Scripting::SetMemoryCap(-5));
    EXPECT_FALSE(Scripting::SetObjectCap(0));
    EXPECT_EQ(Scripting::GetTimeBudget(), 250);
    EXPECT_EQ(Scripting::GetTextCap(), 250);
    EXPECT_EQ(Scripting::GetMemoryCap(), 250);
    EXPECT_EQ(Scripting::GetObjectCap(), 250);
    EXPECT_EQ(Log.Count("Refused"), 5u);
    EXPECT_TRUE(Scripting::SetTimeBudget(Scripting::kDefaultTimeBudget));
    EXPECT_TRUE(Scripting::SetTextCap(Scripting::kDefaultTextCap));
    EXPECT_TRUE(Scripting::SetMemoryCap(Scripting::kDefaultMemoryCap));
    EXPECT_TRUE(Scripting::SetObjectCap(Scripting::kDefaultObjectCap));
    EXPECT_TRUE(Scripting::SetTotalMemoryCap(Scripting::kDefaultTotalMemoryCap));
}
} // namespace
