// Every tower kind of the bundled game in its firing pose, with what its
// shot looks like beside it (a ball in the air, a beam, a crate, a cog),
// drawn by the engine from the bundled skins and animations: what a person
// looks at when the towers' art changes.
#include <gtest/gtest.h>

#include <string>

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
struct SKindPicture
{
    const char* m_szRig;
    const char* m_szAnimation;
    // What the shot looks like: a skin playing an animation, or a picture.
    const char* m_szShotRig;
    const char* m_szShotAnimation;
    const char* m_szShotPicture;
};

constexpr int Columns = 4;
// In the GUI's 1024 x 768 space; the frame is drawn at 640 x 480.
constexpr float Cell = 256.0f;

class TowerKindsPicture : public ::testing::Test
{
protected:
    TowerKindsPicture() : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-width 640 -height 480") {}
    void SetUp() override { ASSERT_TRUE(m_Harness.StartAndRun()); }

    GUI::CSkinDisplay* AddSkin(const char* _szRig, const char* _szAnimation, float _fX, float _fY)
    {
        auto* pDisplay = new GUI::CSkinDisplay(Base::CCRCString(("Skin" + std::to_string(m_iNext++)).c_str()));
        m_pForm->AddChildOnEnd(pDisplay);
        pDisplay->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pDisplay->SetAbsoluteSize(CSize2f(1, 1));
        pDisplay->SetSkinName(Base::CFileName(std::string("Data/Skins/") + _szRig + ".ahsskin"));
        pDisplay->SetAnimationName(
            Base::CFileName(std::string("Data/Anims/") + _szRig + "/" + _szAnimation + ".ahsanimation"));
        return pDisplay;
    }
    void AddPicture(const char* _szMaterial, float _fX, float _fY, float _fSize)
    {
        auto* pImage = new GUI::CImage(Base::CCRCString(("Picture" + std::to_string(m_iNext++)).c_str()));
        m_pForm->AddChildOnEnd(pImage);
        pImage->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pImage->SetAbsoluteSize(CSize2f(_fSize, _fSize));
        pImage->SetImageName(Base::CFileName(std::string("Data/Materials/Actors/") + _szMaterial + ".ahsmaterial"));
    }

    TestSupport::CGameHarness m_Harness;
    GUI::CForm* m_pForm = nullptr;
    int m_iNext = 0;
};

TEST_F(TowerKindsPicture, EveryKindFiring)
{
    TestSupport::CAssertionRecorder Reports;
    // The scene's art is read at once: the picture is of the art, not of its
    // loading.
    const TestSupport::CImmediateLoads AtOnce;
    GUI::CGuiModule* pModule = m_Harness.Game().GetGuiManager()->CreateModule("TowerScene");
    m_pForm = new GUI::CForm(Base::CCRCString("Scene"));
    pModule->AddForm(m_pForm);
    m_pForm->SetAbsolutePosition(Maths::C2DVector<float>(0, 0));
    m_pForm->SetAbsoluteSize(CSize2f(1024, 768));
    m_pForm->Show();
    auto* pGround = new GUI::CImage(Base::CCRCString("Ground"));
    m_pForm->AddChildOnEnd(pGround);
    pGround->SetAbsolutePosition(Maths::C2DVector<float>(0, 0));
    pGround->SetAbsoluteSize(CSize2f(1024, 768));
    pGround->SetImageName(Base::CFileName("Data/Materials/Maps/Meadow.ahsmaterial"));

    const SKindPicture kKinds[] = {
        {"Cannon", "Fire", nullptr, nullptr, "CannonBall"},
        {"CannonPlus", "Fire", nullptr, nullptr, "CannonBall"},
        {"Grill", "Fire", nullptr, nullptr, "Sausage"},
        {"Mortar", "Fire", nullptr, nullptr, "Shell"},
        {"PoisonThrower", "Fire", nullptr, nullptr, "PoisonBlob"},
        {"Fridge", "Fire", "Impact", "Play", nullptr},
        {"BombDispenser", "Fire", "Crate", "Idle", nullptr},
        {"Generator", "Fire", "Gear", "Idle", nullptr},
        {"Stove", "Fire", nullptr, nullptr, nullptr},
        {"WaterTank", "Fire", "Puff", "Play", nullptr},
        {"FlameThrower", "FireCharge1", "FlameBeam1", "Play", nullptr},
        {"Tesla", "FireCharge2", "LightningBeam", "Play", nullptr},
    };
    int iIndex = 0;
    for (const SKindPicture& Kind : kKinds)
    {
        // The tower's spot on the ground in the cell's lower left; its shot
        // towards the right, at the height of its muzzle.
        const float fX = Cell * static_cast<float>(iIndex % Columns) + 80.0f;
        const float fY = Cell * static_cast<float>(iIndex / Columns) + 170.0f;
        ++iIndex;
        AddSkin(Kind.m_szRig, Kind.m_szAnimation, fX, fY);
        if (Kind.m_szShotRig != nullptr)
            AddSkin(Kind.m_szShotRig, Kind.m_szShotAnimation, fX + 24.0f, fY - 56.0f);
        if (Kind.m_szShotPicture != nullptr)
            AddPicture(Kind.m_szShotPicture, fX + 70.0f, fY - 90.0f, 20.0f);
    }
    for (int i = 0; i < 8; ++i)
        m_Harness.Step();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    ASSERT_EQ(Size.x, 640u);
    RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/actors/towers/fixtures/TowerKindsFiring.png");
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}
} // namespace
