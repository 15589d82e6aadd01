// Skin displays: the scale taken by the next skin only, the animation
// refused without a skin, and the skin drawn at the display's place; back
// images hold their material by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/Image.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/SkinDisplay.h"
#include "tests/support/AppFixture.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;

// Builds a small skin and a still animation, saves them to a temporary data folder, and checks how
// a skin display loads them by file name, scales them, draws them and keeps them. The fixture's
// constructor does the building, so the two files are there before any test body runs. One test
// reads the display directly, one goes through a form, an update and a rendered frame, and one
// feeds names that fail to load to the display and to two image widgets. The last test uses no
// fixture and starts its own harness on the shipped data.
class SkinDisplayTest : public ::testing::Test
{
protected:
    SkinDisplayTest()
    {
        // Made in memory and written to a data folder, since the display
        // loads its skin and animation by file name.
        EXPECT_TRUE(m_Harness.StartResources(m_Data.GetPath() + "/"));
        Engine::CResourceManager& Manager = m_Harness.App().m_Manager;
        // One white 32 x 16 quad on the root's only joint.
        auto Skin = Manager.GetNamedResource<Engine::CSkinData>("Made.ahsskin");
        // The vertices below keep a plain pointer to this joint, so it has to exist before they
        // are filled.
        Engine::CJoint* pBody = Skin->GetSkeleton()->GetRoot()->CreateChild();
        pBody->SetName(Base::CHierarchicalName("Body"));
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        // Each corner serves twice: as it stands for the texture coordinate, and scaled by 32 and
        // 16 for the position. The last one, (1, 1), gives position (32, 16).
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& Corner : afCorners)
        {
            Engine::CSkinVertex Vertex;
            Vertex.m_Position = CFloat3(Corner[0] * 32, Corner[1] * 16, 0.0f);
            Vertex.m_UV = CFloat2(Corner[0], Corner[1]);
            Vertex.m_uColor = 0xFFFFFFFFu;
            Vertex.m_pJoint = pBody;
            Vertices.Add(Vertex);
        }
        // Two triangles, 0-1-2 and 1-3-2, share the edge between corners 1 and 2 and turn the same
        // way round.
        for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
            Indices.Add(uIndex);
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetLoaded();
        // Saved under another name than the one it was made with, so the tests ask for a name that
        // belongs to the file.
        Manager.SaveResource(Skin, Base::CFileName("Data/Box.ahsskin"));

        auto Still = Manager.GetNamedResource<Engine::CAnimation>("Made.ahsanimation");
        // Only a length is set and no joint is given any movement, so the quad stays where the
        // pixel test looks for it.
        Still->SetLength(1.0f);
        Still->SetLoaded();
        Manager.SaveResource(Still, Base::CFileName("Data/Still.ahsanimation"));
    }

    // Declared before the harness, so the folder is made first and removed last, after the harness
    // that reads from it is gone.
    TestSupport::CTempDir m_Data;
    TestSupport::CGuiHarness m_Harness;
};

TEST_F(SkinDisplayTest, ScaleWaitsForTheNextSkinAndAnimationNeedsASkin)
{
    GUI::CSkinDisplay Display(Base::CCRCString("display"));
    {
        // Within this block a fatal report arrives as a CFatalThrown exception, which lets the
        // test go on after it.
        TestSupport::CFatalThrows Fatal;
        // An invalid name is refused before the skin is asked for.
        EXPECT_FALSE(Display.SetAnimationName(Base::CFileName("")));
        // The name is valid this time, so the missing skin is what stops the call. Reaching the
        // line after it counts as a failure.
        try
        {
            Display.SetAnimationName(Base::CFileName("Data/Still.ahsanimation"));
            ADD_FAILURE() << "played without a skin";
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            EXPECT_NE(Thrown.m_strReport.find("SetAnim done without skin"), std::string::npos);
        }
    }
    Display.SetSkinName(Base::CFileName("Data/Box.ahsskin"));
    ASSERT_NE(Display.GetSkin(), nullptr);
    EXPECT_FLOAT_EQ(Display.GetSkin()->GetScale(), 1.0f);
    // The skin already shown stays at 1. Naming the same file again below is enough to bring the
    // new scale in, so a repeated name still sets up the skin afresh.
    Display.SetScale(2.0f);
    EXPECT_FLOAT_EQ(Display.GetSkin()->GetScale(), 1.0f);
    Display.SetSkinName(Base::CFileName("Data/Box.ahsskin"));
    EXPECT_FLOAT_EQ(Display.GetSkin()->GetScale(), 2.0f);

    EXPECT_TRUE(Display.SetAnimationName(Base::CFileName("Data/Still.ahsanimation")));
    // The display and its skin must refer to the same animation object, not to two loaded from one
    // file.
    EXPECT_EQ(Display.GetSkin()->GetAnimation().Get(), Display.GetAnimation().Get());
    EXPECT_TRUE(Display.GetAnimation()->IsLoaded());
}

TEST_F(SkinDisplayTest, SkinIsDrawnAtTheDisplaysScreenPositionWithoutItsChildren)
{
    GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Skins");
    // The form, the display and the child are made with new and handed to their parents; the test
    // deletes none of them.
    auto* pForm = new GUI::CForm(Base::CCRCString("form"));
    pModule->AddForm(pForm);
    pForm->Show();
    auto* pDisplay = new GUI::CSkinDisplay(Base::CCRCString("display"));
    pForm->AddChildOnEnd(pDisplay);
    pDisplay->SetAbsolutePosition(C2DVector<float>(400, 200));
    pDisplay->SetAbsoluteSize(CSize2f(200, 200));
    // A child filling the display would hide the skin if it were drawn.
    auto* pChild = new TestSupport::CSolidWindow(Base::CCRCString("child"), m_Harness, 0xFFFF0000u);
    pDisplay->AddChildOnEnd(pChild);
    pDisplay->SetSkinName(Base::CFileName("Data/Box.ahsskin"));
    pDisplay->SetAnimationName(Base::CFileName("Data/Still.ahsanimation"));
    m_Harness.Update();

    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    // The frame is a quarter of the logical screen: the quad covers
    // (100, 50)-(108, 54).
    auto Pixel = [&](uint32_t _x, uint32_t _y) {
        // Four bytes per pixel, row after row: pixel (104, 52) starts at byte (52 * Size.x + 104)
        // * 4. The fourth byte is left out of the comparison.
        const size_t Index = (size_t(_y) * Size.x + _x) * 4;
        return std::to_string(Frame[Index]) + "," + std::to_string(Frame[Index + 1]) + "," +
               std::to_string(Frame[Index + 2]);
    };
    // The middle of the quad, (416, 208) on the logical screen.
    EXPECT_EQ(Pixel(104, 52), "255,255,255");
    // (120, 60) is (480, 240) on the logical screen: inside the display, which spans 400-600 by
    // 200-400, but past the quad. Matching a point well outside the display shows that the child
    // was not drawn there.
    EXPECT_EQ(Pixel(120, 60), Pixel(10, 10));
}

// A file that is missing or damaged, named by a creation file or a script,
// leaves each widget that loads by name showing (and playing) what it did,
// and the log says which file.
TEST_F(SkinDisplayTest, AFileThatCannotBeLoadedLeavesEachWidgetAsItWas)
{
    // The "Data/" that opens a resource name stands for this folder, so Data/Broken.ahsskin is the
    // file Broken.ahsskin directly inside it.
    const std::filesystem::path Data(m_Data.GetPath());
    const std::filesystem::path Shipped(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/Fonts");
    // copy_file does not create folders, so the target must exist first.
    std::filesystem::create_directories(Data / "Fonts");
    for (const char* szName : {"Sans.ahsmaterial", "Sans.png"})
        std::filesystem::copy_file(Shipped / szName, Data / "Fonts" / szName);
    // These files can be opened but hold no usable resource, while the "Missing" names below are
    // never created. Each stream is a temporary, closed at the end of its statement, so the text
    // is on disk before a widget asks for it.
    for (const char* szName : {"Broken.ahsskin", "Broken.ahsanimation", "Broken.ahsmaterial"})
        std::ofstream(Data / szName, std::ios::binary) << "ZRA\nahs\nnot a resource";

    GUI::CSkinDisplay Display(Base::CCRCString("display"));
    Display.SetSkinName(Base::CFileName("Data/Box.ahsskin"));
    // The addresses taken here and below are compared after each failed load, to tell the kept
    // object from a replacement.
    const Engine::CSkin* pSkin = Display.GetSkin();
    ASSERT_NE(pSkin, nullptr);
    ASSERT_TRUE(Display.SetAnimationName(Base::CFileName("Data/Still.ahsanimation")));
    const Engine::CAnimation* pAnimation = Display.GetAnimation().Get();
    GUI::CImage Image(Base::CCRCString("image"));
    Image.SetImageName(Base::CFileName("Data/Fonts/Sans.ahsmaterial"));
    GUI::CBackImage Back(Base::CCRCString("back"));
    Back.SetImageName(Base::CFileName("Data/Fonts/Sans.ahsmaterial"));
    const Engine::CMaterial* pMaterial = Image.GetImage().Get();
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_EQ(Back.GetBackImage().Get(), pMaterial);

    for (const std::string strName : {"Missing", "Broken"})
    {
        SCOPED_TRACE(strName);
        // Made anew for each name, so the counts below start from zero in both rounds.
        TestSupport::CLogRecorder Log;
        TestSupport::CAssertionRecorder Reports;
        EXPECT_NO_THROW(Display.SetSkinName(Base::CFileName("Data/" + strName + ".ahsskin")));
        EXPECT_FALSE(Display.SetAnimationName(Base::CFileName("Data/" + strName + ".ahsanimation")));
        EXPECT_NO_THROW(Image.SetImageName(Base::CFileName("Data/" + strName + ".ahsmaterial")));
        EXPECT_NO_THROW(Back.SetImageName(Base::CFileName("Data/" + strName + ".ahsmaterial")));
        EXPECT_EQ(Display.GetSkin(), pSkin);
        EXPECT_EQ(Display.GetAnimation().Get(), pAnimation);
        // The skin must go on playing the old animation too, not just the display remember it.
        EXPECT_EQ(Display.GetSkin()->GetAnimation().Get(), pAnimation);
        EXPECT_EQ(Image.GetImage().Get(), pMaterial);
        EXPECT_EQ(Back.GetBackImage().Get(), pMaterial);
        // One line of the widgets' own per failed load, naming the file.
        EXPECT_EQ(Log.Count("[Error] Cannot load Data/" + strName + ".ahsskin: "), 1u);
        EXPECT_EQ(Log.Count("[Error] Cannot load Data/" + strName + ".ahsanimation: "), 1u);
        // Two, because the image and the back image each ask for the material: the second failure
        // is logged as well.
        EXPECT_EQ(Log.Count("[Error] Cannot load Data/" + strName + ".ahsmaterial: "), 2u);
    }
}

TEST(BackImage, HoldsTheMaterialItIsNamed)
{
    TestSupport::CGuiHarness Harness;
    ASSERT_TRUE(Harness.StartResources(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
    GUI::CBackImage Back(Base::CCRCString("back"));
    EXPECT_FALSE(Back.GetBackImage().IsValidHandle());
    Back.SetImageName(Base::CFileName("Data/Fonts/Sans.ahsmaterial"));
    // Stops the test here if the handle is not valid, since the next line goes through it.
    ASSERT_TRUE(Back.GetBackImage().IsValidHandle());
    EXPECT_TRUE(Back.GetBackImage()->IsLoaded());
}
} // namespace
