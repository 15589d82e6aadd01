// Only Alt+Enter toggles full screen, and the game layer reports it as
// handled; Enter alone, Alt with another key, or the right Alt key do not.
#include <gtest/gtest.h>

#include <vector>
#include <string>

#include "engine/render/Renderer.h"
#include "tests/support/GameHarness.h"

namespace
{
struct SKeyCase
{
    const char* m_szName;
    std::vector<Engine::KeyScanCode::Value> m_Held;
    Engine::KeyScanCode::Value m_Key;
    bool m_bToggles;
};

void PrintTo(const SKeyCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class GameKeys : public testing::TestWithParam<SKeyCase>
{
};

TEST_P(GameKeys, OnlyAltEnterTogglesFullScreen)
{
    const SKeyCase& Case = GetParam();
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CRenderer* pRenderer = Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    const bool bBefore = pRenderer->IsFullScreen();
    Engine::CKeyboard Keyboard;
    for (Engine::KeyScanCode::Value Held : Case.m_Held)
    {
        Keyboard.SetKeyPressed(uint32_t(Held));
        Harness.Input().KeyDown(Held);
    }
    Keyboard.SetKeyPressed(uint32_t(Case.m_Key));
    EXPECT_EQ(Harness.Game().HandleKeyDown(Keyboard, Case.m_Key, false), Case.m_bToggles);
    EXPECT_EQ(pRenderer->IsFullScreen(), Case.m_bToggles ? !bBefore : bBefore);
    EXPECT_FALSE(Harness.Game().HandleKeyUp(Keyboard, Case.m_Key, false));

    // The same key through the application's input, as a frame delivers it:
    // a toggle there toggles back.
    Harness.Input().KeyDown(Case.m_Key);
    EXPECT_EQ(pRenderer->IsFullScreen(), bBefore);
    ASSERT_TRUE(Harness.Step());
    EXPECT_EQ(Harness.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameKeys,
    testing::Values(SKeyCase{"AltEnter", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::Return, true},
                    SKeyCase{"EnterAlone", {}, Engine::KeyScanCode::Return, false},
                    SKeyCase{"AltOtherKey", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::Space, false},
                    SKeyCase{"RightAltEnter", {Engine::KeyScanCode::RightAlt}, Engine::KeyScanCode::Return, false},
                    SKeyCase{"AltNumpadEnter", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::NumpadEnter,
                             false}),
    [](const testing::TestParamInfo<SKeyCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
