/*
 * Checks how Base::CEvent behaves when its subscribers change it during a raise: they add, remove,
 * raise again, destroy each other or the event, or throw. Subscribers append a letter to a shared
 * log, and the order of letters is compared with the expected one. Call goes through the
 * subscriptions present when it began, skipping those ended meanwhile; CallOnce first takes them
 * off the event. Further tests cover member function subscribers, reports on misuse, and
 * Base::CActsAfter, which holds back requested acts until the outermost operation ends.
 */
#include "base/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ActsAfter.h"
#include "base/String.h"
#include "tests/support/TestSupport.h"

namespace
{
using CIntEvent = Base::CEvent<void(int)>;

// A subscriber that writes its letter into the log and, on its first call,
// carries out a few operations on the event.
struct CScripted : Base::CEventSubscriber<void(int)>
{
    char m_cName = '?';
    std::string* m_pLog = nullptr;
    // Carried out in order. The pointer is null for 'R', which needs no other subscriber.
    std::vector<std::pair<char, CScripted*>> m_Actions; // '+' add, '-' remove, 'R' raise
    CIntEvent* m_pEvent = nullptr;
    bool m_bDone = false;

    void Call(int _Value) override
    {
        *m_pLog += m_cName;
        if (m_bDone)
            return;
        // Set before the actions run: an action may raise the event again and reach this same
        // subscriber, which must then only log, or the raises would never end.
        m_bDone = true;
        for (auto& [cOp, pOther] : m_Actions)
        {
            if (cOp == '+')
                m_pEvent->AddSubscriber(pOther);
            else if (cOp == '-')
                m_pEvent->RemoveSubscriber(pOther);
            else
                m_pEvent->Call(_Value);
        }
    }
};

// Each case subscribes the letters in order, raises twice and compares the log of each raise. The
// first shows who is told while the actions run, the second who is still subscribed afterwards.
TEST(EventTest, RaiseCases)
{
    struct Case
    {
        const char* m_szWhat;
        // Letters may repeat: "ABA" subscribes A twice, and A is then called twice in a raise.
        const char* m_szSubscribed;
        // Per subscriber letter: its first-call actions as op + letter pairs.
        std::vector<std::pair<char, const char*>> m_Actions;
        const char* m_szFirst;
        const char* m_szSecond;
        // The first raise tells each subscriber once (CallOnce).
        bool m_bOnce = false;
    };
    // In "added, then raised again from inside", A logs, adds C and raises: the inner raise began
    // with C present and gives "ABC", the outer one did not and goes on with B alone, so "AABCB".
    // With CallOnce the outer raise has already taken A and B, so the inner one finds only C and
    // the log is "ACB".
    const Case Cases[] = {
        {"order of subscription", "CAB", {}, "CAB", "CAB"},
        {"removes itself", "ABC", {{'A', "-A"}}, "ABC", "BC"},
        {"removes a later one", "ABC", {{'A', "-C"}}, "AB", "AB"},
        {"removes an earlier one", "ABC", {{'C', "-A"}}, "ABC", "BC"},
        {"adds another", "ABC", {{'A', "+D"}}, "ABC", "ABCD"},
        {"adds itself again", "AB", {{'A', "+A"}}, "AB", "ABA"},
        {"removes and re-adds itself", "ABC", {{'A', "-A+A"}}, "ABC", "BCA"},
        {"adds then removes another", "AB", {{'A', "+D-D"}}, "AB", "AB"},
        {"two remove each other", "ABC", {{'A', "-B"}, {'C', "-A"}}, "AC", "C"},
        {"subscribed twice", "ABA", {}, "ABA", "ABA"},
        {"removes the first of a twice subscribed", "ABA", {{'B', "-A"}}, "ABA", "BA"},
        {"twice subscribed removed twice", "ABA", {{'B', "-A-A"}}, "AB", "B"},
        {"removes one never subscribed", "AB", {{'A', "-D"}}, "AB", "AB"},
        {"raises again from inside", "ABC", {{'A', "R"}, {'B', "-C"}}, "AABB", "AB"},
        {"raises again, then the caller leaves", "AB", {{'A', "R-A"}, {'B', "+C"}}, "AABB", "BC"},
        {"added, then raised again from inside", "AB", {{'A', "+CR"}}, "AABCB", "ABC"},
        {"once: each is told and leaves", "ABA", {}, "ABA", "", true},
        {"once: one added during the raise stays", "AB", {{'B', "+C"}}, "AB", "C", true},
        {"once: re-adds itself", "AB", {{'A', "+A"}}, "AB", "A", true},
        {"once: a removal reaches only those added since", "ABC", {{'A', "+D-C-D"}}, "ABC", "", true},
        {"once: raised again from inside", "AB", {{'A', "+CR"}}, "ACB", "C", true},
    };
    for (const Case& c : Cases)
    {
        std::string strLog;
        CIntEvent Event;
        CScripted Subscribers[4];
        // Only the letters A to D are valid in the table, as they index the four subscribers.
        auto Find = [&](char _cName) { return &Subscribers[_cName - 'A']; };
        for (int i = 0; i < 4; ++i)
        {
            Subscribers[i].m_cName = char('A' + i);
            Subscribers[i].m_pLog = &strLog;
            Subscribers[i].m_pEvent = &Event;
        }
        for (const auto& [cName, szOps] : c.m_Actions)
        {
            for (const char* p = szOps; *p != 0;)
            {
                // 'R' takes one character and the other operations take two, so "+CR" becomes an
                // add of C followed by a raise.
                const char cOp = *p++;
                Find(cName)->m_Actions.emplace_back(cOp, cOp == 'R' ? nullptr : Find(*p++));
            }
        }
        for (const char* p = c.m_szSubscribed; *p != 0; ++p)
            Event.AddSubscriber(Find(*p));
        if (c.m_bOnce)
            Event.CallOnce(1);
        else
            Event.Call(1);
        EXPECT_EQ(strLog, c.m_szFirst) << c.m_szWhat;
        strLog.clear();
        // A plain raise even in the CallOnce cases, so that it shows which subscriptions are left
        // without ending them.
        Event.Call(2);
        EXPECT_EQ(strLog, c.m_szSecond) << c.m_szWhat;
        Event.RemoveAllSubscribers();
        EXPECT_FALSE(Event.HasSubscribers()) << c.m_szWhat;
    }
}

TEST(EventTest, HasSubscribersDuringAndAfterARaise)
{
    // Asks the event about its subscribers from inside a call. A subscription removed during the
    // raise must stop counting at once, and one added must count at once although it is not called
    // until a later raise.
    struct CCheck : Base::CEventSubscriber<void()>
    {
        Base::CEvent<void()>* m_pEvent = nullptr;
        std::vector<bool> m_Seen;
        void Call() override
        {
            m_pEvent->RemoveSubscriber(this);
            m_Seen.push_back(m_pEvent->HasSubscribers());
            m_pEvent->AddSubscriber(this); // waits for the next raise
            m_Seen.push_back(m_pEvent->HasSubscribers());
            m_pEvent->RemoveAllSubscribers();
            m_Seen.push_back(m_pEvent->HasSubscribers());
        }
    };
    Base::CEvent<void()> Event;
    CCheck Check;
    Check.m_pEvent = &Event;
    EXPECT_FALSE(Event.HasSubscribers());
    Event.AddSubscriber(&Check);
    EXPECT_TRUE(Event.HasSubscribers());
    Event.Call();
    EXPECT_EQ(Check.m_Seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Event.HasSubscribers());
    Event.Call();
    // Still three entries: the subscription added during the first raise was removed again before
    // it could be called.
    EXPECT_EQ(Check.m_Seen.size(), 3u);
}

// A subscriber that logs its name and runs what the test gives it.
struct CProbe : Base::CEventSubscriber<void(int)>
{
    CProbe(char _cName, std::string* _pLog) : m_cName(_cName), m_pLog(_pLog) {}
    void Call(int /*_Value*/) override
    {
        *m_pLog += m_cName;
        // The function is moved out before it runs. A nested call of this probe then finds m_Then
        // empty, and the running function lives in a temporary, not in the probe it may destroy.
        // Nothing of the probe may be read after this line.
        if (m_Then)
            std::exchange(m_Then, nullptr)(); // may destroy this probe
    }
    char m_cName;
    std::string* m_pLog;
    std::function<void()> m_Then;
};

TEST(EventTest, ASubscriptionEndsWithItsSubscriberOrItsEvent)
{
    std::string strLog;
    auto pFirst = std::make_unique<CIntEvent>();
    CIntEvent Second;
    auto pA = std::make_unique<CProbe>('A', &strLog);
    auto pB = std::make_unique<CProbe>('B', &strLog);
    auto pC = std::make_unique<CProbe>('C', &strLog);
    pFirst->AddSubscriber(pA.get());
    pFirst->AddSubscriber(pB.get());
    pFirst->AddSubscriber(pC.get());
    // B is now subscribed twice here and once to Second; destroying it must end all three
    // subscriptions.
    pFirst->AddSubscriber(pB.get());
    Second.AddSubscriber(pB.get());
    Second.AddSubscriber(pC.get());

    // A destroys B, which is then called by neither event; C destroys itself.
    pA->m_Then = [&] { pB.reset(); };
    pC->m_Then = [&] { pC.reset(); };
    pFirst->Call(1);
    // B went before its turn came, and C could destroy itself while being called.
    EXPECT_EQ(strLog, "AC");
    EXPECT_FALSE(Second.HasSubscribers());
    Second.Call(2);
    EXPECT_EQ(strLog, "AC");

    // An event that dies lets its subscribers go, and they outlive it.
    EXPECT_TRUE(pA->IsSubscribed());
    pFirst.reset();
    EXPECT_FALSE(pA->IsSubscribed());
    // The probe outlives its event, so its destructor runs with no subscription left to end.
    pA.reset();
}

TEST(EventTest, AnEventDestroyedByItsSubscriberStopsItsRaise)
{
    for (const bool bOnce : {false, true})
    {
        for (const bool bNested : {false, true})
        {
            std::string strLog;
            auto pEvent = std::make_unique<CIntEvent>();
            CProbe A('A', &strLog), B('B', &strLog), C('C', &strLog);
            pEvent->AddSubscriber(&A);
            pEvent->AddSubscriber(&B);
            pEvent->AddSubscriber(&C);
            // The event is destroyed while one or two of its own raises are still running; each
            // must return without calling C.
            B.m_Then = [&] { pEvent.reset(); };
            // Nested: A raises the event again, and B destroys it inside that raise.
            if (bNested)
                A.m_Then = [&] { pEvent->Call(2); };
            if (bOnce)
                pEvent->CallOnce(1);
            else
                pEvent->Call(1);
            // A plain nested raise logs A, then A and B inside, and the outer raise stops before
            // its own B: "AAB". With CallOnce the subscriptions are already taken, so the nested
            // raise calls nobody and the outer one goes on to B: "AB".
            const char* szExpected = bNested && !bOnce ? "AAB" : "AB";
            EXPECT_EQ(strLog, szExpected) << bOnce << bNested;
            EXPECT_EQ(pEvent, nullptr);
            EXPECT_FALSE(A.IsSubscribed() || B.IsSubscribed() || C.IsSubscribed()) << bOnce << bNested;
        }
    }
}

// A subscriber may throw through a raise (a fatal report in a test does):
// the raise ends there and the event goes on as after any raise.
TEST(EventTest, ASubscriberThatThrowsEndsTheRaiseCleanly)
{
    for (const bool bOnce : {false, true})
    {
        std::string strLog;
        auto pEvent = std::make_unique<CIntEvent>();
        CProbe A('A', &strLog), B('B', &strLog), C('C', &strLog);
        pEvent->AddSubscriber(&A);
        pEvent->AddSubscriber(&B);
        A.m_Then = [&]
        {
            pEvent->RemoveSubscriber(&B);
            pEvent->AddSubscriber(&C);
            throw 1;
        };
        // The thrown value is an int, and it must reach the caller of the raise unchanged.
        EXPECT_THROW(bOnce ? pEvent->CallOnce(1) : pEvent->Call(1), int);
        pEvent->Call(2);
        // The first raise logs only A. After a plain raise A is still subscribed and C was added,
        // so the second gives "AC" and the whole is "AAC". After CallOnce only C is left, so the
        // whole is "AC". A does not throw again, because its function was used up.
        EXPECT_EQ(strLog, bOnce ? "AC" : "AAC") << bOnce;
        // Told or not, those a raise that tells once took have left.
        EXPECT_EQ(B.IsSubscribed(), false) << bOnce;
        EXPECT_EQ(A.IsSubscribed(), !bOnce) << bOnce;
        pEvent.reset();
        EXPECT_FALSE(A.IsSubscribed() || C.IsSubscribed()) << bOnce;
    }
}

// Owns a subscriber object that forwards the event to a member function, so the class itself need
// not derive from a subscriber type.
class CListener
{
public:
    // A pointer to a virtual member function is resolved when it is called. Binding it in the base
    // constructor therefore still reaches the override of a derived object.
    CListener() { m_OnKey.Set(this, &CListener::OnKey); }
    virtual ~CListener() = default;
    virtual bool OnKey(unsigned _uKey, bool _bDown)
    {
        // The sign keeps the second argument: key 5 with false is stored as -5.
        m_Keys.push_back(_bDown ? int(_uKey) : -int(_uKey));
        return true;
    }
    Base::CEventMemberSubscriber<CListener, bool(unsigned, bool)> m_OnKey;
    std::vector<int> m_Keys;
};

class CDerivedListener : public CListener
{
public:
    // The factor of ten makes it visible in the log that the override ran: key 4 is stored as 40.
    bool OnKey(unsigned _uKey, bool _bDown) override { return CListener::OnKey(_uKey * 10, _bDown); }
};

TEST(EventTest, MemberSubscribersAndBooleanEvents)
{
    Base::CEvent<bool(unsigned, bool)> Event;
    CListener Listener;
    CDerivedListener Derived; // the handler is virtual: the override is called
    Event.AddSubscriber(&Listener.m_OnKey);
    Event.AddSubscriber(&Derived.m_OnKey);
    // Both handlers return true, yet the raise returns false.
    EXPECT_FALSE(Event.Call(4, true)); // whatever the subscribers answer
    EXPECT_FALSE(Event.Call(5, false));
    EXPECT_EQ(Listener.m_Keys, (std::vector<int>{4, -5}));
    EXPECT_EQ(Derived.m_Keys, (std::vector<int>{40, -50}));
    Event.RemoveSubscriber(&Listener.m_OnKey);
    Event.RemoveSubscriber(&Derived.m_OnKey);

    // Arguments by constant reference and by value reach the handler as given.
    struct CTexts
    {
        void OnText(const Base::CString& _strText, Base::CString _strCopy) { m_strSeen += _strText + _strCopy; }
        Base::CString m_strSeen;
    } Texts;
    Base::CEvent<void(const Base::CString&, Base::CString)> TextEvent;
    Base::CEventMemberSubscriber<CTexts, void(const Base::CString&, Base::CString)> OnText;
    OnText.Set(&Texts, &CTexts::OnText);
    TextEvent.AddSubscriber(&OnText);
    TextEvent.Call("ab", "cd");
    EXPECT_EQ(Texts.m_strSeen, "abcd");
    TextEvent.RemoveSubscriber(&OnText);
}

TEST(EventTest, MisuseIsReported)
{
    // Collects the reports so that the test can go on after each misuse and look at their text.
    TestSupport::CAssertionRecorder Recorder;
    Base::CEventMemberSubscriber<CListener, bool(unsigned, bool)> Unset;
    // Without a target the call reports and falls back to false.
    EXPECT_FALSE(Unset.Call(1, true));
    EXPECT_TRUE(Recorder.Contains("m_Subscriber failed"));

    Recorder.Clear();
    Unset.Set(nullptr, nullptr);
    EXPECT_TRUE(Recorder.Contains("_pObject failed"));
    EXPECT_TRUE(Recorder.Contains("_pMethod failed"));

    Recorder.Clear();
    Base::CEvent<bool(unsigned, bool)> Event;
    Event.AddSubscriber(nullptr);
    EXPECT_TRUE(Recorder.Contains("_pSubscriber failed"));
    // The null pointer was reported and not stored, so the raise below has nobody to call.
    EXPECT_FALSE(Event.HasSubscribers());
    EXPECT_FALSE(Event.Call(1, true));
}

// An operation that logs itself and, as an act, may ask for more.
struct SOperations
{
    std::vector<std::string> m_Log;
    // The callback keeps a pointer to this object, so a copy of SOperations would run its acts on
    // the original.
    Base::CActsAfter<std::string> m_After{[this](std::string& _strAct) { Run(_strAct); }};

    // "a>b": runs a, whose handler asks for b while a is under way.
    void Run(const std::string& _strAct)
    {
        // Marks the operation as under way until Run returns. An Ask made meanwhile is queued, and
        // the queue is worked off when the outermost scope closes.
        const Base::CActsAfter<std::string>::CScope Scope(m_After);
        const size_t uAsk = _strAct.find('>');
        // With no '>' the position is npos and substr gives the whole text. Otherwise everything
        // after the first '>' is asked for as one act, so "first>second>third" logs "first" and
        // asks for "second>third".
        m_Log.push_back(_strAct.substr(0, uAsk));
        if (uAsk != std::string::npos)
            m_After.Ask(_strAct.substr(uAsk + 1));
    }
};

TEST(ActsAfter, WhatAnOperationsHandlersAskIsDoneInOrderOnceTheOutermostEnds)
{
    SOperations Ops;
    {
        // Makes the Run below a nested operation, so that the end of its own scope does not start
        // the queued acts.
        const Base::CActsAfter<std::string>::CScope Outer(Ops.m_After);
        EXPECT_TRUE(Ops.m_After.IsUnderWay());
        Ops.Run("first>second>third");
        // Queued behind "second>third". When that act runs it asks for "third", which lands after
        // "fourth"; hence the order first, second, fourth, third.
        Ops.m_After.Ask("fourth");
        // Nested: nothing is done before the outermost scope ends.
        EXPECT_EQ(Ops.m_Log, (std::vector<std::string>{"first"}));
    }
    EXPECT_FALSE(Ops.m_After.IsUnderWay());
    // Each act is an operation of its own: what it asks joins the end.
    EXPECT_EQ(Ops.m_Log, (std::vector<std::string>{"first", "second", "fourth", "third"}));

    // An operation left by an exception drops what was asked meanwhile.
    Ops.m_Log.clear();
    EXPECT_THROW(
        {
            const Base::CActsAfter<std::string>::CScope Outer(Ops.m_After);
            Ops.m_After.Ask("never");
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_FALSE(Ops.m_After.IsUnderWay());
    // A later operation must work normally and must not bring back the dropped act.
    Ops.Run("again");
    EXPECT_EQ(Ops.m_Log, (std::vector<std::string>{"again"}));
}
} // namespace
