// The fuzz corpus of the SWF reader is written by the tests' SWF writer; this
// test keeps the stored seeds equal to what the writer makes now. Run it with
// OSTRAVEL_WRITE_SWF_SEEDS=1 to write them again. The seeds are valid movies
// (a FileAttributes tag first, every character defined once before it is
// placed, header frame counts that match), so the fuzzer starts from files
// as authoring tools write them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/SwfWriter.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
namespace SwfTag = TestSupport::SwfTag;

// Returns each seed as a file name and its bytes. The stored files are compared byte for byte, so
// any change to a value or to the order of tags here means the corpus has to be written again.
std::vector<std::pair<std::string, CBytes>> MakeSeeds()
{
    std::vector<std::pair<std::string, CBytes>> Seeds;
    // Four premultiplied pixels, alpha first, for a 2 x 2 bitmap: half transparent, alpha 0 with
    // colour left in it, opaque, and colour equal to alpha. They take the reader through its
    // division by alpha, including the case where it cannot divide.
    const CBytes Pixels = {0x80, 0x40, 0x20, 0x00, 0x00, 0x10, 0x10, 0x10,
                           0xFF, 0x01, 0x02, 0x03, 0x40, 0x40, 0x40, 0x40};

    // Places character 2 at depth 1; the offsets are twips, so 300 and 500 are 15 and 25 pixels.
    // Movies that number their characters differently copy this and change the id.
    TestSupport::SSwfPlaceObject2 PlaceBody;
    PlaceBody.m_uDepth = 1;
    PlaceBody.m_bHasCharacter = true;
    PlaceBody.m_uCharacterId = 2;
    PlaceBody.m_bHasMatrix = true;
    PlaceBody.m_Matrix.m_TranslateX = 300;
    PlaceBody.m_Matrix.m_TranslateY = 500;
    PlaceBody.m_bHasName = true;
    PlaceBody.m_strName = "Arm";

    // A move without a character: it changes whatever already stands at depth 1, so it has to
    // follow a placement at that depth in the same timeline.
    TestSupport::SSwfPlaceObject2 Move;
    Move.m_bMove = true;
    Move.m_uDepth = 1;
    Move.m_bHasMatrix = true;
    Move.m_Matrix.m_bHasScale = true;
    Move.m_Matrix.m_dScaleX = 0.5;
    Move.m_Matrix.m_dScaleY = 2.0;
    Move.m_Matrix.m_bHasRotate = true;
    Move.m_Matrix.m_dRotateSkew0 = 0.25;
    Move.m_bHasColorTransform = true;
    Move.m_ColorTransform.m_bHasMult = true;
    Move.m_ColorTransform.m_bHasAdd = true;
    Move.m_ColorTransform.m_Add[0] = 255;

    {
        TestSupport::CSwfWriter Writer;
        // The sprite's two frames raise the count of one.
        Writer.SetFrameCount(1);
        // The order of definitions follows their use: bitmap 1 fills shape 2, and sprite 3 places
        // shape 2 through PlaceBody. SymbolClass then names sprite 3, which is never placed on the
        // main timeline.
        Writer.Add(SwfTag::FileAttributes(0x08))
            .Add(SwfTag::DefineBitsLossless2(1, 2, 2, Pixels))
            .Add(SwfTag::DefineShapeWithBitmap(2, 1, 40, 40))
            .Add(SwfTag::DefineSprite(3, 2,
                                      {SwfTag::PlaceObject2(PlaceBody), SwfTag::FrameLabel("DoEvent a b"),
                                       SwfTag::ShowFrame(), SwfTag::PlaceObject2(Move), SwfTag::ShowFrame()}))
            .Add(SwfTag::SymbolClass({{3, "Body"}}))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("animation.swf", Writer.Build());
    }
    {
        // Character 2 is a JPEG bitmap in this movie, so the placement is turned to shape 1.
        TestSupport::SSwfPlaceObject2 PlaceShape = PlaceBody;
        PlaceShape.m_uCharacterId = 1;
        TestSupport::CSwfWriter Writer;
        // The rate is 8.8 fixed point: 0x0C80 is 12 + 128 / 256 = 12.5 frames per second.
        Writer.SetFrameRate(0x0C80);
        // The metadata is long enough for a long tag header.
        Writer.Add(SwfTag::FileAttributes(0x10))
            .Add(SwfTag::Metadata("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>"))
            .Add(SwfTag::DefineShapeSolid(1, 200, 300))
            .Add(SwfTag::DefineBitsJPEG3(2, TestSupport::TinyJpeg(), {0xFF}))
            .Add(SwfTag::PlaceObject2(PlaceShape))
            .Add(SwfTag::RemoveObject2(1))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("shapes.swf", Writer.Build());
    }
    {
        TestSupport::CSwfWriter Writer;
        Writer.Add(SwfTag::FileAttributes(0)).Add(SwfTag::ShowFrame()).Add(SwfTag::End());
        // The smallest movie of the set, written compressed, so the fuzzer also starts from a file
        // the header check refuses.
        Seeds.emplace_back("compressed.swf", Writer.Build(true));
    }
    {
        // Three levels of nesting: the main timeline places sprite 4 as "Body", sprite 4 places
        // sprite 3 as "Arm", and sprite 3 places shape 2 with the unchanged PlaceBody.
        TestSupport::SSwfPlaceObject2 Body = PlaceBody;
        Body.m_uCharacterId = 4;
        Body.m_strName = "Body";
        TestSupport::SSwfPlaceObject2 Arm = PlaceBody;
        Arm.m_uCharacterId = 3;
        TestSupport::CSwfWriter Writer;
        Writer.Add(SwfTag::FileAttributes(0))
            .Add(SwfTag::DefineBitsLossless2(1, 2, 2, Pixels))
            .Add(SwfTag::DefineShapeWithBitmap(2, 1, 40, 40))
            .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(PlaceBody), SwfTag::ShowFrame()}))
            .Add(SwfTag::DefineSprite(4, 1, {SwfTag::PlaceObject2(Arm), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Body))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("mesh.swf", Writer.Build());
    }
    {
        // Sprites defined after the main timeline's first frame, whose depth
        // 1 is not the main timeline's depth 1.
        TestSupport::CSwfWriter Writer;
        // Counts the main timeline's three ShowFrame tags; those inside the sprites belong to the
        // sprites. Sprite 4 is defined before sprite 3 because 3 places it. Move occurs in sprite
        // 3, where it changes "Hand", and twice on the main timeline, where it changes "Body".
        Writer.SetFrameCount(3);
        Writer.Add(SwfTag::FileAttributes(0))
            .Add(SwfTag::DefineShapeSolid(1, 20, 20))
            .Add(SwfTag::DefineSprite(2, 1, {SwfTag::PlaceObject2(Place(1, 1, "Skin")), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 2, "Body")))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::DefineSprite(4, 1, {SwfTag::PlaceObject2(Place(1, 1)), SwfTag::ShowFrame()}))
            .Add(SwfTag::DefineSprite(3, 2,
                                      {SwfTag::PlaceObject2(Place(1, 4, "Hand")), SwfTag::ShowFrame(),
                                       SwfTag::PlaceObject2(Move), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(2, 3, "Arm")))
            .Add(SwfTag::PlaceObject2(Move))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::PlaceObject2(Move))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("timelines.swf", Writer.Build());
    }
    {
        // Bitmap fills on either side of their outlines, and a colour-mapped
        // bitmap.
        TestSupport::CSwfWriter Writer;
        // Shape 3 takes bitmap 1 through FillStyle0 and shape 4 takes the colour-mapped bitmap 2
        // through FillStyle1. The palette holds two colours of four bytes, and the six indices
        // cover the 3 x 2 pixels.
        Writer.Add(SwfTag::FileAttributes(0))
            .Add(SwfTag::DefineBitsLossless2(1, 2, 2, Pixels))
            .Add(SwfTag::DefineBitsLossless2ColorMapped(2, 3, 2, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80},
                                                        {0, 1, 0, 1, 0, 1}))
            .Add(SwfTag::DefineShapeWithBitmap(3, 1, 40, 40, {}, TestSupport::EFillSide::FillStyle0))
            .Add(SwfTag::DefineShapeWithBitmap(4, 2, 60, 40, {}, TestSupport::EFillSide::FillStyle1))
            .Add(SwfTag::DefineSprite(5, 1,
                                      {SwfTag::PlaceObject2(Place(1, 3)), SwfTag::PlaceObject2(Place(2, 4)),
                                       SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 5, "Body")))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("fill_sides.swf", Writer.Build());
    }
    {
        // A clip moved twice in its first frame, and labels a handler takes
        // and one it refuses.
        TestSupport::CSwfWriter Writer;
        Writer.SetFrameCount(2);
        // The same move with an offset of 900 twips, 45 pixels, so the two moves of one frame
        // leave different matrices and their order matters.
        TestSupport::SSwfPlaceObject2 Again = Move;
        Again.m_Matrix.m_TranslateX = 900;
        Writer.Add(SwfTag::FileAttributes(0x08))
            .Add(SwfTag::DefineSprite(3, 1, {SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 3, "Body")))
            .Add(SwfTag::PlaceObject2(Move))
            .Add(SwfTag::PlaceObject2(Again))
            .Add(SwfTag::FrameLabel("PlaySound Data/step.ogg"))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::FrameLabel("PlaySound"))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("labels.swf", Writer.Build());
    }
    return Seeds;
}

CBytes ReadFile(const std::string& _strPath)
{
    // Binary mode keeps the bytes from being translated. A file that cannot be opened gives an
    // empty result, so a missing seed shows up as a mismatch.
    std::ifstream File(_strPath, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

TEST(SwfSeedsTest, CorpusMatchesTheWriter)
{
    // The folder has to exist already: opening an ofstream creates a file but no directories.
    const std::string strFolder = std::string(OSTRAVEL_TEST_FIXTURES) + "/../../fuzz/corpus/swf_tags/";
    const char* szWrite = std::getenv("OSTRAVEL_WRITE_SWF_SEEDS");
    for (const auto& Seed : MakeSeeds())
    {
        // The null test comes first because a std::string must not be made from a null pointer.
        // Any value other than "1" leaves the stored files alone.
        if (szWrite != nullptr && std::string(szWrite) == "1")
        {
            // The stream is closed at the end of this block, so the comparison below already reads
            // the new bytes back from disk.
            std::ofstream File(strFolder + Seed.first, std::ios::binary | std::ios::trunc);
            File.write(reinterpret_cast<const char*>(Seed.second.data()),
                       static_cast<std::streamsize>(Seed.second.size()));
        }
        // Comparing inside EXPECT_TRUE makes a failure print the seed's name instead of two long
        // byte lists.
        EXPECT_TRUE(ReadFile(strFolder + Seed.first) == Seed.second) << Seed.first;
    }
}
} // namespace
} // namespace SwfTest
