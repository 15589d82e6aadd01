// The boss, the machinist and the saboteur as the bundled art draws them in
// the started game, each in the state it is known by: the boss walking with
// three cows of its herd over it, the machinist sending a carrier home, the
// saboteur at work on a cannon. A person looks at this when the art changes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MeadowScene.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/SkinDisplay.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

namespace
{
constexpr int TileSize = 77;
// The part of the screen kept: three rows of five tiles.
constexpr int CropWidth = 5 * TileSize;
constexpr int CropHeight = 3 * TileSize;

TEST(KindsPicture, TheBossWithItsHerdTheMachinistAtWorkAndTheSaboteurAtACannon)
{
    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(),
                                      "-width 1024 -height 768");
    ASSERT_TRUE(Harness.StartAndRun());
    TestSupport::CAssertionRecorder Reports;
    // The scene's art is read at once: the picture is of the art, not of its
    // loading.
    const TestSupport::CImmediateLoads AtOnce;
    GUI::CForm* pForm = TestSupport::CreateMeadowSceneForm(*Harness.Game().GetGuiManager(), "KindsScene");

    struct SPose
    {
        const char* m_szSkin;
        const char* m_szAnimation;
        float m_fColumn;
        float m_fRow;
    };
    // Drawn in this order; the herd stands where the boss does.
    const SPose Poses[] = {
        {"Boss", "GoToCow", 1.0f, 2.0f},           {"Cow", "CarriedPos1", 1.0f, 2.0f},
        {"Cow", "CarriedPos2", 1.0f, 2.0f},        {"Cow", "CarriedPos3", 1.0f, 2.0f},
        {"Grunt", "CarryCow", 2.6f, 2.0f},         {"Cow", "Carried", 2.6f, 2.0f},
        {"Machinist", "DespawnAlien", 2.6f, 1.0f}, {"Cannon", "Disassembled", 4.0f, 1.0f},
        {"Saboteur", "Skill", 3.55f, 1.2f},
    };
    int iIndex = 0;
    for (const SPose& Pose : Poses)
    {
        auto* pDisplay =
            new GUI::CSkinDisplay(Base::CCRCString(("Pose" + std::to_string(iIndex++)).c_str()));
        pForm->AddChildOnEnd(pDisplay);
        // The skin's origin, its spot on the ground, low in its tile.
        pDisplay->SetAbsolutePosition(Maths::C2DVector<float>(TileSize * (Pose.m_fColumn + 0.5f),
                                                              TileSize * (Pose.m_fRow + 0.8f)));
        pDisplay->SetAbsoluteSize(CSize2f(1, 1));
        pDisplay->SetSkinName(
            Base::CFileName(std::string("Data/Skins/") + Pose.m_szSkin + ".ahsskin"));
        pDisplay->SetAnimationName(Base::CFileName(std::string("Data/Anims/") + Pose.m_szSkin +
                                                   "/" + Pose.m_szAnimation + ".ahsanimation"));
    }
    for (int i = 0; i < 12; ++i)
        Harness.Step();
    const Engine::CUInt2 Size = Harness.GetFrameSize();
    ASSERT_EQ(Size.x, 1024u);
    const std::vector<uint8_t> Frame = Harness.CaptureFrame();
    std::vector<uint8_t> Crop;
    for (int iRow = 0; iRow < CropHeight; ++iRow)
        Crop.insert(Crop.end(), Frame.begin() + iRow * Size.x * 4,
                    Frame.begin() + (iRow * Size.x + CropWidth) * 4);
    RenderTest::ExpectMatchesGolden(Crop, CropWidth, CropHeight,
                                    std::string(OSTRAVEL_TEST_FIXTURES) +
                                        "/actors/creeps/fixtures/Kinds.png");
    EXPECT_EQ(Reports.GetCount(), 0u);
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
