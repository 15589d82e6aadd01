#include "engine/animation/Vfx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationTrack.h"
#include "engine/animation/CompositeController.h"
#include "engine/animation/VfxManager.h"
#include "tests/engine/animation/PlayersFixture.h"
#include "tests/engine/animation/SoftwareFrame.h"

using AnimationTest::CSoftwareFrame;
using Engine::CTypedResourceHandle;
using Engine::CVfx;
using Engine::CVfxData;

namespace
{
// A white 12 x 12 square whose pivot joint sits at its centre, played for
// 0.2 seconds once ("Pop") or in a loop ("Glow").
class VfxTest : public AnimationTest::PlayersFixture
{
protected:
    VfxTest() { m_App.SetRenderer(&m_Frame.GetRenderer()); }

    void SetUp() override
    {
        PlayersFixture::SetUp();
        WritePng("Data/Fx/White.png", 255, 255, 255);
        WriteResource("Data/Fx/White.ahsmaterial", "ROOT\n{\nDiffuse Data/Fx/White.png\nUV 0 0 1 1\n}\n");
        WriteResource("Data/Fx/Square.ahsskin",
                      "ROOT\n{\nFaceCount 2\nVertexCount 4\nJoints Body,Body,Body,Body\nSkeleton\n{\n"
                      "ROOT 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n{\nBody 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                      "Pivot 1 0 0 0 0 1 0 0 0 0 1 0 6 6 0 1\n}\n}\nIndices 0,1,2,1,3,2\n"
                      "Vertices 0 0 0;0 0 1;0 0;4294967295;1,12 0 0;0 0 1;1 0;4294967295;1,"
                      "0 12 0;0 0 1;0 1;4294967295;1,12 12 0;0 0 1;1 1;4294967295;1\n"
                      "UsesVertexColor true\nUsesUVs true\nUsesNormals false\nDiffuse Data/Fx/White.ahsmaterial\n}\n");
        WriteResource("Data/Fx/Short.ahsanimation", "ROOT\n{\nLength 0.2\n}\n");
        WriteResource("Data/Fx/Pop.ahsvfx", "ROOT\n{\nCompositeController Data/Fx/Square.ahsskin\n"
                                            "Animation Data/Fx/Short.ahsanimation\nLoop false\n}\n");
        WriteResource("Data/Fx/Glow.ahsvfx", "ROOT\n{\nCompositeController Data/Fx/Square.ahsskin\n"
                                             "Animation Data/Fx/Short.ahsanimation\nLoop true\n}\n");
    }
    void ReleaseResources() override { m_Frame.GetRenderer().Release(); }

    CTypedResourceHandle<CVfxData> Load(const char* _szName)
    {
        return Manager().LoadResource(Base::CFileName(_szName));
    }

    void Step(float _fDeltaTime)
    {
        AnimationPlayer().Update(_fDeltaTime);
        VfxManager().Update(_fDeltaTime);
    }

    static uint32_t Pixel(const std::vector<uint8_t>& _Rgba, uint32_t _x, uint32_t _y)
    {
        const size_t uAt = (size_t(_y) * CSoftwareFrame::Width + _x) * 4;
        return uint32_t(_Rgba[uAt]) << 16 | uint32_t(_Rgba[uAt + 1]) << 8 | _Rgba[uAt + 2];
    }

    CSoftwareFrame m_Frame;
};

TEST_F(VfxTest, EffectReleasesItselfWhenItsAnimationEndsAndGoesAtTheNextUpdate)
{
    CVfx* pVfx = new CVfx(Load("Data/Fx/Pop.ahsvfx"));
    ASSERT_NE(pVfx->GetSkin(), nullptr);
    EXPECT_EQ(VfxManager().GetVfxList().GetSize(), 1u);
    pVfx->Play();
    EXPECT_TRUE(pVfx->IsPlaying());

    Step(0.3f);
    EXPECT_EQ(VfxManager().GetVfxList().GetSize(), 1u);
    // The end is heard at the update after the animation's length, inside
    // the track's own event: the effect only changes lists then.
    AnimationPlayer().Update(0.1f);
    EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());
    ASSERT_EQ(VfxManager().GetVfxToDestroy().GetSize(), 1u);
    EXPECT_FALSE(pVfx->IsPlaying());
    VfxManager().Update(0.1f);
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// Many effects may end in one frame: each leaves the manager's lists, and
// goes, without a search through the others; the rest keep their order.
TEST_F(VfxTest, ManyEffectsEndingInOneFrameLeaveWithoutASearchEach)
{
    constexpr size_t kEffects = 500;
    const auto Data = Load("Data/Fx/Pop.ahsvfx");
    std::vector<CVfx*> Effects;
    for (size_t i = 0; i < kEffects; ++i)
    {
        Effects.push_back(new CVfx(Data));
        Effects.back()->Play();
    }
    const uint64_t uBefore = VfxManager().GetVfxLookedAt();
    for (size_t i = 0; i < kEffects; i += 2)
        Effects[i]->Stop();
    VfxManager().Update(0.1f);
    EXPECT_LE(VfxManager().GetVfxLookedAt() - uBefore, uint64_t(8 * kEffects));
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
    ASSERT_EQ(VfxManager().GetVfxList().GetSize(), kEffects / 2);
    for (size_t i = 1; i < kEffects; i += 2)
        EXPECT_EQ(VfxManager().GetVfxList()[i / 2], Effects[i]);
    for (size_t i = 1; i < kEffects; i += 2)
        delete Effects[i];
    EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(VfxTest, LoopingEffectStaysUntilItsOwnerDeletesIt)
{
    std::unique_ptr<CVfx> pGlow = std::make_unique<CVfx>(Load("Data/Fx/Glow.ahsvfx"));
    pGlow->Play();
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_EQ(VfxManager().GetVfxList().GetSize(), 1u);
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
    pGlow.reset();
    EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());

    // An ended effect its owner deletes before the manager's update leaves
    // the list of effects to delete too.
    CVfx* pPop = new CVfx(Load("Data/Fx/Pop.ahsvfx"));
    pPop->Play();
    pPop->Stop();
    ASSERT_EQ(VfxManager().GetVfxToDestroy().GetSize(), 1u);
    delete pPop;
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
    Step(0.1f);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(VfxTest, PlayBeforeTheDataStartsTheAnimationWhenItArrives)
{
    Manager().SetDeferredLoading(true);
    std::unique_ptr<CVfx> pVfx = std::make_unique<CVfx>(Load("Data/Fx/Glow.ahsvfx"));
    EXPECT_EQ(pVfx->GetSkin(), nullptr);
    pVfx->Play();
    while (Manager().IsLoading())
        Manager().Update(0.0f);
    ASSERT_NE(pVfx->GetSkin(), nullptr);
    ASSERT_NE(pVfx->GetSkin()->GetAnimationTrack(), nullptr);
    EXPECT_TRUE(pVfx->GetSkin()->GetAnimationTrack()->IsActive());
    EXPECT_TRUE(pVfx->IsPlaying());
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

// An effect with nothing to play on (its file names no composite controller,
// names a file of another kind, or fails to load) has no animation whose end
// would let it go: played, it ends all the same, and the manager deletes it,
// instead of keeping it (and its owner's map entry) for ever.
TEST_F(VfxTest, PlayedEffectWithNothingToPlayOnEnds)
{
    WriteResource("Data/Fx/Bare.ahsvfx", "ROOT\n{\nAnimation Data/Fx/Short.ahsanimation\n}\n");
    WriteResource("Data/Fx/OnMaterial.ahsvfx", "ROOT\n{\nCompositeController Data/Fx/White.ahsmaterial\n"
                                               "Animation Data/Fx/Short.ahsanimation\n}\n");
    WriteBytes("Data/Fx/Damaged.ahsvfx", Base::CBuffer());
    WriteResource("Data/Fx/LostSkin.ahsvfx", "ROOT\n{\nCompositeController Data/Fx/Lost.ahsskin\n"
                                             "Animation Data/Fx/Short.ahsanimation\n}\n");
    const struct
    {
        const char* m_szFile;
        bool m_bDeferred;
    } kCases[] = {{"Data/Fx/Bare.ahsvfx", false},     {"Data/Fx/Bare.ahsvfx", true},
                  {"Data/Fx/OnMaterial.ahsvfx", true}, {"Data/Fx/Missing.ahsvfx", true},
                  {"Data/Fx/Damaged.ahsvfx", true},    {"Data/Fx/LostSkin.ahsvfx", true}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        Manager().SetDeferredLoading(Case.m_bDeferred);
        CVfx* pVfx = new CVfx(Load(Case.m_szFile));
        pVfx->Play();
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        for (int i = 0; i < 3; ++i)
            Step(0.1f);
        EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());
        EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
        // Not deleted: the manager's end deletes it.
        if (!VfxManager().GetVfxList().IsEmpty())
            VfxManager().DestroyAllVfx();
    }
}

// An owner lets a played effect go by stopping it, as a stopped animation
// ends it. One that had nothing playing yet (its data still coming) or
// never will goes all the same, instead of staying with the manager.
TEST_F(VfxTest, AStoppedEffectGoesAlsoBeforeItsAnimationStarted)
{
    WriteResource("Data/Fx/Bare.ahsvfx", "ROOT\n{\nAnimation Data/Fx/Short.ahsanimation\n}\n");
    for (const char* szFile : {"Data/Fx/Glow.ahsvfx", "Data/Fx/Bare.ahsvfx"})
    {
        SCOPED_TRACE(szFile);
        Manager().SetDeferredLoading(true);
        CVfx* pVfx = new CVfx(Load(szFile));
        pVfx->Play();
        pVfx->Stop();
        EXPECT_FALSE(pVfx->IsPlaying());
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        Step(0.1f);
        EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());
        EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
        if (!VfxManager().GetVfxList().IsEmpty())
            VfxManager().DestroyAllVfx();
    }
}

TEST_F(VfxTest, PivotLandsOnThePosition)
{
    std::unique_ptr<CVfx> pVfx = std::make_unique<CVfx>(Load("Data/Fx/Glow.ahsvfx"));
    pVfx->SetPosition(32.0f, 24.0f);
    pVfx->Play();
    m_Frame.Begin();
    Engine::CRenderTarget* pTarget = m_Frame.Target();
    pVfx->Render(pTarget);
    const std::vector<uint8_t> Frame = m_Frame.End();
    // The square spans 26..37 by 18..29.
    const struct
    {
        uint32_t m_x;
        uint32_t m_y;
        uint32_t m_Color;
    } kPixels[] = {{26, 18, 0xFFFFFF}, {37, 29, 0xFFFFFF}, {32, 24, 0xFFFFFF}, {25, 24, 0},
                   {38, 24, 0},        {32, 17, 0},        {32, 30, 0}};
    for (const auto& Expected : kPixels)
        EXPECT_EQ(Pixel(Frame, Expected.m_x, Expected.m_y), Expected.m_Color) << Expected.m_x << ", " << Expected.m_y;
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(VfxTest, DestroyingEveryEffectEmptiesBothListsAndTheManagerGoesOn)
{
    // One ended (waiting for the update that deletes it), one still playing.
    CVfx* pPop = new CVfx(Load("Data/Fx/Pop.ahsvfx"));
    pPop->Play();
    pPop->Stop();
    CVfx* pGlow = new CVfx(Load("Data/Fx/Glow.ahsvfx"));
    pGlow->Play();
    ASSERT_EQ(VfxManager().GetVfxToDestroy().GetSize(), 1u);
    ASSERT_EQ(VfxManager().GetVfxList().GetSize(), 1u);

    VfxManager().DestroyAllVfx();
    EXPECT_TRUE(VfxManager().GetVfxList().IsEmpty());
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());

    // Nothing is deleted twice by the next update or the manager's end, and
    // a new effect is listed as before.
    Step(0.1f);
    std::unique_ptr<CVfx> pNext = std::make_unique<CVfx>(Load("Data/Fx/Glow.ahsvfx"));
    EXPECT_EQ(VfxManager().GetVfxList().GetSize(), 1u);
    EXPECT_EQ(m_Reports.GetCount(), 0u) << m_Reports.GetReports()[0];
}

TEST_F(VfxTest, ManagerRefusesDuplicatesAndUnknownEffects)
{
    std::unique_ptr<CVfx> pVfx = std::make_unique<CVfx>(Load("Data/Fx/Glow.ahsvfx"));
    VfxManager().AddVfx(pVfx.get());
    EXPECT_EQ(VfxManager().GetVfxList().GetSize(), 1u);
    EXPECT_TRUE(m_Reports.Contains("!m_VfxList.DoesContain(_pVfx)"));
    VfxManager().RemoveVfx(pVfx.get());
    VfxManager().ReleaseVfx(pVfx.get());
    EXPECT_TRUE(m_Reports.Contains("m_VfxList.DoesContain(_pVfx)"));
    EXPECT_TRUE(VfxManager().GetVfxToDestroy().IsEmpty());
}
} // namespace
