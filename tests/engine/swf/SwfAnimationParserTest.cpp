#include "engine/swf/SwfAnimationParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfWriter;
using TestSupport::SSwfPlaceObject2;
namespace SwfTag = TestSupport::SwfTag;

class CPreProcessCounter : public Engine::CAnimationMessageHandler
{
public:
    CPreProcessCounter(const char* _szName, int32_t _TypeID, int* _pCount)
        : CAnimationMessageHandler(_TypeID), m_strName(_szName), m_pCount(_pCount)
    {
    }
    const Base::CString& GetName() const override { return m_strName; }
    void Process(const Engine::CAnimationMessage&) override {}
    void PreProcess(Engine::CAnimationMessage* _pMessage) override
    {
        ++*m_pCount;
        _pMessage->m_ParamArray.Add("seen");
    }

private:
    Base::CString m_strName;
    int* m_pCount;
};

class SwfAnimationParserTest : public ::testing::Test
{
protected:
    SwfAnimationParserTest() { m_Player.AddMessageHandler(new CPreProcessCounter("DoEvent", 7, &m_PreProcessed)); }

    bool Parse(Engine::Swf::CSwfAnimationParser& _Parser, const CBytes& _File)
    {
        CBytesReader Reader(_File);
        return _Parser.Parse(*Reader);
    }

    Engine::CAnimationPlayer m_Player;
    int m_PreProcessed = 0;
};

TEST_F(SwfAnimationParserTest, KeysMessagesAndJointNames)
{
    SSwfPlaceObject2 Arm = Place(1, 4, "Arm");
    Arm.m_bHasMatrix = true;
    Arm.m_Matrix.m_bHasScale = true;
    Arm.m_Matrix.m_dScaleX = 2.0;
    Arm.m_Matrix.m_dScaleY = 0.5;
    Arm.m_Matrix.m_TranslateX = 200;
    Arm.m_Matrix.m_TranslateY = -40;
    SSwfPlaceObject2 Fade = Move(1);
    Fade.m_bHasColorTransform = true;
    Fade.m_ColorTransform.m_bHasMult = true;
    Fade.m_ColorTransform.m_Mult[0] = Fade.m_ColorTransform.m_Mult[1] = 128;
    Fade.m_ColorTransform.m_Mult[2] = Fade.m_ColorTransform.m_Mult[3] = 128;
    SSwfPlaceObject2 Bright = Move(2);
    Bright.m_bHasColorTransform = true;
    Bright.m_ColorTransform.m_bHasAdd = true;
    Bright.m_ColorTransform.m_Add[0] = 255;

    CSwfWriter Writer;
    Writer.SetFrameRate(0x1800);
    Writer.SetFrameCount(2);
    Writer.Add(SwfTag::DefineShapeSolid(1, 20, 20))
        // Arm holds a shape (no key) and is placed, then faded in its frame 3.
        .Add(SwfTag::DefineSprite(4, 4,
                                  {SwfTag::PlaceObject2(Place(1, 1)), SwfTag::ShowFrame(), SwfTag::ShowFrame(),
                                   SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(3, 4,
                                  {SwfTag::PlaceObject2(Arm), SwfTag::ShowFrame(), SwfTag::ShowFrame(),
                                   SwfTag::ShowFrame(), SwfTag::PlaceObject2(Fade), SwfTag::ShowFrame()}))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::PlaceObject2(Place(2, 3, "Body")))
        .Add(SwfTag::FrameLabel("DoEvent a b"))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::PlaceObject2(Bright))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    Engine::Swf::CSwfAnimationParser Parser(&m_Player);
    ASSERT_TRUE(Parse(Parser, Writer.Build()));
    EXPECT_EQ(Parser.GetFrameRate(), 24.0f);
    // The main timeline reaches 4 frames, above the header's 2.
    EXPECT_EQ(Parser.GetFrameCount(), 4u);

    std::vector<Engine::CAnimationKey> Keys;
    Parser.GetKeys(&Keys);
    ASSERT_EQ(Keys.size(), 4u);
    // Sorted by time: Arm at 0, Body at 2/24, Arm's fade at 3/24, Body's
    // colour at 3/24.
    EXPECT_EQ(Keys[0].m_fTime, 0.0f);
    EXPECT_EQ(Keys[0].m_JointName.GetName(), "Body/Arm");
    EXPECT_EQ(Keys[0].m_Transformation[0], 2.0f);
    EXPECT_EQ(Keys[0].m_Transformation[5], 0.5f);
    EXPECT_EQ(Keys[0].m_Transformation[12], 10.0f);
    EXPECT_EQ(Keys[0].m_Transformation[13], -2.0f);
    EXPECT_EQ(Keys[1].m_fTime, 2.0f / 24.0f);
    EXPECT_EQ(Keys[1].m_JointName.GetName(), "Body");
    EXPECT_EQ(Keys[1].m_Color.r, 1.0f);
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_EQ(Keys[i].m_fTime, 3.0f / 24.0f);
        if (Keys[i].m_JointName.GetName() == "Body/Arm")
        {
            // The colour-only move keeps the matrix of the placement.
            EXPECT_EQ(Keys[i].m_Transformation[0], 2.0f);
            EXPECT_EQ(Keys[i].m_Transformation[12], 10.0f);
            EXPECT_EQ(Keys[i].m_Color.g, 0.5f);
            EXPECT_EQ(Keys[i].m_Color.a, 0.5f);
        }
        else
        {
            EXPECT_EQ(Keys[i].m_JointName.GetName(), "Body");
            EXPECT_EQ(Keys[i].m_Color.r, 1.0f);
            EXPECT_EQ(Keys[i].m_Color.b, 1.0f);
        }
    }

    std::vector<Engine::CAnimationMessage> Messages;
    Parser.GetMessages(&Messages);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].m_fTime, 2.0f / 24.0f);
    EXPECT_EQ(Messages[0].m_TypeID, 7);
    ASSERT_EQ(Messages[0].m_ParamArray.GetSize(), 3u);
    EXPECT_EQ(Messages[0].m_ParamArray[0], "a");
    EXPECT_EQ(Messages[0].m_ParamArray[1], "b");
    EXPECT_EQ(m_PreProcessed, 1);
}

TEST_F(SwfAnimationParserTest, FrameCountIsTheHeadersUnlessExceeded)
{
    for (int Frames : {3, 12})
    {
        CSwfWriter Writer;
        Writer.SetFrameCount(10);
        for (int i = 0; i < Frames; ++i)
            Writer.Add(SwfTag::ShowFrame());
        Writer.Add(SwfTag::End());
        Engine::Swf::CSwfAnimationParser Parser(&m_Player);
        ASSERT_TRUE(Parse(Parser, Writer.Build()));
        EXPECT_EQ(Parser.GetFrameCount(), Frames == 3 ? 10u : 12u);
    }
}

TEST_F(SwfAnimationParserTest, RefusedTimelines)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<CBytes> m_Tags;
        uint16_t m_uRate;
        const char* m_szReport;
    };
    const CBytes Sprite = SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()});
    const SCase Cases[] = {
        {"remove",
         {Sprite, SwfTag::PlaceObject2(Place(1, 3, "A")), SwfTag::ShowFrame(), SwfTag::RemoveObject2(1)},
         0x1800,
         "An object has been removed, or its name changed in frame #1"},
        {"empty label", {SwfTag::ShowFrame(), SwfTag::FrameLabel("")}, 0x1800, "Found an empty Frame Label Frame #1"},
        {"unknown message", {SwfTag::FrameLabel("Explode now")}, 0x1800, "'Explode' is an unknown messageType"},
        {"zero rate", {}, 0x0000, "frame rate must be above 0"},
        {"negative rate", {}, 0xFF00, "frame rate must be above 0"},
        // A moved shape with neither a name nor a named parent.
        {"nameless move",
         {SwfTag::DefineShapeSolid(1, 20, 20), SwfTag::PlaceObject2(Place(1, 1)), SwfTag::PlaceObject2(Move(1))},
         0x1800,
         "A clip has changed names between frames"},
    };
    for (const SCase& Case : Cases)
    {
        CSwfWriter Writer;
        Writer.SetFrameRate(Case.m_uRate);
        for (const CBytes& Tag : Case.m_Tags)
            Writer.Add(Tag);
        Writer.Add(SwfTag::End());
        TestSupport::CAssertionRecorder Recorder;
        Engine::Swf::CSwfAnimationParser Parser(&m_Player);
        EXPECT_FALSE(Parse(Parser, Writer.Build())) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
    }
}

TEST_F(SwfAnimationParserTest, PlacementsThatCannotBeFollowedAreSkipped)
{
    SSwfPlaceObject2 Both = Place(2, 3, "Twice");
    Both.m_bMove = true;
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Move(9)))
        .Add(SwfTag::PlaceObject2(Place(1, 42)))
        .Add(SwfTag::PlaceObject2(Both))
        .Add(SwfTag::End());
    TestSupport::CAssertionRecorder Recorder;
    Engine::Swf::CSwfAnimationParser Parser(&m_Player);
    ASSERT_TRUE(Parse(Parser, Writer.Build()));
    EXPECT_TRUE(Recorder.Contains("oIter != m_Dictionnary.End()"));
    EXPECT_TRUE(Recorder.Contains("not defined"));
    EXPECT_TRUE(Recorder.Contains("!(pPlaceObjTag->m_bMove && pPlaceObjTag->HasCharacter())"));
    std::vector<Engine::CAnimationKey> Keys;
    Parser.GetKeys(&Keys);
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].m_JointName.GetName(), "Twice");
}
} // namespace
} // namespace SwfTest
