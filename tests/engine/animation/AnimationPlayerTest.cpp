/*
 * Tests how the animation player prepares and carries out the messages written in animation files,
 * and how its tracks end when they have nothing to play. A test writes small resource files
 * through the fixture, loads them through the resource manager and then looks at the prepared
 * messages, the error raised or the events heard while the player is updated. Preparation belongs
 * to loading: missing parameters are filled in and the named resource is attached then, and a
 * handler asked to carry out a message relies on that having been done. Tracks advance by the step
 * given to the player's Update, so the expected events follow from the message times and the
 * steps.
 */
#include "engine/animation/AnimationPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/animation/AnimationMessageHandlers.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Skeleton.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundPlayer.h"
#include "tests/engine/animation/PlayersFixture.h"
#include "tests/engine/sound/WaveFiles.h"
#include "tests/support/AppFixture.h"

using Engine::CAnimation;
using Engine::CAnimationMessage;
using Engine::CTypedResourceHandle;

namespace
{
// Hears which sounds the handler asks for; plays none.
class CListeningSoundPlayer : public Engine::CSoundPlayer
{
public:
    // Returning null is a valid answer here: the handler that asks must cope with getting no sound
    // track, so no sound device is needed.
    Engine::CSoundTrack* CreateTrack(const CTypedResourceHandle<Engine::CSound>& _Sound) override
    {
        m_Played.push_back(_Sound->GetName());
        return nullptr;
    }
    // Names in the order they were asked for, repeats kept, so a test can tell one request from
    // two.
    std::vector<std::string> m_Played;
};

// Copies the parameters into standard strings, in order, so that a whole list can be compared at
// once, and an empty parameter counts as an entry: "Body", "" is not equal to "Body".
std::vector<std::string> Params(const CAnimationMessage& _Message)
{
    std::vector<std::string> Result;
    for (const Base::CString& strParam : _Message.m_ParamArray)
        Result.push_back(strParam);
    return Result;
}

std::string AnimationBody(float _fLength, const std::vector<std::string>& _Messages)
{
    std::string strBody = "ROOT\n{\nLength " + std::to_string(_fLength) + "\nMessages\n{\n";
    // The index gives both a distinct name and a rising time, so the messages come due in the
    // order of the vector. Tests rely on this to know which ones a given step reaches.
    for (size_t i = 0; i < _Messages.size(); ++i)
        strBody += "M" + std::to_string(i) + " " + _Messages[i] + "\n{\nTime " + std::to_string(0.1 * double(i)) +
                   "\n}\n";
    return strBody + "}\n}\n";
}

class AnimationPlayerTest : public AnimationTest::PlayersFixture
{
protected:
    // The base class is set up first, since the files are written through it. The three files
    // cover the kinds of resource the messages refer to: a sound, a composite controller and
    // another animation. The child animation has no messages of its own, so loading it pulls in
    // nothing further.
    void SetUp() override
    {
        PlayersFixture::SetUp();
        const std::vector<int16_t> Samples = TestWave::MakeSine(1, 8000, 800, 1000);
        const std::string strWave = TestWave::MakeWave(1, 8000, 16, Samples);
        // The size is passed along with the data because wave data is binary and may hold zero
        // bytes, where a plain C string would stop.
        WriteBytes("Data/Sounds/Moo.wav", Base::CBuffer(strWave.data(), strWave.size()));
        WriteResource("Data/Parts/Hat.ahscompositecontroller",
                      "ROOT\n{\nSkeleton\n{\nBody 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}\n");
        WriteResource("Data/Anims/Child.ahsanimation", AnimationBody(1.0f, {}));
    }

    // Writes the animation and loads it at once under the same name. If a message cannot be
    // prepared the load throws instead of returning a handle, which the refusal test depends on.
    // Callers that want a fresh load should pass a name they have not used.
    CTypedResourceHandle<CAnimation> Load(const std::string& _strName, const std::vector<std::string>& _Messages,
                                          float _fLength = 1.0f)
    {
        WriteResource(_strName, AnimationBody(_fLength, _Messages));
        return Manager().LoadResource(Base::CFileName(_strName));
    }
};

TEST_F(AnimationPlayerTest, EngineHandlersNameTheirTypesInRegistrationOrder)
{
    // The order of the rows is part of the test: a handler's index is not its type ID. Index 3 is
    // DoEvent with type 5, and index 4 is Destroy with type 3.
    const struct
    {
        const char* m_szName;
        int32_t m_TypeID;
    } kRows[] = {{"PlaySound", 1}, {"Import", 2}, {"SetAnimation", 4}, {"DoEvent", 5}, {"Destroy", 3}};
    ASSERT_EQ(AnimationPlayer().GetMessageHandlerCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(kRows[i].m_szName);
        EXPECT_EQ(AnimationPlayer().GetMessageHandler(i)->GetName(), kRows[i].m_szName);
        EXPECT_EQ(AnimationPlayer().GetMessageHandler(i)->GetTypeID(), kRows[i].m_TypeID);
        EXPECT_EQ(AnimationPlayer().GetMessageTypeID(kRows[i].m_szName), kRows[i].m_TypeID);
        EXPECT_EQ(AnimationPlayer().GetMessageTypeName(kRows[i].m_TypeID), kRows[i].m_szName);
    }

    // Names are compared with their letter case; the game's own type 6 is
    // not the engine's.
    TestSupport::CFatalThrows Fatal;
    EXPECT_THROW(AnimationPlayer().GetMessageTypeID("playSound"), TestSupport::CFatalThrown);
    EXPECT_TRUE(m_Reports.Contains("'playSound' is an unknown messageType"));
    EXPECT_THROW(AnimationPlayer().GetMessageTypeName(6), TestSupport::CFatalThrown);
    EXPECT_TRUE(m_Reports.Contains("Type 6 is an unknown message Type ID"));
}

TEST_F(AnimationPlayerTest, LoadedMessagesGetTheirMissingParametersAndTheirResources)
{
    // Each message kind with optional parameters appears with and without them, so the defaults
    // can be told from given values. The eight messages lie at 0.0 to 0.7, within the default
    // length of 1.
    CTypedResourceHandle<CAnimation> Animation =
        Load("Data/Anims/Main.ahsanimation", {"PlaySound Data/Sounds/Moo.wav", "Import Data/Parts/Hat.ahscompositecontroller,Body",
                                              "Import Data/Parts/Hat.ahscompositecontroller,Body,Hat",
                                              "SetAnimation Data/Anims/Child.ahsanimation",
                                              "SetAnimation Data/Anims/Child.ahsanimation,true",
                                              "SetAnimation Data/Anims/Child.ahsanimation,true,false,Hat", "DoEvent Boom",
                                              "Destroy"});
    ASSERT_NE(Animation.Get(), nullptr);
    ASSERT_EQ(Animation->GetMessageCount(), 8u);
    const struct
    {
        int32_t m_TypeID;
        std::vector<std::string> m_Params;
        // A default type ID marks a message that must hold no resource.
        Base::CTypeID m_Resource;
    } kExpected[] = {
        {1, {"Data/Sounds/Moo.wav"}, Engine::CSound::GetStaticType()},
        {2, {"Data/Parts/Hat.ahscompositecontroller", "Body", ""}, Engine::CCompositeControllerData::GetStaticType()},
        {2, {"Data/Parts/Hat.ahscompositecontroller", "Body", "Hat"}, Engine::CCompositeControllerData::GetStaticType()},
        {4, {"Data/Anims/Child.ahsanimation", "false", "true", ""}, CAnimation::GetStaticType()},
        {4, {"Data/Anims/Child.ahsanimation", "true", "true", ""}, CAnimation::GetStaticType()},
        {4, {"Data/Anims/Child.ahsanimation", "true", "false", "Hat"}, CAnimation::GetStaticType()},
        {5, {"Boom"}, Base::CTypeID()},
        {3, {}, Base::CTypeID()},
    };
    for (uint32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const CAnimationMessage& Message = Animation->GetMessage(i);
        EXPECT_EQ(Message.m_TypeID, kExpected[i].m_TypeID);
        EXPECT_EQ(Params(Message), kExpected[i].m_Params);
        if (kExpected[i].m_Resource == Base::CTypeID())
        {
            // The check stops here for such a message, because the handle has no resource to ask
            // for its type.
            EXPECT_FALSE(Message.m_ResourceUsed.IsValidHandle());
            continue;
        }
        ASSERT_TRUE(Message.m_ResourceUsed.IsValidHandle());
        EXPECT_TRUE(Message.m_ResourceUsed.GetResource()->IsTypeOf(kExpected[i].m_Resource));
        EXPECT_TRUE(Message.m_ResourceUsed.GetResource()->IsLoaded());
    }
    // The first report is read only when the count is not zero, as the streamed text is evaluated
    // on failure alone; with no reports the index would be out of range.
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(AnimationPlayerTest, MessagesThatCannotBePreparedRefuseTheirAnimation)
{
    const struct
    {
        const char* m_szMessage;
        const char* m_szError;
    } kCases[] = {
        {"playsound Data/Sounds/Moo.wav", "'playsound' is an unknown messageType"},
        {"PlaySound", "PlaySound message param should be <Relative Sound Path>"},
        {"PlaySound Data/Sounds/Moo.wav,Data/Sounds/Moo.wav", "PlaySound message param should be"},
        {"Import Data/Parts/Hat.ahscompositecontroller", "Import message params should be <Data to import>"},
        {"SetAnimation", "SetAnimation message param should be <Relative Animation Path>"},
        {"PlaySound Data/Sounds/Missing.wav", "Missing.wav"},
        {"PlaySound ../../Outside.wav", "Resource '../../Outside.wav' referenced in animation message not found"},
        {"Import Data/Anims/Child.ahsanimation,Body", "referenced in animation message is of the wrong type"},
        {"SetAnimation Data/Sounds/Moo.wav", "referenced in animation message is of the wrong type"},
    };
    int iCase = 0;
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szMessage);
        // Each case its own file: a refused file stays refused under its name.
        const std::string strName = "Data/Anims/Bad" + std::to_string(iCase++) + ".ahsanimation";
        try
        {
            Load(strName, {Case.m_szMessage});
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Error)
        {
            // Looks for a part of the text, so that the error may also carry other details such as
            // the resource's name.
            EXPECT_NE(Error.GetMessage().find(Case.m_szError), std::string::npos) << Error.GetMessage();
        }
    }
    // A name that leaves the data folder never reaches the file system.
    EXPECT_TRUE(m_Reports.Contains("../../Outside.wav"));
}

TEST_F(AnimationPlayerTest, RaisedMessagesReachTheirHandlerThenTheTrackListeners)
{
    CTypedResourceHandle<CAnimation> Animation =
        Load("Data/Anims/Moo.ahsanimation", {"PlaySound Data/Sounds/Moo.wav", "DoEvent Boom", "PlaySound Data/Sounds/Moo.wav"});
    // A type the engine has no handler for goes to the listeners only.
    CAnimationMessage GameMessage;
    // Set after the three loaded messages at 0.0, 0.1 and 0.2, so it comes due last.
    GameMessage.m_fTime = 0.25f;
    GameMessage.m_TypeID = Engine::AnimationMessageType::FirstGameType;
    Animation->AddMessage(GameMessage);

    Engine::CSkeleton Skeleton;
    Engine::CAnimationTrack* pTrack = AnimationPlayer().CreateTrack(Skeleton.GetRoot(), Animation);
    std::vector<int32_t> Heard;
    struct CListener : Engine::CAnimationTrack::MessageSubscriber
    {
        std::vector<int32_t>* m_pHeard;
        void Call(Engine::CAnimationTrack*, const CAnimationMessage& _Message) override
        {
            m_pHeard->push_back(_Message.m_TypeID);
        }
    } Listener;
    Listener.m_pHeard = &Heard;
    // Must come before Play, which already raises what is due at time 0. Registered later, the
    // listener would miss the first PlaySound.
    pTrack->RegisterToEventAnimationMessage(&Listener);

    // Without a sound player nothing plays, and that is said once.
    {
        // Starts recording before Play for the same reason: the first of the two PlaySound
        // messages is carried out there, the second in the update. Two ignored messages but one
        // line is what the count checks.
        TestSupport::CLogRecorder Log;
        pTrack->Play(false);
        AnimationPlayer().Update(0.5f);
        EXPECT_EQ(Log.Count("PlaySound animation messages are ignored: there is no sound player"), 1u);
    }
    EXPECT_EQ(Heard, (std::vector<int32_t>{1, 5, 1, 6}));

    auto pOwnedSounds = std::make_unique<CListeningSoundPlayer>();
    // The application takes over the sound player, so a plain pointer is kept to read what it
    // heard. It must not be used once the player is replaced below.
    const CListeningSoundPlayer* pSounds = pOwnedSounds.get();
    m_App.SetSoundPlayer(std::move(pOwnedSounds));
    // Going back to 0 makes the messages due again. The step of 0.15 then reaches those at 0.0 and
    // 0.1 but not the second PlaySound at 0.2, so one sound is asked for. Its name comes back with
    // backslashes although the file used forward slashes.
    pTrack->SetTime(0.0f);
    AnimationPlayer().Update(0.15f);
    EXPECT_EQ(pSounds->m_Played, (std::vector<std::string>{"Data\\Sounds\\Moo.wav"}));
    m_App.SetSoundPlayer(nullptr);
    // The listener is a local of this test, so the track must let go of it before either one is
    // gone.
    pTrack->UnregisterFromEventAnimationMessage(&Listener);
    AnimationPlayer().DestroyTrack(pTrack);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];

    // Carrying out a message that was never prepared is the program's fault.
    TestSupport::CFatalThrows Fatal;
    // Only the type is filled in: no parameters and no resource, as if the message had skipped
    // loading.
    CAnimationMessage Unprepared;
    Unprepared.m_TypeID = Engine::AnimationMessageType::Import;
    EXPECT_THROW(AnimationPlayer().FindMessageHandler(Unprepared.m_TypeID)->Process(Unprepared),
                 TestSupport::CFatalThrown);
    EXPECT_TRUE(m_Reports.Contains("PreProcess has not been called"));
}
// A file that fails to load gives its track nothing to play: played once,
// the track ends at the first update that knows it, and tells its end once,
// as one that has played, so that whoever waits for it goes on. A looping
// track never ends, failed or not; an animation that loaded but lost a file
// one of its messages names still plays.
TEST_F(AnimationPlayerTest, ATrackWhoseAnimationFailsToLoadEndsWhenPlayedOnce)
{
    // With deferred loading LoadResource hands back a handle before the file is read, so a failure
    // shows later as a state of the resource and not as an exception from the call.
    Manager().SetDeferredLoading(true);
    WriteResource("Data/Anims/Broken.ahsanimation", "ROOT\n{\nKeys\n{\n}\n}\n"); // no Length
    // A part that failed before the animation naming it is read.
    WriteResource("Data/Parts/Bad.ahscompositecontroller", "ROOT\n{\n}\n"); // no Skeleton
    const Engine::CResourceHandle BadPart = Manager().LoadResource(Base::CFileName("Data/Parts/Bad.ahscompositecontroller"));
    // The manager reads queued files in its Update, so it is run until nothing is left. The part
    // has then failed for certain before LostPart is even requested.
    while (Manager().IsLoading())
        Manager().Update(0.0f);
    ASSERT_TRUE(BadPart.GetResource()->IsLoadFailed());
    WriteResource("Data/Anims/LostPart.ahsanimation",
                  AnimationBody(1.0f, {"Import Data/Parts/Bad.ahscompositecontroller,Body"}));
    CTypedResourceHandle<CAnimation> Broken = Manager().LoadResource(Base::CFileName("Data/Anims/Broken.ahsanimation"));
    CTypedResourceHandle<CAnimation> LostPart =
        Manager().LoadResource(Base::CFileName("Data/Anims/LostPart.ahsanimation"));
    ASSERT_NE(Broken.Get(), nullptr);
    ASSERT_NE(LostPart.Get(), nullptr);
    Engine::CSkeleton Skeleton;
    struct CEndCounter : Engine::CAnimationTrack::TrackSubscriber
    {
        void Call(Engine::CAnimationTrack*) override { ++m_iEnds; }
        int m_iEnds = 0;
    };
    struct CCase
    {
        // Refers to the handles declared above, which therefore have to outlive the cases.
        const CTypedResourceHandle<CAnimation>& m_Animation;
        bool m_bLoop;
        // Expected number of ends. LostPart has 0 because it plays normally: the updates here add
        // up to at most 0.4 of its length of 1.
        int m_iEnds;
        Engine::CAnimationTrack* m_pTrack = nullptr;
        CEndCounter m_Counter;
    } Cases[] = {{Broken, false, 1, nullptr, {}}, {Broken, true, 0, nullptr, {}}, {LostPart, false, 0, nullptr, {}}};
    for (CCase& Case : Cases)
    {
        Case.m_pTrack = AnimationPlayer().CreateTrack(Skeleton.GetRoot(), Case.m_Animation);
        Case.m_pTrack->RegisterToEventEnded(&Case.m_Counter);
        Case.m_pTrack->Play(Case.m_bLoop);
    }

    // Still queued: they wait.
    AnimationPlayer().Update(0.1f);
    {
        TestSupport::CLogRecorder Log;
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        // Two tracks share the broken animation, yet its failure is logged once, as it belongs to
        // the file and not to the tracks.
        EXPECT_EQ(Log.Count("Broken.ahsanimation"), 1u);
    }
    ASSERT_TRUE(Broken->IsLoadFailed());
    // Both states hold together: the animation itself was read, while the part one of its messages
    // names is lost. Code that asks only whether loading failed would wrongly treat it as having
    // nothing to play.
    ASSERT_TRUE(LostPart->IsLoadFailed() && LostPart->IsLoaded());

    // More than one update, so that an end told again at a later step would be counted.
    for (int i = 0; i < 3; ++i)
        AnimationPlayer().Update(0.1f);
    for (CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Animation->GetName() + (Case.m_bLoop ? ", looping" : ""));
        EXPECT_EQ(Case.m_Counter.m_iEnds, Case.m_iEnds);
        EXPECT_EQ(Case.m_pTrack->IsStopped(), Case.m_iEnds != 0);
        Case.m_pTrack->UnregisterFromEventEnded(&Case.m_Counter);
        AnimationPlayer().DestroyTrack(Case.m_pTrack);
    }
}

// A scene or an effect whose animation's name gave no file at all (a name
// of no known type, an empty one) hands its track no animation: played
// once, the track ends as one whose file failed, so that the cut-scene or
// the effect waiting for it goes on. Looping, it plays on as ever.
TEST_F(AnimationPlayerTest, ATrackGivenNoAnimationEndsWhenPlayedOnce)
{
    Engine::CSkeleton Skeleton;
    struct CEndCounter : Engine::CAnimationTrack::TrackSubscriber
    {
        void Call(Engine::CAnimationTrack*) override { ++m_iEnds; }
        int m_iEnds = 0;
    };
    for (const bool bLoop : {false, true})
    {
        SCOPED_TRACE(bLoop ? "looping" : "once");
        // A new counter for each pass, so the end heard in the first does not count in the looping
        // one.
        CEndCounter Counter;
        // The empty braces make a handle that refers to no animation, unlike the failed file
        // above, whose handle does have a resource to ask.
        Engine::CAnimationTrack* pTrack = AnimationPlayer().CreateTrack(Skeleton.GetRoot(), {});
        pTrack->RegisterToEventEnded(&Counter);
        pTrack->Play(bLoop);
        for (int i = 0; i < 3; ++i)
            AnimationPlayer().Update(0.1f);
        EXPECT_EQ(Counter.m_iEnds, bLoop ? 0 : 1);
        EXPECT_EQ(pTrack->IsStopped(), !bLoop);
        pTrack->UnregisterFromEventEnded(&Counter);
        AnimationPlayer().DestroyTrack(pTrack);
    }
}
} // namespace
