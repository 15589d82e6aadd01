// The shield actor a creep carries, in a started game whose resource path
// table names a test shield template: made and renewed by the creep, moved
// and drawn with it, shown hit, ended or broken when the creep lets go, and
// never left behind by a creep that goes.
#include "tests/td/actors/towers/TowerFixture.h"

#include <vector>

#include "game/params/GameParamsData.h"
#include "td/actors/objects/Shield.h"
#include "td/actors/objects/ShieldStates.h"

namespace
{
using TowerTest::Step;
using TowerTest::TileCenter;

constexpr uint32_t ShieldPath = 8;
constexpr const char* ShieldTemplateName = "Data/Templates/TestShield.ahsactortemplate";
constexpr float SpawnLength = 0.25f;
constexpr float HitLength = 0.5f;
constexpr float EndLength = 0.5f;

class CreepShieldTest : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerFixture::SetUp();
        if (HasFatalFailure())
            return;
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        while (pPaths->GetData()->GetCount() <= ShieldPath)
            pPaths->AddPath("TestPadding", Base::CFileName("Data/Unused.ahsactortemplate"));
        pPaths->GetData()->SetPath(ShieldPath, Base::CFileName(ShieldTemplateName));
        const bool bDeferred = Resources().IsDeferredLoading();
        const Engine::ResourceCheck::Type Check = Resources().GetCheckLevel();
        Resources().SetDeferredLoading(false);
        Resources().SetCheckLevel(Engine::ResourceCheck::None);
        m_ShieldTemplate = LoadText<TD::CTDActorTemplate>(ShieldTemplateName, "actortemplate", "ClassName Shield");
        Resources().SetDeferredLoading(bDeferred);
        Resources().SetCheckLevel(Check);
        ASSERT_TRUE(m_ShieldTemplate.IsValidHandle());
        const std::pair<const char*, float> Animations[] = {
            {"Spawn", SpawnLength}, {"Idle", 1.0f}, {"UnderFire", HitLength}, {"Destroy", EndLength}, {"End", EndLength}};
        for (const auto& [szName, fLength] : Animations)
            m_ShieldTemplate->AddAnimation(szName, MakeAnimation(std::string("TestShield") + szName, fLength));
    }

    // A creep on the map, shielded, its shield past its spawn.
    TD::CCreep* ShieldedCreep()
    {
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2));
        pCreep->SetShield(true);
        UpdateFor(SpawnLength + 2 * Step);
        return pCreep;
    }
    bool IsDrawn(const TD::CShield* _pShield) const
    {
        for (const TD::IRenderableByMap* pDrawn : m_pMap->GetRenderables())
            if (pDrawn == _pShield)
                return true;
        return false;
    }
    size_t ShieldsDrawn() const
    {
        size_t uCount = 0;
        for (TD::IRenderableByMap* pDrawn : m_pMap->GetRenderables())
            if (Base::DynamicCast<TD::CShield>(pDrawn) != nullptr)
                ++uCount;
        return uCount;
    }

    Engine::CTypedResourceHandle<TD::CTDActorTemplate> m_ShieldTemplate;
};

TEST_F(CreepShieldTest, ShieldingMakesOneDrawnShieldThatFollowsTheCreepAndIsRenewedNotDoubled)
{
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2));
    pCreep->SetShield(true);
    ASSERT_TRUE(pCreep->HasShield());
    TD::CShield* pShield = pCreep->GetShield();
    ASSERT_NE(pShield, nullptr);
    EXPECT_EQ(ChildrenOf<TD::CShield>(), std::vector<TD::CShield*>{pShield});
    EXPECT_TRUE(IsIn<TD::CShieldSpawnState>(pShield));
    EXPECT_TRUE(IsDrawn(pShield));
    EXPECT_EQ(pShield->GetPosition(), pCreep->GetPosition());
    EXPECT_EQ(pShield->GetRenderKey(), pCreep->GetRenderKey() + 1);

    pCreep->SetPosition(TileCenter(3, 5));
    EXPECT_EQ(pShield->GetPosition(), TileCenter(3, 5));
    EXPECT_EQ(pShield->GetRenderKey(), pCreep->GetRenderKey() + 1);
    pCreep->Flip();
    EXPECT_EQ(pShield->IsFlipped(), pCreep->IsFlipped());

    UpdateFor(SpawnLength + 2 * Step);
    ASSERT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
    pCreep->SetShield(true);
    EXPECT_EQ(pCreep->GetShield(), pShield);
    EXPECT_TRUE(pShield->IsRestored());
    EXPECT_EQ(ChildrenOf<TD::CShield>().size(), 1u);
}

TEST_F(CreepShieldTest, HitsShowOnTheShieldAndLeaveTheLifeWhole)
{
    TD::CCreep* pCreep = ShieldedCreep();
    TD::CShield* pShield = pCreep->GetShield();
    ASSERT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
    pCreep->Damage(60.0f);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 100.0f);
    Update();
    EXPECT_TRUE(IsIn<TD::CShieldUnderFireState>(pShield));
    UpdateFor(HitLength + 2 * Step);
    EXPECT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
    EXPECT_TRUE(pCreep->HasShield());
}

TEST_F(CreepShieldTest, EndedOrZappedTheShieldIsLetGoPlaysItsEndAndGoes)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bZap;
        // Renewed before it goes: a renewal once must not keep it for ever.
        bool m_bRenewedFirst;
    };
    const SCase Cases[] = {
        {"ended", false, false}, {"zapped", true, false}, {"renewed then ended", false, true},
        {"renewed then zapped", true, true}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TD::CCreep* pCreep = ShieldedCreep();
        TD::CShield* pShield = pCreep->GetShield();
        ASSERT_NE(pShield, nullptr);
        if (Case.m_bRenewedFirst)
        {
            pCreep->SetShield(true);
            Update();
        }
        if (Case.m_bZap)
            pCreep->Zap();
        else
            pCreep->SetShield(false);
        EXPECT_FALSE(pCreep->HasShield());
        EXPECT_EQ(pCreep->GetShield(), nullptr);
        // A hit once let go is the creep's own.
        pCreep->Damage(10.0f);
        EXPECT_FLOAT_EQ(pCreep->GetLife(), 90.0f);
        Update();
        if (!Case.m_bRenewedFirst)
        {
            EXPECT_TRUE(Case.m_bZap ? IsIn<TD::CShieldDestroyState>(pShield) : IsIn<TD::CShieldEndState>(pShield));
        }
        UpdateFor(3 * EndLength + 4 * Step);
        EXPECT_TRUE(ChildrenOf<TD::CShield>().empty());
        EXPECT_EQ(ShieldsDrawn(), 0u);

        // Shielded again: a new shield.
        pCreep->SetShield(true);
        EXPECT_NE(pCreep->GetShield(), nullptr);
        EXPECT_EQ(ChildrenOf<TD::CShield>().size(), 1u);
        pCreep->Despawn();
        Update();
    }
}

TEST_F(CreepShieldTest, ACreepThatGoesTakesItsShieldAndAShieldThatGoesUnshieldsTheCreep)
{
    TD::CCreep* pCreep = ShieldedCreep();
    pCreep->Despawn();
    Update();
    Update();
    EXPECT_TRUE(ChildrenOf<TD::CShield>().empty());
    EXPECT_TRUE(ChildrenOf<TD::CCreep>().empty());
    EXPECT_EQ(ShieldsDrawn(), 0u);

    // The shield destroyed under the creep (the map cleared around it).
    TD::CCreep* pOther = ShieldedCreep();
    pOther->GetShield()->Despawn();
    Update();
    EXPECT_FALSE(pOther->HasShield());
    EXPECT_EQ(pOther->GetShield(), nullptr);
    pOther->Damage(10.0f);
    EXPECT_FLOAT_EQ(pOther->GetLife(), 90.0f);
    pOther->SetShield(true);
    EXPECT_NE(pOther->GetShield(), nullptr);

    // Torn down with the map while shielded (the fixture's end): nothing
    // dangles for the sanitizer to find.
}
// While shielded, the shield's circle (centre (r, r), radius r, r the game
// parameter, in the shield skin's space) is what hits and boxes meet; the
// template's 20-pixel square stands for the creep again once the shield
// is gone. Neither skin has a pivot here, so the skin spaces start at the
// creep's position.
TEST_F(CreepShieldTest, AShieldedCreepCollidesAsTheShieldsCircle)
{
    constexpr float Radius = 10.0f;
    SetGameParam(3, Radius);
    TD::CCreep* pCreep = ShieldedCreep();
    const CFloat2 At = pCreep->GetPosition();
    struct SCase
    {
        CFloat2 m_Offset;
        bool m_bShielded;
        bool m_bBare;
    };
    const SCase Points[] = {
        {{10.0f, 10.0f}, true, true},  {{10.0f, 19.9f}, true, true},  {{-5.0f, -5.0f}, false, true},
        {{19.0f, 19.0f}, false, true}, {{25.0f, 10.0f}, false, false}, {{0.0f, 0.0f}, false, true},
    };
    for (const SCase& Case : Points)
        EXPECT_EQ(pCreep->Collides(At + Case.m_Offset), Case.m_bShielded)
            << Case.m_Offset.x << ", " << Case.m_Offset.y;
    EXPECT_TRUE(pCreep->Collides(Maths::CCircle(At + CFloat2(-4.0f, 10.0f), 4.5f)));
    EXPECT_FALSE(pCreep->Collides(Maths::CCircle(At + CFloat2(-4.0f, 10.0f), 3.5f)));
    EXPECT_TRUE(pCreep->Collides(Maths::CRectangle(At + CFloat2(19.0f, 8.0f), At + CFloat2(30.0f, 12.0f))));
    EXPECT_FALSE(pCreep->Collides(Maths::CRectangle(At + CFloat2(-20.0f, -20.0f), At + CFloat2(-1.0f, -1.0f))));
    const Maths::CRectangle Box = pCreep->GetCollisionBoundingBox();
    EXPECT_EQ(Box.m_Min, CFloat2(0.0f, 0.0f));
    EXPECT_EQ(Box.m_Max, CFloat2(2.0f * Radius, 2.0f * Radius));

    pCreep->SetShield(false);
    for (const SCase& Case : Points)
        EXPECT_EQ(pCreep->Collides(At + Case.m_Offset), Case.m_bBare) << Case.m_Offset.x << ", " << Case.m_Offset.y;
    EXPECT_EQ(pCreep->GetCollisionBoundingBox().m_Min, CFloat2(-20.0f, -20.0f));
}
} // namespace
