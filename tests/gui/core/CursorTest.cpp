// The drawn pointer: it follows the mouse only once it has a skin, puts the
// skin's "Pivot" joint on the pointer, keeps following while hidden, and
// animates (two golden frames of one loop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/HierarchicalName.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/resources/data/SkinData.h"
#include "gui/core/Cursor.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
Maths::CTransformation Translation(float _x, float _y)
{
    Maths::CTransformation Result;
    Result.SetTranslationMatrix(CFloat3(_x, _y, 0.0f));
    return Result;
}

std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/" + _szName;
}

// Both resources are built in code, not read from files: the constructor fills a skin and a
// looping animation through the harness's resource manager, and each test hands them to the
// harness's own cursor. The animation finds its joint by name, so the "Body" in the keys has to
// match the joint's name in the skeleton.
class CursorTest : public ::testing::Test
{
protected:
    CursorTest()
    {
        // An arrow of two quads: a body, and a tip whose joint is the pivot.
        m_Skin = App().m_Manager.GetNamedResource<Engine::CSkinData>("Arrow.ahsskin");
        Engine::CJoint* pBody = m_Skin->GetSkeleton()->GetRoot()->CreateChild();
        pBody->SetName(Base::CHierarchicalName("Body"));
        pBody->SetLocalTransformation(Translation(0, 0));
        // A child of Body, so its local (8, 8) is also (8, 8) from the skin's origin while Body
        // stands at (0, 0). The position checks below subtract exactly this 8.
        Engine::CJoint* pPivot = pBody->CreateChild();
        pPivot->SetName(Base::CHierarchicalName("Pivot"));
        pPivot->SetLocalTransformation(Translation(8, 8));
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        AddQuad(Vertices, Indices, pBody, 0, 0, 64, 48, 0xFFFFFFFFu);
        AddQuad(Vertices, Indices, pPivot, -8, -8, 16, 16, 0xFFFF4040u);
        m_Skin->SetVertices(Vertices, true, true, false);
        m_Skin->SetIndices(Indices);
        m_Skin->SetMaterial(m_Harness.GetWhiteMaterial());
        // Marked loaded only after vertices, indices and material are all in place.
        m_Skin->SetLoaded();

        // One second loop: the body slides right and turns green halfway.
        m_Loop = App().m_Manager.GetNamedResource<Engine::CAnimation>("Blink.ahsanimation");
        m_Loop->SetLength(1.0f);
        AddKey(0.0f, "Body", Translation(0, 0), CColor(1, 1, 1, 1));
        AddKey(0.5f, "Body", Translation(32, 0), CColor(0.2f, 1, 0.2f, 1));
        // Equal to the key at 0, so the loop closes without a jump.
        AddKey(1.0f, "Body", Translation(0, 0), CColor(1, 1, 1, 1));
        m_Loop->SetLoaded();
    }
    ~CursorTest() override
    {
        // Both handles are let go while the harness, whose application made the resources, still
        // exists.
        m_Skin = Engine::CTypedResourceHandle<Engine::CSkinData>();
        m_Loop = Engine::CTypedResourceHandle<Engine::CAnimation>();
    }

    TestSupport::CGuiHostApplication& App() { return m_Harness.App(); }

    // Appends one quad as four vertices and six indices, all bound to one joint, so several quads
    // can share the same two arrays.
    void AddQuad(Base::CArray<Engine::CSkinVertex>& _Vertices, Base::CArray<uint16_t>& _Indices,
                 Engine::CJoint* _pJoint, float _fX, float _fY, float _fWidth, float _fHeight, uint32_t _uColor)
    {
        // Read before any vertex is added, as the indices count from here: the second quad starts
        // at 4 and gets 4, 5, 6, 5, 7, 6.
        const uint16_t uFirst = static_cast<uint16_t>(_Vertices.GetSize());
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& Corner : afCorners)
        {
            Engine::CSkinVertex Vertex;
            Vertex.m_Position = CFloat3(_fX + Corner[0] * _fWidth, _fY + Corner[1] * _fHeight, 0.0f);
            Vertex.m_UV = CFloat2(Corner[0], Corner[1]);
            Vertex.m_uColor = _uColor;
            Vertex.m_pJoint = _pJoint;
            _Vertices.Add(Vertex);
        }
        // Two triangles sharing the diagonal between corners 1 and 2, both wound the same way.
        for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
            _Indices.Add(static_cast<uint16_t>(uFirst + uIndex));
    }

    // Adds to m_Loop, so that handle must already be set.
    void AddKey(float _fTime, const char* _szJoint, const Maths::CTransformation& _Transformation,
                const CColor& _Color)
    {
        Engine::CAnimationKey Key;
        Key.m_fTime = _fTime;
        Key.m_JointName = Base::CHierarchicalName(_szJoint);
        Key.m_Transformation = _Transformation;
        Key.m_Color = _Color;
        m_Loop->AddKey(Key);
    }

    // Declared ahead of the handles, so it is constructed before them and destroyed after them.
    TestSupport::CGuiHarness m_Harness;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_Skin;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_Loop;
};

TEST_F(CursorTest, FollowsTheMouseOnlyWithASkinWithItsPivotOnThePointer)
{
    GUI::CCursor* pCursor = m_Harness.Gui().GetCursor();
    ASSERT_NE(pCursor, nullptr);
    m_Harness.MoveMouse(300, 200);
    // Without a skin the move to (300, 200) leaves the position untouched.
    EXPECT_EQ(pCursor->GetPosition(), Maths::C2DVector<float>(0, 0));

    pCursor->SetSkin(m_Skin);
    pCursor->SetAnimation(m_Loop);
    m_Harness.Update(0.0f);
    // Given after the moves: placed at (0, 0), pivot included.
    m_Harness.MoveMouse(512, 384);
    EXPECT_EQ(pCursor->GetPosition(), Maths::C2DVector<float>(512, 384));
    const CFloat3 Translation = pCursor->GetTransformation().GetTranslation();
    // GetPosition is the pointer itself, while the transformation places the skin's origin: 512 -
    // 8 = 504 across and 384 - 8 = 376 down put the pivot on the pointer.
    EXPECT_FLOAT_EQ(Translation.x, 512.0f - 8.0f);
    EXPECT_FLOAT_EQ(Translation.y, 384.0f - 8.0f);

    pCursor->Hide();
    m_Harness.MoveMouse(100, 50);
    // Still followed while hidden: 100 - 8 = 92.
    EXPECT_FLOAT_EQ(pCursor->GetTransformation().GetTranslation().x, 92.0f);
    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    // Four bytes a pixel; the fourth is left out of the sum, so only colour counts as drawn.
    for (size_t i = 0; i < Frame.size(); i += 4)
        ASSERT_EQ(Frame[i] + Frame[i + 1] + Frame[i + 2], 0) << "pixel " << i / 4;
}

// A skin given before the mouse was ever seen over the window: nothing is
// drawn until the first move says where the pointer is.
TEST_F(CursorTest, DrawsNothingBeforeItsFirstPosition)
{
    GUI::CCursor* pCursor = m_Harness.Gui().GetCursor();
    pCursor->SetSkin(m_Skin);
    pCursor->SetAnimation(m_Loop);
    m_Harness.Update(0.0f);
    // Lit pixels of the second of two frames, as the golden tests take it.
    auto Lit = [this] {
        m_Harness.RenderFrame();
        const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
        size_t uLit = 0;
        for (size_t i = 0; i < Frame.size(); i += 4)
            uLit += (Frame[i] + Frame[i + 1] + Frame[i + 2]) != 0 ? 1 : 0;
        return uLit;
    };
    EXPECT_EQ(Lit(), 0u);
    m_Harness.MoveMouse(40, 30);
    EXPECT_GT(Lit(), 0u);
    // A new skin keeps the known place.
    pCursor->SetSkin(m_Skin);
    pCursor->SetAnimation(m_Loop);
    m_Harness.Update(0.0f);
    // The mouse has not moved since the second skin was set, so a forgotten position would show
    // here as a dark frame.
    EXPECT_GT(Lit(), 0u);
}

TEST_F(CursorTest, AnimatedCursorMatchesTheGoldenAtTwoTimes)
{
    GUI::CCursor* pCursor = m_Harness.Gui().GetCursor();
    pCursor->SetSkin(m_Skin);
    pCursor->SetAnimation(m_Loop);
    m_Harness.MoveMouse(512, 384);
    m_Harness.Update(0.0f);
    // This frame is discarded and the next one compared.
    m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(m_Harness.RenderFrame(), Size.x, Size.y, GoldenPath("CursorAtStart.png"));
    // Half of the one second loop, which lands exactly on the middle key: Body 32 to the right and
    // tinted green. The earlier update of 0 added no time.
    m_Harness.Update(0.5f);
    m_Harness.RenderFrame();
    RenderTest::ExpectMatchesGolden(m_Harness.RenderFrame(), Size.x, Size.y, GoldenPath("CursorHalfway.png"));
}
} // namespace
