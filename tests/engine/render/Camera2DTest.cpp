/*
 * Follows logical points through a camera's mapping to back buffer pixels. Applying the camera
 * sets the viewport's combined transformation; the rig's helper then turns a point into device
 * coordinates and spreads them over the viewport's rectangle, so the matrix and the letterbox
 * placement are tested together. The table-driven cases build a rig for their own sizes, while the
 * later tests use the fixture's default 1024 x 768 setup for recorded draws, single matrix
 * elements and a null target.
 */
#include "engine/render/Camera2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/render/CameraFixture.h"

namespace
{
using CameraTest::CameraFixture;
using Engine::CUInt2;

struct SMappingCase
{
    // Becomes the suffix of the GoogleTest test name, so it must be unique in the table and hold
    // only letters and digits.
    const char* m_szName;
    CUInt2 m_LogicalSize;
    CUInt2 m_WindowSize;
    CFloat2 m_Point;
    // Where the point lands on the back buffer.
    CFloat2 m_Expected;
};

// Listings show the case's name rather than its bytes.
void PrintTo(const SMappingCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class Camera2DMapping : public ::testing::TestWithParam<SMappingCase>
{
};

TEST_P(Camera2DMapping, LogicalPointLandsOnTheViewport)
{
    const SMappingCase& Case = GetParam();
    CameraTest::CCameraRig Rig(Case.m_LogicalSize, Case.m_WindowSize);
    Engine::CViewport* pViewport = Rig.MakeViewport();
    Engine::CCamera2D Camera;
    Camera.Apply(pViewport);
    // With PillarboxTopLeft the 1024 wide picture in a 1280 wide window starts at (1280 - 1024) /
    // 2 = 128, and device x -1 lands there. With LetterboxBottomRight the 600 rows start at 100,
    // and device y -1 gives 100 + 600 = 700.
    const CFloat2 Landed = CameraTest::CCameraRig::ToBackBuffer(pViewport->GetTransformation(), *pViewport, Case.m_Point);
    EXPECT_NEAR(Landed.x, Case.m_Expected.x, 1e-3f);
    EXPECT_NEAR(Landed.y, Case.m_Expected.y, 1e-3f);
    EXPECT_EQ(Rig.m_Reports.GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Camera2DMapping,
    ::testing::Values(
        SMappingCase{"Centre", CUInt2(1024, 768), CUInt2(1024, 768), CFloat2(512, 384), CFloat2(512, 384)},
        SMappingCase{"TopLeft", CUInt2(1024, 768), CUInt2(1024, 768), CFloat2(0, 0), CFloat2(0, 0)},
        SMappingCase{"BottomLeft", CUInt2(1024, 768), CUInt2(1024, 768), CFloat2(0, 768), CFloat2(0, 768)},
        SMappingCase{"BottomRight", CUInt2(1024, 768), CUInt2(1024, 768), CFloat2(1024, 768),
                     CFloat2(1024, 768)},
        // Wider window: bars left and right, the centre still in the middle.
        SMappingCase{"PillarboxCentre", CUInt2(1024, 768), CUInt2(1280, 768), CFloat2(512, 384),
                     CFloat2(640, 384)},
        SMappingCase{"PillarboxTopLeft", CUInt2(1024, 768), CUInt2(1280, 768), CFloat2(0, 0), CFloat2(128, 0)},
        // Taller window: bars above and below, scaled down to 800 x 600.
        SMappingCase{"LetterboxCentre", CUInt2(1024, 768), CUInt2(800, 800), CFloat2(512, 384),
                     CFloat2(400, 400)},
        SMappingCase{"LetterboxBottomRight", CUInt2(1024, 768), CUInt2(800, 800), CFloat2(1024, 768),
                     CFloat2(800, 700)},
        SMappingCase{"OtherLogicalSize", CUInt2(800, 600), CUInt2(800, 600), CFloat2(400, 300),
                     CFloat2(400, 300)}),
    [](const ::testing::TestParamInfo<SMappingCase>& _Info) { return std::string(_Info.param.m_szName); });

class Camera2DTest : public CameraFixture
{
};

TEST_F(Camera2DTest, DrawsRecordedAfterApplyCarryTheMapping)
{
    Engine::CViewport* pViewport = MakeViewport();
    Engine::CCamera2D Camera;
    Camera.Apply(pViewport);
    // A model transformation goes before the camera's.
    Maths::CTransformation Model = pViewport->PushTransformation();
    // Moves the point (500, 388) to (512, 384), the logical centre, which the camera maps to the
    // same pixel at equal sizes.
    Model.Translate(12.0f, -4.0f, 0.0f);
    pViewport->SetTransformation(Model);
    pViewport->AddLine(CFloat3(500, 388, 0), CFloat3(0, 0, 0), colorWhite());
    pViewport->PopTransformation();

    m_Renderer.ClearCalls();
    pViewport->Flush();
    ASSERT_EQ(m_Renderer.GetTransforms().size(), 1u);
    // The model was popped before the flush, so the recorded matrix shows whether the line kept
    // the transformation in force when it was added.
    const CFloat2 Landed = ToBackBuffer(m_Renderer.GetTransforms()[0], *pViewport, CFloat2(500, 388));
    EXPECT_NEAR(Landed.x, 512.0f, 1e-3f);
    EXPECT_NEAR(Landed.y, 384.0f, 1e-3f);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(Camera2DTest, MatricesAreTheOrthographicProjectionAndTheCentringView)
{
    Engine::CViewport* pViewport = MakeViewport();
    Engine::CCamera2D Camera;
    Camera.Apply(pViewport);
    const Maths::CTransformation& Combined = pViewport->GetTransformation();
    // x' = 2x / 1024 - 1, y' = 1 - 2y / 768, z' = z / 2 + 1/2.
    EXPECT_FLOAT_EQ(Combined.Get(0, 0), 2.0f / 1024.0f);
    // The negative scale turns y over: logical 0 gives 1 at the top and 768 gives 1 - 2 = -1 at
    // the bottom.
    EXPECT_FLOAT_EQ(Combined.Get(1, 1), -2.0f / 768.0f);
    EXPECT_FLOAT_EQ(Combined.Get(2, 2), 0.5f);
    EXPECT_FLOAT_EQ(Combined.Get(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(Combined.Get(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(Combined.Get(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(Combined.Get(3, 3), 1.0f);
}

TEST_F(Camera2DTest, NullTargetIsReportedAndIgnored)
{
    Engine::CCamera2D Camera;
    Camera.Apply(nullptr);
    EXPECT_EQ(m_Reports.GetCount(), 1u);
}
} // namespace
