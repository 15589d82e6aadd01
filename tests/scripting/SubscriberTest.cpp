/*
 * Tests how scripts subscribe their functions and methods to events of program objects. A script
 * makes a handler object, binds a function to it with SetCallback and passes it to the global
 * Emitter, whose CScriptSubscriptions ties it to a CEvent; the test then fires that event from C++
 * and reads Records() to see which handlers ran, in what order and with which arguments. Lifetime
 * is the other theme: subscriptions, script handles and the garbage collector share ownership of
 * handlers by reference counts. The emitter therefore has to go before the compiler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Event.h"
#include "scripting/AngelScriptSubscriber.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::CLogLines;
using ScriptFixture::CThing;
using ScriptFixture::Records;

namespace
{
// One byte wide in the program, unlike the script's enumeration; the values match those SetUp
// registers as Colour.
enum class EColour : uint8_t
{
    Red = 1,
    Blue = 7,
};

using ThingSig = void(CThing*, unsigned int);
using KeySig = bool(const Base::CString&, unsigned char);
using AskSig = bool(const Base::CString&);
using PlainSig = void();
using ColourSig = void(EColour);

// A program object whose events scripts subscribe to.
class CEmitter
{
public:
    // Handlers go through m_Subscriptions and not straight to the event, so that the subscription
    // keeps a handler alive after the script drops it, and Clear can let all of them go at once.
    void RegisterToEventThing(Scripting::CAngelScriptSubscriber<ThingSig>* _p) { m_Subscriptions.Subscribe(m_Thing, _p); }
    void UnregisterFromEventThing(Scripting::CAngelScriptSubscriber<ThingSig>* _p) { m_Subscriptions.Unsubscribe(m_Thing, _p); }
    void RegisterToEventKey(Scripting::CAngelScriptSubscriber<KeySig>* _p) { m_Subscriptions.Subscribe(m_Key, _p); }
    void RegisterToEventStyle(Scripting::CAngelScriptSubscriber<PlainSig>* _p) { m_Subscriptions.Subscribe(m_Style, _p); }
    void RegisterToEventFade(Scripting::CAngelScriptSubscriber<PlainSig>* _p) { m_Subscriptions.Subscribe(m_Fade, _p); }
    void RegisterToEventColour(Scripting::CAngelScriptSubscriber<ColourSig>* _p) { m_Subscriptions.Subscribe(m_Colour, _p); }

    Base::CEvent<ThingSig> m_Thing;
    Base::CEvent<KeySig> m_Key;
    Base::CEvent<PlainSig> m_Style;
    Base::CEvent<PlainSig> m_Fade;
    Base::CEvent<ColourSig> m_Colour;
    // Last, so it leaves the events before they go.
    Scripting::CScriptSubscriptions m_Subscriptions;
};

class ScriptSubscriberTest : public ScriptFixture::CScriptTest
{
protected:
    void SetUp() override
    {
        CScriptTest::SetUp();
        Scripting::CAngelScriptCompiler* pCompiler = &Compiler();
        Scripting::CAngelScriptEnum(pCompiler, "Colour").AddValue("Red", 1).AddValue("Blue", 7);
        // The callback type and the handler type are tied by name: "CThingEventHandler" without
        // its leading C and trailing Handler gives "ThingEvent", the type its SetCallback takes.
        // Names that do not pair up leave the handler without SetCallback.
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<ThingSig>::RegisterEvent(pCompiler, "void ThingEvent(CThing@, uint)",
                                                                                "CThingEventHandler"));
        // The script declaration has a third parameter, a bool, that KeySig does not pass; scripts
        // see it as false. The void return also differs from KeySig's bool.
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<KeySig>::RegisterEvent(
            pCompiler, "void KeyEvent (const CString&in, uint8, bool)", "CKeyEventHandler"));
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<AskSig>::RegisterEvent(pCompiler, "bool AskEvent(const CString&in)",
                                                                              "CAskEventHandler"));
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<PlainSig>::RegisterEvent(pCompiler, "void StyleLoadedEvent ()",
                                                                                "CStyleLoadedEventHandler"));
        EXPECT_TRUE(Scripting::CAngelScriptSubscriber<PlainSig>::RegisterEvent(pCompiler, "void FadeEvent ()",
                                                                                "CFadeEventHandler"));
        // The colour event is registered ahead of the method whose declaration names its handler.
        // In these declarations "@+" makes the engine release the passed handle after the call, so
        // the emitter's methods need not do so.
        Scripting::CAngelScriptClass<CEmitter>(pCompiler, "CEmitter")
            .RegisterRefType()
            .Event<ColourSig>("void ColourEvent(Colour)", "CColourEventHandler")
            .Method("void RegisterToEventThing(CThingEventHandler@+)", &CEmitter::RegisterToEventThing)
            .Method("void UnregisterFromEventThing(CThingEventHandler@+)", &CEmitter::UnregisterFromEventThing)
            .Method("void RegisterToEventKey(CKeyEventHandler@+)", &CEmitter::RegisterToEventKey)
            .Method("void RegisterToEventStyle(CStyleLoadedEventHandler@+)", &CEmitter::RegisterToEventStyle)
            .Method("void RegisterToEventFade(CFadeEventHandler@+)", &CEmitter::RegisterToEventFade)
            .Method("void RegisterToEventColour(CColourEventHandler@+)", &CEmitter::RegisterToEventColour);
        m_pEmitter = std::make_unique<CEmitter>();
        // Registered by address, so the emitter has to exist by now and must not be replaced while
        // scripts can still reach it.
        EXPECT_TRUE(Scripting::RegisterGlobalProperty(pCompiler, "CEmitter Emitter", m_pEmitter.get()));
    }
    void TearDown() override
    {
        // The subscriptions hold script objects: they go before the engine.
        m_pEmitter.reset();
        CScriptTest::TearDown();
    }

    // Compiles the source and runs one entry point. The program is returned so that a test can run
    // another function of it later: script globals keep their values between runs, which is how
    // Stop or Unsubscribe finds the handlers that main stored.
    Scripting::CAngelScriptProgram* Run(const std::string& _strSource, const char* _szEntry = "main")
    {
        Scripting::CAngelScriptProgram* pProgram = Compile(_strSource);
        EXPECT_TRUE(pProgram->IsCompiled());
        pProgram->SetEntryPoint(_szEntry);
        EXPECT_TRUE(pProgram->Execute({}));
        return pProgram;
    }

    std::unique_ptr<CEmitter> m_pEmitter;
};

// A Listener holds its handler, and the handler's callback holds the Listener. Reference counts
// alone never free such a ring; it takes the garbage collector or one side letting go.
const char* const kListener = R"(
class Listener : IEventHandler
{
    CThingEventHandler@ thing;
    CString name;
    Listener(const CString&in n)
    {
        name = n;
        @thing = CThingEventHandler();
        thing.SetCallback(this, ThingEvent(this.OnThing));
    }
    void OnThing(CThing@ t, uint count) { Record(name); RecordInt(t.GetValue()); RecordInt(count); }
}
void OnAny(CThing@ t, uint count) { Record("global"); }
)";

TEST_F(ScriptSubscriberTest, HandlersGetTheArgumentsInSubscriptionOrderUntilUnsubscribed)
{
    // b is made first but a is subscribed first, so the expected order a, b shows that
    // subscription decides and not creation.
    Scripting::CAngelScriptProgram* pProgram = Run(std::string(kListener) + R"(
Listener@ a; Listener@ b;
void main()
{
    @b = Listener("b"); @a = Listener("a");
    Emitter.RegisterToEventThing(a.thing); Emitter.RegisterToEventThing(b.thing);
}
void Stop() { Emitter.UnregisterFromEventThing(a.thing); Emitter.UnregisterFromEventThing(b.thing); }
void OnColour(Colour c) { RecordInt(c); }
CColourEventHandler@ colour;
void Colours() { @colour = CColourEventHandler(); colour.SetCallback(null, ColourEvent(OnColour)); Emitter.RegisterToEventColour(colour); }
)");
    CThing Thing(42);
    m_pEmitter->m_Thing.Call(&Thing, 7u);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "42", "7", "b", "42", "7"}));
    Records().clear();
    pProgram->SetEntryPoint("Stop");
    EXPECT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(m_pEmitter->m_Subscriptions.GetCount(), 0u);
    m_pEmitter->m_Thing.Call(&Thing, 8u);
    EXPECT_TRUE(Records().empty());

    pProgram->SetEntryPoint("Colours");
    EXPECT_TRUE(pProgram->Execute({}));
    m_pEmitter->m_Colour.Call(EColour::Blue);
    EXPECT_EQ(Records(), std::vector<std::string>{"7"});
}

// A script may take many handlers off one event one call at a time, from
// the last: each goes without a look over the others, and the rest are
// still called in the order they came.
TEST_F(ScriptSubscriberTest, ManyHandlersUnsubscribedOneByOneCostEachItsOwn)
{
    constexpr int kCount = 2000;
    // Subscribes nodes 0 to 1999 in that order and chains them from the newest back, so
    // Unsubscribe starts at the end of the subscriptions. Node 1999 is subscribed a second time,
    // which makes 2001 entries.
    Scripting::CAngelScriptProgram* pProgram = Run(R"(
class CNode : IEventHandler
{
    int i;
    CThingEventHandler@ h;
    CNode@ next;
    void On(CThing@ t, uint c) { RecordInt(i); }
}
// The last made first.
CNode@ g_Last;
void main()
{
    for (int i = 0; i < )" + std::to_string(kCount) + R"(; ++i)
    {
        CNode n;
        n.i = i;
        @n.h = CThingEventHandler();
        n.h.SetCallback(n, ThingEvent(n.On));
        Emitter.RegisterToEventThing(n.h);
        @n.next = g_Last;
        @g_Last = n;
    }
    // Once more, to be taken off once: the first of the two goes.
    Emitter.RegisterToEventThing(g_Last.h);
}
void Unsubscribe()
{
    for (CNode@ n = g_Last; n !is null; @n = n.next)
        if (n.i % 3 != 0)
            Emitter.UnregisterFromEventThing(n.h);
}
)");
    const uint64_t uVisitedBefore = m_pEmitter->m_Subscriptions.GetEntriesVisited();
    pProgram->SetEntryPoint("Unsubscribe");
    ASSERT_TRUE(pProgram->Execute({}));
    // About 1333 handlers are taken off. Searching from the front for each would visit over a
    // million entries, far above this limit of 16000.
    EXPECT_LE(m_pEmitter->m_Subscriptions.GetEntriesVisited() - uVisitedBefore, uint64_t(8 * kCount));
    // The multiples of 3 stay: 0, 3, up to 1998 makes (2000 + 2) / 3 = 667. The extra one is node
    // 1999, which is no multiple of 3 but was subscribed twice and taken off once.
    const size_t uKept = (kCount + 2) / 3;
    ASSERT_EQ(m_pEmitter->m_Subscriptions.GetCount(), uKept + 1);
    CThing Thing(1);
    m_pEmitter->m_Thing.Call(&Thing, 1u);
    std::vector<std::string> Expected;
    for (int i = 0; i < kCount; i += 3)
        Expected.push_back(std::to_string(i));
    // It comes last because the later of its two subscriptions is the one left.
    Expected.push_back(std::to_string(kCount - 1));
    EXPECT_EQ(Records(), Expected);
    // Takes off the remaining entry of node 1999; the handlers that are already gone change
    // nothing.
    pProgram->SetEntryPoint("Unsubscribe");
    ASSERT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(m_pEmitter->m_Subscriptions.GetCount(), uKept);
    m_pEmitter->m_Subscriptions.Clear();
    EXPECT_EQ(m_pEmitter->m_Subscriptions.GetCount(), 0u);
}

TEST_F(ScriptSubscriberTest, HandlerThatUnsubscribesItselfWhileCalledIsSafe)
{
    Scripting::CAngelScriptProgram* pProgram = Run(R"(
class Once : IEventHandler
{
    CThingEventHandler@ h;
    Once() { @h = CThingEventHandler(); h.SetCallback(this, ThingEvent(this.On)); Emitter.RegisterToEventThing(h); }
    void On(CThing@ t, uint c) { Record("once"); Emitter.UnregisterFromEventThing(h); @h = null; }
}
void main() { Once(); }
)");
    // The script kept no handle: only the subscription keeps the pair alive.
    pProgram->GarbageCollect();
    CThing Thing(1);
    // During this call the handler removes its own subscription and clears the script's handle to
    // itself, so it has to stay alive until the callback returns. The second call then finds no
    // one to tell.
    m_pEmitter->m_Thing.Call(&Thing, 1u);
    m_pEmitter->m_Thing.Call(&Thing, 2u);
    EXPECT_EQ(Records(), std::vector<std::string>{"once"});
    pProgram->GarbageCollect();
}

TEST_F(ScriptSubscriberTest, DroppedHandlerStaysAliveWhileSubscribed)
{
    // The local h ends with main, which leaves the subscription as the handler's owner. OnAny is a
    // global function, so the callback gets no object.
    Scripting::CAngelScriptProgram* pProgram = Run(std::string(kListener) + R"(
void main()
{
    CThingEventHandler@ h = CThingEventHandler();
    h.SetCallback(null, @OnAny);
    Emitter.RegisterToEventThing(h);
}
)");
    pProgram->GarbageCollect();
    CThing Thing(1);
    m_pEmitter->m_Thing.Call(&Thing, 1u);
    EXPECT_EQ(Records(), std::vector<std::string>{"global"});
    // The owner going away drops the subscription and with it the handler.
    m_pEmitter->m_Subscriptions.Clear();
    pProgram->GarbageCollect();
    m_pEmitter->m_Thing.Call(&Thing, 1u);
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(ScriptSubscriberTest, BrokenHandlersAreSkippedAndTheNextStillRuns)
{
    TestSupport::CAssertionRecorder Reports;
    CLogLines Log;
    // Tries a handler with no function, a null handler, and one that pairs an object with a global
    // function that is not its method. The good handler is subscribed last, so it runs only if the
    // broken ones do not stop the event.
    Run(std::string(kListener) + R"(
void main()
{
    CThingEventHandler@ none = CThingEventHandler();
    none.SetCallback(null, null);
    Emitter.RegisterToEventThing(none);
    Emitter.RegisterToEventThing(null);
    CThingEventHandler@ wrong = CThingEventHandler();
    wrong.SetCallback(Listener("x"), @OnAny);
    Emitter.RegisterToEventThing(wrong);
    CThingEventHandler@ ok = CThingEventHandler();
    ok.SetCallback(null, @OnAny);
    Emitter.RegisterToEventThing(ok);
}
)");
    EXPECT_TRUE(Reports.Contains("m_pMethod"));
    // The missing function was already reported while main ran; clearing makes the next check
    // prove that firing the event reports it too.
    Reports.Clear();
    CThing Thing(1);
    m_pEmitter->m_Thing.Call(&Thing, 1u);
    EXPECT_TRUE(Reports.Contains("m_pMethod"));
    // The handler whose call cannot run is reported in the log alone: it is
    // the script's mistake, which ends no program.
    EXPECT_TRUE(Log.Contains("asCONTEXT_NOT_PREPARED"));
    EXPECT_TRUE(Log.Contains("Call Stack"));
    EXPECT_EQ(Records(), std::vector<std::string>{"global"});
}

TEST_F(ScriptSubscriberTest, BoolHandlersAnswerFalseAndUnsetParametersAreFalse)
{
    Scripting::CAngelScriptProgram* pProgram = Run(R"(
bool Yes(const CString&in text) { Record(text); return true; }
void OnKey(const CString&in text, uint8 code, bool extra) { Record(text); RecordInt(code); RecordInt(extra ? 1 : 0); }
CKeyEventHandler@ key;
void main() { @key = CKeyEventHandler(); key.SetCallback(null, KeyEvent(OnKey)); Emitter.RegisterToEventKey(key); }
)");
    auto* pAsk = new Scripting::CAngelScriptSubscriber<AskSig>();
    AngelScript::asIScriptFunction* pYes = pProgram->GetModule()->GetFunctionByName("Yes");
    // GetFunctionByName lends the function without adding a reference, while SetCallback takes
    // over the one it is given, so one is added here.
    pYes->AddRef();
    pAsk->SetCallback(nullptr, pYes);
    // Yes returns true, yet the program gets false: the script's answer is not handed back.
    EXPECT_FALSE(pAsk->Call("asked"));
    pAsk->Release();
    // 200 does not fit a signed byte, so recording it as 200 shows the value stays unsigned. The
    // final "0" is the bool that KeySig does not pass.
    EXPECT_FALSE(m_pEmitter->m_Key.Call("key", 200));
    EXPECT_EQ(Records(), (std::vector<std::string>{"asked", "key", "200", "0"}));
}

TEST_F(ScriptSubscriberTest, HandlerTypesOfOneSignatureAreDistinctScriptTypes)
{
    // Both handler types stand on the same C++ class, CAngelScriptSubscriber<PlainSig>, so only
    // their registered names keep them apart.
    Run(R"(
void Styled() { Record("style"); }
void Faded() { Record("fade"); }
CStyleLoadedEventHandler@ style; CFadeEventHandler@ fade;
void main()
{
    @style = CStyleLoadedEventHandler(); style.SetCallback(null, StyleLoadedEvent(Styled));
    @fade = CFadeEventHandler(); fade.SetCallback(null, FadeEvent(Faded));
    Emitter.RegisterToEventStyle(style); Emitter.RegisterToEventFade(fade);
}
)");
    m_pEmitter->m_Fade.Call();
    m_pEmitter->m_Style.Call();
    EXPECT_EQ(Records(), (std::vector<std::string>{"fade", "style"}));
    // One type is not the other.
    Scripting::CAngelScriptProgram* pOther =
        Base::DynamicCast<Scripting::CAngelScriptProgram>(Compiler().GetProgram(
            WriteProject("Other", {{"Other.zrass", "void main() { CFadeEventHandler@ f = CStyleLoadedEventHandler(); }"}})));
    // Kept although it must not compile, so that TearDown releases it.
    m_Programs.push_back(pOther);
    EXPECT_FALSE(pOther->IsCompiled());
}

TEST_F(ScriptSubscriberTest, CountsAndCollectorFlag)
{
    auto* pHandler = new Scripting::CAngelScriptSubscriber<ThingSig>();
    EXPECT_EQ(pHandler->GetRefCount(), 1);
    EXPECT_FALSE(pHandler->GetGCFlag());
    // The collector sets this flag to find out whether an object is touched in the meantime, so
    // AddRef has to clear it.
    pHandler->SetGCFlag();
    EXPECT_TRUE(pHandler->GetGCFlag());
    EXPECT_EQ(pHandler->AddRef(), 2);
    EXPECT_FALSE(pHandler->GetGCFlag());
    EXPECT_EQ(pHandler->Release(), 1);
    // Binding twice releases the first pair once (the sanitizers see any imbalance).
    Scripting::CAngelScriptProgram* pProgram = Compile("void A(CThing@ t, uint c) {} void B(CThing@ t, uint c) {}");
    AngelScript::asIScriptFunction* pA = pProgram->GetModule()->GetFunctionByName("A");
    AngelScript::asIScriptFunction* pB = pProgram->GetModule()->GetFunctionByName("B");
    // Each SetCallback below consumes one reference. The second call releases A, and the last
    // Release of the handler gives B back.
    pA->AddRef();
    pHandler->SetCallback(nullptr, pA);
    pB->AddRef();
    pHandler->SetCallback(nullptr, pB);
    EXPECT_EQ(pHandler->GetMethod(), pB);
    // The count reaches zero and the handler deletes itself, so pHandler must not be used after
    // this.
    EXPECT_EQ(pHandler->Release(), 0);
}

TEST_F(ScriptSubscriberTest, FuncdefNotNamedAfterTheHandlerLeavesItWithoutSetCallback)
{
    TestSupport::CAssertionRecorder Reports;
    // The handler's name calls for "MismatchEvent", but the callback type is declared as "Wrong".
    // RegisterEvent still returns true, so the failure shows only in the reports and messages.
    EXPECT_TRUE(Scripting::CAngelScriptSubscriber<void(int)>::RegisterEvent(&Compiler(), "void Wrong(int)",
                                                                             "CMismatchEventHandler"));
    EXPECT_TRUE(Reports.Contains("b"));
    EXPECT_TRUE(m_Messages.Contains("'void SetCallback(IEventHandler@, MismatchEvent@)'"));
    // The type itself was made; the engine then refuses every build.
    EXPECT_GE(Engine()->GetTypeIdByDecl("CMismatchEventHandler"), 0);
    EXPECT_FALSE(Compile("void main() { CMismatchEventHandler@ h = CMismatchEventHandler(); }")->IsCompiled());
}
} // namespace
