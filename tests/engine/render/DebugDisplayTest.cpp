/*
 * Checks the text lines kept by the debug display and its behaviour as a renderable. Lines are
 * numbered from 0 in the order they were added, and setting a line outside that range appends.
 * Rendering adds no batches to the target, whether the display is shown or hidden.
 */
#include "engine/render/DebugDisplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/render/CameraFixture.h"

namespace
{
struct SSetLineCase
{
    const char* m_szName;
    uint32_t m_uIndex;
    uint32_t m_uExpectedIndex;
    std::vector<const char*> m_Expected;
};

TEST(DebugDisplay, SetLineReplacesAnExistingLineOrAppends)
{
    const SSetLineCase Cases[] = {
        {"existing index replaces", 1, 1, {"a", "new", "c"}},
        {"index equal to the count appends", 3, 3, {"a", "b", "c", "new"}},
        {"larger index appends at the end", 40, 3, {"a", "b", "c", "new"}},
        {"all bits set appends", 0xFFFFFFFFu, 3, {"a", "b", "c", "new"}},
    };
    // A new display for each row keeps the three starting lines the same.
    for (const SSetLineCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        Engine::CDebugDisplay Display;
        EXPECT_EQ(Display.AddLine("a"), 0u);
        EXPECT_EQ(Display.AddLine("b"), 1u);
        EXPECT_EQ(Display.AddLine("c"), 2u);
        // The returned index is where the text went, not what was asked for: 40 with three lines
        // gives 3.
        EXPECT_EQ(Display.SetLine("new", Case.m_uIndex), Case.m_uExpectedIndex);
        // The counts must agree before the loop indexes the expected lines.
        ASSERT_EQ(Display.GetLineCount(), Case.m_Expected.size());
        for (uint32_t i = 0; i < Display.GetLineCount(); ++i)
            EXPECT_EQ(Display.GetLine(i), Case.m_Expected[i]);
    }
}

class DebugDisplayTest : public CameraTest::CameraFixture
{
};

TEST_F(DebugDisplayTest, DrawsNothingVisibleOrNot)
{
    Engine::CDebugDisplay Display;
    EXPECT_TRUE(Display.Init());
    EXPECT_FALSE(Display.IsVisible());
    // With a line present, an empty batch list cannot be put down to having no text.
    Display.AddLine("Frame # 1");
    Engine::CRenderTarget* pTarget = m_Renderer.GetDefaultTarget();
    Display.Render(pTarget);
    Display.Show();
    EXPECT_TRUE(Display.IsVisible());
    Display.Render(pTarget);
    EXPECT_EQ(pTarget, m_Renderer.GetDefaultTarget());
    EXPECT_EQ(pTarget->GetBatches().GetSize(), 0u);
    Display.Hide();
    EXPECT_FALSE(Display.IsVisible());

    // Clear empties the lines; the display can be reached as a renderable.
    Engine::IRenderable* pRenderable = &Display;
    EXPECT_EQ(Base::DynamicCast<Engine::CDebugDisplay>(pRenderable), &Display);
    Display.Clear();
    EXPECT_EQ(Display.GetLineCount(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}
} // namespace
