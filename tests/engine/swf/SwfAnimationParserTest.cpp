/*
 * Writes small SWF files tag by tag in memory, parses them and compares the resulting animation
 * keys, messages, frame counts and reports with hand-computed values. The fixture owns a player
 * with two message handlers, one that counts and marks what it is shown and one that refuses it;
 * each parser is built on that player, which is how frame labels find their handler. Results are
 * read from the parser after the parse. Positions are written in twips, 20 to the unit seen in the
 * keys, and key times are frame numbers divided by the frame rate.
 */
#include "engine/swf/SwfAnimationParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "base/Exception.h"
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

// Counts the messages handed to PreProcess and leaves a mark in each, so a test can tell both that
// the step ran and that its changes reach the messages the parser returns.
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
        // Shows up as one extra parameter after those of the label, so a label with two parameters
        // yields three.
        _pMessage->m_ParamArray.Add("seen");
    }

private:
    Base::CString m_strName;
    // Not owned: points at the counter of the fixture, which outlives every parse.
    int* m_pCount;
};

// Refuses every message as the engine's handlers refuse one that lacks its
// parameters or names a file that cannot be had.
class CRefusingHandler : public SwfTest::CInertHandler
{
public:
    CRefusingHandler() : CInertHandler("PlaySound", 1) {}
    void PreProcess(Engine::CAnimationMessage*) override
    {
        // The parser is expected to turn this exception into a failed parse and a report with the
        // frame added to the text; RefusedTimelines checks both.
        throw Base::CException("0", "PlaySound message param should be <Relative Sound Path>");
    }
};

// Supplies the two message names the tests rely on, DoEvent with type 7 and PlaySound with type 1.
// A label starting with any other word, such as Explode, is unknown to the parser and fails the
// parse.
class SwfAnimationParserTest : public ::testing::Test
{
protected:
    SwfAnimationParserTest()
    {
        m_Player.AddMessageHandler(new CPreProcessCounter("DoEvent", 7, &m_PreProcessed));
        m_Player.AddMessageHandler(new CRefusingHandler());
    }

    // The reader lasts only for this call, while the parser belongs to the caller and is asked for
    // its keys and messages afterwards.
    bool Parse(Engine::Swf::CSwfAnimationParser& _Parser, const CBytes& _File)
    {
        CBytesReader Reader(_File);
        return _Parser.Parse(*Reader);
    }

    Engine::CAnimationPlayer m_Player;
    int m_PreProcessed = 0;
};

// Follows one nested clip through the whole parse. Body is placed in frame 2 of the main timeline
// and Arm sits inside the sprite Body shows, yet Arm's keys are expected at frames 0 and 3,
// because a sprite's keys are timed from its own first frame and not from where its parent
// appears.
TEST_F(SwfAnimationParserTest, KeysMessagesAndJointNames)
{
    SSwfPlaceObject2 Arm = Place(1, 4, "Arm");
    Arm.m_bHasMatrix = true;
    Arm.m_Matrix.m_bHasScale = true;
    Arm.m_Matrix.m_dScaleX = 2.0;
    Arm.m_Matrix.m_dScaleY = 0.5;
    // 200 and -40 twips come out as 10 and -2 in elements 12 and 13 of the key's matrix.
    Arm.m_Matrix.m_TranslateX = 200;
    Arm.m_Matrix.m_TranslateY = -40;
    SSwfPlaceObject2 Fade = Move(1);
    Fade.m_bHasColorTransform = true;
    Fade.m_ColorTransform.m_bHasMult = true;
    // Multipliers are in 1/256 steps, so 128 is expected as 0.5 in the key's colour.
    Fade.m_ColorTransform.m_Mult[0] = Fade.m_ColorTransform.m_Mult[1] = 128;
    Fade.m_ColorTransform.m_Mult[2] = Fade.m_ColorTransform.m_Mult[3] = 128;
    SSwfPlaceObject2 Bright = Move(2);
    Bright.m_bHasColorTransform = true;
    Bright.m_ColorTransform.m_bHasAdd = true;
    // Only an additive red term is set, and the key's colour is still expected at 1.0 in red and
    // blue.
    Bright.m_ColorTransform.m_Add[0] = 255;

    CSwfWriter Writer;
    // The rate is 8.8 fixed point: 0x18 in the high byte is 24 frames a second.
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
    // Both keys fall on frame 3, so they are told apart by joint name and not by index.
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
    // Two words follow DoEvent in the label; the third parameter is the mark added by PreProcess.
    ASSERT_EQ(Messages[0].m_ParamArray.GetSize(), 3u);
    EXPECT_EQ(Messages[0].m_ParamArray[0], "a");
    EXPECT_EQ(Messages[0].m_ParamArray[1], "b");
    EXPECT_EQ(m_PreProcessed, 1);
}

// A move of depth _uDepth to (_X, _Y) twips.
SSwfPlaceObject2 MoveTo(uint16_t _uDepth, int32_t _X, int32_t _Y)
{
    // Only the translation is set, so the move carries no scale, name or colour. MoveTo(1, 400, 0)
    // is expected to give a key at x 20, y 0.
    SSwfPlaceObject2 P = Move(_uDepth);
    P.m_bHasMatrix = true;
    P.m_Matrix.m_TranslateX = _X;
    P.m_Matrix.m_TranslateY = _Y;
    return P;
}

// What a key says (its time in frames of 1/24 s), in an order that does not depend on the sort of equal
// times.
struct SKey
{
    float m_fFrame;
    std::string m_strJoint;
    float m_fX;
    float m_fY;
    bool operator==(const SKey&) const = default;
    // Compares frame, then joint, then position, so two keys that differ in any field have a fixed
    // order. Lists of expected keys must be written in this order, where "Arm" comes before
    // "Arm/Hand".
    bool operator<(const SKey& _Other) const
    {
        return std::tie(m_fFrame, m_strJoint, m_fX, m_fY) <
               std::tie(_Other.m_fFrame, _Other.m_strJoint, _Other.m_fX, _Other.m_fY);
    }
};

// Reduces the parser's keys to what the timing tests compare, then sorts them. Times are
// multiplied by 24 and rounded, so 2/24 s compares as exactly 2; this holds only for files at 24
// frames a second. Since the sort discards the parser's own order, a test about order has to read
// the keys directly.
std::vector<SKey> KeysOf(const Engine::Swf::CSwfAnimationParser& _Parser)
{
    std::vector<Engine::CAnimationKey> Keys;
    _Parser.GetKeys(&Keys);
    std::vector<SKey> Result;
    for (const Engine::CAnimationKey& Key : Keys)
        Result.push_back({std::round(Key.m_fTime * 24.0f), Key.m_JointName.GetName(), Key.m_Transformation[12],
                          Key.m_Transformation[13]});
    std::sort(Result.begin(), Result.end());
    return Result;
}

TEST_F(SwfAnimationParserTest, SpritesDefinedAfterTheFirstFramesAreTimedFromTheirOwnFirstFrame)
{
    // Body moves in every frame of the main timeline; Arm, placed in frame 2,
    // holds Hand, which moves in Arm's frames 1 and 2. Authoring tools define
    // a symbol just before the frame that first uses it, so Arm (and Hand)
    // may come after the main timeline's first frames.
    const std::vector<CBytes> Symbols = {
        SwfTag::DefineSprite(2, 1, {SwfTag::PlaceObject2(Place(1, 1)), SwfTag::ShowFrame()}),
        SwfTag::DefineSprite(3, 3,
                             {SwfTag::PlaceObject2(Place(1, 2, "Hand")), SwfTag::ShowFrame(),
                              SwfTag::PlaceObject2(MoveTo(1, 0, 200)), SwfTag::ShowFrame(),
                              SwfTag::PlaceObject2(MoveTo(1, 0, 400)), SwfTag::ShowFrame()})};
    // One row for each frame of the main timeline. Arm is first used in row 2, so its definition
    // can come before row 0, 1 or 2 but no later.
    const std::vector<std::vector<CBytes>> Frames = {
        {SwfTag::PlaceObject2(Place(1, 5, "Body"))},
        {SwfTag::PlaceObject2(MoveTo(1, 400, 0))},
        {SwfTag::PlaceObject2(Place(2, 3, "Arm")), SwfTag::PlaceObject2(MoveTo(1, 800, 0))},
        {SwfTag::PlaceObject2(MoveTo(2, 1200, 0)), SwfTag::PlaceObject2(MoveTo(1, 1200, 0))},
    };
    // The same nine keys are expected wherever the sprites are defined. Hand moves at 0, 1 and 2
    // although Arm only appears in frame 2; counting Hand's frames on from the main timeline would
    // put them at 2, 3 and 4 when the definition comes that late.
    const std::vector<SKey> Expected = {
        {0, "Arm/Hand", 0, 0},  {0, "Body", 0, 0},  {1, "Arm/Hand", 0, 10}, {1, "Body", 20, 0},
        {2, "Arm", 0, 0},       {2, "Arm/Hand", 0, 20}, {2, "Body", 40, 0}, {3, "Arm", 60, 0},
        {3, "Body", 60, 0},
    };
    for (size_t DefinedAfter : {0u, 1u, 2u})
    {
        CSwfWriter Writer;
        Writer.SetFrameCount(4);
        Writer.Add(SwfTag::DefineShapeSolid(1, 20, 20)).Add(SwfTag::DefineSprite(5, 1, {SwfTag::ShowFrame()}));
        for (size_t f = 0; f < Frames.size(); ++f)
        {
            if (f == DefinedAfter)
                for (const CBytes& Symbol : Symbols)
                    Writer.Add(Symbol);
            for (const CBytes& Tag : Frames[f])
                Writer.Add(Tag);
            // Each frame carries its own label, so a sprite definition that disturbed the main
            // timeline's frame counter would show up in the message times as well.
            Writer.Add(SwfTag::FrameLabel("DoEvent " + std::to_string(f))).Add(SwfTag::ShowFrame());
        }
        Writer.Add(SwfTag::End());
        Engine::Swf::CSwfAnimationParser Parser(&m_Player);
        ASSERT_TRUE(Parse(Parser, Writer.Build())) << DefinedAfter;
        EXPECT_EQ(KeysOf(Parser), Expected) << "sprite defined after frame " << DefinedAfter;
        EXPECT_EQ(Parser.GetFrameCount(), 4u) << DefinedAfter;
        // The main timeline's labels keep their frames too.
        std::vector<Engine::CAnimationMessage> Messages;
        Parser.GetMessages(&Messages);
        ASSERT_EQ(Messages.size(), Frames.size()) << DefinedAfter;
        // Messages are expected in frame order. The time is scaled back to frames, hence the
        // comparison that tolerates float rounding.
        for (size_t f = 0; f < Messages.size(); ++f)
            EXPECT_FLOAT_EQ(Messages[f].m_fTime * 24.0f, static_cast<float>(f)) << DefinedAfter;
    }
}

// Reads the keys straight from the parser, because KeysOf would sort them and hide the order under
// test.
TEST_F(SwfAnimationParserTest, KeysOfOneTimeKeepTheirFileOrder)
{
    // A clip moved many times within one frame: the player applies keys of
    // one time in their order, so the last move must stay the last key.
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()})).Add(SwfTag::PlaceObject2(Place(1, 3, "Body")));
    // Common std::sort implementations happen to leave short runs of equal elements in order, so a
    // handful of moves could pass even with a sort that does not keep ties.
    constexpr int Moves = 64;
    for (int i = 1; i <= Moves; ++i)
        Writer.Add(SwfTag::PlaceObject2(MoveTo(1, i * 20, 0)));
    // The last move follows the only ShowFrame and has none after it, yet it still has to yield a
    // key, in frame 1.
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::PlaceObject2(MoveTo(1, 0, 20))).Add(SwfTag::End());
    Engine::Swf::CSwfAnimationParser Parser(&m_Player);
    ASSERT_TRUE(Parse(Parser, Writer.Build()));
    std::vector<Engine::CAnimationKey> Keys;
    Parser.GetKeys(&Keys);
    // One placement, 64 moves in frame 0 and one move in frame 1 make 66 keys.
    ASSERT_EQ(Keys.size(), static_cast<size_t>(Moves + 2));
    // Move i goes to i * 20 twips, which is x = i; index 0 is the placement itself at x 0.
    for (int i = 0; i <= Moves; ++i)
        EXPECT_EQ(Keys[i].m_Transformation[12], static_cast<float>(i)) << i;
    EXPECT_EQ(Keys.back().m_Transformation[13], 1.0f);
}

// A damaged file may place undefined characters and move empty depths at
// every tag: a parse tells its first reports and counts the rest.
TEST_F(SwfAnimationParserTest, ManyUnusablePlacementsAreToldInAFewLines)
{
    CSwfWriter Writer;
    // Character 99 is never defined and depth 7 is never filled, so each round gives two reports,
    // 600 in all.
    for (int i = 0; i < 300; ++i)
        Writer.Add(SwfTag::PlaceObject2(Place(1, 99))).Add(SwfTag::PlaceObject2(MoveTo(7, 20, 0)));
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    TestSupport::CAssertionRecorder Recorder;
    Engine::Swf::CSwfAnimationParser Parser(&m_Player);
    EXPECT_TRUE(Parse(Parser, Writer.Build()));
    // With 584 of the 600 only counted, 16 are told in full, and the summary line makes 17.
    EXPECT_LE(Recorder.GetCount(), 20u);
    EXPECT_TRUE(Recorder.Contains("and 584 more reports on this SWF file"));
}

// If the timelines shared one table of depths, placing Hand would overwrite Body at depth 1, and
// the main timeline's move in frame 1 would be taken for a move of Hand.
TEST_F(SwfAnimationParserTest, TimelinesUsingTheSameDepthKeepTheirPlacementsApart)
{
    // Body stands at depth 1 of the main timeline, Hand at depth 1 of Arm,
    // which is defined after Body is placed: each move goes to its own
    // timeline's clip.
    CSwfWriter Writer;
    Writer.SetFrameCount(2);
    Writer.Add(SwfTag::DefineShapeSolid(1, 20, 20))
        .Add(SwfTag::DefineSprite(5, 1, {SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(2, 1, {SwfTag::PlaceObject2(Place(1, 1)), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(1, 5, "Body")))
        .Add(SwfTag::DefineSprite(3, 2,
                                  {SwfTag::PlaceObject2(Place(1, 2, "Hand")), SwfTag::ShowFrame(),
                                   SwfTag::PlaceObject2(MoveTo(1, 0, 200)), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(2, 3, "Arm")))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::PlaceObject2(MoveTo(1, 400, 0)))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    Engine::Swf::CSwfAnimationParser Parser(&m_Player);
    ASSERT_TRUE(Parse(Parser, Writer.Build()));
    const std::vector<SKey> Expected = {
        {0, "Arm", 0, 0}, {0, "Arm/Hand", 0, 0}, {0, "Body", 0, 0}, {1, "Arm/Hand", 0, 10}, {1, "Body", 20, 0},
    };
    EXPECT_EQ(KeysOf(Parser), Expected);
    // -1 selects the main timeline and any other value the sprite with that id. Each maps a depth
    // to the character standing there: 5 is Body's sprite, 2 is Hand's.
    EXPECT_EQ(Parser.GetDepthCharacters(-1).at(1), 5);
    EXPECT_EQ(Parser.GetDepthCharacters(3).at(1), 2);
}

// The larger of the two counts wins: 3 frames shown under a header of 10 give 10, while 12 shown
// give 12.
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

// Each case must make the parse return false and leave its own report. Frame numbers in the
// reports count from 0, so a tag after one ShowFrame is in frame #1.
TEST_F(SwfAnimationParserTest, RefusedTimelines)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<CBytes> m_Tags;
        // Raw 8.8 fixed-point header value, read as signed: 0xFF00 is -1.0, which is refused just
        // as 0 is.
        uint16_t m_uRate;
        const char* m_szReport;
    };
    const CBytes Sprite = SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()});
    // In the long name case neither name exceeds the limit alone; joined with the slash they make
    // 2000 + 1 + 2100 = 4101 characters, above 4096.
    const SCase Cases[] = {
        {"remove",
         {Sprite, SwfTag::PlaceObject2(Place(1, 3, "A")), SwfTag::ShowFrame(), SwfTag::RemoveObject2(1)},
         0x1800,
         "An object has been removed, or its name changed in frame #1"},
        {"empty label", {SwfTag::ShowFrame(), SwfTag::FrameLabel("")}, 0x1800, "Found an empty Frame Label Frame #1"},
        {"unknown message", {SwfTag::FrameLabel("Explode now")}, 0x1800, "'Explode' is an unknown messageType"},
        // The joint name of every key holds it.
        {"long name",
         {SwfTag::DefineSprite(4, 1, {SwfTag::ShowFrame()}),
          SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Place(1, 4, std::string(2100, 'a').c_str())),
                                      SwfTag::ShowFrame()}),
          SwfTag::PlaceObject2(Place(1, 3, std::string(2000, 'b').c_str()))},
         0x1800,
         "An SWF clip's full name is longer than 4096 characters"},
        {"message its handler refuses", {SwfTag::ShowFrame(), SwfTag::FrameLabel("PlaySound")}, 0x1800,
         "PlaySound message param should be <Relative Sound Path> (frame #1)"},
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
        // Every file is properly ended, so a refusal comes from the case's tags or rate and not
        // from a missing end.
        Writer.Add(SwfTag::End());
        // A new recorder for each case keeps a report of an earlier case from satisfying this one.
        TestSupport::CAssertionRecorder Recorder;
        Engine::Swf::CSwfAnimationParser Parser(&m_Player);
        EXPECT_FALSE(Parse(Parser, Writer.Build())) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
    }
}

// Unlike the refused timelines, these placements are reported while the parse still succeeds.
TEST_F(SwfAnimationParserTest, PlacementsThatCannotBeFollowedAreSkipped)
{
    // Sets the move flag on a placement that also names a character. This is reported, but the
    // character is still placed, at a depth that was empty until then.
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
    // The move of empty depth 9 and the undefined character 42 leave no key; the one key comes
    // from the placement with both flags.
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].m_JointName.GetName(), "Twice");
}
} // namespace
} // namespace SwfTest
