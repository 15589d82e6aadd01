/*
 * Checks the tag layer: CTagHeader decodes code and length, CSwfTagManager creates the object for
 * that code, and ReadBody fills it. ReadTag chains these three steps, and As casts the result to
 * the expected class. A rule behind many tests is that a tag's length decides where the next tag
 * starts, whether the body was read in full, skipped or found damaged; tests therefore put a
 * ShowFrame behind the tag and read it afterwards. DefineSprite is the exception, as its control
 * tags are read as tags of their own. Reports are caught by a CAssertionRecorder that must exist
 * before the read.
 */
#include "engine/swf/SwfTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/CompressionBuffer.h"
#include "engine/swf/SwfTagManager.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfBitWriter;
namespace SwfTag = TestSupport::SwfTag;
using Engine::Swf::CTag;
using Engine::Swf::CTagHeader;

// Reads one tag, header and body, as the parser does.
std::unique_ptr<CTag> ReadTag(Engine::Swf::CSwfStreamReader& _Reader)
{
    // The header comes first because its code picks the class and its length bounds the body.
    CTagHeader Header;
    Header.Read(_Reader);
    std::unique_ptr<CTag> pTag = Engine::Swf::CSwfTagManager::GetInstance().CreateTag(Header);
    // The result is not passed on; tests that care about a failed body ask IsDamaged, or call
    // ReadBody themselves.
    pTag->ReadBody(_Reader);
    return pTag;
}

template <class T>
T& As(const std::unique_ptr<CTag>& _pTag)
{
    // gtest's ASSERT macros need a function that returns void, so EXPECT is used here and T has to
    // name the real class of the tag for the cast to hold.
    EXPECT_TRUE(_pTag->IsTypeOf(T::GetStaticType()));
    return static_cast<T&>(*_pTag);
}

TEST(SwfTagHeaderTest, ShortAndLongForms)
{
    struct SCase
    {
        CBytes m_Bytes;
        int m_Code;
        int64_t m_Length;
    };
    // The first two bytes, low byte first, hold the code above 6 bits of length: 0x0685 is 26 * 64
    // + 5, so code 26 with 5 bytes. A length field of 63 means that the real length follows in
    // four bytes, as in 0x033F, which is code 12. Lengths from 0x80000000 up must stay positive,
    // which is why the expected value is 64 bits wide.
    const SCase Cases[] = {
        {{0x3F, 0x03, 0x10, 0x00, 0x00, 0x80}, 12, 0x80000010},
        {{0x40, 0x00}, 1, 0},
        {{0x00, 0x00}, 0, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1023, 0xFFFFFFFF},
        {{0x85, 0x06}, 26, 5},
    };
    for (const SCase& Case : Cases)
    {
        CBytesReader Reader(Case.m_Bytes);
        CTagHeader Header;
        EXPECT_FALSE(Header.IsValid());
        Header.Read(*Reader);
        EXPECT_TRUE(Header.IsValid());
        EXPECT_EQ(Header.GetCode(), Case.m_Code);
        EXPECT_EQ(Header.m_Length, Case.m_Length);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
}

TEST(SwfTagManagerTest, MakesTheClassOfEachCode)
{
    using namespace Engine::Swf;
    struct SCase
    {
        int m_Code;
        Base::CTypeID m_Type;
    };
    // Codes without a class of their own, PlaceObject and DefineBitsLossless among them, get a
    // plain CTag that still carries the header, so their bodies can be skipped.
    const SCase Cases[] = {
        {Tag::End, CTag::GetStaticType()},
        {Tag::ShowFrame, CTag::GetStaticType()},
        {Tag::DefineShape, CDefineShapeTag::GetStaticType()},
        {Tag::PlaceObject, CTag::GetStaticType()},
        {Tag::RemoveObject2, CTag::GetStaticType()},
        {Tag::DefineBitsLossless, CTag::GetStaticType()},
        {Tag::PlaceObject2, CPlaceObject2Tag::GetStaticType()},
        {Tag::DefineBitsJPEG3, CDefineBitsJPEG3::GetStaticType()},
        {Tag::DefineBitsLossless2, CDefineBitsLossLess2Tag::GetStaticType()},
        {Tag::DefineSprite, CDefineSpriteTag::GetStaticType()},
        {Tag::FrameLabel, CFrameLabelTag::GetStaticType()},
        {Tag::SymbolClass, CSymbolClassTag::GetStaticType()},
        {22, CTag::GetStaticType()},
    };
    for (const SCase& Case : Cases)
    {
        CTagHeader Header;
        Header.m_Code = Case.m_Code;
        Header.m_Length = 3;
        const std::unique_ptr<CTag> pTag = CSwfTagManager::GetInstance().CreateTag(Header);
        EXPECT_TRUE(pTag->GetType() == Case.m_Type) << Case.m_Code;
        EXPECT_EQ(pTag->GetCode(), Case.m_Code);
        EXPECT_EQ(pTag->GetHeader().m_Length, 3);
    }
    // The chain of types runs from the shape through CCharacterTag to CTag, and a class outside
    // that chain must not match.
    const std::unique_ptr<CTag> pShape =
        CSwfTagManager::GetInstance().CreateTag([] {
            CTagHeader Header;
            Header.m_Code = Tag::DefineShape;
            Header.m_Length = 0;
            return Header;
        }());
    EXPECT_TRUE(pShape->IsTypeOf(CCharacterTag::GetStaticType()));
    EXPECT_TRUE(pShape->IsTypeOf(CTag::GetStaticType()));
    EXPECT_FALSE(pShape->IsTypeOf(CPlaceObject2Tag::GetStaticType()));
}

TEST(SwfTagsTest, SkippedBodiesConsumeTheirLength)
{
    CSwfBitWriter Jpeg;
    // The id and 998 more bytes make a body of 1000. That is too long for the short header form,
    // so this tag's header takes 6 bytes, while tag 99 in front takes 2 + 10.
    Jpeg.U16(77).Bytes(CBytes(998, 0xEE));
    CBytes File = SwfTag::Make(99, CBytes(10, 0x11));
    const CBytes JpegTag = SwfTag::Make(35, Jpeg.GetBytes());
    File.insert(File.end(), JpegTag.begin(), JpegTag.end());
    const CBytes Show = SwfTag::ShowFrame();
    File.insert(File.end(), Show.begin(), Show.end());

    CBytesReader Reader(File);
    const std::unique_ptr<CTag> pUnknown = ReadTag(*Reader);
    EXPECT_EQ(pUnknown->GetCode(), 99);
    EXPECT_EQ(Reader->GetPosition(), 12u);
    const std::unique_ptr<CTag> pJpeg = ReadTag(*Reader);
    EXPECT_EQ(As<Engine::Swf::CDefineBitsJPEG3>(pJpeg).GetCharacterID(), 77);
    EXPECT_EQ(Reader->GetPosition(), 12u + 6u + 1000u);
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
    EXPECT_EQ(Reader->GetRemaining(), 0u);
}

TEST(SwfTagsTest, LosslessBitmapIsInflatedAndUnpremultiplied)
{
    // Two pixels, alpha first. In the first one alpha is 0x80, so 0x40 becomes 64 * 255 / 128 =
    // 127.5, rounded to 0x80, and 0x20 becomes 0x40. The second has alpha 0, where no division is
    // possible, and its colour is expected unchanged.
    const CBytes Pixels = {0x80, 0x40, 0x20, 0x00, 0x00, 0x10, 0x10, 0x10};
    CBytesReader Reader(SwfTag::DefineBitsLossless2(9, 1, 2, Pixels));
    const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
    const auto& Bitmap = As<Engine::Swf::CDefineBitsLossLess2Tag>(pTag);
    EXPECT_FALSE(Bitmap.IsDamaged());
    EXPECT_EQ(Bitmap.GetCharacterID(), 9);
    EXPECT_EQ(Bitmap.m_uBitmapFormat, 5);
    EXPECT_EQ(Bitmap.GetWidth(), 1);
    EXPECT_EQ(Bitmap.GetHeight(), 2);
    const Base::CBuffer Expected(CBytes{0x80, 0x80, 0x40, 0x00, 0x00, 0x10, 0x10, 0x10}.data(), 8);
    EXPECT_TRUE(Bitmap.GetData() == Expected);
    EXPECT_EQ(Reader->GetRemaining(), 0u);
}

TEST(SwfTagsTest, DamagedBitmapsKeepNoPixels)
{
    struct SCase
    {
        const char* m_szName;
        CBytes m_Tag;
        const char* m_szReport;
    };
    CSwfBitWriter Garbage;
    // A complete header, id 1 and format 5 at 2 x 2, followed by five bytes that are not zlib
    // data.
    Garbage.U16(1).U8(5).U16(2).U16(2).Bytes({1, 2, 3, 4, 5});
    CSwfBitWriter Huge;
    // Sound zlib data of 64 zero bytes under a claimed size of 65535 x 65535. At 4 bytes a pixel
    // that would be about 17 GB, so the size has to be refused before memory is reserved for it.
    Huge.U16(1).U8(5).U16(65535).U16(65535).Bytes(TestSupport::ZlibCompress(CBytes(64, 0)));
    CSwfBitWriter NoData;
    NoData.U16(1).U8(5).U16(2).U16(2);
    const SCase Cases[] = {
        // 3 pixels of data for a 2 x 2 image, and 5 for 2 x 1.
        {"short", SwfTag::DefineBitsLossless2(1, 2, 2, CBytes(12, 0x40)), "does not match its size"},
        {"long", SwfTag::DefineBitsLossless2(1, 2, 1, CBytes(20, 0x40)), "err == Z_OK"},
        {"garbage", SwfTag::Make(36, Garbage.GetBytes()), "err == Z_OK"},
        {"huge", SwfTag::Make(36, Huge.GetBytes()), "larger than 1024"},
        {"no data", SwfTag::Make(36, NoData.GetBytes()), "no pixels"},
        {"zero size", SwfTag::DefineBitsLossless2(1, 0, 5, CBytes(4, 0)), "no pixels"},
    };
    size_t Largest = 0;
    // Setting a hook returns the one before it, which is kept here and put back after the loop.
    const auto pPrevious = Base::CCompressionBuffer::SetReservationHook(nullptr);
    // The hook captures nothing, so it reaches the local Largest through a static pointer. The
    // hook must be taken out again before Largest goes out of scope; an ASSERT inside the loop
    // could return early and leave it in place.
    static size_t* s_pLargest = nullptr;
    s_pLargest = &Largest;
    Base::CCompressionBuffer::SetReservationHook([](size_t _Bytes) { *s_pLargest = std::max(*s_pLargest, _Bytes); });
    for (const SCase& Case : Cases)
    {
        TestSupport::CAssertionRecorder Recorder;
        CBytes File = Case.m_Tag;
        // A tag behind the damaged one shows that the reader still lands on the end of the body.
        const CBytes Show = SwfTag::ShowFrame();
        File.insert(File.end(), Show.begin(), Show.end());
        CBytesReader Reader(File);
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_TRUE(As<Engine::Swf::CDefineBitsLossLess2Tag>(pTag).GetData().IsEmpty()) << Case.m_szName;
        EXPECT_TRUE(Recorder.GetCount() > 0) << Case.m_szName;
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szName;
        // The next tag is read where it starts.
        EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame) << Case.m_szName;
    }
    Base::CCompressionBuffer::SetReservationHook(pPrevious);
    // Covers the whole loop, the huge case included: no reservation went beyond 64 KB.
    EXPECT_LE(Largest, 64u * 1024u);
}

TEST(SwfTagsTest, PlaceObject2Fields)
{
    {
        // Flags 0x06: HasMatrix and HasCharacter.
        CBytesReader Reader({0x86, 0x06, 0x06, 0x03, 0x00, 0x07, 0x00, 0x00, 0x99});
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        const auto& Place = As<Engine::Swf::CPlaceObject2Tag>(pTag);
        EXPECT_TRUE(Place.HasCharacter());
        EXPECT_TRUE(Place.m_bHasMatrix);
        EXPECT_FALSE(Place.HasName() || Place.m_bHasColorTransform || Place.m_bHasRatio || Place.m_bMove);
        EXPECT_EQ(Place.m_uDepth, 3);
        EXPECT_EQ(Place.GetCharacterID(), 7);
        EXPECT_EQ(Reader->GetRemaining(), 1u);
    }
    {
        // Every optional field but the character is set. They follow each other without markers,
        // so a misread field would shift the ones behind it, and the clip depth at the very end
        // checks the sizes of those before it.
        TestSupport::SSwfPlaceObject2 Written;
        Written.m_bMove = true;
        Written.m_uDepth = 12;
        Written.m_bHasMatrix = true;
        Written.m_Matrix.m_TranslateX = 20 * 15;
        Written.m_Matrix.m_TranslateY = 20 * 25;
        Written.m_bHasColorTransform = true;
        Written.m_ColorTransform.m_bHasMult = true;
        Written.m_ColorTransform.m_Mult[3] = 64;
        Written.m_bHasRatio = true;
        Written.m_uRatio = 500;
        Written.m_bHasName = true;
        Written.m_strName = "Arm";
        Written.m_bHasClipDepth = true;
        Written.m_uClipDepth = 14;
        CBytesReader Reader(SwfTag::PlaceObject2(Written));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        const auto& Place = As<Engine::Swf::CPlaceObject2Tag>(pTag);
        EXPECT_FALSE(Place.IsDamaged());
        EXPECT_TRUE(Place.m_bMove);
        EXPECT_FALSE(Place.HasCharacter());
        // Without a character the id stays 0, so HasCharacter has to be asked before the id is
        // used.
        EXPECT_EQ(Place.GetCharacterID(), 0);
        EXPECT_EQ(Place.m_uDepth, 12);
        EXPECT_EQ(Place.m_Matrix.m_fTranslateX, 15.0f);
        EXPECT_EQ(Place.m_Matrix.m_fTranslateY, 25.0f);
        // The fourth term is alpha: 64 / 256 = 0.25.
        EXPECT_EQ(Place.m_ColorTransform.m_Transformation.GetMultiplier().a, 0.25f);
        EXPECT_EQ(Place.m_uRatio, 500);
        EXPECT_EQ(Place.GetName(), "Arm");
        EXPECT_EQ(Place.m_uClipDepth, 14);
    }
}

TEST(SwfTagsTest, UnreadRestsOfBodiesAreDropped)
{
    // A clip-action placement and a named anchor after a label: bytes the
    // tags do not read. The next tag is still found.
    CSwfBitWriter Clip;
    // The flags announce clip actions (0x80) and a character (0x02). Depth 4 and character 8 are
    // read as usual; the bytes after them are the actions, which are reported and passed over.
    Clip.U8(0x80 | 0x02).U16(4).U16(8).Bytes({0, 0, 0x11, 0x22, 0x33, 0, 0, 0, 0});
    CSwfBitWriter Label;
    // The byte after the label's closing zero marks it as an anchor. Leaving it unread is no
    // damage, unlike reading beyond the body.
    Label.String("Walk").U8(1);
    CBytes File = SwfTag::Make(26, Clip.GetBytes());
    for (const CBytes& Tag : {SwfTag::Make(43, Label.GetBytes()), SwfTag::ShowFrame()})
        File.insert(File.end(), Tag.begin(), Tag.end());

    TestSupport::CAssertionRecorder Recorder;
    CBytesReader Reader(File);
    const std::unique_ptr<CTag> pPlace = ReadTag(*Reader);
    EXPECT_EQ(As<Engine::Swf::CPlaceObject2Tag>(pPlace).GetCharacterID(), 8);
    EXPECT_TRUE(Recorder.Contains("!m_bHasClipActions"));
    const std::unique_ptr<CTag> pLabel = ReadTag(*Reader);
    EXPECT_EQ(As<Engine::Swf::CFrameLabelTag>(pLabel).GetLabel(), "Walk");
    EXPECT_FALSE(pLabel->IsDamaged());
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
}

TEST(SwfTagsTest, SymbolClassAndSprite)
{
    // Id 1 is named twice and the later name wins, so three entries in the file give two in the
    // map. m_uNumSymbols keeps the number from the file.
    CBytes File = SwfTag::SymbolClass({{1, "Hero"}, {2, "Tree"}, {1, "Villain"}});
    const CBytes Sprite = SwfTag::DefineSprite(5, 24, {SwfTag::ShowFrame()});
    File.insert(File.end(), Sprite.begin(), Sprite.end());
    CBytesReader Reader(File);
    const std::unique_ptr<CTag> pSymbols = ReadTag(*Reader);
    const auto& Symbols = As<Engine::Swf::CSymbolClassTag>(pSymbols);
    EXPECT_EQ(Symbols.m_uNumSymbols, 3);
    ASSERT_EQ(Symbols.m_Symbols.size(), 2u);
    EXPECT_EQ(Symbols.m_Symbols.at(1), "Villain");
    EXPECT_EQ(Symbols.m_Symbols.at(2), "Tree");

    // The sprite's header only: its control tags, which its length covers,
    // follow as ordinary tags.
    const std::unique_ptr<CTag> pSprite = ReadTag(*Reader);
    // Id and frame count take 4 bytes, ShowFrame and the closing End 2 each. Reading the body
    // takes the first 4 only, or the two tags would be lost to the reads below.
    EXPECT_EQ(pSprite->GetHeader().GetLength(), 8u);
    const auto& SpriteTag = As<Engine::Swf::CDefineSpriteTag>(pSprite);
    EXPECT_EQ(SpriteTag.GetCharacterID(), 5);
    // The count is taken as written, though the sprite holds a single ShowFrame.
    EXPECT_EQ(SpriteTag.m_uFrameCount, 24);
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::End);
}

TEST(SwfTagsTest, ShapeWithABitmapFillSelectsItAsCurrent)
{
    TestSupport::SSwfMatrix BitmapMatrix;
    BitmapMatrix.m_bHasScale = true;
    BitmapMatrix.m_dScaleX = 20.0;
    BitmapMatrix.m_dScaleY = 20.0;
    CBytesReader Reader(SwfTag::DefineShapeWithBitmap(3, 9, 2000, 1000, BitmapMatrix));
    const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
    const auto& Shape = As<Engine::Swf::CDefineShapeTag>(pTag);
    EXPECT_FALSE(Shape.IsDamaged());
    EXPECT_EQ(Shape.GetCharacterID(), 3);
    // The bounds are turned from twips into pixels, 2000 to 100 and 1000 to 50. The bitmap matrix
    // scale of 20 is a factor and is left as it is.
    EXPECT_EQ(Shape.m_ShapeBounds.m_fXMax, 100.0f);
    EXPECT_EQ(Shape.m_ShapeBounds.m_fYMax, 50.0f);
    EXPECT_TRUE(Shape.GetCurrentFillStyle().HasBitmap());
    EXPECT_EQ(Shape.GetCurrentFillStyle().GetBitmapID(), 9);
    EXPECT_EQ(Shape.GetCurrentFillStyle().m_BitmapMatrix.m_fScaleX, 20.0f);

    const auto& Records = Shape.m_Shapes.m_Records;
    // One style change and the four edges of the rectangle; the record that ends the list is not
    // stored.
    ASSERT_EQ(Records.size(), 5u);
    ASSERT_TRUE(Records[0]->IsTypeOf(Engine::Swf::CStyleChangeRecord::GetStaticType()));
    const auto& Change = static_cast<const Engine::Swf::CStyleChangeRecord&>(*Records[0]);
    EXPECT_TRUE(Change.m_bStateMoveTo && Change.m_bStateFillStyle1);
    // Fill style indices start at 1, as 0 means no fill.
    EXPECT_EQ(Change.m_FillStyle1, 1);
    float fX = 0.0f;
    float fY = 0.0f;
    for (size_t i = 1; i < Records.size(); ++i)
    {
        ASSERT_TRUE(Records[i]->IsTypeOf(Engine::Swf::CStraightEdgeRecord::GetStaticType())) << i;
        EXPECT_TRUE(Records[i]->IsTypeOf(Engine::Swf::CShapeRecord::GetStaticType()));
        const auto& Edge = static_cast<const Engine::Swf::CStraightEdgeRecord&>(*Records[i]);
        fX += Edge.m_fDeltaX;
        fY += Edge.m_fDeltaY;
        // The second edge runs down the full height of 1000 twips, which is 50 pixels.
        if (i == 2)
        {
            EXPECT_EQ(Edge.m_fDeltaY, 50.0f);
        }
    }
    // A closed outline.
    EXPECT_EQ(fX, 0.0f);
    EXPECT_EQ(fY, 0.0f);

    CBytesReader Solid(SwfTag::DefineShapeSolid(4, 200, 300));
    const std::unique_ptr<CTag> pSolid = ReadTag(*Solid);
    const auto& SolidShape = As<Engine::Swf::CDefineShapeTag>(pSolid);
    EXPECT_FALSE(SolidShape.IsDamaged());
    EXPECT_FALSE(SolidShape.GetCurrentFillStyle().HasBitmap());
    EXPECT_EQ(SolidShape.GetCurrentFillStyle().m_ColorRGB.m_uR, 255);
    ASSERT_EQ(SolidShape.m_Shapes.m_LineStyles.m_LineStyles.size(), 1u);
    // The line width stays in twips, unlike the bounds.
    EXPECT_EQ(SolidShape.m_Shapes.m_LineStyles.m_LineStyles[0].m_uWidth, 20);
}

TEST(SwfTagsTest, EdgeRecordsTakeTheirBits)
{
    struct SCase
    {
        CBytes m_Bits;
        // The expected size of the record in bits. It is used to name the case in a failure
        // message, while the marker does the checking.
        uint32_t m_uBitsTaken;
        // Pixels for the straight edges, but the anchor's offset in twips for the curved one.
        float m_fDeltaX;
        float m_fDeltaY;
        bool m_bCurved;
    };
    const auto Make = [](auto _Fill) {
        CSwfBitWriter Writer;
        _Fill(Writer);
        // Seven marker bits directly behind the record, without alignment, so that a record taking
        // one bit too many or too few is noticed.
        Writer.Bits(0b1011011, 7);
        return Writer.GetBytes();
    };
    // The straight cases start after the record's type and width. A general edge has a 1 and both
    // deltas, 1 + 8 + 8 = 17 bits, and 40 and -20 twips become 2 and -1 pixels. A vertical edge
    // has a 0, a 1 and one delta, 10 bits, and -100 twips become -5.
    const SCase Cases[] = {
        // General straight edge, NumBits + 2 = 8.
        {Make([](CSwfBitWriter& _W) { _W.Bits(1, 1).SignedBits(40, 8).SignedBits(-20, 8); }), 17, 2.0f, -1.0f,
         false},
        // Vertical.
        {Make([](CSwfBitWriter& _W) { _W.Bits(0, 1).Bits(1, 1).SignedBits(-100, 8); }), 10, 0.0f, -5.0f, false},
        // Curved: four 8-bit values, kept in twips.
        {Make([](CSwfBitWriter& _W) { _W.SignedBits(1, 8).SignedBits(2, 8).SignedBits(-3, 8).SignedBits(4, 8); }), 32,
         -3.0f, 4.0f, true},
    };
    for (const SCase& Case : Cases)
    {
        CBytesReader Reader(Case.m_Bits);
        std::unique_ptr<Engine::Swf::CShapeRecord> pRecord;
        if (Case.m_bCurved)
            pRecord = std::make_unique<Engine::Swf::CCurvedEdgeRecord>(0, 0, 6);
        else
            pRecord = std::make_unique<Engine::Swf::CStraightEdgeRecord>(0, 0, 16 | 6);
        pRecord->Read(*Reader);
        // The record took its bits and no more: the marker follows.
        EXPECT_EQ(Reader->ReadBits(7), 0b1011011u) << Case.m_uBitsTaken;
        if (Case.m_bCurved)
        {
            const auto& Curve = static_cast<const Engine::Swf::CCurvedEdgeRecord&>(*pRecord);
            // The curve's four values are control x, control y, anchor x and anchor y, here 1, 2,
            // -3 and 4.
            EXPECT_EQ(Curve.m_ControlDeltaY, 2);
            EXPECT_EQ(Curve.m_AnchorDeltaX, static_cast<int>(Case.m_fDeltaX));
            EXPECT_EQ(Curve.m_AnchorDeltaY, static_cast<int>(Case.m_fDeltaY));
        }
        else
        {
            const auto& Edge = static_cast<const Engine::Swf::CStraightEdgeRecord&>(*pRecord);
            EXPECT_EQ(Edge.m_NumBits, 8);
            EXPECT_EQ(Edge.m_fDeltaX, Case.m_fDeltaX);
            EXPECT_EQ(Edge.m_fDeltaY, Case.m_fDeltaY);
        }
    }
}

// A version 1 shape with one bitmap fill whose style change selects the
// given fill style index.
CBytes ShapeSelecting(uint32_t _uFillStyle)
{
    CSwfBitWriter Writer;
    Writer.U16(1);
    TestSupport::SwfRecord::Rect(Writer, 0, 20, 0, 20);
    // One fill style: type 0x41, bitmap 9 and an empty matrix in one byte. The last 0 is the count
    // of line styles.
    Writer.U8(1).U8(0x41).U16(9).U8(0).U8(0);
    // Fill indices are 2 bits wide and line indices 0, so the caller can pass 0 to 3 and no more.
    Writer.Bits(2, 4).Bits(0, 4);
    // A style change with flag 0x04, which sets FillStyle1 alone; the index follows in its 2 bits.
    Writer.Bits(0, 1).Bits(0x04, 5).Bits(_uFillStyle, 2);
    // Six zero bits are the record that ends the shape.
    Writer.Bits(0, 6).Align();
    return SwfTag::Make(2, Writer.GetBytes());
}

TEST(SwfTagsTest, FillStyleIndexOutsideTheShapeIsAnError)
{
    {
        CBytesReader Reader(ShapeSelecting(1));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_FALSE(pTag->IsDamaged());
        EXPECT_TRUE(As<Engine::Swf::CDefineShapeTag>(pTag).GetCurrentFillStyle().HasBitmap());
    }
    {
        // 0 is no fill.
        CBytesReader Reader(ShapeSelecting(0));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_FALSE(pTag->IsDamaged());
        EXPECT_FALSE(As<Engine::Swf::CDefineShapeTag>(pTag).GetCurrentFillStyle().HasBitmap());
    }
    {
        TestSupport::CAssertionRecorder Recorder;
        // The shape has one fill style, so 3 fits the bit width but names nothing. The tag must
        // end up damaged instead of reading outside the array.
        CBytesReader Reader(ShapeSelecting(3));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_TRUE(pTag->IsDamaged());
        EXPECT_TRUE(Recorder.Contains("fill style it does not have"));
        // The body is used up all the same, so a tag behind it would be found.
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
}

// A version 1 shape whose fill styles are 1: bitmap 9, 2: bitmap 8 and
// 3: solid, with one style change that sets the given sides (-1: not set).
CBytes ShapeWithSides(int _Fill0, int _Fill1)
{
    CSwfBitWriter Writer;
    Writer.U16(1);
    TestSupport::SwfRecord::Rect(Writer, 0, 20, 0, 20);
    // Three styles are the most that the 2-bit indices below can address.
    Writer.U8(3);
    Writer.U8(0x41).U16(9).U8(0);
    Writer.U8(0x41).U16(8).U8(0);
    Writer.U8(0x00).U8(0).U8(255).U8(0);
    Writer.U8(0);
    Writer.Bits(2, 4).Bits(0, 4);
    // 0x04 announces FillStyle1 and 0x02 FillStyle0. A side given as -1 leaves its flag clear and
    // writes no index, which is different from 0, where the flag is set and the index says no
    // fill.
    Writer.Bits(0, 1).Bits((_Fill1 >= 0 ? 0x04u : 0u) | (_Fill0 >= 0 ? 0x02u : 0u), 5);
    // FillStyle0 is written before FillStyle1, the order in which the format stores them.
    if (_Fill0 >= 0)
        Writer.Bits(static_cast<uint32_t>(_Fill0), 2);
    if (_Fill1 >= 0)
        Writer.Bits(static_cast<uint32_t>(_Fill1), 2);
    Writer.Bits(0, 6).Align();
    return SwfTag::Make(2, Writer.GetBytes());
}

TEST(SwfTagsTest, BitmapFillIsFoundOnEitherSideOfTheOutline)
{
    struct SCase
    {
        int m_Fill0;
        int m_Fill1;
        int m_BitmapId; // -1: no bitmap
    };
    // FillStyle1 wins when both sides are bitmaps: {2, 1} gives bitmap 9 and {1, 2} gives bitmap
    // 8. If it is solid, 0 or not set, a bitmap in FillStyle0 is taken, as in {1, 3} and {1, 0}.
    // With no bitmap on either side, as in {0, 3}, the chosen fill has none.
    const SCase Cases[] = {
        {1, -1, 9},  {-1, 1, 9}, {1, 0, 9},  {0, 1, 9},  {3, 1, 9},
        {1, 3, 9},   {2, 1, 9},  {1, 2, 8},  {0, 3, -1}, {3, -1, -1},
        {0, -1, -1}, {0, 0, -1},
    };
    for (const SCase& Case : Cases)
    {
        CBytesReader Reader(ShapeWithSides(Case.m_Fill0, Case.m_Fill1));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_FALSE(pTag->IsDamaged());
        const Engine::Swf::CFillStyle& Fill = As<Engine::Swf::CDefineShapeTag>(pTag).GetCurrentFillStyle();
        EXPECT_EQ(Fill.HasBitmap() ? Fill.GetBitmapID() : -1, Case.m_BitmapId)
            << "FillStyle0 " << Case.m_Fill0 << ", FillStyle1 " << Case.m_Fill1;
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }

    // The writer's rectangles, drawn either way round, select the same fill.
    for (const TestSupport::EFillSide Side : {TestSupport::EFillSide::FillStyle0, TestSupport::EFillSide::FillStyle1})
    {
        CBytesReader Reader(SwfTag::DefineShapeWithBitmap(3, 9, 2000, 1000, {}, Side));
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        const auto& Shape = As<Engine::Swf::CDefineShapeTag>(pTag);
        EXPECT_EQ(Shape.GetCurrentFillStyle().GetBitmapID(), 9);
        const auto& Change = static_cast<const Engine::Swf::CStyleChangeRecord&>(*Shape.m_Shapes.m_Records[0]);
        // Exactly one of the two flags is set, so the fill found above came from the side asked
        // for.
        EXPECT_EQ(Change.m_bStateFillStyle0, Side == TestSupport::EFillSide::FillStyle0);
        EXPECT_EQ(Change.m_bStateFillStyle1, Side == TestSupport::EFillSide::FillStyle1);
    }
}

TEST(SwfTagsTest, SidesLongerThanAnEdgeRecordHoldsAreDrawnInSeveralEdges)
{
    // An edge record holds 17 signed bits: 65535 twips is the longest side
    // of one edge.
    for (const int32_t Side : {65535, 65536, 70000, 140000})
    {
        for (const TestSupport::EFillSide FillSide :
             {TestSupport::EFillSide::FillStyle0, TestSupport::EFillSide::FillStyle1})
        {
            CBytesReader Reader(SwfTag::DefineShapeWithBitmap(3, 9, Side, 20, {}, FillSide));
            const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
            EXPECT_FALSE(pTag->IsDamaged()) << Side;
            EXPECT_EQ(Reader->GetRemaining(), 0u) << Side;
            const auto& Shape = As<Engine::Swf::CDefineShapeTag>(pTag);
            EXPECT_EQ(Shape.m_ShapeBounds.m_fXMax, static_cast<float>(Side) / 20.0f) << Side;
            EXPECT_EQ(Shape.GetCurrentFillStyle().GetBitmapID(), 9) << Side;
            // The outline runs round the bounds and closes (counted in twips).
            long X = 0;
            long Y = 0;
            long MaxX = 0;
            const auto& Records = Shape.m_Shapes.m_Records;
            for (size_t i = 1; i < Records.size(); ++i)
            {
                ASSERT_TRUE(Records[i]->IsTypeOf(Engine::Swf::CStraightEdgeRecord::GetStaticType())) << Side;
                const auto& Edge = static_cast<const Engine::Swf::CStraightEdgeRecord&>(*Records[i]);
                EXPECT_LE(Edge.m_NumBits, 17) << Side;
                // Dividing by 20 may not be exact in a float; rounding after multiplying gives the
                // whole twip value back.
                X += std::lround(Edge.m_fDeltaX * 20.0f);
                Y += std::lround(Edge.m_fDeltaY * 20.0f);
                MaxX = std::max(MaxX, X);
                EXPECT_GE(X, 0) << Side;
                EXPECT_GE(Y, 0) << Side;
            }
            // The pieces of the long side together reach the full width, and neither coordinate
            // went below 0 on the way.
            EXPECT_EQ(MaxX, Side) << Side;
            EXPECT_EQ(X, 0) << Side;
            EXPECT_EQ(Y, 0) << Side;
            // One style change, two vertical edges and two long sides of ceil(Side / 65535) edges
            // each. 65535 gives 1 + 2 + 2 = 5 records, 65536 and 70000 give 7, and 140000 gives 9.
            EXPECT_EQ(Records.size(), 1u + 2u + 2u * static_cast<size_t>((Side + 65534) / 65535)) << Side;
        }
    }
}

TEST(SwfTagsTest, ColourMappedBitmapIsRefusedBeforeInflating)
{
    size_t Inflations = 0;
    // The hook captures nothing and counts through a static pointer to the local, so it may stay
    // set only while Inflations exists.
    static size_t* s_pInflations = nullptr;
    s_pInflations = &Inflations;
    const auto pPrevious =
        Base::CCompressionBuffer::SetReservationHook([](size_t /*_Bytes*/) { ++*s_pInflations; });
    TestSupport::CAssertionRecorder Recorder;
    CBytes File = SwfTag::DefineBitsLossless2ColorMapped(4, 3, 2, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80},
                                                         {0, 1, 0, 1, 1, 0});
    const CBytes Show = SwfTag::ShowFrame();
    File.insert(File.end(), Show.begin(), Show.end());
    CBytesReader Reader(File);
    const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
    // Put back right after the one read it watches and before the checks, so that they cannot
    // leave the test with the hook still set.
    Base::CCompressionBuffer::SetReservationHook(pPrevious);
    const auto& Bitmap = As<Engine::Swf::CDefineBitsLossLess2Tag>(pTag);
    // Being refused is not being damaged: id and size are read and the kind is known, but there
    // are no pixels. Code that wants the image has to test for empty data or IsColorMapped as well
    // as IsDamaged.
    EXPECT_FALSE(Bitmap.IsDamaged());
    EXPECT_TRUE(Bitmap.IsColorMapped());
    EXPECT_EQ(Bitmap.GetCharacterID(), 4);
    EXPECT_EQ(Bitmap.GetWidth(), 3);
    EXPECT_TRUE(Bitmap.GetData().IsEmpty());
    EXPECT_EQ(Inflations, 0u);
    EXPECT_EQ(Recorder.GetCount(), 1u);
    EXPECT_TRUE(Recorder.Contains("colour-mapped bitmaps are not read"));
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
}

TEST(SwfTagsTest, DefineBitsJPEG3KeepsItsIdAndSkipsImageAndAlpha)
{
    CBytes File = SwfTag::DefineBitsJPEG3(6, TestSupport::TinyJpeg(), {0x80});
    const CBytes Show = SwfTag::ShowFrame();
    File.insert(File.end(), Show.begin(), Show.end());
    TestSupport::CAssertionRecorder Recorder;
    CBytesReader Reader(File);
    const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
    EXPECT_FALSE(pTag->IsDamaged());
    EXPECT_EQ(As<Engine::Swf::CDefineBitsJPEG3>(pTag).GetCharacterID(), 6);
    EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
    // Skipping image and alpha is the normal way to handle this tag, so unlike the colour-mapped
    // bitmap it makes no report.
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(SwfTagsTest, BodiesThatDoNotFitTheirLength)
{
    // A tag claiming more bytes than the file holds: reported, the file is
    // consumed and the caller is told to stop.
    {
        TestSupport::CAssertionRecorder Recorder;
        CSwfBitWriter Writer;
        // Code 2 in the long form with a length of 0xFFFFFFF0, followed by 30 bytes. Held in a
        // signed 32-bit number that length would be -16, and adding it to a position in 32 bits
        // would wrap, so the comparison with the rest of the file needs more room.
        Writer.U16((2 << 6) | 63).U32(0xFFFFFFF0u).Bytes(CBytes(30, 0));
        CBytesReader Reader(Writer.GetBytes());
        CTagHeader Header;
        Header.Read(*Reader);
        std::unique_ptr<CTag> pTag = Engine::Swf::CSwfTagManager::GetInstance().CreateTag(Header);
        EXPECT_FALSE(pTag->ReadBody(*Reader));
        EXPECT_TRUE(pTag->IsDamaged());
        EXPECT_TRUE(Recorder.Contains("runs past the end of the file"));
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    // Bit fields and strings running past their tag: the tag is damaged and
    // the next tag is read where it starts.
    const CBytes Shape = SwfTag::DefineShapeWithBitmap(3, 9, 2000, 1000);
    // A name and no character, so the text is the last thing in the body and shortening the body
    // cuts off its closing zero.
    const CBytes Place = SwfTag::PlaceObject2([] {
        TestSupport::SSwfPlaceObject2 P;
        P.m_bHasName = true;
        P.m_strName = "Body";
        return P;
    }());
    for (const CBytes& Whole : {Shape, Place, SwfTag::SymbolClass({{1, "A"}, {2, "B"}})})
    {
        // The length field shrunk by 3, the cut bytes then following as junk.
        CBytes Cut = Whole;
        // The low 6 bits of the first byte are the length, so this works for a tag in the short
        // form with a body of at least 3 bytes; with fewer the subtraction would borrow from the
        // code.
        Cut[0] = static_cast<uint8_t>(Cut[0] - 3);
        const CBytes Show = SwfTag::ShowFrame();
        // The last three bytes are left out of the file as well, so the ShowFrame starts exactly
        // where the shortened body ends.
        CBytes File(Cut.begin(), Cut.end() - 3);
        File.insert(File.end(), Show.begin(), Show.end());
        TestSupport::CAssertionRecorder Recorder;
        CBytesReader Reader(File);
        const std::unique_ptr<CTag> pTag = ReadTag(*Reader);
        EXPECT_TRUE(pTag->IsDamaged()) << pTag->GetCode();
        EXPECT_TRUE(Recorder.Contains("reads past the end of its body")) << pTag->GetCode();
        // The read that ran over may have touched the bytes of the ShowFrame, so the reader has to
        // be set back to the end of the body for this to succeed.
        EXPECT_EQ(ReadTag(*Reader)->GetCode(), Engine::Swf::Tag::ShowFrame);
    }
}
} // namespace
} // namespace SwfTest
