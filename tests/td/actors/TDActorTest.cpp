#include "td/actors/TDActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/State.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/Skin.h"
#include "engine/animation/VfxManager.h"
#include "engine/render/Viewport.h"
#include "engine/resources/data/VfxData.h"
#include "game/modifiers/Modifier.h"
#include "td/actors/TDActorState.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/towers/TowerKinds.h"
#include "tests/support/AppFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/td/actors/ActorFixture.h"
#include "tests/td/actors/QuietSoundPlayer.h"

using ActorTest::CPlainActor;
using Engine::CTypedResourceHandle;

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

class TDActorTest : public ActorTest::ActorFixture
{
protected:
    TDActorTest()
    {
        m_Template = MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain");
        m_Template->SetSkin(MakeSkin("Data/Plain.ahsskin", CFloat2(10.0f, 4.0f)));
    }

    CTypedResourceHandle<TD::CTDActorTemplate> m_Template;
};

// Counts the Moved events and keeps the last one's arguments.
class CMovedRecorder : public Base::CEventSubscriber<void(TD::CTDActor*, const CFloat2&, const CFloat2&)>
{
public:
    void Call(TD::CTDActor* _pActor, const CFloat2& _Old, const CFloat2& _New) override
    {
        ++m_iCount;
        m_pActor = _pActor;
        m_Old = _Old;
        m_New = _New;
        m_PositionSeen = _pActor->GetPosition();
    }
    int m_iCount = 0;
    TD::CTDActor* m_pActor = nullptr;
    CFloat2 m_Old;
    CFloat2 m_New;
    CFloat2 m_PositionSeen;
};

// A modifier that counts its steps and its deletion.
class CCountingModifier : public Game::CModifier
{
public:
    CCountingModifier(const CTypedResourceHandle<Game::CModifierData>& _Data, int* _pDeleted)
        : Game::CModifier(_Data), m_pDeleted(_pDeleted)
    {
    }
    ~CCountingModifier() override { ++*m_pDeleted; }
    float GetTargetValue() const override { return 0.0f; }
    float GetTargetBaseValue() const override { return 0.0f; }
    void SetTargetValue(float /*_fValue*/) override {}
    void Apply(float /*_fDeltaTime*/) override { ++m_iSteps; }
    void SetTarget(Game::IAlterable* _pTarget) override { m_pTarget = _pTarget; }

    int m_iSteps = 0;
    Game::IAlterable* m_pTarget = nullptr;

private:
    int* m_pDeleted;
};

struct SKeyCase
{
    float m_fY;
    uint32_t m_uKey;
};

TEST_F(TDActorTest, RenderKeyFollowsTheHeightAndClampsWhatNoIntHolds)
{
    // int(y + 1) truncates toward zero and only its low 13 bits survive.
    const SKeyCase aCases[] = {
        {99.5f, 0x81900000u},   {-1.5f, 0x80000000u}, {8191.2f, 0x80000000u}, {-6.0f, 0xFFEC0000u},
        {0.5f, 0x80040000u},    {NaN, 0x80000000u},   {1e30f, 0xFFFC0000u},   {-1e30f, 0x80000000u},
        {Infinity, 0xFFFC0000u}, {-Infinity, 0x80000000u},
    };
    for (const SKeyCase& Case : aCases)
    {
        EXPECT_EQ(TD::CTDActor::ComputeRenderKey(Case.m_fY), Case.m_uKey) << Case.m_fY;
        auto pActor = MakePlainActor(m_Template);
        pActor->SetPosition(CFloat2(3.0f, Case.m_fY));
        EXPECT_EQ(pActor->GetRenderKey(), Case.m_uKey) << Case.m_fY;
    }
    // A larger height draws later; only the low 13 bits count, so -6 comes
    // after 8000.
    EXPECT_LT(TD::CTDActor::ComputeRenderKey(10.0f), TD::CTDActor::ComputeRenderKey(11.0f));
    EXPECT_LT(TD::CTDActor::ComputeRenderKey(8000.0f), TD::CTDActor::ComputeRenderKey(-6.0f));
}

struct SOrderCase
{
    float m_fX;
    bool m_bMirrored;
    uint32_t m_uBits;
    uint32_t m_uKey;
};

TEST_F(TDActorTest, RowOrderAddsTheHorizontalPlaceBelowTheHeight)
{
    // The creeps' bits 0x2800 and the cows' 0x4000 on the key of y = 99.5.
    const uint32_t uKey = 0x81900000u;
    const SOrderCase aCases[] = {
        {100.0f, false, 0x2800u, uKey | (0x2864u << 3)},
        {100.0f, true, 0x2800u, uKey | (0x2B9Cu << 3)}, // 1024 - 100 = 924
        {100.9f, true, 0x2800u, uKey | (0x2B9Cu << 3)}, // trunc(100.9) = 100
        {-3.7f, false, 0x2800u, uKey | ((0xFFFFFFFDu | 0x2800u) << 3)},
        {100.0f, true, 0x4000u, uKey | (0x439Cu << 3)},
        {NaN, false, 0x2800u, uKey | ((0x80000000u | 0x2800u) << 3)},
        {1e20f, true, 0x2800u, uKey | ((static_cast<uint32_t>(1024 - int64_t(INT32_MAX)) | 0x2800u) << 3)},
    };
    for (const SOrderCase& Case : aCases)
        EXPECT_EQ(TD::CTDActor::AddHorizontalOrder(uKey, Case.m_fX, Case.m_bMirrored, Case.m_uBits), Case.m_uKey)
            << Case.m_fX << " " << Case.m_bMirrored;
    // At one height every creep is drawn before every cow.
    EXPECT_LT(TD::CTDActor::AddHorizontalOrder(uKey, 1023.0f, false, 0x2800u),
              TD::CTDActor::AddHorizontalOrder(uKey, 0.0f, false, 0x4000u));
}

TEST_F(TDActorTest, PositionWithinTheEpsilonChangesNothing)
{
    auto pActor = MakePlainActor(m_Template);
    CMovedRecorder Moved;
    pActor->RegisterToEventMoved(&Moved);

    pActor->SetPosition(CFloat2(0.0f, 0.0f));
    pActor->SetPosition(CFloat2(5e-7f, -5e-7f));
    EXPECT_EQ(Moved.m_iCount, 0);
    EXPECT_EQ(pActor->m_iMoves, 0);
    EXPECT_EQ(pActor->GetRenderKey(), 0u);
    EXPECT_EQ(pActor->GetPosition(), CFloat2(0.0f, 0.0f));

    // One axis beyond the epsilon is a move.
    pActor->SetPosition(CFloat2(0.0f, 2e-6f));
    EXPECT_EQ(Moved.m_iCount, 1);
    EXPECT_EQ(pActor->GetRenderKey(), 0x80040000u);

    pActor->SetPosition(CFloat2(30.0f, 99.5f));
    EXPECT_EQ(Moved.m_iCount, 2);
    EXPECT_EQ(Moved.m_pActor, pActor.get());
    EXPECT_EQ(Moved.m_Old, CFloat2(0.0f, 2e-6f));
    EXPECT_EQ(Moved.m_New, CFloat2(30.0f, 99.5f));
    // The event comes after the position and key are set, the hook after it.
    EXPECT_EQ(Moved.m_PositionSeen, CFloat2(30.0f, 99.5f));
    EXPECT_EQ(pActor->m_iMoves, 2);
    EXPECT_EQ(pActor->m_LastNew, CFloat2(30.0f, 99.5f));
    EXPECT_EQ(pActor->GetRenderKey(), 0x81900000u);
    // The skin is drawn with its pivot on the position.
    const CFloat3 Translation = pActor->GetTransformation().GetTranslation();
    EXPECT_FLOAT_EQ(Translation.x, 20.0f);
    EXPECT_FLOAT_EQ(Translation.y, 95.5f);
    pActor->UnregisterFromEventMoved(&Moved);
}

TEST_F(TDActorTest, ModifierExpiresInItsLastUpdateAndSameNameRestarts)
{
    auto Slow = Resources().GetNamedResource<Game::CModifierData>("Data/Slow.ahsmodifier");
    Slow->SetDuration(0.25f);
    auto pActor = MakePlainActor(m_Template);
    int iDeleted = 0;
    auto pOwnedModifier = std::make_unique<CCountingModifier>(Slow, &iDeleted);
    auto* pModifier = pOwnedModifier.get();
    pActor->AddModifier(std::move(pOwnedModifier));
    EXPECT_EQ(pModifier->m_pTarget, static_cast<Game::IAlterable*>(pActor.get()));

    pActor->Update(0.125f);
    EXPECT_TRUE(pActor->HasModifier("Data/Slow.ahsmodifier"));
    // A second one of the name restarts the first and is deleted.
    pActor->AddModifier(std::make_unique<CCountingModifier>(Slow, &iDeleted));
    EXPECT_EQ(iDeleted, 1);
    EXPECT_EQ(pActor->GetModifierCount(), 1u);
    EXPECT_FLOAT_EQ(pModifier->GetRemainingTime(), 0.25f);

    pActor->Update(0.125f);
    EXPECT_EQ(pModifier->m_iSteps, 2);
    EXPECT_TRUE(pActor->HasModifier("Data/Slow.ahsmodifier"));
    // Its time runs out in this update: it still takes the step, then goes.
    pActor->Update(0.125f);
    EXPECT_EQ(iDeleted, 2);
    EXPECT_FALSE(pActor->HasModifier("Data/Slow.ahsmodifier"));
    EXPECT_EQ(pActor->GetModifierCount(), 0u);

    // Removal by name deletes; an unknown name changes nothing.
    pActor->AddModifier(std::make_unique<CCountingModifier>(Slow, &iDeleted));
    pActor->RemoveModifier("Data/Other.ahsmodifier");
    EXPECT_EQ(pActor->GetModifierCount(), 1u);
    pActor->RemoveModifier("Data/Slow.ahsmodifier");
    EXPECT_EQ(iDeleted, 3);
    // The actor deletes what it still owns.
    pActor->AddModifier(std::make_unique<CCountingModifier>(Slow, &iDeleted));
    pActor.reset();
    EXPECT_EQ(iDeleted, 4);
}

TEST_F(TDActorTest, HitFlashLastsWhileRestartedEveryFrame)
{
    auto pActor = MakePlainActor(m_Template);
    EXPECT_FALSE(pActor->GetHitFlash().IsRunning());
    pActor->StartFlash();
    EXPECT_TRUE(pActor->GetHitFlash().IsRunning());
    pActor->Update(0.25f);
    // One update runs the blinker once and stops it.
    EXPECT_FALSE(pActor->GetHitFlash().IsRunning());
    EXPECT_FLOAT_EQ(pActor->GetFlashTime(), 0.25f);
    pActor->Update(0.25f);
    EXPECT_FLOAT_EQ(pActor->GetFlashTime(), 0.0f);

    for (int i = 0; i < 3; ++i)
    {
        pActor->StartFlash();
        pActor->Update(0.125f);
    }
    EXPECT_FLOAT_EQ(pActor->GetFlashTime(), 0.375f);
    pActor->StartFlash();
    pActor->StopFlash();
    pActor->Update(0.125f);
    EXPECT_FLOAT_EQ(pActor->GetFlashTime(), 0.0f);
}

// Despawned from its own state's enter, an actor off any map leaves its
// owner at once, and is freed only once that enter is over: at the owner's
// next update.
TEST_F(TDActorTest, ActorOffTheMapDespawnedFromItsOwnEnterIsFreedAfterIt)
{
    class CCountedActor : public CPlainActor
    {
    public:
        CCountedActor(const CTypedResourceHandle<TD::CTDActorTemplate>& _Template, int& _iFreed)
            : CPlainActor(_Template), m_iFreed(_iFreed)
        {
        }
        ~CCountedActor() override { ++m_iFreed; }

    private:
        int& m_iFreed;
    };
    class CDespawningState : public Base::CState
    {
    public:
        void OnEnter(Base::CState* _pPrevious) override
        {
            Base::CState::OnEnter(_pPrevious);
            static_cast<TD::CTDActor*>(GetStateMachine())->Despawn();
        }
    };
    int iFreed = 0;
    Base::CActor Owner;
    Owner.Activate();
    auto pOwned = std::make_unique<CCountedActor>(m_Template, iFreed);
    pOwned->Activate();
    CCountedActor* pActor = Owner.AddChildActor(std::move(pOwned));
    ASSERT_NE(pActor, nullptr);
    pActor->PushState(new CDespawningState());
    EXPECT_EQ(iFreed, 0);
    EXPECT_EQ(Owner.GetNode()->GetChildCount(), 0u);
    EXPECT_EQ(pActor->GetParentActor(), nullptr);
    EXPECT_FALSE(pActor->IsActive());
    Owner.Update(0.1f);
    EXPECT_EQ(iFreed, 1);
}

TEST_F(TDActorTest, InactiveActorUpdatesNothing)
{
    auto pActor = MakePlainActor(m_Template);
    pActor->Deactivate();
    pActor->StartFlash();
    EXPECT_FALSE(pActor->Update(0.25f));
    EXPECT_TRUE(pActor->GetHitFlash().IsRunning());
}

struct SLayerCase
{
    std::vector<const char*> m_Params;
    int32_t m_iLayer;
};

TEST_F(TDActorTest, EffectMessageMakesAMapEffectOnTheLayerItsWordNames)
{
    MakeMap();
    auto pActor = MakePlainActor(m_Template);
    pActor->SetMap(m_pMap.get());
    pActor->SetPosition(CFloat2(40.0f, 60.0f));
    // Left unloaded: the effects wait for their data and draw nothing.
    auto Data = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Spark.ahsvfx");

    const SLayerCase aCases[] = {
        {{"Data/Fx/Spark.ahsvfx"}, 4},
        {{"Data/Fx/Spark.ahsvfx", "Front"}, 5},
        {{"Data/Fx/Spark.ahsvfx", "Back"}, 3},
        {{"Data/Fx/Spark.ahsvfx", "front"}, 4},
        {{"Data/Fx/Spark.ahsvfx", "Middle"}, 4},
    };
    Engine::CVfxManager& Effects = *m_App.GetVfxManager();
    for (const SLayerCase& Case : aCases)
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = TD::CPlayTyxVfxHandler::MessageType;
        for (const char* szParam : Case.m_Params)
            Message.m_ParamArray.Add(szParam);
        Message.m_ResourceUsed = Data;
        const size_t uBefore = Effects.GetVfxList().GetSize();
        pActor->OnAnimationMessage(Message);
        ASSERT_EQ(Effects.GetVfxList().GetSize(), uBefore + 1);
        auto* pEffect = Base::DynamicCast<TD::CTyxVfx>(Effects.GetVfxList()[uBefore]);
        ASSERT_NE(pEffect, nullptr);
        EXPECT_EQ(pEffect->GetLayer(), Case.m_iLayer) << Case.m_Params.size();
        EXPECT_EQ(pEffect->GetMap(), m_pMap.get());
        EXPECT_FLOAT_EQ(pEffect->GetPosition().x, 40.0f);
        EXPECT_FLOAT_EQ(pEffect->GetPosition().y, 60.0f);
    }
    // Other message types, and a message without its effect, make nothing.
    const size_t uCount = Effects.GetVfxList().GetSize();
    Engine::CAnimationMessage Other;
    Other.m_TypeID = 5;
    Other.m_ParamArray.Add("Data/Fx/Spark.ahsvfx");
    Other.m_ResourceUsed = Data;
    pActor->OnAnimationMessage(Other);
    Engine::CAnimationMessage Unprepared;
    Unprepared.m_TypeID = TD::CPlayTyxVfxHandler::MessageType;
    Unprepared.m_ParamArray.Add("Data/Fx/Spark.ahsvfx");
    pActor->OnAnimationMessage(Unprepared);
    EXPECT_EQ(Effects.GetVfxList().GetSize(), uCount);
    // The effects not yet shown go with the map.
    EXPECT_EQ(m_pMap->GetEffectCount(), uCount);
    m_pMap.reset();
    EXPECT_EQ(Effects.GetVfxList().GetSize(), 0u);
}

// A looping effect never ends by itself: the actor's animation firing its
// message loop after loop keeps one such effect per file, not one more per
// pass. Effects that end on their own are left to play out.
TEST_F(TDActorTest, EffectMessageKeepsOneLoopingEffectPerFile)
{
    MakeMap();
    auto pActor = MakePlainActor(m_Template);
    pActor->SetMap(m_pMap.get());
    auto Looping = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Glow.ahsvfx");
    Looping.Get()->SetLoop(true);
    auto Once = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Pop.ahsvfx");
    auto Fire = [&](const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data) {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = TD::CPlayTyxVfxHandler::MessageType;
        Message.m_ParamArray.Add(_Data.Get()->GetName());
        Message.m_ResourceUsed = _Data;
        pActor->OnAnimationMessage(Message);
    };
    for (int i = 0; i < 5; ++i)
        Fire(Looping);
    EXPECT_EQ(m_pMap->GetEffectCount(), 1u);
    Fire(Once);
    Fire(Once);
    Fire(Looping);
    EXPECT_EQ(m_pMap->GetEffectCount(), 3u);
    EXPECT_EQ(m_App.GetVfxManager()->GetVfxList().GetSize(), 3u);
    // The actor keeps no effect: those it started stay with the map.
    pActor.reset();
    EXPECT_EQ(m_pMap->GetEffectCount(), 3u);
    m_pMap.reset();
    EXPECT_EQ(m_App.GetVfxManager()->GetVfxList().GetSize(), 0u);
}

TEST_F(TDActorTest, FlipTwiceRestoresTheSkinAndKeepsThePivotInPlace)
{
    auto pActor = MakePlainActor(m_Template);
    Engine::CJoint* pRoot = pActor->GetSkin()->GetSkeleton()->GetRoot();
    const Maths::CTransformation Before = pRoot->GetLocalTransformation();

    pActor->Flip();
    EXPECT_TRUE(pActor->IsFlipped());
    EXPECT_FLOAT_EQ(pActor->GetPivot().x, 10.0f);
    EXPECT_FLOAT_EQ(pActor->GetPivot().y, 4.0f);
    EXPECT_FLOAT_EQ(pRoot->GetLocalTransformation()[0], -Before[0]);

    pActor->Flip();
    EXPECT_FALSE(pActor->IsFlipped());
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(pRoot->GetLocalTransformation()[i], Before[i]) << i;
}

struct SRectCase
{
    Maths::CRectangle m_Rect;
    bool m_bOverlaps;
};

TEST_F(TDActorTest, FootprintOverlapCountsTouchingEdges)
{
    MakeMap();
    // Pivot (10, 4): collision coordinates are map coordinates minus the
    // position plus the pivot.
    m_Template->SetCollisionData(MakeCollision("Data/Plain.ahscollision", {{CFloat2(-10, -10), CFloat2(20, 30)}}));
    auto pActor = MakePlainActor(m_Template);
    pActor->SetMap(m_pMap.get());
    EXPECT_EQ(pActor->m_iMapSets, 1);
    // The start rectangle (0, 4)-(77, 42.5) cut by the collision rectangle.
    EXPECT_EQ(pActor->GetFootprint().m_Min, CFloat2(0.0f, 4.0f));
    EXPECT_EQ(pActor->GetFootprint().m_Max, CFloat2(20.0f, 30.0f));
    pActor->SetPosition(CFloat2(100.0f, 100.0f));

    // In map coordinates the footprint is (90, 100)-(110, 126).
    const SRectCase aCases[] = {
        {{CFloat2(110, 110), CFloat2(120, 120)}, true},     // touches the right edge
        {{CFloat2(110.5f, 110), CFloat2(120, 120)}, false}, // just beyond it
        {{CFloat2(80, 90), CFloat2(90, 100)}, true},        // touches a corner
        {{CFloat2(80, 126), CFloat2(95, 140)}, true},       // touches the bottom
        {{CFloat2(80, 126.5f), CFloat2(95, 140)}, false},
        {{CFloat2(95, 105), CFloat2(96, 106)}, true},       // inside
        {{CFloat2(0, 0), CFloat2(300, 300)}, true},         // around
    };
    for (const SRectCase& Case : aCases)
        EXPECT_EQ(pActor->OverlapsRect(Case.m_Rect), Case.m_bOverlaps)
            << Case.m_Rect.m_Min.x << "," << Case.m_Rect.m_Min.y;

    // Without collision data nothing overlaps and nothing collides.
    auto Bare = MakeTemplate<TD::CTDActorTemplate>("Data/Bare.ahstemplate", "Plain");
    auto pBare = MakePlainActor(Bare);
    pBare->SetMap(m_pMap.get());
    EXPECT_EQ(pBare->m_iMapSets, 1);
    EXPECT_FALSE(pBare->OverlapsRect({CFloat2(-1e6f, -1e6f), CFloat2(1e6f, 1e6f)}));
    EXPECT_FALSE(pBare->Collides(CFloat2(0.0f, 0.0f)));
    EXPECT_FALSE(pBare->Collides(Maths::CCircle(CFloat2(0.0f, 0.0f), 1e6f)));
    EXPECT_EQ(pBare->GetCollisionBoundingBox().m_Max, CFloat2(0.0f, 0.0f));
}

TEST_F(TDActorTest, CollisionTestsMoveTheShapeIntoTheTemplatesSpace)
{
    m_Template->SetCollisionData(MakeCollision("Data/Plain.ahscollision", {{CFloat2(-10, -10), CFloat2(20, 30)}}));
    auto pActor = MakePlainActor(m_Template);
    pActor->SetPosition(CFloat2(100.0f, 100.0f));
    // (x, y) in the map is (x - 90, y - 96) for the shapes.
    EXPECT_TRUE(pActor->Collides(CFloat2(80.0f, 86.0f)));
    EXPECT_TRUE(pActor->Collides(CFloat2(110.0f, 126.0f)));
    EXPECT_FALSE(pActor->Collides(CFloat2(110.5f, 126.0f)));
    EXPECT_TRUE(pActor->Collides(Maths::CCircle(CFloat2(115.0f, 110.0f), 5.0f)));
    EXPECT_FALSE(pActor->Collides(Maths::CCircle(CFloat2(116.0f, 110.0f), 5.0f)));
    EXPECT_TRUE(pActor->Collides(Maths::CRectangle(CFloat2(110.0f, 60.0f), CFloat2(130.0f, 86.0f))));
    EXPECT_FALSE(pActor->Collides(Maths::CRectangle(CFloat2(110.0f, 60.0f), CFloat2(130.0f, 85.0f))));
}

TEST_F(TDActorTest, AnimationsRestartAndMissingOnesHaveNoLength)
{
    m_Template->AddAnimation("Walk", MakeAnimation("Data/Walk.ahsanimation", 0.75f));
    auto pActor = MakePlainActor(m_Template);
    // A skin playing nothing reports half a second.
    EXPECT_FLOAT_EQ(pActor->GetAnimationLength(), 0.5f);
    EXPECT_FLOAT_EQ(pActor->SetAnimation("Run"), 0.0f);
    EXPECT_EQ(pActor->GetAnimationName(), "Run");
    EXPECT_FLOAT_EQ(pActor->GetAnimationLength(), 0.5f);

    EXPECT_FLOAT_EQ(pActor->SetAnimation("Walk"), 0.75f);
    EXPECT_FLOAT_EQ(pActor->GetAnimationLength(), 0.75f);
    Engine::CAnimationTrack* pTrack = pActor->GetSkin()->GetAnimationTrack();
    ASSERT_NE(pTrack, nullptr);
    pTrack->SetTime(0.5f);
    // The same animation again starts over.
    EXPECT_FLOAT_EQ(pActor->SetAnimation("Walk"), 0.75f);
    EXPECT_FLOAT_EQ(pTrack->GetTime(), 0.0f);
    // A missing one keeps the skin on what it plays.
    EXPECT_FLOAT_EQ(pActor->SetAnimation("Jump"), 0.0f);
    EXPECT_FLOAT_EQ(pActor->GetAnimationLength(), 0.75f);

    // A template without a skin gives an actor that plays and draws nothing.
    auto Bare = MakeTemplate<TD::CTDActorTemplate>("Data/Bare.ahstemplate", "Plain");
    Bare->AddAnimation("Walk", MakeAnimation("Data/Walk.ahsanimation", 0.75f));
    auto pBare = MakePlainActor(Bare);
    EXPECT_EQ(pBare->GetSkin(), nullptr);
    EXPECT_FLOAT_EQ(pBare->SetAnimation("Walk"), 0.75f);
    EXPECT_FLOAT_EQ(pBare->GetAnimationLength(), 0.5f);
    pBare->Flip();
    EXPECT_TRUE(pBare->IsFlipped());
}

// Looping sounds are kept under the name they were asked by: asking again
// while the same sound plays starts nothing, a name that now gives another
// sound replaces the track, StopSound stops it, and a track the player ended
// is started anew. Other sounds play out and are not kept.
TEST_F(TDActorTest, LoopingSoundsAreKeptByNameReplacedAndStopped)
{
    class CMoodyActor : public CPlainActor
    {
    public:
        using CPlainActor::CPlainActor;
        bool m_bAngry = false;

    protected:
        Base::CString TranslateAnimationName(const Base::CString& _strName) const override
        {
            return m_bAngry ? _strName + "Angry" : _strName;
        }
    };
    auto pOwned = std::make_unique<ActorTest::CQuietSoundPlayer>();
    ActorTest::CQuietSoundPlayer& Sounds = *pOwned;
    m_App.SetSoundPlayer(std::move(pOwned));
    for (const auto& [szName, bLoop] : {std::pair{"Hum", true}, std::pair{"HumAngry", true}, std::pair{"Moo", false}})
    {
        auto Sound = Resources().GetNamedResource<Engine::CSound>(szName);
        Sound->SetLoaded();
        m_Template->AddSound(szName, Sound, bLoop);
    }
    using Names = std::vector<std::string>;
    CMoodyActor Actor(m_Template);
    Actor.PlaySound("Hum");
    Actor.PlaySound("Hum");
    Actor.PlaySound("Moo");
    Actor.PlaySound("Moo");
    Actor.PlaySound("Bark");
    EXPECT_EQ(Sounds.m_Asked, (Names{"Hum", "Moo", "Moo"}));
    // Not kept: there is nothing to stop.
    Actor.StopSound("Moo");
    EXPECT_EQ(Sounds.GetPlaying(), (Names{"Hum", "Moo", "Moo"}));

    Actor.m_bAngry = true;
    Actor.PlaySound("Hum");
    EXPECT_EQ(Sounds.GetPlaying(), (Names{"Moo", "Moo", "HumAngry"}));
    Actor.StopSound("Hum");
    Actor.StopSound("Hum");
    EXPECT_EQ(Sounds.GetPlaying(), (Names{"Moo", "Moo"}));

    Actor.PlaySound("Hum");
    Sounds.StopAllSounds();
    Actor.PlaySound("Hum");
    EXPECT_EQ(Sounds.GetPlaying(), (Names{"HumAngry"}));
    EXPECT_EQ(Sounds.m_Asked, (Names{"Hum", "Moo", "Moo", "HumAngry", "HumAngry", "HumAngry"}));
    Actor.StopSound("Hum");
    m_App.SetSoundPlayer(nullptr);
}

TEST_F(TDActorTest, VacuumNeedsAnActiveActorAndLaterCallsOnlyMoveTheTarget)
{
    auto pActor = MakePlainActor(m_Template);
    pActor->Deactivate();
    pActor->Vacuum(CFloat2(5.0f, 5.0f));
    EXPECT_FALSE(pActor->IsVacuumed());
    EXPECT_EQ(pActor->GetCurrentState(), nullptr);
    EXPECT_EQ(pActor->m_iVacuumed, 0);

    pActor->Activate();
    pActor->Vacuum(CFloat2(5.0f, 5.0f));
    EXPECT_TRUE(pActor->IsVacuumed());
    EXPECT_TRUE(pActor->GetCurrentState()->IsTypeOf(TD::CTDActorVacuumedState::GetStaticType()));
    pActor->Vacuum(CFloat2(7.0f, 9.0f));
    EXPECT_EQ(pActor->m_iVacuumed, 1);
    EXPECT_EQ(pActor->GetStateCount(), 1u);
    EXPECT_EQ(pActor->GetVacuumTarget(), CFloat2(7.0f, 9.0f));
}

TEST_F(TDActorTest, VacuumedGlideReachesAMovingTargetAsItsAnimationEnds)
{
    MakeMap();
    m_Template->AddAnimation("BeingVacuumed", MakeAnimation("Data/Sucked.ahsanimation", 1.0f));
    CPlainActor* pActor = m_pMap->AddChildActor(MakePlainActor(m_Template));
    pActor->SetMap(m_pMap.get());
    pActor->SetPosition(CFloat2(0.0f, 0.0f));
    const Base::CHandle<Base::CActor> Handle(pActor);

    auto Target = [](int _iFrame) { return CFloat2(100.0f + 10.0f * _iFrame, 50.0f - 2.0f * _iFrame); };
    pActor->Vacuum(Target(0));
    for (int iFrame = 1; iFrame <= 7; ++iFrame)
    {
        pActor->Vacuum(Target(iFrame));
        m_pMap->Update(0.125f);
        ASSERT_TRUE(Handle.IsAlive());
    }
    // The last step lands on the target as the second's last eighth starts.
    EXPECT_NEAR(pActor->GetPosition().x, Target(7).x, 1e-3f);
    EXPECT_NEAR(pActor->GetPosition().y, Target(7).y, 1e-3f);
    // Its time is up: the actor leaves the field and goes at the next update.
    m_pMap->Update(0.125f);
    EXPECT_TRUE(pActor->IsPendingDestruction());
    EXPECT_EQ(pActor->GetStateCount(), 0u);
    m_pMap->Update(0.125f);
    EXPECT_FALSE(Handle.IsAlive());
}

TEST_F(TDActorTest, VacuumedActorWithoutTimeLeftGoesAtOnce)
{
    MakeMap();
    // No "BeingVacuumed" animation: no time at all.
    auto Bare = MakeTemplate<TD::CTDActorTemplate>("Data/Bare.ahstemplate", "Plain");
    CPlainActor* pFast = m_pMap->AddChildActor(MakePlainActor(Bare));
    pFast->SetMap(m_pMap.get());
    pFast->SetPosition(CFloat2(10.0f, 10.0f));
    // Already on its target with time left.
    m_Template->AddAnimation("BeingVacuumed", MakeAnimation("Data/Sucked.ahsanimation", 1.0f));
    CPlainActor* pThere = m_pMap->AddChildActor(MakePlainActor(m_Template));
    pThere->SetMap(m_pMap.get());
    pThere->SetPosition(CFloat2(20.0f, 20.0f));
    const Base::CHandle<Base::CActor> Fast(pFast);
    const Base::CHandle<Base::CActor> There(pThere);

    pFast->Vacuum(CFloat2(50.0f, 50.0f));
    pThere->Vacuum(CFloat2(20.0f, 20.0f));
    m_pMap->Update(0.125f);
    // The glide's last step is not applied.
    EXPECT_EQ(pFast->GetPosition(), CFloat2(10.0f, 10.0f));
    EXPECT_TRUE(pFast->IsPendingDestruction());
    EXPECT_TRUE(pThere->IsPendingDestruction());
    m_pMap->Update(0.125f);
    EXPECT_FALSE(Fast.IsAlive());
    EXPECT_FALSE(There.IsAlive());
}

// An animation file may say the glide lasts for ages: it lasts no longer
// than the longest wait, and the actor sucked up then goes, rather than
// stand for good where it was caught, doing nothing.
TEST_F(TDActorTest, VacuumedGlideOfAnAgesLongAnimationEndsWithinTheLongestWait)
{
    MakeMap();
    m_Template->AddAnimation("BeingVacuumed", MakeAnimation("Data/SuckedForAges.ahsanimation", 3e38f));
    CPlainActor* pActor = m_pMap->AddChildActor(MakePlainActor(m_Template));
    pActor->SetMap(m_pMap.get());
    pActor->SetPosition(CFloat2(0.0f, 0.0f));
    const Base::CHandle<Base::CActor> Handle(pActor);
    pActor->Vacuum(CFloat2(100.0f, 50.0f));
    for (float fTime = 0.0f; fTime < TD::CTDActorVacuumedState::LongestTimedWait + 1.0f && Handle.IsAlive();
         fTime += 0.25f)
        m_pMap->Update(0.25f);
    EXPECT_FALSE(Handle.IsAlive());
}

// On a level without a script program (or none at all) a script-named
// state has nothing to run: refused and logged, the actor as it was.
TEST_F(TDActorTest, ScriptNamedStateWithoutALevelScriptIsRefused)
{
    MakeMap();
    auto pActor = MakePlainActor(m_Template);
    pActor->SetMap(m_pMap.get());
    TestSupport::CLogRecorder Log;
    for (const char* szOperation : {"ChangeState", "PushState"})
    {
        if (std::string(szOperation) == "PushState")
            pActor->PushState("Walk");
        else
            pActor->ChangeState("Walk");
        EXPECT_EQ(Log.Count(std::string(szOperation) +
                            " refused state \"Walk\": the actor's level has no script program"),
                  1u)
            << szOperation;
    }
    EXPECT_EQ(pActor->GetStateCount(), 0u);
}
} // namespace

namespace
{
// Four indices a quad.
uint32_t IndexCount(const Engine::CRenderTarget& _Target)
{
    uint32_t uCount = 0;
    for (size_t i = 0; i < _Target.GetBatches().GetSize(); ++i)
        uCount += _Target.GetBatches()[i].m_IndexCount;
    return uCount;
}

TEST_F(TDActorTest, CollisionDrawingShowsTheTemplatesRectanglesInTheActorsSpace)
{
    MakeMap();
    Engine::CRecordingRenderer Renderer(Engine::CUInt2(64, 64), Engine::CUInt2(64, 64));
    Renderer.Init();
    Engine::CRenderTarget* pTarget = Renderer.GetDefaultTarget();
    const Maths::CTransformation Before = pTarget->GetTransformation();
    auto Collision = MakeCollision("Data/Two.ahscollision",
                                   {{CFloat2(-10, -10), CFloat2(0, 0)}, {CFloat2(0, 0), CFloat2(10, 10)}});
    auto Creep = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
    Creep->SetCollisionData(Collision);
    auto Tower = MakeTemplate<TD::CTowerTemplate>("Data/Cannon.ahstemplate", "CannonTower");

    // The creep adds its footprint to the two rectangles: three quads.
    TD::CGrunt Grunt(Creep);
    Grunt.SetPosition(CFloat2(50.0f, 60.0f));
    Grunt.DrawCollision(pTarget);
    EXPECT_EQ(IndexCount(*pTarget), 3u * 4u);
    ASSERT_GT(pTarget->GetBatches().GetSize(), 0u);
    EXPECT_EQ(pTarget->GetBatches()[0].m_pMaterial->GetName(), "DefaultMaterial");
    EXPECT_FLOAT_EQ(pTarget->GetBatches()[0].m_BatchTransformation.GetTranslation().x, 50.0f);
    EXPECT_FLOAT_EQ(pTarget->GetBatches()[0].m_BatchTransformation.GetTranslation().y, 60.0f);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(pTarget->GetTransformation()[i], Before[i]);

    // Without collision data nothing is drawn; the transformation is still
    // pushed and popped.
    pTarget->Clear();
    TD::CCannon Cannon(Tower);
    Cannon.SetPosition(CFloat2(5.0f, 5.0f));
    Cannon.DrawCollision(pTarget);
    EXPECT_EQ(IndexCount(*pTarget), 0u);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(pTarget->GetTransformation()[i], Before[i]);
    Tower->SetCollisionData(Collision);
    Cannon.DrawCollision(pTarget);
    EXPECT_EQ(IndexCount(*pTarget), 2u * 4u);
    pTarget->Clear();
    Renderer.Release();
}

// Every kind that flashes calls RenderFlash from its own render, as this one
// does: the flash draws the skin once more, additively, and comes back.
class CFlashingActor : public CPlainActor
{
public:
    using CPlainActor::CPlainActor;
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        ++m_uRenders;
        TD::CTDActor::Render(_pTarget);
        if (GetFlashTime() > 0.0f)
            RenderFlash(_pTarget);
    }
    unsigned m_uRenders = 0;
};

TEST_F(TDActorTest, AFlashDrawsFromTheKindsOwnRenderAndComesBack)
{
    Engine::CRecordingRenderer Renderer(Engine::CUInt2(64, 64), Engine::CUInt2(64, 64));
    Renderer.Init();
    Engine::CRenderTarget* pTarget = Renderer.GetDefaultTarget();
    CFlashingActor Actor(m_Template);
    Actor.Activate();
    ASSERT_NE(Actor.GetSkin(), nullptr);
    Actor.StartFlash();
    Actor.Update(0.05f);
    ASSERT_GT(Actor.GetFlashTime(), 0.0f);
    // Drawing the flash through the kind's render again would never end.
    Actor.Render(pTarget);
    EXPECT_EQ(Actor.m_uRenders, 1u);
    // The skin is back to its plain colour for the next frame.
    EXPECT_EQ(Actor.GetSkin()->GetColor(), colorWhite());
    pTarget->Clear();
    Renderer.Release();
}
} // namespace
