#include "engine/render/ZRFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/RenderTypes.h"
#include "tests/engine/render/RenderFixture.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Engine::CFontChar;
using Engine::CTextQuads;
using Maths::CRectangle;
using GUI::TextAlign::Centered;
using GUI::TextAlign::Justified;
using GUI::TextAlign::LeftAligned;
using GUI::TextAlign::RightAligned;

CRectangle Rect(float _x0, float _y0, float _x1, float _y1)
{
    return CRectangle(CFloat2(_x0, _y0), CFloat2(_x1, _y1));
}

// One quad as "<char> min x, min y, max x, max y": '_' stands for a space,
// '|' for a line feed.
std::string Describe(const Engine::CTextQuad& _Quad)
{
    const char c = _Quad.m_uChar == ' ' ? '_' : _Quad.m_uChar == '\n' ? '|' : static_cast<char>(_Quad.m_uChar);
    const CRectangle& P = _Quad.m_Position;
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine), "%c %g %g %g %g", c, P.m_Min.x, P.m_Min.y, P.m_Max.x, P.m_Max.y);
    return szLine;
}

std::vector<std::string> Describe(const CTextQuads& _Quads)
{
    std::vector<std::string> Lines;
    for (const Engine::CTextQuad& Quad : _Quads)
        Lines.push_back(Describe(Quad));
    return Lines;
}

// Texture 100 x 20, line height 10: at scale 1 a line steps 10 and a space is 4 wide.
class FontDrawTest : public RenderTest::RenderFixture
{
protected:
    FontDrawTest()
    {
        m_Font = m_App.m_Manager.GetNamedResource<Engine::CZRFont>("Data/Fonts/Test.ahsfont");
        m_Font->SetMaterial(MakeMaterial({"glyphs", 100, 20}));
        m_Font->AddChar(CFontChar{0, 0, 10, 10, 'A'});
        m_Font->AddChar(CFontChar{10, 0, 20, 10, 'B'});
        // Narrower and shorter: hangs from the line's top.
        m_Font->AddChar(CFontChar{20, 0, 26, 8, 'c'});
        // A record without area: the font cannot show it.
        m_Font->AddChar(CFontChar{30, 0, 30, 10, 'x'});
        m_Font->AddChar(CFontChar{40, 0, 48, 10, 0xE9});
        m_Font->SetProperties(false, false, 10);
    }

    CTextQuads Layout(const CRectangle& _Rect, const char* _szText, GUI::TextAlign::Type _Align = LeftAligned,
                      float _fSize = 0.0f)
    {
        CTextQuads Quads;
        m_Font->LayoutText(_Rect, _szText, _Align, _fSize, Quads);
        return Quads;
    }

    // Vertex _uVertex of the frame as the device will receive it: position,
    // packed colour, texture coordinates (24 bytes).
    template <class T> T ReadVertex(uint32_t _uVertex, uint32_t _uOffset)
    {
        const Engine::CGeometryPage* pPage = Target()->GetGeometryBufferManager()->GetVertexPage(0);
        T Value{};
        pPage->m_Data.CopyTo(&Value, size_t(_uVertex) * 24 + _uOffset, sizeof(T));
        return Value;
    }

    Engine::CTypedResourceHandle<Engine::CZRFont> m_Font;
    Engine::CTextColors m_White;
};

struct CLayoutCase
{
    const char* m_szName;
    CRectangle m_Rect;
    const char* m_szText;
    GUI::TextAlign::Type m_Align;
    float m_fSize;
    std::vector<std::string> m_Quads;
};

const CLayoutCase kLayoutCases[] = {
    {"space stays on the line", Rect(0, 0, 100, 30), "AB A", LeftAligned, 0,
     {"A 0 0 10 10", "B 10 0 20 10", "_ 20 0 24 0", "A 24 0 34 10"}},
    {"right aligned", Rect(0, 0, 100, 30), "AB A", RightAligned, 0,
     {"A 66 0 76 10", "B 76 0 86 10", "_ 86 0 90 0", "A 90 0 100 10"}},
    {"centred", Rect(0, 0, 100, 30), "AB A", Centered, 0,
     {"A 33 0 43 10", "B 43 0 53 10", "_ 53 0 57 0", "A 57 0 67 10"}},
    {"justified single line", Rect(0, 0, 100, 30), "AB A", Justified, 0,
     {"A 0 0 10 10", "B 10 0 20 10", "_ 20 0 90 0", "A 90 0 100 10"}},
    {"alignment outside the known values", Rect(0, 0, 100, 30), "AB A", GUI::TextAlign::Type(7), 0,
     {"A 0 0 10 10", "B 10 0 20 10", "_ 20 0 24 0", "A 24 0 34 10"}},
    {"word wraps at a space", Rect(0, 0, 30, 30), "AB AB", LeftAligned, 0,
     {"A 0 0 10 10", "B 10 0 20 10", "_ 20 0 0 10", "A 0 10 10 20", "B 10 10 20 20"}},
    // The break quad runs from the shifted end of line 1 to the shifted start of line 2.
    {"two words right aligned", Rect(0, 0, 30, 30), "AB AB", RightAligned, 0,
     {"A 10 0 20 10", "B 20 0 30 10", "_ 30 0 10 10", "A 10 10 20 20", "B 20 10 30 20"}},
    {"line feed", Rect(0, 0, 100, 30), "A\nB", LeftAligned, 0, {"A 0 0 10 10", "| 10 0 0 10", "B 0 10 10 20"}},
    // With the next line ending exactly at the bottom a space does not wrap;
    // the next word then does not fit and the trailing space goes.
    {"space at the last line", Rect(0, 0, 30, 20), "AB AB", LeftAligned, 0, {"A 0 0 10 10", "B 10 0 20 10"}},
    {"line feed at the last line", Rect(0, 0, 30, 20), "AB\nAB", LeftAligned, 0,
     {"A 0 0 10 10", "B 10 0 20 10", "| 20 0 0 10", "A 0 10 10 20", "B 10 10 20 20"}},
    {"line feed without a further line", Rect(0, 0, 100, 15), "AB\nAB", LeftAligned, 0,
     {"A 0 0 10 10", "B 10 0 20 10"}},
    // No space on line 1: left as it is; the last line is justified too.
    {"justified lines", Rect(0, 0, 100, 30), "AB\nA A", Justified, 0,
     {"A 0 0 10 10", "B 10 0 20 10", "| 20 0 0 10", "A 0 10 10 20", "_ 10 10 90 10", "A 90 10 100 20"}},
    {"trailing space not aligned", Rect(0, 0, 100, 30), "AB ", RightAligned, 0, {"A 80 0 90 10", "B 90 0 100 10"}},
    {"rectangle lower than a line", Rect(0, 0, 100, 5), "ABc", LeftAligned, 0,
     {"A 0 0 5 5", "B 5 0 10 5", "c 10 0 13 4"}},
    {"requested size", Rect(0, 0, 100, 40), "Ac", LeftAligned, 20, {"A 0 0 20 20", "c 20 0 32 16"}},
    {"word wider than the rectangle", Rect(0, 0, 25, 30), "ABAB A", LeftAligned, 0, {"A 0 0 10 10", "B 10 0 20 10"}},
    {"characters the font cannot show", Rect(0, 0, 100, 30), "AxqB\x01\xff", LeftAligned, 0,
     {"A 0 0 10 10", "B 10 0 20 10"}},
    {"latin-1 letter", Rect(0, 0, 100, 30), "A\xe9", LeftAligned, 0, {"A 0 0 10 10", "\xe9 10 0 18 10"}},
    {"nothing drawable", Rect(0, 0, 100, 30), "xq\n", LeftAligned, 0, {}},
    {"only a space", Rect(0, 0, 100, 30), " ", RightAligned, 0, {}},
    {"rectangle without height", Rect(0, 10, 100, 10), "AB", LeftAligned, 0, {}},
};

TEST_F(FontDrawTest, LayoutTable)
{
    for (const CLayoutCase& Case : kLayoutCases)
    {
        SCOPED_TRACE(Case.m_szName);
        EXPECT_THAT(Describe(Layout(Case.m_Rect, Case.m_szText, Case.m_Align, Case.m_fSize)),
                    ElementsAreArray(Case.m_Quads));
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(FontDrawTest, QuadsCarryTextureRectanglesAndTextPositions)
{
    const CTextQuads Quads = Layout(Rect(0, 0, 100, 30), "AxB c");
    ASSERT_EQ(Quads.GetSize(), 4u);
    // A character the font cannot show keeps its place in the text, so the
    // colours of the ones after it do not move.
    std::vector<uint32_t> Indices;
    for (const Engine::CTextQuad& Quad : Quads)
        Indices.push_back(Quad.m_uTextIndex);
    EXPECT_THAT(Indices, ElementsAre(0u, 2u, 4u, 4u));
    EXPECT_FLOAT_EQ(Quads[1].m_UV.m_Min.x, 0.1f);
    EXPECT_FLOAT_EQ(Quads[1].m_UV.m_Max.x, 0.2f);
    EXPECT_FLOAT_EQ(Quads[1].m_UV.m_Max.y, 0.5f);
    EXPECT_FLOAT_EQ(Quads[3].m_UV.m_Min.x, 0.2f);
    EXPECT_FLOAT_EQ(Quads[3].m_UV.m_Max.y, 0.4f);
    // Break quads sample the texture's top-left texel only.
    EXPECT_EQ(Quads[2].m_UV.m_Min, CFloat2(0, 0));
    EXPECT_EQ(Quads[2].m_UV.m_Max, CFloat2(0, 0));
}

TEST_F(FontDrawTest, HasCharAnswersForSpacesAndDrawableRecordsOnly)
{
    EXPECT_TRUE(m_Font->HasChar(' '));
    EXPECT_TRUE(m_Font->HasChar('A'));
    EXPECT_TRUE(m_Font->HasChar(0xE9));
    EXPECT_FALSE(m_Font->HasChar('x'));
    EXPECT_FALSE(m_Font->HasChar('q'));
    EXPECT_FALSE(m_Font->HasChar('\n'));
}

TEST_F(FontDrawTest, ClippingCutsGlyphsAndTheirTextureInProportion)
{
    CTextQuads Quads = Layout(Rect(0, 0, 100, 30), "AB c");
    Engine::CZRFont::ClipQuads(Rect(5, 0, 15, 5), Quads);
    // c and the space lie wholly outside and go.
    EXPECT_THAT(Describe(Quads), ElementsAre("A 5 0 10 5", "B 10 0 15 5"));
    EXPECT_FLOAT_EQ(Quads[0].m_UV.m_Min.x, 0.05f);
    EXPECT_FLOAT_EQ(Quads[0].m_UV.m_Max.x, 0.1f);
    EXPECT_FLOAT_EQ(Quads[0].m_UV.m_Min.y, 0.0f);
    EXPECT_FLOAT_EQ(Quads[0].m_UV.m_Max.y, 0.25f);
    EXPECT_FLOAT_EQ(Quads[1].m_UV.m_Min.x, 0.1f);
    EXPECT_FLOAT_EQ(Quads[1].m_UV.m_Max.x, 0.15f);

    // A glyph wholly inside is left exactly as it was.
    CTextQuads Inside = Layout(Rect(0, 0, 100, 30), "A");
    Engine::CZRFont::ClipQuads(Rect(-1, -1, 50, 50), Inside);
    EXPECT_THAT(Describe(Inside), ElementsAre("A 0 0 10 10"));
    EXPECT_FLOAT_EQ(Inside[0].m_UV.m_Max.x, 0.1f);
}

TEST_F(FontDrawTest, TextIsOneStripColouredByCharacterPosition)
{
    Engine::CTextColors Colors;
    Colors.SetDefaultValue(colorWhite());
    Colors.Insert(2, 2, CColor(1.0f, 0.0f, 0.0f, 0.5f));
    m_Font->DrawText(Rect(0, 0, 100, 30), "A B", LeftAligned, 0.0f, Colors, Target());

    const auto& Batches = Target()->GetBatches();
    ASSERT_EQ(Batches.GetSize(), 1u);
    EXPECT_EQ(Batches[0].m_RenderMode, Engine::RenderMode::TriangleStrip);
    EXPECT_EQ(Batches[0].m_VertexCount, 12u);
    EXPECT_EQ(Batches[0].m_IndexCount, 12u);
    EXPECT_EQ(Batches[0].m_pMaterial.Get(), m_Font->GetMaterial().Get());

    // Quad corners in strip order: top-left, bottom-left, top-right, bottom-right.
    const std::vector<CFloat2> Expected = {{0, 0},  {0, 10},  {10, 0}, {10, 10}, {10, 0}, {10, 0},
                                           {14, 0}, {14, 0},  {14, 0}, {14, 10}, {24, 0}, {24, 10}};
    for (uint32_t v = 0; v < 12; ++v)
    {
        SCOPED_TRACE(v);
        const Maths::C3DVector Position = ReadVertex<Maths::C3DVector>(v, 0);
        EXPECT_EQ(CFloat2(Position.x, Position.y), Expected[v]);
        EXPECT_EQ(Position.z, 0.0f);
    }
    // The space quad takes the colour of the position after it.
    EXPECT_EQ(ReadVertex<uint32_t>(0, 12), 0xFFFFFFFFu);
    EXPECT_EQ(ReadVertex<uint32_t>(4, 12), 0x7FFF0000u);
    EXPECT_EQ(ReadVertex<uint32_t>(11, 12), 0x7FFF0000u);
    EXPECT_EQ(ReadVertex<CFloat2>(1, 16), CFloat2(0.0f, 0.5f));
    EXPECT_EQ(ReadVertex<CFloat2>(2, 16), CFloat2(0.1f, 0.0f));
}

TEST_F(FontDrawTest, ClippedDrawSubmitsOnlyWhatIsInside)
{
    m_Font->DrawTextClipped(Rect(0, 0, 100, 30), Rect(0, 0, 12, 30), "ABc", LeftAligned, 0.0f, m_White, Target());
    const auto& Batches = Target()->GetBatches();
    ASSERT_EQ(Batches.GetSize(), 1u);
    EXPECT_EQ(Batches[0].m_VertexCount, 8u);
    EXPECT_EQ(ReadVertex<Maths::C3DVector>(7, 0).x, 12.0f);
}

// The strip as the device receives it: the triangles that join one quad to
// the next cover nothing, and no corner lies outside the clip, whatever the
// alignment, the breaks and the clip's cut.
TEST_F(FontDrawTest, StripJoinsCoverNothingAndStayInsideTheClip)
{
    struct SCase
    {
        const char* m_szName;
        CRectangle m_Rect;
        const char* m_szText;
        GUI::TextAlign::Type m_Align;
        bool m_bClipped;
        CRectangle m_Clip;
    };
    const CRectangle NoClip = Rect(0, 0, 0, 0);
    const SCase Cases[] = {
        {"wrap cut by a narrow clip", Rect(0, 0, 30, 30), "AB AB", LeftAligned, true, Rect(0, 0, 15, 30)},
        {"space outside the clip", Rect(0, 0, 100, 30), "AB A", LeftAligned, true, Rect(0, 0, 15, 30)},
        {"one glyph, a line feed, right aligned", Rect(0, 0, 100, 30), "A\nB", RightAligned, false, NoClip},
        {"one glyph, a line feed, centred", Rect(0, 0, 100, 30), "A\nB", Centered, false, NoClip},
        {"right aligned wrap, clip across both lines", Rect(0, 0, 30, 30), "AB AB", RightAligned, true,
         Rect(12, 5, 30, 15)},
        {"empty line, centred, clipped", Rect(0, 0, 100, 40), "A\n\nB", Centered, true, Rect(0, 5, 100, 25)},
        {"justified lines, clipped", Rect(0, 0, 100, 30), "AB\nA A", Justified, true, Rect(5, 2, 50, 30)},
        {"clip below the text", Rect(0, 0, 30, 30), "AB AB", LeftAligned, true, Rect(0, 25, 30, 30)},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        Target()->Clear();
        if (Case.m_bClipped)
            m_Font->DrawTextClipped(Case.m_Rect, Case.m_Clip, Case.m_szText, Case.m_Align, 0.0f, m_White, Target());
        else
            m_Font->DrawText(Case.m_Rect, Case.m_szText, Case.m_Align, 0.0f, m_White, Target());
        const auto& Batches = Target()->GetBatches();
        ASSERT_EQ(Batches.GetSize(), 1u);
        const uint32_t uFirst = static_cast<uint32_t>(Batches[0].m_FirstVertex);
        std::vector<CFloat2> Corners;
        for (uint32_t v = 0; v < Batches[0].m_VertexCount; ++v)
        {
            const Maths::C3DVector Position = ReadVertex<Maths::C3DVector>(uFirst + v, 0);
            Corners.emplace_back(Position.x, Position.y);
            if (Case.m_bClipped)
            {
                EXPECT_GE(Position.x, Case.m_Clip.m_Min.x) << "corner " << v;
                EXPECT_LE(Position.x, Case.m_Clip.m_Max.x) << "corner " << v;
                EXPECT_GE(Position.y, Case.m_Clip.m_Min.y) << "corner " << v;
                EXPECT_LE(Position.y, Case.m_Clip.m_Max.y) << "corner " << v;
            }
        }
        // Triangle t of a strip is corners t, t + 1, t + 2; those starting at
        // the last two corners of a quad join it to the next.
        for (size_t t = 2; t + 2 < Corners.size(); t += 4)
        {
            for (size_t u = t; u < t + 2; ++u)
            {
                const CFloat2 a = Corners[u], b = Corners[u + 1], c = Corners[u + 2];
                const float fArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                EXPECT_EQ(fArea, 0.0f) << "join triangle at corner " << u;
            }
        }
    }
}

TEST_F(FontDrawTest, EmptyTextsAndFontsWithoutCharactersDrawNothing)
{
    m_Font->DrawText(Rect(0, 0, 100, 30), "", LeftAligned, 0.0f, m_White, Target());
    m_Font->DrawText(Rect(0, 0, 100, 30), "qx", LeftAligned, 0.0f, m_White, Target());
    m_Font->DrawTextClipped(Rect(0, 0, 100, 30), Rect(50, 50, 60, 60), "AB", LeftAligned, 0.0f, m_White, Target());

    auto Empty = m_App.m_Manager.GetNamedResource<Engine::CZRFont>("Data/Fonts/Empty.ahsfont");
    Empty->SetMaterial(m_Font->GetMaterial());
    EXPECT_EQ(Empty->GetLineHeight(), -1.0f);
    Empty->DrawText(Rect(0, 0, 100, 30), "AB", LeftAligned, 0.0f, m_White, Target());
    Empty->DrawTextClipped(Rect(0, 0, 100, 30), Rect(0, 0, 100, 30), "AB", LeftAligned, 0.0f, m_White, Target());
    CTextQuads Quads;
    Empty->LayoutText(Rect(0, 0, 100, 30), "AB", LeftAligned, 0.0f, Quads);

    EXPECT_TRUE(Quads.IsEmpty());
    EXPECT_EQ(Target()->GetBatches().GetSize(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

// A text of many short lines, aligned, is laid out in a time that grows with
// its length, not with its square: each line is aligned alone.
TEST_F(FontDrawTest, ManyAlignedLinesAreLaidOutLineByLine)
{
    std::string strText;
    for (int i = 0; i < 100000; ++i)
        strText += "A\n";
    strText += "B";
    for (GUI::TextAlign::Type Align : {Centered, RightAligned, Justified})
    {
        const CTextQuads Quads = Layout(Rect(0, 0, 30, 2000000), strText.c_str(), Align);
        ASSERT_EQ(Quads.GetSize(), 200001u);
        const float fShift = Align == Centered ? 10.0f : Align == RightAligned ? 20.0f : 0.0f;
        EXPECT_EQ(Describe(Quads[0]), Describe(Engine::CTextQuad{Rect(fShift, 0, fShift + 10, 10), {}, 'A', 0}));
        EXPECT_EQ(Describe(Quads[200000]),
                  Describe(Engine::CTextQuad{Rect(fShift, 1000000, fShift + 10, 1000010), {}, 'B', 200000}));
    }
}

// A size so small that a line's step is lost in the rectangle's position
// gives no further line: lines would lie on each other, and each one's
// alignment would go over all those before it.
TEST_F(FontDrawTest, LinesThatWouldNotMoveDownAreNoFurtherLines)
{
    std::string strText;
    for (int i = 0; i < 100000; ++i)
        strText += "A\n";
    strText += "A A";
    for (GUI::TextAlign::Type Align : {LeftAligned, RightAligned})
    {
        SCOPED_TRACE(Align);
        const CTextQuads Quads = Layout(Rect(0, 1000000, 30, 2000000), strText.c_str(), Align, 0.01f);
        ASSERT_EQ(Quads.GetSize(), 1u);
        EXPECT_EQ(Quads[0].m_uTextIndex, 0u);
    }
    // Words go on along the one line while it has room.
    const CTextQuads Quads = Layout(Rect(0, 1000000, 30, 2000000), "A A", LeftAligned, 0.01f);
    EXPECT_EQ(Quads.GetSize(), 3u);
}

TEST_F(FontDrawTest, TextTooLargeForAGeometryPageIsRefusedOnce)
{
    const std::string strLong(3000, 'A');
    m_Font->DrawText(Rect(0, 0, 40000, 10), strLong, LeftAligned, 0.0f, m_White, Target());
    m_Font->DrawText(Rect(0, 0, 40000, 10), strLong, LeftAligned, 0.0f, m_White, Target());
    m_Font->DrawText(Rect(0, 0, 100, 10), "AB", LeftAligned, 0.0f, m_White, Target());
    EXPECT_EQ(Target()->GetBatches().GetSize(), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 1u);
}
} // namespace
