#include "engine/animation/AnimationTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Joint.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CAnimation;
using Engine::CAnimationMessage;
using Engine::CAnimationTrack;
using Engine::CJoint;

namespace
{
const CColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Records what the track raises, as "ended", "looped" or the message's time.
class CTrackListener
{
public:
    explicit CTrackListener(CAnimationTrack& _Track)
    {
        m_Ended.Set(this, &CTrackListener::OnEnded);
        m_Looped.Set(this, &CTrackListener::OnLooped);
        m_Message.Set(this, &CTrackListener::OnMessage);
        _Track.RegisterToEventEnded(&m_Ended);
        _Track.RegisterToEventLooped(&m_Looped);
        _Track.RegisterToEventAnimationMessage(&m_Message);
    }
    std::vector<std::string> Take() { return std::exchange(m_Events, {}); }

private:
    void OnEnded(CAnimationTrack*) { m_Events.push_back("ended"); }
    void OnLooped(CAnimationTrack*) { m_Events.push_back("looped"); }
    void OnMessage(CAnimationTrack*, const CAnimationMessage& _Message)
    {
        m_Events.push_back("message " + Base::ConvertToString(_Message.m_fTime));
    }

    Base::CEventMemberSubscriber<CTrackListener, void(CAnimationTrack*)> m_Ended;
    Base::CEventMemberSubscriber<CTrackListener, void(CAnimationTrack*)> m_Looped;
    Base::CEventMemberSubscriber<CTrackListener, void(CAnimationTrack*, const CAnimationMessage&)> m_Message;
    std::vector<std::string> m_Events;
};

// A root with joints J0, J1 and J2 below it; key k colours joint Jk, so the
// keys applied in one step are the joints whose colour is not white.
class AnimationTrackTest : public testing::Test
{
protected:
    AnimationTrackTest()
    {
        m_Root.SetName(Base::CHierarchicalName("ROOT"));
        for (int i = 0; i < 3; ++i)
            m_Root.CreateChild()->SetName(Base::CHierarchicalName("J" + Base::ConvertToString(i)));
        m_Animation = m_App.m_Manager.GetNamedResource<CAnimation>("Data/Test.ahsanimation");
        m_Animation->SetLength(1.0f);
        const float kTimes[] = {0.0f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i)
        {
            Engine::CAnimationKey Key;
            Key.m_fTime = kTimes[i];
            Key.m_JointName = Base::CHierarchicalName("J" + Base::ConvertToString(i));
            Key.m_Color = CColor(0.5f, 0.5f, 0.5f, 1.0f);
            m_Animation->AddKey(Key);
        }
        m_Animation->SetLoaded();
    }

    void AddMessage(float _fTime)
    {
        CAnimationMessage Message;
        Message.m_fTime = _fTime;
        m_Animation->AddMessage(Message);
    }

    // The joints coloured since the last call, then all made white again.
    std::string Applied()
    {
        std::string strApplied;
        for (CJoint* pJoint = m_Root.GetFirstChild(); pJoint != nullptr; pJoint = pJoint->GetNextSibling())
        {
            if (pJoint->GetColor() != kWhite)
                strApplied += pJoint->GetName().GetName();
            pJoint->SetColor(kWhite);
        }
        return strApplied;
    }

    LoaderFixtures::CTestApplication m_App;
    CJoint m_Root;
    Engine::CTypedResourceHandle<CAnimation> m_Animation;
};

TEST_F(AnimationTrackTest, WorkedSteppingExampleWithAndWithoutLoop)
{
    for (bool bLoop : {false, true})
    {
        SCOPED_TRACE(bLoop ? "looping" : "once");
        CAnimationTrack Track(&m_Root, m_Animation);
        CTrackListener Listener(Track);
        EXPECT_TRUE(Track.IsStopped());
        EXPECT_FALSE(Track.Update(0.4f));

        Track.Play(bLoop);
        EXPECT_EQ(Applied(), "J0");
        EXPECT_TRUE(Track.Update(0.4f));
        EXPECT_EQ(Applied(), "");
        EXPECT_TRUE(Track.Update(0.4f));
        EXPECT_EQ(Applied(), "J1");
        EXPECT_TRUE(Track.Update(0.4f));
        EXPECT_FLOAT_EQ(Track.GetTime(), 1.2f);
        EXPECT_EQ(Applied(), "J2");
        EXPECT_TRUE(Listener.Take().empty());

        EXPECT_TRUE(Track.Update(0.4f));
        if (bLoop)
        {
            EXPECT_EQ(Listener.Take(), std::vector<std::string>{"looped"});
            EXPECT_NEAR(Track.GetTime(), 0.6f, 1e-6f);
            EXPECT_EQ(Applied(), "J0J1");
            EXPECT_FALSE(Track.IsStopped());
        }
        else
        {
            EXPECT_EQ(Listener.Take(), std::vector<std::string>{"ended"});
            EXPECT_TRUE(Track.IsStopped());
            EXPECT_EQ(Track.GetTime(), 0.0f);
            EXPECT_EQ(Applied(), "");
            // Stopped already: no second Ended.
            Track.Stop();
            EXPECT_TRUE(Listener.Take().empty());
        }
    }
}

TEST_F(AnimationTrackTest, MessagesFireOncePerPassInListOrder)
{
    AddMessage(0.3f);
    AddMessage(0.9f);
    // Due at once, but listed after a later message: it waits for that one.
    AddMessage(-1.0f);
    CAnimationTrack Track(&m_Root, m_Animation);
    CTrackListener Listener(Track);
    Track.Play(true);
    EXPECT_TRUE(Listener.Take().empty());
    std::vector<std::string> Events;
    for (int i = 0; i < 10; ++i)
    {
        Track.Update(0.25f);
        for (const std::string& strEvent : Listener.Take())
            Events.push_back(std::to_string(i + 1) + " " + strEvent);
    }
    const std::vector<std::string> kExpected = {
        "2 message 0.3", "4 message 0.9", "4 message -1", "6 looped",     "6 message 0.3",
        "8 message 0.9", "8 message -1",  "10 looped",    "10 message 0.3",
    };
    EXPECT_EQ(Events, kExpected);
}

// A message handler that switches, stops or replays its track: what follows
// is what the same call made just after the pass gives. Nothing of the old
// pass is raised after the change.
TEST_F(AnimationTrackTest, AMessageHandlerThatChangesItsTrackEndsThePass)
{
    AddMessage(-1.0f);
    AddMessage(0.0f);
    AddMessage(0.0f);
    AddMessage(0.5f);
    AddMessage(0.5f);
    Engine::CTypedResourceHandle<CAnimation> Other =
        m_App.m_Manager.GetNamedResource<CAnimation>("Data/Other.ahsanimation");
    Other->SetLength(1.0f);
    for (float fTime : {0.5f, 0.9f})
    {
        CAnimationMessage Message;
        Message.m_fTime = fTime;
        Other->AddMessage(Message);
    }
    Other->SetLoaded();

    const auto StopThenPlay = [](CAnimationTrack& _Track)
    {
        _Track.Stop();
        _Track.Play(false);
    };
    struct SCase
    {
        const char* m_szWhat;
        // The act, at the first message of that time.
        float m_fAt;
        std::function<void(CAnimationTrack&)> m_Act;
        // After Play, then after each of three updates of 0.25, 0.25, 0.5.
        std::vector<std::vector<std::string>> m_Expected;
    };
    const SCase Cases[] = {
        {"another animation", -1.0f,
         [&](CAnimationTrack& _Track)
         {
             _Track.Rewind();
             _Track.SetAnimation(Other);
         },
         {{"message -1"}, {}, {"message 0.5"}, {"message 0.9"}}},
        {"stop then play", -1.0f, StopThenPlay,
         {{"message -1", "ended", "message -1", "message 0", "message 0"}, {}, {"message 0.5", "message 0.5"}, {}}},
        {"stop then play in an update", 0.5f, StopThenPlay,
         {{"message -1", "message 0", "message 0"},
          {},
          {"message 0.5", "ended", "message -1", "message 0", "message 0"},
          {"message 0.5", "message 0.5"}}},
        {"stop", -1.0f, [](CAnimationTrack& _Track) { _Track.Stop(); }, {{"message -1", "ended"}, {}, {}, {}}},
        {"play again", -1.0f,
         [](CAnimationTrack& _Track) { _Track.Play(false); },
         {{"message -1", "message 0", "message 0"}, {}, {"message 0.5", "message 0.5"}, {}}},
    };
    struct CActOnce : Base::CEventSubscriber<void(CAnimationTrack*, const CAnimationMessage&)>
    {
        void Call(CAnimationTrack* _pTrack, const CAnimationMessage& _Message) override
        {
            if (m_Act && _Message.m_fTime == m_fAt)
                std::exchange(m_Act, nullptr)(*_pTrack);
        }
        float m_fAt = -1.0f;
        std::function<void(CAnimationTrack&)> m_Act;
    };
    for (const SCase& c : Cases)
    {
        CAnimationTrack Track(&m_Root, m_Animation);
        CTrackListener Listener(Track);
        CActOnce Act;
        Act.m_fAt = c.m_fAt;
        Act.m_Act = c.m_Act;
        Track.RegisterToEventAnimationMessage(&Act);
        Track.Play(false);
        std::vector<std::vector<std::string>> Events{Listener.Take()};
        for (float fStep : {0.25f, 0.25f, 0.5f})
        {
            Track.Update(fStep);
            Events.push_back(Listener.Take());
        }
        EXPECT_EQ(Events, c.m_Expected) << c.m_szWhat;
    }
}

// The same for a handler of the loop: a track stopped there stays rewound
// and raises nothing after its end.
TEST_F(AnimationTrackTest, ALoopHandlerThatStopsItsTrackEndsTheUpdate)
{
    AddMessage(0.1f);
    CAnimationTrack Track(&m_Root, m_Animation);
    CTrackListener Listener(Track);
    struct CStopOnLoop : Base::CEventSubscriber<void(CAnimationTrack*)>
    {
        void Call(CAnimationTrack* _pTrack) override { _pTrack->Stop(); }
    } StopOnLoop;
    Track.RegisterToEventLooped(&StopOnLoop);
    Track.Play(true);
    Track.Update(0.5f);
    Track.Update(0.6f);
    EXPECT_EQ(Listener.Take(), std::vector<std::string>{"message 0.1"});

    Track.Update(0.25f);
    EXPECT_EQ(Listener.Take(), (std::vector<std::string>{"looped", "ended"}));
    EXPECT_TRUE(Track.IsStopped());
    EXPECT_EQ(Track.GetTime(), 0.0f);

    Track.Play(false);
    Track.Update(0.25f);
    EXPECT_EQ(Listener.Take(), std::vector<std::string>{"message 0.1"});
}

TEST_F(AnimationTrackTest, SetTimePauseAndSpeed)
{
    CAnimationTrack Track(&m_Root, m_Animation);
    Track.Play(false);
    EXPECT_EQ(Applied(), "J0");

    Track.SetTime(1.0f); // at the length: ignored
    EXPECT_EQ(Track.GetTime(), 0.0f);
    Track.SetTime(0.7f);
    EXPECT_EQ(Applied(), "");
    Track.Update(0.0f);
    EXPECT_EQ(Applied(), "J1");
    // Backwards: everything up to the new time is due again.
    Track.SetTime(0.6f);
    Track.Update(0.0f);
    EXPECT_EQ(Applied(), "J0J1");

    Track.Pause();
    EXPECT_TRUE(Track.IsPaused());
    EXPECT_FALSE(Track.Update(1.0f));
    EXPECT_FLOAT_EQ(Track.GetTime(), 0.6f);

    Track.Play(false);
    Track.SetSpeedRatio(2.0f);
    Track.Update(0.25f);
    EXPECT_FLOAT_EQ(Track.GetTime(), 1.1f);
    EXPECT_EQ(Applied(), "J2");

    // A negative ratio (or none at all) is a caller's mistake: reported, and
    // the track goes on at the ratio it had.
    for (float fRatio : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(fRatio);
        TestSupport::CAssertionRecorder Reports;
        Track.SetSpeedRatio(fRatio);
        EXPECT_TRUE(Reports.Contains("Cannot set a negative animation speed ratio"));
        EXPECT_EQ(Track.GetSpeedRatio(), 2.0f);
        Track.SetTime(0.5f);
        Track.Update(0.1f);
        EXPECT_FLOAT_EQ(Track.GetTime(), 0.7f);
    }

    Track.Rewind();
    EXPECT_EQ(Track.GetTime(), 0.0f);
}

TEST_F(AnimationTrackTest, NothingPlaysWithoutJointOrLoadedAnimation)
{
    CAnimationTrack NoJoint(nullptr, m_Animation);
    NoJoint.Play(false);
    EXPECT_FALSE(NoJoint.Update(0.1f));

    Engine::CTypedResourceHandle<CAnimation> Unloaded = m_App.m_Manager.GetNamedResource<CAnimation>("Data/U.ahsanimation");
    CAnimationTrack NotLoaded(&m_Root, Unloaded);
    NotLoaded.Play(false);
    EXPECT_FALSE(NotLoaded.Update(0.1f));
}

// An animation naming a joint the skeleton lacks (made for another skin, or
// damaged) is told once, not at every loop; its other keys still play and
// nothing ends the program.
TEST_F(AnimationTrackTest, AKeyOnAMissingJointIsToldOnceAndSkipped)
{
    Engine::CAnimationKey Key;
    Key.m_fTime = 0.2f;
    Key.m_JointName = Base::CHierarchicalName("Nobody");
    m_Animation->AddKey(Key); // after the 1.0 key: due once the time passes 1.0
    CAnimationTrack Track(&m_Root, m_Animation);
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Reports;
    Track.Play(true);
    std::string strApplied;
    for (int i = 0; i < 8; ++i)
    {
        Track.Update(0.25f);
        strApplied += Applied();
    }
    // Two passes: the missing joint's key came due in each.
    EXPECT_EQ(strApplied, "J0J1J2J0J1J2");
    EXPECT_EQ(Reports.GetCount(), 1u);
    EXPECT_TRUE(Reports.Contains("Joint Named Nobody is not found in the skin while playingData/Test.ahsanimation"))
        << (Reports.GetReports().empty() ? "" : Reports.GetReports().back());
}

// A track remembers the joints its keys found; whatever happens to the tree
// below its root between two passes, a key must move the joint a search by
// its name finds at the moment it is played, and leave any other alone.
TEST_F(AnimationTrackTest, KeysFollowTheTreeBelowTheRootAsItChanges)
{
    struct SCase
    {
        const char* m_szChange;
        // Returns the root the track plays on from then on.
        CJoint* (*m_Change)(CJoint& _Root, CJoint& _Other);
    };
    const auto Name = [](const char* _szName) { return Base::CHierarchicalName(_szName); };
    const SCase kCases[] = {
        {"nothing", [](CJoint& _Root, CJoint&) { return &_Root; }},
        {"J1 destroyed and made again",
         [](CJoint& _Root, CJoint&) {
             _Root.DestroyChild(_Root.FindJointByPath(Base::CHierarchicalName("J1")));
             _Root.CreateChild()->SetName(Base::CHierarchicalName("J1"));
             return &_Root;
         }},
        {"another J1 deep below J0, earlier in the walk",
         [](CJoint& _Root, CJoint&) {
             _Root.GetFirstChild()->CreateChild()->CreateChild()->SetName(Base::CHierarchicalName("J1"));
             return &_Root;
         }},
        {"J1 and J2 swap names",
         [](CJoint& _Root, CJoint&) {
             CJoint* pJ1 = _Root.FindJointByPath(Base::CHierarchicalName("J1"));
             _Root.FindJointByPath(Base::CHierarchicalName("J2"))->SetName(Base::CHierarchicalName("J1"));
             pJ1->SetName(Base::CHierarchicalName("J2"));
             return &_Root;
         }},
        {"a tree holding a J0 plugged below J2",
         [](CJoint& _Root, CJoint&) {
             CJoint* pPlugged = new CJoint();
             pPlugged->CreateChild()->SetName(Base::CHierarchicalName("J0"));
             _Root.GetLastChild()->AddChildOnEnd(pPlugged);
             _Root.DestroyChild(_Root.GetFirstChild());
             return &_Root;
         }},
        {"another root", [](CJoint&, CJoint& _Other) { return &_Other; }},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szChange);
        CJoint Root;
        CJoint Other;
        for (CJoint* pRoot : {&Root, &Other})
            for (const char* szName : {"J0", "J1", "J2"})
                pRoot->CreateChild()->SetName(Name(szName));
        CAnimationTrack Track(&Root, m_Animation);
        Track.Play(true);
        Track.Update(0.6f);
        ASSERT_EQ(Root.FindJointByPath(Name("J1"))->GetColor(), CColor(0.5f, 0.5f, 0.5f, 1.0f));

        CJoint* pRoot = Case.m_Change(Root, Other);
        if (pRoot != &Root)
            Track.SetRootJoint(pRoot);
        std::vector<CJoint*> Expected;
        for (const char* szName : {"J0", "J1", "J2"})
            Expected.push_back(pRoot->FindJointByPath(Name(szName)));
        for (CJoint* pTree : {&Root, &Other})
            pTree->VisitPreOrder([](CJoint* _pJoint) {
                _pJoint->SetColor(kWhite);
                return true;
            });
        // J2 at 1.0, then the loop: J0 at 0 and J1 at 0.5.
        for (float fStep : {0.6f, 0.1f, 0.4f})
            Track.Update(fStep);
        for (CJoint* pTree : {&Root, &Other})
            pTree->VisitPreOrder([&](CJoint* _pJoint) {
                const bool bExpected = std::find(Expected.begin(), Expected.end(), _pJoint) != Expected.end();
                EXPECT_EQ(_pJoint->GetColor() != kWhite, bExpected) << _pJoint->GetName().GetName();
                return true;
            });
    }
}

// Keys naming the same joint share one slot, numbered as names first come.
TEST_F(AnimationTrackTest, AnotherAnimationFindsItsOwnJoints)
{
    Engine::CTypedResourceHandle<CAnimation> Reversed =
        m_App.m_Manager.GetNamedResource<CAnimation>("Data/Reversed.ahsanimation");
    Reversed->SetLength(1.0f);
    for (const char* szName : {"J2", "J1", "J2", "J0"})
    {
        Engine::CAnimationKey Key;
        Key.m_fTime = 0.0f;
        Key.m_JointName = Base::CHierarchicalName(szName);
        Key.m_Color = CColor(0.25f, 0.25f, 0.25f, 1.0f);
        Reversed->AddKey(Key);
    }
    Reversed->SetLoaded();
    EXPECT_EQ(Reversed->GetJointSlotCount(), 3u);
    EXPECT_EQ(Reversed->GetKeyJointSlot(2), 0u);
    EXPECT_EQ(Reversed->GetKeyJointSlot(3), 2u);

    CAnimationTrack Track(&m_Root, m_Animation);
    Track.Play(false);
    Track.Update(0.6f);
    EXPECT_EQ(Applied(), "J0J1");
    Track.SetAnimation(Reversed);
    Track.Rewind();
    Track.Play(false);
    for (CJoint* pJoint = m_Root.GetFirstChild(); pJoint != nullptr; pJoint = pJoint->GetNextSibling())
        EXPECT_EQ(pJoint->GetColor(), CColor(0.25f, 0.25f, 0.25f, 1.0f)) << pJoint->GetName().GetName();
}

// An animation made for another skeleton, played looping on a large one:
// each pass looks its joints up by name. A search of the whole tree per key
// and pass costs keys x joints at every loop (1e10 steps here), where the
// files cost keys + joints.
TEST_F(AnimationTrackTest, ManyKeysOnMissingJointsOfALargeTreeCostInStepWithBoth)
{
    const int kJoints = 50000;
    const int kKeys = 2000;
    CJoint Root;
    for (int i = 0; i < kJoints; ++i)
        Root.CreateChild()->SetName(Base::CHierarchicalName("J" + Base::ConvertToString(i)));
    Engine::CTypedResourceHandle<CAnimation> Other =
        m_App.m_Manager.GetNamedResource<CAnimation>("Data/Other.ahsanimation");
    Other->SetLength(0.01f);
    for (int i = 0; i < kKeys; ++i)
    {
        Engine::CAnimationKey Key;
        Key.m_fTime = 0.0f;
        Key.m_JointName = Base::CHierarchicalName("X" + Base::ConvertToString(i));
        Other->AddKey(Key);
    }
    Engine::CAnimationKey Last;
    Last.m_fTime = 0.0f;
    Last.m_JointName = Base::CHierarchicalName("J" + Base::ConvertToString(kJoints - 1));
    Last.m_Color = CColor(0.5f, 0.5f, 0.5f, 1.0f);
    Other->AddKey(Last);
    Other->SetLoaded();

    TestSupport::CAssertionRecorder Reports;
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            CAnimationTrack Track(&Root, Other);
            Track.Play(true);
            for (int i = 0; i < 200; ++i)
                Track.Update(0.02f);
            return Root.GetLastChild()->GetColor() == CColor(0.5f, 0.5f, 0.5f, 1.0f) &&
                   Reports.GetCount() == static_cast<size_t>(kKeys);
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

TEST(JointTest, FindJointByPathSearchesDescendantsOnly)
{
    CJoint Root;
    Root.SetName(Base::CHierarchicalName("ROOT"));
    CJoint* pA = Root.CreateChild();
    pA->SetName(Base::CHierarchicalName("A"));
    CJoint* pAB = pA->CreateChild();
    pAB->SetName(Base::CHierarchicalName("A/B"));
    CJoint* pC = Root.CreateChild();
    pC->SetName(Base::CHierarchicalName("A/B")); // same name later in the walk
    EXPECT_EQ(Root.FindJointByPath(Base::CHierarchicalName("A/B")), pAB);
    EXPECT_EQ(Root.FindJointByPath(Base::CHierarchicalName("ROOT")), nullptr);
    EXPECT_EQ(pA->FindJointByPath(Base::CHierarchicalName("A")), nullptr);
    EXPECT_EQ(Root.GetLastChild(), pC);
}
} // namespace
