#include "engine/animation/CompositeController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Skin.h"
#include "tests/engine/animation/AnimationFixture.h"

using AnimationTest::CMessageSpec;
using AnimationTest::Translation;
using Engine::CAnimation;
using Engine::CAnimationMessage;
using Engine::CCompositeController;
using Engine::CCompositeControllerData;
using Engine::CJoint;
using Engine::CTypedResourceHandle;

namespace
{
constexpr int32_t Import = CCompositeController::ImportMessageType;
constexpr int32_t SetAnimation = CCompositeController::SetAnimationMessageType;
constexpr int32_t DoEvent = 5;

// What a controller passes on: "ended", or the message's type and time.
class CControllerListener
{
public:
    explicit CControllerListener(CCompositeController& _Controller)
    {
        m_Ended.Set(this, &CControllerListener::OnEnded);
        m_Message.Set(this, &CControllerListener::OnMessage);
        _Controller.RegisterToEventAnimationEnded(&m_Ended);
        _Controller.RegisterToEventAnimationMessage(&m_Message);
    }
    std::vector<std::string> Take() { return std::exchange(m_Events, {}); }
    void Leave(CCompositeController& _Controller)
    {
        _Controller.UnregisterFromEventAnimationEnded(&m_Ended);
        _Controller.UnregisterFromEventAnimationMessage(&m_Message);
    }

private:
    void OnEnded() { m_Events.push_back("ended"); }
    void OnMessage(const CAnimationMessage& _Message)
    {
        m_Events.push_back("type " + std::to_string(_Message.m_TypeID) + " at " +
                           std::string(Base::ConvertToString(_Message.m_fTime)));
    }

    Base::CEventMemberSubscriber<CControllerListener, void()> m_Ended;
    Base::CEventMemberSubscriber<CControllerListener, void(const CAnimationMessage&)> m_Message;
    std::vector<std::string> m_Events;
};

// A parent with a body and an arm, and a hat whose pivot sits at (2, 3).
class CompositeControllerTest : public AnimationTest::AnimationFixture
{
protected:
    CompositeControllerTest()
    {
        m_Parent = MakeControllerData("Data/Parent.ahscompositecontroller",
                                      {{"Body", Translation(10, 0)}, {"Body/Arm", Translation(0, 20)}});
        m_Hat = MakeControllerData("Data/Hat.ahscompositecontroller", {{"Pivot", Translation(2, 3)}});
        m_HatSpin = MakeAnimation("Data/HatSpin.ahsanimation", 0.5f, {{0.0f, "Pivot", Translation(2, 3)}});
    }

    CMessageSpec ImportHat(float _fTime, const char* _szJoint, const char* _szName)
    {
        return CMessageSpec{_fTime, Import, {"Data/Hat.ahscompositecontroller", _szJoint, _szName}, m_Hat};
    }
    CMessageSpec StartHat(float _fTime, const char* _szLoop, const char* _szDestroy, const char* _szName)
    {
        return CMessageSpec{_fTime, SetAnimation, {"Data/HatSpin.ahsanimation", _szLoop, _szDestroy, _szName},
                            m_HatSpin};
    }

    void Run(int _iFrames, float _fStep = 0.25f)
    {
        for (int i = 0; i < _iFrames; ++i)
            m_App.m_Player.Update(_fStep);
    }

    uint32_t TrackCount() const { return m_App.m_Player.GetNode()->GetChildCount(); }

    CTypedResourceHandle<CCompositeControllerData> m_Parent;
    CTypedResourceHandle<CCompositeControllerData> m_Hat;
    CTypedResourceHandle<CAnimation> m_HatSpin;
};

TEST_F(CompositeControllerTest, CreateFromDataPicksTheClassOrRefuses)
{
    std::unique_ptr<CCompositeController> pPlain(CCompositeController::CreateFromData(m_Parent));
    ASSERT_NE(pPlain, nullptr);
    EXPECT_FALSE(pPlain->IsTypeOf(Base::CTypeInfo<Engine::CSkin>::GetID()));

    auto SkinData = m_App.m_Manager.GetNamedResource<Engine::CSkinData>("Data/Cow.ahsskin");
    std::unique_ptr<CCompositeController> pSkin(CCompositeController::CreateFromData(SkinData));
    ASSERT_NE(pSkin, nullptr);
    EXPECT_TRUE(pSkin->IsTypeOf(Base::CTypeInfo<Engine::CSkin>::GetID()));

    EXPECT_EQ(CCompositeController::CreateFromData(CTypedResourceHandle<CCompositeControllerData>()), nullptr);
    EXPECT_TRUE(m_Reports.Contains("_controllerData.IsValidHandle()"));
}

// Made before its data is loaded, a controller has no skeleton and its track
// waits; the data's arrival gives both a copy of the skeleton.
TEST_F(CompositeControllerTest, ControllerWaitsForItsData)
{
    auto Late = MakeControllerData("Data/Late.ahscompositecontroller", {{"Body", Translation(1, 0)}}, false);
    CCompositeController Controller(Late);
    EXPECT_EQ(Controller.GetSkeleton(), nullptr);
    EXPECT_FALSE(Controller.GetAnimation().IsValidHandle());
    Controller.SetAnimationTime(0.1f); // no track: nothing happens

    auto Move = MakeAnimation("Data/Move.ahsanimation", 1.0f, {{0.0f, "Body", Translation(7, 0)}});
    Controller.PlayAnimation(Move, false);
    ASSERT_NE(Controller.GetAnimationTrack(), nullptr);
    EXPECT_FALSE(Controller.GetAnimationTrack()->Update(0.1f));

    Late->SetLoaded();
    ASSERT_NE(Controller.GetSkeleton(), nullptr);
    CJoint* pBody = Controller.GetSkeleton()->GetRoot()->GetFirstChild();
    ASSERT_NE(pBody, nullptr);
    EXPECT_NE(pBody, Late->GetSkeleton()->GetRoot()->GetFirstChild());
    EXPECT_EQ(Controller.GetAnimationTrack()->GetRootJoint(), Controller.GetSkeleton()->GetRoot());
    Run(1);
    EXPECT_FLOAT_EQ(pBody->GetPosition().x, 7.0f);
    // The data keeps its own joints.
    EXPECT_FLOAT_EQ(Late->GetSkeleton()->GetRoot()->GetFirstChild()->GetPosition().x, 1.0f);
    EXPECT_EQ(Controller.GetAnimation(), Move);
}

// The worked road of a sub-skin: imported on the arm at its pivot, started by
// name to play once and go, then unplugged and destroyed with its track.
TEST_F(CompositeControllerTest, ImportedChildFollowsItsJointAndGoesAtItsEnd)
{
    auto Wave = MakeAnimation("Data/Wave.ahsanimation", 2.0f, {},
                              {ImportHat(0.0f, "Body/Arm", "Hat"), StartHat(0.25f, "false", "true", "Hat"),
                               CMessageSpec{0.25f, DoEvent, {"Hello"}, {}}});
    CCompositeController Parent(m_Parent);
    CControllerListener Listener(Parent);
    Parent.PlayAnimation(Wave, false);

    ASSERT_EQ(Parent.GetChildren().GetSize(), 1u);
    CCompositeController* pHat = Parent.GetNamedChild("Hat");
    ASSERT_EQ(pHat, Parent.GetChildren()[0]);
    CJoint* pArm = Parent.GetSkeleton()->GetRoot()->FindJointByPath(Base::CHierarchicalName("Body/Arm"));
    EXPECT_EQ(pHat->GetSkeleton()->GetRoot()->GetParent(), pArm);
    // Its pivot lands on the arm: (10, 20).
    const CFloat3 Pivot = pHat->GetPivotPosition();
    EXPECT_FLOAT_EQ(Pivot.x, 10.0f);
    EXPECT_FLOAT_EQ(Pivot.y, 20.0f);
    EXPECT_EQ(TrackCount(), 1u);

    Run(1); // 0.25: the hat starts, the other message goes on
    EXPECT_EQ(Listener.Take(), std::vector<std::string>{"type 5 at 0.25"});
    EXPECT_EQ(pHat->GetAnimation(), m_HatSpin);
    EXPECT_TRUE(pHat->IsDestroyedAtEnd());
    EXPECT_EQ(TrackCount(), 2u);

    Run(3); // the hat's track passes 0.5 and ends
    EXPECT_TRUE(Parent.GetChildren().IsEmpty());
    EXPECT_EQ(Parent.GetNamedChild("Hat"), nullptr);
    EXPECT_EQ(pArm->GetChildCount(), 0u);
    Run(1); // the hat's track, destroyed while it raised its end, goes now
    EXPECT_EQ(TrackCount(), 1u);
    EXPECT_TRUE(Listener.Take().empty());

    Run(5); // the parent's own end: past 2.0, then noticed the frame after
    EXPECT_EQ(Listener.Take(), std::vector<std::string>{"ended"});
    Listener.Leave(Parent);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// A child may be imported onto a joint of one imported before it. When that
// one goes, at its end or with the parent, the child plugged on it goes
// first: its joints hang below the other's and would go with them.
TEST_F(CompositeControllerTest, AChildImportedOntoAnotherChildGoesBeforeIt)
{
    for (const bool bAtItsEnd : {true, false})
    {
        SCOPED_TRACE(bAtItsEnd ? "the lower one goes at its end" : "both go with the parent");
        auto Stack = MakeAnimation(bAtItsEnd ? "Data/StackEnds.ahsanimation" : "Data/Stack.ahsanimation", 2.0f, {},
                                   {ImportHat(0.0f, "Body", "Lower"), ImportHat(0.0f, "Pivot", "Upper"),
                                    StartHat(0.0f, "false", bAtItsEnd ? "true" : "false", "Lower")});
        {
            CCompositeController Parent(m_Parent);
            Parent.PlayAnimation(Stack, false);
            ASSERT_EQ(Parent.GetChildren().GetSize(), 2u);
            CCompositeController* pLower = Parent.GetNamedChild("Lower");
            CCompositeController* pUpper = Parent.GetNamedChild("Upper");
            ASSERT_NE(pUpper, nullptr);
            EXPECT_EQ(pUpper->GetSkeleton()->GetRoot()->GetParent(), pLower->GetSkeleton()->GetRoot()->GetFirstChild());
            Run(4);
            EXPECT_EQ(Parent.GetChildren().GetSize(), bAtItsEnd ? 0u : 2u);
            EXPECT_EQ(Parent.GetNamedChild("Upper") != nullptr, !bAtItsEnd);
            Run(1);
        }
        Run(1);
        EXPECT_EQ(TrackCount(), 0u);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// Each of a chain of animations imports four children and starts the next
// animation on every one: ten small files would make a million controllers
// at once, a cost growing as a power of the data. Imports stop at a bound,
// told.
TEST_F(CompositeControllerTest, ImportsThatMultiplyStopAtABound)
{
    constexpr int kLevels = 10;
    constexpr int kBranches = 4;
    std::vector<CTypedResourceHandle<CAnimation>> Levels(kLevels);
    for (int iLevel = kLevels - 1; iLevel >= 0; --iLevel)
    {
        const std::string strName = "Data/Level" + std::to_string(iLevel) + ".ahsanimation";
        Levels[size_t(iLevel)] = m_App.m_Manager.GetNamedResource<CAnimation>(strName.c_str());
        CAnimation& Level = *Levels[size_t(iLevel)];
        Level.SetLength(1.0f);
        std::vector<CMessageSpec> Specs;
        for (int i = 0; i < kBranches && iLevel + 1 < kLevels; ++i)
        {
            const std::string strChild = "C" + std::to_string(i);
            Specs.push_back({0.0f, Import, {"Data/Parent.ahscompositecontroller", "Body", strChild}, m_Parent});
            Specs.push_back({0.0f, SetAnimation, {"Data/Next.ahsanimation", "true", "false", strChild},
                             Levels[size_t(iLevel) + 1]});
        }
        AddMessages(Level, Specs);
        Level.SetLoaded();
    }
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            size_t uCount = 0;
            {
                CCompositeController Top(m_Parent);
                Top.PlayAnimation(Levels[0], true);
                std::vector<const CCompositeController*> Pending{&Top};
                while (!Pending.empty())
                {
                    const CCompositeController* pController = Pending.back();
                    Pending.pop_back();
                    ++uCount;
                    for (const CCompositeController* pChild : pController->GetChildren())
                        Pending.push_back(pChild);
                }
                Run(3);
            }
            Run(1);
            return uCount > 1000 && uCount <= CCompositeController::MaxImportedBelowTop + 1 && TrackCount() == 0 &&
                   m_Reports.Contains("Import refused");
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// Each import hangs a long chain of joints below the last joint of the one
// imported before it: a file could so make one chain of joints thousands of
// files deep, which every walk to the root then follows. An import that would
// put its joints deeper than the bound is refused, told, and the rest plays.
TEST_F(CompositeControllerTest, ImportsChainedBelowEachOtherStopAtAJointDepthBound)
{
    constexpr int kLinks = 24;
    constexpr int kChain = 250;
    auto JointName = [](int _iLink, int _iJoint) { return "L" + std::to_string(_iLink) + "_" + std::to_string(_iJoint); };
    std::vector<CMessageSpec> Imports;
    for (int iLink = 0; iLink < kLinks; ++iLink)
    {
        const std::string strData = "Data/Link" + std::to_string(iLink) + ".ahscompositecontroller";
        auto Data = m_App.m_Manager.GetNamedResource<CCompositeControllerData>(strData.c_str());
        CJoint* pJoint = Data->GetSkeleton()->GetRoot();
        for (int i = 0; i < kChain; ++i)
        {
            pJoint = pJoint->CreateChild();
            pJoint->SetName(Base::CHierarchicalName(JointName(iLink, i).c_str()));
        }
        Data->SetLoaded();
        Imports.push_back({0.0f, Import,
                           {strData, iLink == 0 ? std::string("Body") : JointName(iLink - 1, kChain - 1),
                            "Link" + std::to_string(iLink)},
                           Data});
    }
    auto Chain = m_App.m_Manager.GetNamedResource<CAnimation>("Data/Chain.ahsanimation");
    Chain->SetLength(1.0f);
    AddMessages(*Chain, Imports);
    Chain->SetLoaded();

    CCompositeController Parent(m_Parent);
    Parent.PlayAnimation(Chain, false);
    Run(1);
    const size_t uImported = Parent.GetChildren().GetSize();
    EXPECT_GT(uImported, 0u);
    EXPECT_LT(uImported, size_t(kLinks));
    EXPECT_TRUE(m_Reports.Contains("Import refused")) << testing::PrintToString(m_Reports.GetReports());
    uint32_t uDeepest = 0;
    Parent.GetSkeleton()->GetRoot()->VisitPreOrder([&uDeepest](CJoint* _pJoint) {
        uint32_t uDepth = 0;
        for (const CJoint* p = _pJoint; _pJoint->GetFirstChild() == nullptr && p->GetParent() != nullptr;
             p = p->GetParent())
            ++uDepth;
        uDeepest = std::max(uDeepest, uDepth);
        return true;
    });
    EXPECT_LE(uDeepest, CCompositeController::MaxJointDepth);
    EXPECT_GT(uDeepest + kChain, CCompositeController::MaxJointDepth);
}

// Unnamed imports are reached only as the last one imported; a looping child
// never ends and stays.
TEST_F(CompositeControllerTest, UnnamedImportIsTheLastOneAndLoopingChildStays)
{
    auto Dress = MakeAnimation("Data/Dress.ahsanimation", 1.0f, {},
                               {ImportHat(0.0f, "Body", "First"), ImportHat(0.0f, "Body/Arm", ""),
                                StartHat(0.0f, "true", "true", "")});
    CCompositeController Parent(m_Parent);
    Parent.PlayAnimation(Dress, false);
    ASSERT_EQ(Parent.GetChildren().GetSize(), 2u);
    CCompositeController* pFirst = Parent.GetNamedChild("First");
    CCompositeController* pSecond = Parent.GetChildren()[1];
    EXPECT_FALSE(pFirst->GetAnimation().IsValidHandle());
    EXPECT_EQ(pSecond->GetAnimation(), m_HatSpin);

    Run(8);
    EXPECT_EQ(Parent.GetChildren().GetSize(), 2u);
    EXPECT_FALSE(pSecond->GetAnimationTrack()->IsStopped());
    EXPECT_EQ(TrackCount(), 2u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// Imports and child animations belong to the first pass; after a wrap they
// reach the listeners like every other message.
TEST_F(CompositeControllerTest, LoopingParentImportsOnlyDuringItsFirstPass)
{
    auto Loop = MakeAnimation("Data/Loop.ahsanimation", 0.5f, {},
                              {ImportHat(0.25f, "Body", "Hat"), StartHat(0.25f, "true", "false", "Hat")});
    CCompositeController Parent(m_Parent);
    CControllerListener Listener(Parent);
    Parent.PlayAnimation(Loop, true);
    Run(2);
    EXPECT_EQ(Parent.GetChildren().GetSize(), 1u);
    EXPECT_TRUE(Listener.Take().empty());
    Run(2); // wraps at 0.75 -> 0.25 + 0.25 = 0.5
    EXPECT_EQ(Parent.GetChildren().GetSize(), 1u);
    EXPECT_EQ(Listener.Take(), (std::vector<std::string>{"type 2 at 0.25", "type 4 at 0.25"}));
    Listener.Leave(Parent);
}

// An animation made for another skin, or a damaged one, names a joint or a
// child the controller lacks: told once, naming the animation and the
// controller's data, however often it plays; the act is skipped and
// nothing is left half made; the rest of the animation plays on.
TEST_F(CompositeControllerTest, BadImportsAndChildAnimationsAreToldOnceAndSkipped)
{
    struct CCase
    {
        const char* m_szFile;
        std::vector<CMessageSpec> m_Messages;
        const char* m_szReport;
        const char* m_szChildren; // each: name@joint, " playing" when started
    };
    const CCase kCases[] = {
        {"Data/UnknownJoint.ahsanimation", {ImportHat(0.0f, "Body/Leg", "Hat")},
         "Unkown joint name 'Body/Leg' in Import Message", ""},
        {"Data/NameTaken.ahsanimation", {ImportHat(0.0f, "Body", "Hat"), ImportHat(0.0f, "Body/Arm", "Hat")},
         "An element imported named 'Hat' already exist in the controller!", "Hat@Body"},
        {"Data/NothingImported.ahsanimation", {StartHat(0.0f, "true", "false", "")},
         "Animation message sent but no skin has been imported", ""},
        // Not the last imported one in its place: nothing starts.
        {"Data/UnknownName.ahsanimation", {ImportHat(0.0f, "Body", ""), StartHat(0.0f, "true", "false", "Cap")},
         "SetAnim message did not found element imported with the name 'Cap'", "?@Body?@Body"},
    };
    TestSupport::CFatalThrows Fatal;
    for (const CCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        m_Reports.Clear();
        auto Animation = m_App.m_Manager.GetNamedResource<CAnimation>(Case.m_szFile);
        Animation->SetLength(0.5f);
        AddMessages(*Animation, Case.m_Messages);
        AddMessages(*Animation, std::vector<CMessageSpec>{{0.25f, DoEvent, {}, {}}});
        Animation->SetLoaded();

        CCompositeController Parent(m_Parent);
        CControllerListener Listener(Parent);
        for (int iPlay = 0; iPlay < 2; ++iPlay)
        {
            Parent.PlayAnimation(Animation, false);
            Run(4);
        }
        Listener.Leave(Parent);
        EXPECT_EQ(Listener.Take(),
                  (std::vector<std::string>{"type 5 at 0.25", "ended", "type 5 at 0.25", "ended"}));

        std::string strChildren;
        for (CCompositeController* pChild : Parent.GetChildren())
        {
            const CJoint* pPlug = pChild->GetSkeleton()->GetRoot()->GetParent();
            strChildren += std::string(Parent.GetNamedChild("Hat") == pChild ? "Hat" : "?") + "@" +
                           (pPlug != nullptr ? std::string(pPlug->GetName().GetName()) : "nowhere") +
                           (pChild->GetAnimation().IsValidHandle() ? " playing" : "");
        }
        EXPECT_EQ(strChildren, Case.m_szChildren);

        ASSERT_EQ(m_Reports.GetCount(), 1u);
        const std::string strExpected = std::string(Case.m_szReport) + " (in " + Case.m_szFile +
                                        " played on Data/Parent.ahscompositecontroller)";
        EXPECT_TRUE(m_Reports.Contains(strExpected)) << m_Reports.GetReports()[0];
    }
}

// Data that cannot make a controller is refused before anything changes.
TEST_F(CompositeControllerTest, ImportOfInvalidDataLeavesTheSceneAlone)
{
    auto Animation = MakeAnimation("Data/Broken.ahsanimation", 1.0f, {},
                                   {CMessageSpec{0.0f, Import, {"Data/Gone.ahscompositecontroller", "Body", "Gone"}, {}}});
    CCompositeController Parent(m_Parent);
    Parent.PlayAnimation(Animation, false);
    EXPECT_TRUE(Parent.GetChildren().IsEmpty());
    EXPECT_EQ(Parent.GetNamedChild("Gone"), nullptr);
    EXPECT_EQ(Parent.GetSkeleton()->GetRoot()->GetFirstChild()->GetChildCount(), 1u);
    EXPECT_TRUE(m_Reports.Contains("_controllerData.IsValidHandle()"));
}

TEST_F(CompositeControllerTest, PlayingControlsTheOwnTrack)
{
    auto Move = MakeAnimation("Data/Move.ahsanimation", 1.0f,
                              {{0.0f, "Body", Translation(1, 0)}, {0.5f, "Body", Translation(2, 0)}});
    CCompositeController Controller(m_Parent);
    CJoint* pBody = Controller.GetSkeleton()->GetRoot()->GetFirstChild();
    Controller.PlayAnimation(Move, false);
    EXPECT_FLOAT_EQ(pBody->GetPosition().x, 1.0f);
    Controller.SetAnimationSpeedRatio(2.0f);
    Run(1);
    EXPECT_FLOAT_EQ(pBody->GetPosition().x, 2.0f);

    // Another animation rewinds the same track; a paused one is reported.
    Engine::CAnimationTrack* pTrack = Controller.GetAnimationTrack();
    Controller.GetAnimationTrack()->Pause();
    auto Back = MakeAnimation("Data/Back.ahsanimation", 1.0f, {{0.0f, "Body", Translation(5, 0)}});
    Controller.PlayAnimation(Back, false);
    EXPECT_TRUE(m_Reports.Contains("m_pAnimationTrack->IsActive() || m_pAnimationTrack->IsStopped()"));
    EXPECT_EQ(Controller.GetAnimationTrack(), pTrack);
    EXPECT_FLOAT_EQ(pTrack->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(pBody->GetPosition().x, 5.0f);

    Controller.StopAnimation();
    EXPECT_TRUE(pTrack->IsStopped());
    Controller.SetAnimationTime(0.5f);
    Controller.ResumeAnimation(false);
    EXPECT_FLOAT_EQ(pTrack->GetTime(), 0.5f);
    EXPECT_FALSE(pTrack->IsStopped());

    Controller.SetPosition(3, 4, 0);
    EXPECT_FLOAT_EQ(pBody->GetWorldTransformation().GetTranslation().x, 8.0f);
    EXPECT_FLOAT_EQ(pBody->GetWorldTransformation().GetTranslation().y, 4.0f);
    // Without a joint named Pivot the pivot is the origin.
    EXPECT_FLOAT_EQ(Controller.GetPivotPosition().x, 0.0f);
}

// A listener that deletes the controller inside the controller's own raise:
// the raise ends there, the listeners after it are neither called nor left
// subscribed, and the track goes at the player's next update.
TEST_F(CompositeControllerTest, AControllerDeletedInsideItsOwnRaiseEndsTheRaiseThere)
{
    auto Wave = MakeAnimation("Data/Wave.ahsanimation", 0.5f, {{0.0f, "Body", Translation(1, 0)}},
                              {{0.25f, DoEvent, {}, {}}});
    struct CDeleteOnMessage : Base::CEventSubscriber<void(const CAnimationMessage&)>
    {
        void Call(const CAnimationMessage&) override { delete std::exchange(m_pController, nullptr); }
        CCompositeController* m_pController = nullptr;
    };
    struct CDeleteAtEnd : Base::CEventSubscriber<void()>
    {
        void Call() override { delete std::exchange(m_pController, nullptr); }
        CCompositeController* m_pController = nullptr;
    };
    for (const bool bAtEnd : {false, true})
    {
        auto* pController = new CCompositeController(m_Parent);
        CDeleteOnMessage OnMessage;
        CDeleteAtEnd AtEnd;
        if (bAtEnd)
        {
            AtEnd.m_pController = pController;
            pController->RegisterToEventAnimationEnded(&AtEnd);
        }
        else
        {
            OnMessage.m_pController = pController;
            pController->RegisterToEventAnimationMessage(&OnMessage);
        }
        CControllerListener After(*pController);
        pController->PlayAnimation(Wave, false);
        Run(6);
        EXPECT_EQ(OnMessage.m_pController, nullptr);
        EXPECT_EQ(AtEnd.m_pController, nullptr);
        EXPECT_EQ(After.Take(), bAtEnd ? std::vector<std::string>{"type 5 at 0.25"} : std::vector<std::string>{})
            << bAtEnd;
        EXPECT_FALSE(OnMessage.IsSubscribed() || AtEnd.IsSubscribed()) << bAtEnd;
        EXPECT_EQ(TrackCount(), 0u) << bAtEnd;
    }
}
} // namespace
