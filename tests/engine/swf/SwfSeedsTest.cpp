// The fuzz corpus of the SWF reader is written by the tests' SWF writer; this
// test keeps the stored seeds equal to what the writer makes now. Run it with
// OSTRAVEL_WRITE_SWF_SEEDS=1 to write them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SwfWriter.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
namespace SwfTag = TestSupport::SwfTag;

std::vector<std::pair<std::string, CBytes>> MakeSeeds()
{
    std::vector<std::pair<std::string, CBytes>> Seeds;
    const CBytes Pixels = {0x80, 0x40, 0x20, 0x00, 0x00, 0x10, 0x10, 0x10,
                           0xFF, 0x01, 0x02, 0x03, 0x40, 0x40, 0x40, 0x40};

    TestSupport::SSwfPlaceObject2 PlaceBody;
    PlaceBody.m_uDepth = 1;
    PlaceBody.m_bHasCharacter = true;
    PlaceBody.m_uCharacterId = 2;
    PlaceBody.m_bHasMatrix = true;
    PlaceBody.m_Matrix.m_TranslateX = 300;
    PlaceBody.m_Matrix.m_TranslateY = 500;
    PlaceBody.m_bHasName = true;
    PlaceBody.m_strName = "Arm";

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
        Writer.SetFrameCount(2);
        Writer.Add(SwfTag::DefineBitsLossless2(1, 2, 2, Pixels))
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
        TestSupport::CSwfWriter Writer;
        Writer.SetFrameRate(0x0C80);
        Writer.Add(SwfTag::DefineShapeSolid(1, 200, 300))
            .Add(SwfTag::Make(35, {1, 0, 0xFF, 0xD8}))
            .Add(SwfTag::Make(77, {}, true))
            .Add(SwfTag::PlaceObject2(PlaceBody))
            .Add(SwfTag::RemoveObject2(1))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("shapes.swf", Writer.Build());
    }
    {
        TestSupport::CSwfWriter Writer;
        Writer.Add(SwfTag::End());
        Seeds.emplace_back("compressed.swf", Writer.Build(true));
    }
    {
        TestSupport::SSwfPlaceObject2 Body = PlaceBody;
        Body.m_uCharacterId = 4;
        Body.m_strName = "Body";
        TestSupport::SSwfPlaceObject2 Arm = PlaceBody;
        Arm.m_uCharacterId = 3;
        TestSupport::CSwfWriter Writer;
        Writer.Add(SwfTag::DefineBitsLossless2(1, 2, 2, Pixels))
            .Add(SwfTag::DefineShapeWithBitmap(2, 1, 40, 40))
            .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(PlaceBody), SwfTag::ShowFrame()}))
            .Add(SwfTag::DefineSprite(4, 1, {SwfTag::PlaceObject2(Arm), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Body))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        Seeds.emplace_back("mesh.swf", Writer.Build());
    }
    return Seeds;
}

CBytes ReadFile(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

TEST(SwfSeedsTest, CorpusMatchesTheWriter)
{
    const std::string strFolder = std::string(OSTRAVEL_TEST_FIXTURES) + "/../../fuzz/corpus/swf_tags/";
    const char* szWrite = std::getenv("OSTRAVEL_WRITE_SWF_SEEDS");
    for (const auto& Seed : MakeSeeds())
    {
        if (szWrite != nullptr && std::string(szWrite) == "1")
        {
            std::ofstream File(strFolder + Seed.first, std::ios::binary | std::ios::trunc);
            File.write(reinterpret_cast<const char*>(Seed.second.data()),
                       static_cast<std::streamsize>(Seed.second.size()));
        }
        EXPECT_TRUE(ReadFile(strFolder + Seed.first) == Seed.second) << Seed.first;
    }
}
} // namespace
} // namespace SwfTest
