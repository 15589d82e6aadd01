/*
 * Checks that animations load from AHS text into keys and messages, and save back to an equal
 * tree. SetUp gives the player's message handlers as counters, each with a name and a type ID. The
 * first word of a message's text picks a handler by name, and loading then prepares the message
 * through the handlers of that type, which the counters record. Bodies pass through Root and Load,
 * and saved results are compared as described trees. The player has to be present whenever an
 * animation with messages is loaded or saved.
 */
#include "engine/animation/Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CAnimation;
using Engine::CAnimationMessage;
using Engine::CTypedResourceHandle;

namespace
{
// Counts the messages it prepares, as the sound and animation handlers would
// load the resource a message names.
class CCountingHandler : public Engine::CAnimationMessageHandler
{
public:
    // The count is only pointed to, so it must stay valid for as long as the player may still
    // prepare a message.
    CCountingHandler(const char* _szName, int32_t _TypeID, int* _pCount)
        : CAnimationMessageHandler(_TypeID), m_strName(_szName), m_pCount(_pCount)
    {
    }
    const Base::CString& GetName() const override { return m_strName; }
    // Playing is not counted, so the numbers show the preparation done while loading and nothing
    // else.
    void Process(const CAnimationMessage& /*_Message*/) override {}
    void PreProcess(CAnimationMessage* /*_pMessage*/) override { ++*m_pCount; }
    Base::CString m_strName;
    int* m_pCount;
};

class AnimationDataTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, before its player is used.
        CResourceDataTest::SetUp();
        // The names are what message texts start with, and the numbers come back as m_TypeID in
        // the tests. Changing either means changing the expected values.
        m_App.m_Player.AddMessageHandler(new CCountingHandler("SetAnimation", 1, &m_SetAnimationCount));
        m_App.m_Player.AddMessageHandler(new CCountingHandler("PlaySound", 2, &m_PlaySoundCount));
        m_App.m_Player.AddMessageHandler(new CCountingHandler("Destroy", 5, &m_DestroyCount));
    }

    // Inline bodies are written without their root block.
    static std::string Root(const std::string& _strBody)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "Length 2" is wrapped in a ROOT block, while a fixture that brings its own ROOT
        // passes unchanged.
        return _strBody.rfind("ROOT", 0) == 0 ? _strBody : "ROOT\n{\n" + _strBody + "}\n";
    }

    // The extension picks the loader and also ends the resource name, so the text and binary forms
    // of one body become separate resources.
    CTypedResourceHandle<CAnimation> Load(const char* _szExtension, const std::string& _strBody)
    {
        return LoadBody(_szExtension, std::string("Data/Animations/Test.") + _szExtension, Root(_strBody));
    }

    // The test framework builds a new fixture object for each test, so the counts start from 0
    // every time.
    int m_SetAnimationCount = 0;
    int m_PlaySoundCount = 0;
    int m_DestroyCount = 0;
};

TEST_F(AnimationDataTest, FixtureLoadsKeysAndMessagesAndSavesBackTheSameTree)
{
    const std::string strBody = ResourceDataFixtures::ReadFixture("Cow.animation.ahs");
    CTypedResourceHandle<CAnimation> Animation = Load("ahsanimation", strBody);
    ASSERT_NE(Animation.Get(), nullptr);
    EXPECT_FLOAT_EQ(Animation->GetLength(), 1.0f);
    ASSERT_EQ(Animation->GetKeyCount(), 3u);
    EXPECT_EQ(Animation->GetKey(1).m_JointName.GetName(), "Body/Head");
    EXPECT_FLOAT_EQ(Animation->GetKey(1).m_fTime, 0.5f);
    EXPECT_EQ(Base::ConvertToString(Animation->GetKey(1).m_Transformation), "1 0 0 0 0 1 0 0 0 0 1 0 5 6 0 1");
    EXPECT_EQ(Animation->GetKey(1).m_Color, CColor(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_EQ(Animation->GetMessageCount(), 2u);
    EXPECT_EQ(Animation->GetMessage(0).m_TypeID, 2);
    EXPECT_FLOAT_EQ(Animation->GetMessage(0).m_fTime, 0.25f);
    ASSERT_EQ(Animation->GetMessage(0).m_ParamArray.GetSize(), 1u);
    EXPECT_EQ(Animation->GetMessage(0).m_ParamArray[0], "Data/Sounds/Moo.wav");
    EXPECT_EQ(Animation->GetMessage(1).m_TypeID, 5);
    // One message of type 2 and one of type 5 were loaded, so each of these handlers ran once and
    // the one for type 1 not at all.
    EXPECT_EQ(m_PlaySoundCount, 1);
    EXPECT_EQ(m_DestroyCount, 1);
    EXPECT_EQ(m_SetAnimationCount, 0);

    for (const char* szSaver : {"ahsanimation", "bhsanimation"})
    {
        SCOPED_TRACE(szSaver);
        // Comparing described trees instead of raw text keeps blanks and line ends out of the
        // result.
        EXPECT_EQ(ResourceDataFixtures::DescribeBody(SaveBody(szSaver, Animation)),
                  ResourceDataFixtures::DescribeBody(strBody));
    }
}

TEST_F(AnimationDataTest, TextAndBinaryHeadedFilesGiveEqualAnimations)
{
    const std::string strBody = ResourceDataFixtures::ReadFixture("Cow.animation.ahs");
    CTypedResourceHandle<CAnimation> Text = Load("ahsanimation", strBody);
    CTypedResourceHandle<CAnimation> Binary = Load("bhsanimation", strBody);
    ASSERT_NE(Text.Get(), nullptr);
    ASSERT_NE(Binary.Get(), nullptr);
    // Without this check the comparison below could be one resource compared with itself.
    EXPECT_NE(Text.Get(), Binary.Get());
    EXPECT_EQ(SaveBody("ahsanimation", Text), SaveBody("ahsanimation", Binary));
}

TEST_F(AnimationDataTest, EmptyAnimationAndKeysNamedFreely)
{
    CTypedResourceHandle<CAnimation> Empty = Load("ahsanimation", "Length 2\r\n");
    ASSERT_NE(Empty.Get(), nullptr);
    EXPECT_EQ(Empty->GetKeyCount(), 0u);
    EXPECT_EQ(Empty->GetMessageCount(), 0u);
    // A save writes KeyCount and an empty Keys node even when the source had neither, but no
    // Messages node when there are no messages.
    EXPECT_EQ(ResourceDataFixtures::DescribeBody(SaveBody("ahsanimation", Empty)),
              ResourceDataFixtures::DescribeBody(Root("Length 2\nKeyCount 0\nKeys\n")));

    // The node names B and A are crossed with the joint names on purpose: keys keep file order and
    // take their joint from JointName, not from the node. There is no KeyCount either, so the
    // count of 2 comes from the nodes themselves.
    const std::string strKeys = "Length 1\n"
                                "Keys\n{\n"
                                " B\n {\n  Time 0.0333333\n  JointName A\n"
                                "  Transformation 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n  Color 1 1 1 1\n }\n"
                                " A\n {\n  Time 0.5\n  JointName B\\C\n"
                                "  Transformation 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n  Color 1 1 1 1\n }\n"
                                "}\n";
    CTypedResourceHandle<CAnimation> Named = Load("ahsanimation", strKeys);
    ASSERT_EQ(Named->GetKeyCount(), 2u);
    EXPECT_EQ(Named->GetKey(0).m_JointName.GetName(), "A");
    // The backslash in the source text becomes a slash, and the save below writes it that way.
    EXPECT_EQ(Named->GetKey(1).m_JointName.GetName(), "B/C");
    // The expected value goes through the engine's own conversion, so the exact comparison does
    // not depend on how the compiler rounds a literal.
    EXPECT_EQ(Named->GetKey(0).m_fTime, Base::ConvertToFloat("0.0333333"));
    const std::string strSaved = ResourceDataFixtures::DescribeBody(SaveBody("ahsanimation", Named));
    // Saved keys are renamed Key0, Key1 by position, so the free names B and A are gone after a
    // save.
    EXPECT_NE(strSaved.find("  Key0 = \n   Time = 0.0333333\n   JointName = A\n"), std::string::npos) << strSaved;
    EXPECT_NE(strSaved.find("  Key1 = \n   Time = 0.5\n   JointName = B/C\n"), std::string::npos) << strSaved;
}

TEST_F(AnimationDataTest, MessageValuesGiveTypeAndParameters)
{
    // The value is the type name, then one word of parameters split at commas. Further words are
    // dropped, so "PlaySound x.wav ignored words" keeps one parameter and saves as "PlaySound
    // x.wav".
    struct SCase
    {
        const char* m_szValue;
        int32_t m_TypeID;
        std::vector<std::string> m_Params;
        const char* m_szSaved;
    };
    const SCase kCases[] = {
        {"PlaySound Data/Moo.wav", 2, {"Data/Moo.wav"}, "PlaySound Data/Moo.wav"},
        {"SetAnimation a,b,c", 1, {"a", "b", "c"}, "SetAnimation a,b,c"},
        {"Destroy", 5, {}, "Destroy"},
        {"PlaySound x.wav ignored words", 2, {"x.wav"}, "PlaySound x.wav"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szValue);
        const std::string strBody = std::string("Length 1\nMessages\n{\n M ") + Case.m_szValue + "\n}\n";
        CTypedResourceHandle<CAnimation> Animation = Load("ahsanimation", strBody);
        ASSERT_EQ(Animation->GetMessageCount(), 1u);
        const CAnimationMessage& Message = Animation->GetMessage(0);
        EXPECT_EQ(Message.m_TypeID, Case.m_TypeID);
        // These messages have no Time node, which gives -1; the save then writes that -1 out.
        EXPECT_FLOAT_EQ(Message.m_fTime, -1.0f);
        std::vector<std::string> Params;
        // Copied into a vector so that number, order and text of the parameters are compared in
        // one step.
        for (size_t i = 0; i < Message.m_ParamArray.GetSize(); ++i)
            Params.push_back(Message.m_ParamArray[i]);
        EXPECT_EQ(Params, Case.m_Params);
        const std::string strSaved = ResourceDataFixtures::DescribeBody(SaveBody("ahsanimation", Animation));
        EXPECT_NE(strSaved.find(std::string("  Message0 = ") + Case.m_szSaved + "\n   Time = -1\n"), std::string::npos)
            << strSaved;
    }
}

// A message is prepared by every handler of its type, in the order they were
// added, as the movie importer does: not only by the one its name found.
TEST_F(AnimationDataTest, EveryHandlerOfTheMessagesTypePreparesIt)
{
    int iEchoCount = 0;
    // Shares type 2 with PlaySound, so two names now lead to one type.
    m_App.m_Player.AddMessageHandler(new CCountingHandler("Echo", 2, &iEchoCount));
    CTypedResourceHandle<CAnimation> Animation =
        Load("ahsanimation", "Length 1\nMessages\n{\n M PlaySound x.wav\n M Echo y.wav\n M Destroy\n}\n");
    ASSERT_EQ(Animation->GetMessageCount(), 3u);
    // The PlaySound and Echo messages are both of type 2 and each is prepared by both handlers:
    // two messages give 2 on either counter. Destroy has a type of its own and stays at 1.
    EXPECT_EQ(m_PlaySoundCount, 2);
    EXPECT_EQ(iEchoCount, 2);
    EXPECT_EQ(m_DestroyCount, 1);
    EXPECT_EQ(m_SetAnimationCount, 0);
}

TEST_F(AnimationDataTest, DamagedFilesAreRefusedByTheLoader)
{
    const char* kKey = "Transformation 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
    struct SCase
    {
        const char* m_szName;
        std::string m_strBody;
        const char* m_szMessage;
    };
    // Each key case leaves out a single node, so the message shows exactly which one was missed.
    // In "damaged text" the brace that Root appends closes Keys, which leaves the ROOT block open.
    const SCase kCases[] = {
        {"no length", "Keys\n", "Cannot Find Length node in animation"},
        {"no colour", std::string("Length 1\nKeys\n{\n K\n {\n Time 0\n JointName A\n ") + kKey + " }\n}\n",
         "Cannot Find Color node in animation"},
        {"no joint name", std::string("Length 1\nKeys\n{\n K\n {\n Time 0\n Color 1 1 1 1\n ") + kKey + " }\n}\n",
         "Cannot Find JointName node in animation"},
        {"no time", std::string("Length 1\nKeys\n{\n K\n {\n JointName A\n Color 1 1 1 1\n ") + kKey + " }\n}\n",
         "Cannot Find Time node in animation"},
        {"no transformation", "Length 1\nKeys\n{\n K\n {\n Time 0\n JointName A\n Color 1 1 1 1\n }\n}\n",
         "Cannot Find Transformation node in animation"},
        {"empty message", "Length 1\nMessages\n{\n M\n}\n", "An animation message needs a type"},
        {"unknown message", "Length 1\nMessages\n{\n M Dance\n}\n", "'Dance' is an unknown messageType"},
        {"damaged text", "Length 1\nKeys\n{\n", "The ahs text is damaged"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Reports;
        try
        {
            Load("ahsanimation", Case.m_strBody);
            // Reached only if the load did not throw. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Exception)
        {
            // Looks for the text anywhere in the message, so whatever surrounds it may change.
            EXPECT_NE(Exception.GetMessage().find(Case.m_szMessage), std::string::npos) << Exception.GetMessage();
        }
    }
}

TEST_F(AnimationDataTest, MessagesNeedThePlayerToLoadAndToSave)
{
    // Loaded while the player is still there, so that the save below is the first step to miss it.
    CTypedResourceHandle<CAnimation> Animation = Load("ahsanimation", "Length 1\nMessages\n{\n M Destroy\n}\n");
    m_App.RemovePlayer();
    TestSupport::CAssertionRecorder Reports;
    EXPECT_THROW(SaveBody("ahsanimation", Animation), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("Animation messages need the animation player"));
    // The same body loaded at the top of this test, so only the missing player can make the
    // difference.
    EXPECT_THROW(Load("ahsanimation", "Length 1\nMessages\n{\n M Destroy\n}\n"), Base::CException);
    // Without messages the player is not needed.
    EXPECT_NO_THROW(Load("ahsanimation", "Length 1\nMessages\n"));
}
} // namespace
