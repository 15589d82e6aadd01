/*
 * Drives whole in-memory movies through CSwfParser and checks the order of its hooks, its sprite
 * and depth bookkeeping, and the files it refuses. Each test builds bytes with CSwfWriter,
 * sometimes patches them, and hands them with a CRecordingParser to Parse; the log gathered by
 * that parser is then compared. Where a report is expected, a CAssertionRecorder is created before
 * the parse so that it is in place when the report is made.
 */
#include "engine/swf/SwfParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfWriter;
namespace SwfTag = TestSupport::SwfTag;

// Writes down each hook with the parser's state at that moment.
class CRecordingParser : public Engine::Swf::CSwfParser
{
public:
    std::vector<std::string> m_Calls;
    // One entry per tag, in step with the "tag" lines of m_Calls; -1 stands for the main timeline.
    std::vector<int> m_CurrentSprites;

protected:
    void OnHeader(const Engine::Swf::CSwfFileHeader& _Header) override
    {
        m_Calls.push_back("header " + std::to_string(_Header.m_FrameCount));
    }
    void ProcessTag(Engine::Swf::CTag* _pTag) override
    {
        // Tracking comes before recording, so a DefineSprite is logged with its own id and the End
        // that closes it is logged with -1.
        TrackTag(_pTag);
        m_Calls.push_back("tag " + std::to_string(_pTag->GetCode()));
        m_CurrentSprites.push_back(GetCurrentSprite());
    }
    void OnEnd() override { m_Calls.push_back("end"); }
};

bool Parse(Engine::Swf::CSwfParser& _Parser, const CBytes& _File)
{
    // The reader is gone when this returns, so whatever a test asks the parser for afterwards must
    // not depend on it.
    CBytesReader Reader(_File);
    return _Parser.Parse(*Reader);
}

TEST(SwfParserTest, HooksInOrder)
{
    CSwfWriter Writer;
    Writer.SetFrameCount(3);
    Writer.Add(SwfTag::End());
    CRecordingParser Parser;
    EXPECT_TRUE(Parse(Parser, Writer.Build()));
    EXPECT_EQ(Parser.m_Calls, (std::vector<std::string>{"header 3", "tag 0", "end"}));
    EXPECT_EQ(Parser.GetTagCount(), 1u);
}

TEST(SwfParserTest, TheFileLengthEndsTheLoop)
{
    CSwfWriter Writer;
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End()).Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    {
        // A header length that ends inside the second tag: the loop stops
        // after it, End tags or not.
        CBytes File = Writer.Build();
        // Byte 4 is the low byte of the little-endian file length, which is enough while the file
        // stays under 256 bytes. The four tags take 8 bytes, so size - 5 leaves 3 of them: one
        // whole tag and half of the next.
        File[4] = static_cast<uint8_t>(File.size() - 5);
        CRecordingParser Parser;
        EXPECT_TRUE(Parse(Parser, File));
        EXPECT_EQ(Parser.m_Calls, (std::vector<std::string>{"header 1", "tag 1", "tag 0", "end"}));
    }
    {
        // A header length beyond the data: stopped with an error.
        CBytes File = Writer.Build();
        File[4] = static_cast<uint8_t>(File.size() + 10);
        TestSupport::CAssertionRecorder Recorder;
        CRecordingParser Parser;
        EXPECT_FALSE(Parse(Parser, File));
        EXPECT_TRUE(Recorder.Contains("truncated"));
        // The header and four tags, but no "end": the End tag midway did not stop the loop, and a
        // failed parse does not reach OnEnd.
        EXPECT_EQ(Parser.m_Calls.size(), 5u);
    }
    {
        // A tag longer than the rest of the file.
        CBytes File = Writer.Build();
        // The last End is removed while the header length still counts its 2 bytes, so the loop
        // goes on to the oversized tag. That tag claims 100 bytes and brings 50.
        File.pop_back();
        File.pop_back();
        const CBytes Long = SwfTag::Make(99, CBytes(100, 0));
        File.insert(File.end(), Long.begin(), Long.end() - 50);
        TestSupport::CAssertionRecorder Recorder;
        CRecordingParser Parser;
        EXPECT_FALSE(Parse(Parser, File));
        EXPECT_TRUE(Recorder.Contains("runs past the end of the file"));
    }
}

TEST(SwfParserTest, SpritesDepthsAndDictionary)
{
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineShapeSolid(1, 20, 20))
        .Add(SwfTag::DefineShapeSolid(1, 40, 40))
        .Add(SwfTag::DefineSprite(5, 1, {SwfTag::PlaceObject2(Place(3, 1)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(6, 1, {SwfTag::PlaceObject2(Place(3, 5)), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(3, 9)))
        .Add(SwfTag::End());
    CRecordingParser Parser;
    ASSERT_TRUE(Parse(Parser, Writer.Build()));
    // Sprite 5's control tags (place, show, End) run with 5 current; after
    // its End the main timeline is current again.
    EXPECT_EQ(Parser.m_CurrentSprites, (std::vector<int>{-1, -1, 5, 5, 5, -1, 6, 6, 6, -1, -1, -1}));
    // Sprite 6 places sprite 5 and so is its parent; 6 itself is placed nowhere and has -1.
    EXPECT_EQ(Parser.GetSpriteParents().at(5), 6);
    EXPECT_EQ(Parser.GetSpriteParents().at(6), -1);
    // Character 9 is never defined, yet the depth table records it.
    EXPECT_EQ(Parser.GetDepthCharacters().at(3), 9);
    // Each timeline keeps its own depth 3.
    EXPECT_EQ(Parser.GetDepthCharacters(5).at(3), 1);
    EXPECT_EQ(Parser.GetDepthCharacters(6).at(3), 5);
    EXPECT_TRUE(Parser.GetDepthCharacters(9).empty());
    // Of the two definitions of character 1 the later one stays: 40 twips are 2 pixels, where the
    // first shape would give 1.
    const Engine::Swf::CTag* pShape = Parser.GetDictionary().at(1).m_pTag;
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(static_cast<const Engine::Swf::CDefineShapeTag*>(pShape)->m_ShapeBounds.m_fXMax, 2.0f);
    EXPECT_EQ(Parser.GetTagCount(), 12u);
}

TEST(SwfParserTest, RefusedFiles)
{
    struct SCase
    {
        const char* m_szName;
        CBytes m_File;
        const char* m_szReport;
    };
    CSwfWriter NoAlpha;
    NoAlpha.Add(SwfTag::Make(20, {1, 0, 3, 1, 0, 1, 0})).Add(SwfTag::End());
    CSwfWriter Nested;
    Nested.Add(SwfTag::DefineSprite(5, 1, {SwfTag::DefineSprite(6, 1, {})})).Add(SwfTag::End());
    CSwfWriter Compressed;
    Compressed.Add(SwfTag::End());
    const SCase Cases[] = {
        {"no alpha", NoAlpha.Build(), "You used textures with no alpha"},
        {"nested sprite", Nested.Build(), "defined inside another sprite"},
        {"compressed", Compressed.Build(true), "compressed SWF"},
    };
    for (const SCase& Case : Cases)
    {
        TestSupport::CAssertionRecorder Recorder;
        CRecordingParser Parser;
        EXPECT_FALSE(Parse(Parser, Case.m_File)) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
        // empty() is tested first because back() on an empty vector is undefined.
        EXPECT_TRUE(Parser.m_Calls.empty() || Parser.m_Calls.back() != "end") << Case.m_szName;
    }
}
} // namespace
} // namespace SwfTest
