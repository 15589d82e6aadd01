/*
 * Builds small SWF files in memory, tag by tag, runs them through the mesh parser and checks what
 * comes back: quads, names, transformations, images and refusals. A test fills a writer in file
 * order, with definitions ahead of the placements that use them, then parses and queries the
 * parser through its getters. Shape and sprite ids tie the tags together, so the ids in a test are
 * its wiring. Where a report is expected, a recorder is alive before the call that makes it.
 */
#include "engine/swf/SwfMeshParser.h"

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
using TestSupport::SSwfPlaceObject2;
namespace SwfTag = TestSupport::SwfTag;

bool Parse(Engine::Swf::CSwfMeshParser& _Parser, CSwfWriter& _Writer)
{
    // The reader lives just for this call, while the tests query the parser afterwards, so the
    // getters must work from what the parser kept and not from the reader.
    CBytesReader Reader(_Writer.Build());
    return _Parser.Parse(*Reader);
}

// A shape of the given bounds (twips) filled with bitmap _uBitmap.
CBytes ShapeAt(uint16_t _uId, uint16_t _uBitmap, int32_t _X0, int32_t _Y0, int32_t _X1, int32_t _Y1)
{
    // Writes a shape's body by hand: id, bounds, one bitmap fill, no line styles, then the shape
    // records. The records hold no edges, so the bounds alone give the quad its size.
    TestSupport::CSwfBitWriter Writer;
    Writer.U16(_uId);
    // The rectangle is stored as both x values and then both y values, unlike this function's own
    // corner-by-corner parameters.
    TestSupport::SwfRecord::Rect(Writer, _X0, _X1, _Y0, _Y1);
    Writer.U8(1).U8(0x41).U16(_uBitmap).U8(0).U8(0);
    // The first two fields give the widths of fill and line indices: one bit and none. The style
    // change that follows must therefore spend exactly one bit on fill index 1, before six zero
    // bits end the records. Changing a width without its field would shift whatever is read after
    // it.
    Writer.Bits(1, 4).Bits(0, 4).Bits(0, 1).Bits(0x04, 5).Bits(1, 1).Bits(0, 6).Align();
    return SwfTag::Make(2, Writer.GetBytes());
}

// Eight bytes, enough for a bitmap of 1 by 2 pixels at four bytes a pixel. The image tests rely on
// that size, both to fit and to fall short.
const CBytes g_Pixels = {0xFF, 1, 2, 3, 0x80, 0x40, 0x20, 0x00};

// Places shape 2 twice and shape 3 between them, straight on the root. A shape may repeat, unlike
// a clip: it gives one quad per placement, in placement order, and gathers its transformations in
// one list.
TEST(SwfMeshParserTest, QuadsTransformationsAndImages)
{
    SSwfPlaceObject2 Scaled = Place(1, 2);
    Scaled.m_bHasMatrix = true;
    Scaled.m_Matrix.m_bHasScale = true;
    Scaled.m_Matrix.m_dScaleX = 2.0;
    // Translations are in twips, 20 to a pixel, so 100 becomes 5.
    Scaled.m_Matrix.m_TranslateX = 100;
    Scaled.m_Matrix.m_TranslateY = 100;
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 1, 2, g_Pixels))
        .Add(ShapeAt(2, 1, 200, 400, 2200, 1400))
        .Add(ShapeAt(3, 1, 0, 0, 20, 20))
        .Add(SwfTag::PlaceObject2(Scaled))
        .Add(SwfTag::PlaceObject2(Place(2, 3)))
        .Add(SwfTag::PlaceObject2(Place(3, 2)))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    Engine::Swf::CSwfMeshParser Parser;
    ASSERT_TRUE(Parse(Parser, Writer));

    std::vector<uint32_t> Ids;
    Parser.GetQuadShapeIDs(&Ids);
    EXPECT_EQ(Ids, (std::vector<uint32_t>{2, 3, 2}));
    std::vector<Maths::CRectangle> Quads;
    Parser.GetMeshQuads(&Quads);
    ASSERT_EQ(Quads.size(), 3u);
    // A quad starts at its own origin and keeps just the size: (2200 - 200) / 20 = 100 wide and
    // (1400 - 400) / 20 = 50 high. Where the bounds began goes into the transformation instead.
    EXPECT_EQ(Quads[0].m_Min.x, 0.0f);
    EXPECT_EQ(Quads[0].m_Max.x, 100.0f);
    EXPECT_EQ(Quads[0].m_Max.y, 50.0f);
    std::vector<Base::CHierarchicalName> Names;
    Parser.GetQuadNames(&Names);
    ASSERT_EQ(Names.size(), 3u);
    // No clip encloses the shape, so there is nothing to build a name from.
    EXPECT_TRUE(Names[0].IsEmpty());

    const auto& Shape = Parser.GetShapes().at(2);
    ASSERT_EQ(Shape.m_Transformations.size(), 2u);
    EXPECT_EQ(Shape.m_Transformations[0][0], 2.0f);
    EXPECT_EQ(Shape.m_Transformations[0][5], 1.0f);
    // The placement's 5 plus the shape's own left edge, 200 / 20 = 10, which is added without the
    // scale of 2. The next line does the same in y: 5 + 400 / 20 = 25. The second placement has no
    // matrix, so its x is the plain 10.
    EXPECT_EQ(Shape.m_Transformations[0][12], 15.0f);
    EXPECT_EQ(Shape.m_Transformations[0][13], 25.0f);
    EXPECT_EQ(Shape.m_Transformations[1][12], 10.0f);

    // One image for the two shapes that share the bitmap, under the lower id.
    std::vector<Engine::Swf::CSwfImageData> Images;
    ASSERT_TRUE(Parser.GetImageData(&Images));
    ASSERT_EQ(Images.size(), 1u);
    EXPECT_EQ(Images[0].m_ShapeID, 2u);
    EXPECT_EQ(Images[0].m_Width, 1u);
    EXPECT_EQ(Images[0].m_Height, 2u);
    EXPECT_EQ(Images[0].m_Format, 3u);
    // 1 by 2 pixels at four bytes each.
    EXPECT_EQ(Images[0].m_Pixels.GetSize(), 8u);
}

// Shape 2 sits in clip 4, placed as "Arm" in clip 3, which the root places as "Body".
TEST(SwfMeshParserTest, ClipTreeAndQuadNames)
{
    SSwfPlaceObject2 Arm = Place(1, 4, "Arm");
    Arm.m_bHasMatrix = true;
    Arm.m_Matrix.m_TranslateX = 60;
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 1, 2, g_Pixels))
        .Add(ShapeAt(2, 1, 0, 0, 20, 20))
        .Add(SwfTag::DefineSprite(4, 1, {SwfTag::PlaceObject2(Place(1, 2, "Hand")), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Arm), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(1, 3, "Body")))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    Engine::Swf::CSwfMeshParser Parser;
    ASSERT_TRUE(Parse(Parser, Writer));

    std::vector<Base::CHierarchicalName> Names;
    Parser.GetQuadNames(&Names);
    ASSERT_EQ(Names.size(), 1u);
    // The shape's own placement name, "Hand", is left out: a quad is named by the clips around it.
    EXPECT_EQ(Names[0].GetName(), "Body/Arm");

    Base::CDataNode<Base::CHierarchicalName> NameRoot;
    Base::CDataNode<Maths::CTransformation> TransformationRoot;
    // Both trees have the same form, a root with one child for Body and below it one for Arm, so a
    // name and its transformation are found by the same path.
    Parser.GetNameAndTransformationTrees(&NameRoot, &TransformationRoot);
    EXPECT_EQ(NameRoot.m_Data.GetName(), "Root");
    ASSERT_EQ(NameRoot.GetChildCount(), 1u);
    const auto* pBody = NameRoot.GetFirstChild();
    EXPECT_EQ(pBody->m_Data.GetName(), "Body");
    ASSERT_EQ(pBody->GetChildCount(), 1u);
    EXPECT_EQ(pBody->GetFirstChild()->m_Data.GetName(), "Body/Arm");
    ASSERT_EQ(TransformationRoot.GetChildCount(), 1u);
    const auto* pArmTransformation = TransformationRoot.GetFirstChild()->GetFirstChild();
    ASSERT_NE(pArmTransformation, nullptr);
    // 60 twips are 3 pixels.
    EXPECT_EQ(pArmTransformation->m_Data[12], 3.0f);
    // The nodes below the roots are released here by the caller. The pointers taken above lead
    // into them and must not be used after this.
    NameRoot.DestroyChildren();
    TransformationRoot.DestroyChildren();
}

// A chain of clips _uLevels deep, each named "C" and its level, the
// innermost holding one shape.
CSwfWriter ClipChain(uint16_t _uLevels)
{
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 1, 2, g_Pixels)).Add(ShapeAt(2, 1, 0, 0, 20, 20));
    // Clips are defined from the inside out, since a clip must exist before another places it.
    // Level n has id 100 + n, and its name is given by whoever places it. With three levels, 101
    // holds shape 2, 102 holds 101 as "C1", 103 holds 102 as "C2", and the root places 103 as
    // "C3", giving "C3/C2/C1".
    for (uint16_t uLevel = 1; uLevel <= _uLevels; ++uLevel)
    {
        const std::string strInner = "C" + std::to_string(uLevel - 1);
        const uint16_t uInner = uLevel == 1 ? 2 : static_cast<uint16_t>(100 + uLevel - 1);
        Writer.Add(SwfTag::DefineSprite(static_cast<uint16_t>(100 + uLevel), 1,
                                        {SwfTag::PlaceObject2(Place(1, uInner, uLevel == 1 ? nullptr
                                                                                           : strInner.c_str())),
                                         SwfTag::ShowFrame()}));
    }
    const std::string strTop = "C" + std::to_string(_uLevels);
    Writer.Add(SwfTag::PlaceObject2(Place(1, static_cast<uint16_t>(100 + _uLevels), strTop.c_str())))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    return Writer;
}

// Clips nest as deep as the bound, with their whole names; one level more
// refuses the file, as every recursive format does.
TEST(SwfMeshParserTest, NestingIsBounded)
{
    const uint16_t uMost = static_cast<uint16_t>(Engine::Swf::CSwfParser::MaxNesting);
    {
        CSwfWriter Writer = ClipChain(uMost);
        Engine::Swf::CSwfMeshParser Parser;
        ASSERT_TRUE(Parse(Parser, Writer));
        std::vector<Base::CHierarchicalName> Names;
        Parser.GetQuadNames(&Names);
        ASSERT_EQ(Names.size(), 1u);
        std::string strExpected;
        // Runs from the outermost clip inwards, and the innermost adds no separator. The unsigned
        // counter stops the loop when it reaches 0.
        for (uint16_t uLevel = uMost; uLevel >= 1; --uLevel)
            strExpected += "C" + std::to_string(uLevel) + (uLevel > 1 ? "/" : "");
        EXPECT_EQ(Names[0].GetName(), strExpected);
        EXPECT_EQ(Names[0].GetComponentCount(), uMost);
    }
    {
        CSwfWriter Writer = ClipChain(uMost + 1);
        // The recorder has to exist before Parse, which is where the refusal is reported.
        TestSupport::CAssertionRecorder Recorder;
        Engine::Swf::CSwfMeshParser Parser;
        EXPECT_FALSE(Parse(Parser, Writer));
        EXPECT_TRUE(Recorder.Contains("SWF clips are nested more than 256 deep"));
    }
}

// A name built from its clips is the one Prepend builds part by part,
// unnamed clips included.
TEST(SwfMeshParserTest, NamesOfUnnamedClips)
{
    // From the outside in, the clips are 3 (unnamed), 4 ("Arm") and 5 (unnamed), with the shape in
    // 5.
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 1, 2, g_Pixels))
        .Add(ShapeAt(2, 1, 0, 0, 20, 20))
        .Add(SwfTag::DefineSprite(5, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(4, 1, {SwfTag::PlaceObject2(Place(1, 5)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Place(1, 4, "Arm")), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(1, 3)))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    Engine::Swf::CSwfMeshParser Parser;
    ASSERT_TRUE(Parse(Parser, Writer));
    Base::CHierarchicalName Expected;
    {
        // Prepend reports empty parts too. This recorder takes those reports and ends with the
        // block, so they stay out of the count checked below.
        TestSupport::CAssertionRecorder Silent;
        for (const char* szPart : {"", "Arm", ""})
            Expected.Prepend(Base::CString(szPart));
    }
    // Started after Parse, so the count of two covers GetQuadNames alone: one report for clip 3
    // and one for clip 5.
    TestSupport::CAssertionRecorder Recorder;
    std::vector<Base::CHierarchicalName> Names;
    Parser.GetQuadNames(&Names);
    ASSERT_EQ(Names.size(), 1u);
    EXPECT_EQ(Names[0].GetName(), Expected.GetName());
    EXPECT_EQ(Names[0].GetName(), "/Arm");
    // Each unnamed clip is told, as Prepend tells it.
    EXPECT_EQ(Recorder.GetCount(), 2u);
}

// Files that Parse itself must turn down, each with the report that says why. The frame cases hold
// no ShowFrame tag at all, so the count set in the header is what decides them. In the long name
// case neither part passes the limit alone, but 2000 + 1 + 2100 = 4101 characters do, and no shape
// is needed for the refusal. In the last case clip 3 is placed at two depths.
TEST(SwfMeshParserTest, RefusedMeshes)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<CBytes> m_Tags;
        uint16_t m_uFrames;
        const char* m_szReport;
    };
    const CBytes Sprite = SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()});
    const SCase Cases[] = {
        {"two frames", {}, 2, "Meshes file should have only one frame."},
        {"no frames", {}, 0, "Meshes file should have only one frame."},
        // Every quad's name holds it.
        {"long name",
         {SwfTag::DefineSprite(4, 1, {SwfTag::ShowFrame()}),
          SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Place(1, 4, std::string(2100, 'a').c_str())),
                                      SwfTag::ShowFrame()}),
          SwfTag::PlaceObject2(Place(1, 3, std::string(2000, 'b').c_str()))},
         1,
         "An SWF clip's full name is longer than 4096 characters"},
        {"clip twice",
         {Sprite, SwfTag::PlaceObject2(Place(1, 3)), SwfTag::PlaceObject2(Place(2, 3))},
         1,
         "Same clip is present multiple times in your skin: it's illegal!"},
    };
    for (const SCase& Case : Cases)
    {
        CSwfWriter Writer;
        Writer.SetFrameCount(Case.m_uFrames);
        for (const CBytes& Tag : Case.m_Tags)
            Writer.Add(Tag);
        Writer.Add(SwfTag::End());
        // A fresh recorder per case, so a report from one case cannot satisfy the next.
        TestSupport::CAssertionRecorder Recorder;
        Engine::Swf::CSwfMeshParser Parser;
        EXPECT_FALSE(Parse(Parser, Writer)) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
    }
}

// A file of many tags the mesh cannot use (old placements, placements of
// nothing) is told by its first few reports and a count of the rest, not a
// line a tag.
TEST(SwfMeshParserTest, ManyUnusableTagsAreToldInAFewLines)
{
    CSwfWriter Writer;
    // Each round adds two unusable tags: an old placement with an empty body, and a placement of
    // id 99, which nothing defines.
    for (int i = 0; i < 500; ++i)
        Writer.Add(SwfTag::Make(4, {})).Add(SwfTag::PlaceObject2(Place(1, 99)));
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    TestSupport::CAssertionRecorder Recorder;
    Engine::Swf::CSwfMeshParser Parser;
    EXPECT_TRUE(Parse(Parser, Writer));
    // The 500 rounds make 1000 tags. With one report a tag, 984 counted in the summary leaves 16
    // told in full, and the summary line itself makes 17, within the 20 allowed. Parse still
    // succeeds, as such tags are skipped and not fatal.
    EXPECT_LE(Recorder.GetCount(), 20u);
    EXPECT_TRUE(Recorder.Contains("and 984 more reports on this SWF file"));
}

// A bad bitmap does not stop Parse. It shows when the images are asked for: GetImageData then
// returns false and leaves the list empty.
TEST(SwfMeshParserTest, ImagesThatCannotBeUsed)
{
    struct SCase
    {
        const char* m_szName;
        CBytes m_Image;
        const char* m_szReport;
    };
    // Claims 2 by 2 pixels, which need 16 bytes, but carries 8.
    CBytes Damaged = SwfTag::DefineBitsLossless2(1, 2, 2, g_Pixels);
    const SCase Cases[] = {
        {"missing", SwfTag::ShowFrame(), "unexported image"},
        {"jpeg", SwfTag::DefineBitsJPEG3(1, TestSupport::TinyJpeg(), {0xFF}), "is either compressed (choose lossless)"},
        {"no pixels", Damaged, "has no pixels"},
        {"colour-mapped", SwfTag::DefineBitsLossless2ColorMapped(1, 2, 1, {0, 0, 0, 0xFF}, {0, 0}),
         "colour-mapped bitmaps are not read"},
    };
    for (const SCase& Case : Cases)
    {
        CSwfWriter Writer;
        // In the "missing" case this slot holds a ShowFrame, so the shape's fill refers to bitmap
        // 1, which is not defined.
        Writer.Add(Case.m_Image)
            .Add(ShapeAt(2, 1, 0, 0, 20, 20))
            .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 3, "Leg")))
            .Add(SwfTag::End());
        TestSupport::CAssertionRecorder Recorder;
        Engine::Swf::CSwfMeshParser Parser;
        ASSERT_TRUE(Parse(Parser, Writer)) << Case.m_szName;
        std::vector<Engine::Swf::CSwfImageData> Images;
        EXPECT_FALSE(Parser.GetImageData(&Images)) << Case.m_szName;
        EXPECT_TRUE(Images.empty()) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
    }
}
} // namespace
} // namespace SwfTest
