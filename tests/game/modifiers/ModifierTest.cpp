/*
 * Drives modifiers against a fake target to pin down how much they change a value, how long they
 * run and what happens at their end. Modifier data is filled in by hand rather than read from a
 * file, a factory picked by the data's type name turns it into a modifier, and Update then moves
 * the target's value. The later tests look at the factories themselves: the class each one builds,
 * how a missing or doubled one is reported, and how a target of the wrong kind is refused. The
 * factory manager is one shared instance, so a factory added by a test has to be removed again.
 */
#include "game/modifiers/Modifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/modifiers/ModifierFactory.h"
#include "tests/game/params/GameDataFixture.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using Game::CModifier;
using Game::CModifierData;
using Game::CModifierFactoryManager;

namespace
{
// An actor's two values as modifiers see them. Like a creep, it can restore
// its current values from the base values before its modifiers run.
class CTarget : public Game::IHasAlterableLife, public Game::IHasAlterableSpeed
{
    BASE_DECLARE_TYPE2(CTarget, Game::IHasAlterableLife, Game::IHasAlterableSpeed)
public:
    // Both interfaces name their operations alike; the modifier tests give
    // each kind its own target object, so one value serves for both.
    float GetValue() const override { return m_fValue; }
    float GetBaseValue() const override { return m_fBase; }
    void SetValue(float _fValue) override { m_fValue = _fValue; }

    // Modifiers write this one through SetValue; the base below has no setter, so only a test
    // changes it.
    float m_fValue = 0.0f;
    float m_fBase = 0.0f;
};

// A target with life and no speed, for the cast that a speed modifier must refuse. Its values are
// fixed stubs, because its type alone matters there.
class CLifeOnly : public Game::IHasAlterableLife
{
    BASE_DECLARE_TYPE(CLifeOnly, Game::IHasAlterableLife)
public:
    float GetValue() const override { return 0.0f; }
    float GetBaseValue() const override { return 0.0f; }
    void SetValue(float) override {}
};

// The settings of one modifier. The cases fill it by position, so a field moved or inserted here
// would silently shift their values; the defaults describe a timed ratio of the base value.
struct SData
{
    const char* m_szType;
    float m_fModifier;
    // Seconds. With 0 the modifier never acts, and -1 goes with the permanent cases.
    float m_fDuration;
    // An absolute modifier is an amount per second and is multiplied by the step: 10 over 0.5 s
    // moves the value by 5. A ratio is applied whole at each update, however short: 0.1 of 200
    // takes 20 in a step of 0.1 s.
    bool m_bAbsolute = false;
    // Chooses what a ratio is taken of. With a value of 100 and a base of 200, a ratio of 0.1
    // takes 20 from the base value or 10 from the current one.
    bool m_bOnBaseStat = true;
    bool m_bPermanent = false;
};

class ModifierTest : public GameDataFixture::CGameDataTest
{
protected:
    // Makes the data as a named resource without any file behind it. All six settings are written,
    // so nothing depends on the defaults of the data class.
    CTypedResourceHandle<CModifierData> MakeData(const std::string& _strName, const SData& _Data)
    {
        CTypedResourceHandle<CModifierData> Data = Manager().GetNamedResource<CModifierData>(_strName);
        Data->SetModifierType(_Data.m_szType);
        Data->SetModifier(_Data.m_fModifier);
        Data->SetDuration(_Data.m_fDuration);
        Data->SetAbsolute(_Data.m_bAbsolute);
        Data->SetOnBaseStat(_Data.m_bOnBaseStat);
        Data->SetPermanent(_Data.m_bPermanent);
        return Data;
    }
    // Gives null when the manager finds no factory for the data, which the test of unknown types
    // relies on. A null target leaves the modifier without one.
    std::unique_ptr<CModifier> Create(const CTypedResourceHandle<CModifierData>& _Data, CTarget* _pTarget)
    {
        std::unique_ptr<CModifier> pModifier(CModifierFactoryManager::GetInstance().CreateModifier(_Data));
        // The target goes in as its life side even for speed modifiers, which must find the speed
        // side of the same object from there.
        if (pModifier != nullptr && _pTarget != nullptr)
            pModifier->SetTarget(static_cast<Game::IHasAlterableLife*>(_pTarget));
        return pModifier;
    }
};

// Counts the end of its time, which no kind acts on.
class CCountingLifeDot : public Game::CLifeDot
{
public:
    using Game::CLifeDot::CLifeDot;
    void OnEnd() override { ++m_EndCount; }
    int m_EndCount = 0;
};
} // namespace

TEST_F(ModifierTest, EffectsOverTime)
{
    const struct
    {
        const char* m_szWhat;
        SData m_Data;
        float m_fValue;
        float m_fBase;
        // Steps and values run in parallel: the value at an index is expected after the step at
        // that index, so both lists need the same length.
        std::vector<float> m_Steps;
        std::vector<float> m_Values;
        float m_fRemaining;
        bool m_bAlive;
    } kCases[] = {
        {"absolute life dot, 10 a second for 2 s", {"LifeDot", 10.0f, 2.0f, true}, 100.0f, 100.0f,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {95.0f, 90.0f, 85.0f, 80.0f, 80.0f}, -1.0f, false},
        {"a step longer than the duration still applies whole", {"LifeDot", 10.0f, 1.0f, true}, 100.0f, 100.0f,
         {1.5f, 1.0f}, {85.0f, 85.0f}, -1.0f, false},
        {"permanent with the default duration", {"LifeDot", 10.0f, -1.0f, true, true, true}, 100.0f, 100.0f,
         {0.5f, 0.5f, 2.0f}, {95.0f, 90.0f, 70.0f}, -1.0f, true},
        {"no duration never runs", {"LifeDot", 10.0f, 0.0f, true}, 100.0f, 100.0f, {0.5f}, {100.0f}, 0.0f, false},
        {"life ratio of the base value", {"LifeDot", 0.1f, 5.0f}, 100.0f, 200.0f, {0.1f, 0.1f}, {80.0f, 60.0f},
         4.8f, true},
        {"life ratio of the current value", {"LifeDot", 0.1f, 5.0f, false, false}, 100.0f, 200.0f, {0.1f, 0.1f},
         {90.0f, 81.0f}, 4.8f, true},
        {"speed buff ratio of the current value", {"SpeedBuff", 0.5f, 5.0f, false, false}, 10.0f, 4.0f, {0.1f},
         {15.0f}, 4.9f, true},
        {"speed buff ratio of the base value", {"SpeedBuff", 0.5f, 5.0f}, 10.0f, 4.0f, {0.1f}, {12.0f}, 4.9f, true},
        {"speed debuff ratio of the base value", {"SpeedDebuff", 0.3f, 5.0f}, 10.0f, 10.0f, {0.1f}, {7.0f}, 4.9f,
         true},
        {"absolute speed debuff", {"SpeedDebuff", 2.0f, 5.0f, true}, 10.0f, 10.0f, {0.25f, 0.25f}, {9.5f, 9.0f},
         4.5f, true},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        CTarget Target;
        Target.m_fValue = Case.m_fValue;
        Target.m_fBase = Case.m_fBase;
        std::unique_ptr<CModifier> pModifier = Create(MakeData(Case.m_szWhat, Case.m_Data), &Target);
        ASSERT_NE(pModifier, nullptr);
        // Before the first update the remaining time is the data's duration untouched, so an exact
        // comparison holds.
        EXPECT_EQ(pModifier->GetRemainingTime(), Case.m_Data.m_fDuration);
        for (size_t i = 0; i < Case.m_Steps.size(); ++i)
        {
            // The target is not restored between steps, so changes pile up: 0.1 of the current
            // value takes 100 to 90 and then to 81.
            pModifier->Update(Case.m_Steps[i]);
            EXPECT_NEAR(Target.m_fValue, Case.m_Values[i], 1e-4f) << "after step " << i;
        }
        // A timed modifier that has run out shows -1, and so does a permanent one that still runs.
        // The remaining time alone cannot tell them apart, which is why IsAlive is checked as
        // well.
        EXPECT_NEAR(pModifier->GetRemainingTime(), Case.m_fRemaining, 1e-5f);
        EXPECT_EQ(pModifier->IsAlive(), Case.m_bAlive);
        EXPECT_EQ(pModifier->GetName(), Case.m_szWhat);
    }
}

TEST_F(ModifierTest, TheEndComesOnceForATimedModifierAndOnEveryUpdateForAPermanentOne)
{
    CTarget Target;
    Target.m_fValue = 100.0f;
    // Built directly and not through the factory, which would make a plain life dot without the
    // counter.
    CCountingLifeDot Timed(MakeData("Timed", {"LifeDot", 10.0f, 2.0f, true}));
    CCountingLifeDot Permanent(MakeData("Permanent", {"LifeDot", 1.0f, -1.0f, true, true, true}));
    Timed.SetTarget(static_cast<Game::IHasAlterableLife*>(&Target));
    Permanent.SetTarget(static_cast<Game::IHasAlterableLife*>(&Target));
    // Six steps of 0.5 s make 3 s. Timed is used up after four of them, having taken 20, and
    // ignores the other two; Permanent takes 0.5 in each of the six, 3 in all.
    for (int i = 0; i < 6; ++i)
    {
        Timed.Update(0.5f);
        Permanent.Update(0.5f);
    }
    EXPECT_EQ(Timed.m_EndCount, 1);
    EXPECT_EQ(Permanent.m_EndCount, 6);
    EXPECT_FLOAT_EQ(Target.m_fValue, 100.0f - 20.0f - 3.0f);
}

TEST_F(ModifierTest, RestartBringsBackTheFullDuration)
{
    CTarget Target;
    Target.m_fValue = 100.0f;
    std::unique_ptr<CModifier> pModifier = Create(MakeData("Burn", {"LifeDot", 10.0f, 1.0f, true}), &Target);
    pModifier->Update(0.75f);
    // Restarted while still running: the 0.25 s left are dropped and not added to the new second.
    pModifier->Restart();
    EXPECT_EQ(pModifier->GetRemainingTime(), 1.0f);
    pModifier->Update(1.0f);
    EXPECT_FALSE(pModifier->IsAlive());
    // Restarted after its end: the modifier comes back to life and acts again. The three stretches
    // take 7.5, 10 and 5, which leaves 77.5.
    pModifier->Restart();
    EXPECT_TRUE(pModifier->IsAlive());
    pModifier->Update(0.5f);
    EXPECT_FLOAT_EQ(Target.m_fValue, 100.0f - 7.5f - 10.0f - 5.0f);
}

TEST_F(ModifierTest, TwoSlowDownsOnARestoredSpeedLeaveFortyPercent)
{
    CTarget Creep;
    Creep.m_fBase = 10.0f;
    std::unique_ptr<CModifier> pIce = Create(MakeData("Ice", {"SpeedDebuff", 0.3f, 3.0f}), &Creep);
    std::unique_ptr<CModifier> pGlue = Create(MakeData("Glue", {"SpeedDebuff", 0.3f, 3.0f}), &Creep);
    for (int i = 0; i < 3; ++i)
    {
        // Without this restore the second round would start from 4 instead of 10. Each slow-down
        // takes 0.3 of the base, 3, so the two add up: 10, 7, 4. Taken from the current value they
        // would leave 4.9.
        Creep.m_fValue = Creep.m_fBase;
        pIce->Update(0.5f);
        pGlue->Update(0.5f);
        EXPECT_FLOAT_EQ(Creep.m_fValue, 4.0f);
    }
}

TEST_F(ModifierTest, ClassesAndFactories)
{
    const struct
    {
        const char* m_szType;
        Base::CTypeID m_Class;
        std::vector<Base::CTypeID> m_Bases;
        std::vector<Base::CTypeID> m_NotBases;
    } kCases[] = {
        {"LifeDot", Game::CLifeDot::GetStaticType(),
         {Game::CDot::GetStaticType(), Game::CDebuff::GetStaticType(), CModifier::GetStaticType(),
          Base::IUncopyable::GetStaticType()},
         {Game::CBuff::GetStaticType(), Game::CSpeedDebuff::GetStaticType()}},
        {"SpeedDebuff", Game::CSpeedDebuff::GetStaticType(),
         {Game::CDebuff::GetStaticType(), CModifier::GetStaticType()},
         {Game::CDot::GetStaticType(), Game::CBuff::GetStaticType()}},
        {"SpeedBuff", Game::CSpeedBuff::GetStaticType(),
         {Game::CBuff::GetStaticType(), CModifier::GetStaticType()},
         {Game::CDebuff::GetStaticType(), Game::CDot::GetStaticType()}},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szType);
        Game::CModifierFactory* pFactory =
            CModifierFactoryManager::GetInstance().FindModifierFactory(Base::CCRCString(Case.m_szType));
        ASSERT_NE(pFactory, nullptr);
        EXPECT_EQ(pFactory->GetModifierType(), Base::CCRCString(Case.m_szType));
        // The factory hands out a raw pointer, which goes back to the same factory below.
        CModifier* pModifier = pFactory->CreateModifier(MakeData(Case.m_szType, {Case.m_szType, 1.0f, 1.0f}));
        ASSERT_NE(pModifier, nullptr);
        EXPECT_EQ(pModifier->GetType(), Case.m_Class);
        // The loop variable hides the namespace Base inside the body, so no Base:: name can be
        // used there.
        for (Base::CTypeID Base : Case.m_Bases)
            EXPECT_TRUE(pModifier->IsTypeOf(Base));
        for (Base::CTypeID Other : Case.m_NotBases)
            EXPECT_FALSE(pModifier->IsTypeOf(Other));
        pFactory->DestroyModifier(pModifier);
        // A null modifier is accepted and ignored.
        pFactory->DestroyModifier(nullptr);
    }
}

TEST_F(ModifierTest, DataWithoutFactoryIsReportedAndGivesNoModifier)
{
    // "lifedot" differs from a known type by letter case alone, so the lookup has to tell cases
    // apart.
    for (const char* szType : {"", "lifedot", "Poison"})
    {
        SCOPED_TRACE(szType);
        // A new recorder for each type, so that the reports of one cannot satisfy the checks of
        // the next.
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Create(MakeData(std::string("Unknown") + szType, {szType, 1.0f, 1.0f}), nullptr), nullptr);
        EXPECT_TRUE(Reports.Contains("oIter != m_Factories.End()"));
        EXPECT_TRUE(Reports.Contains("Modifier Factory not found"));
    }
    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(CModifierFactoryManager::GetInstance().CreateModifier(CTypedResourceHandle<CModifierData>()), nullptr);
    // Empty data is stopped with a single report, unlike an unknown type, which gives the two
    // checked above.
    EXPECT_EQ(Reports.GetCount(), 1u);
}

TEST_F(ModifierTest, ASecondFactoryOfATypeIsReportedAndReplacesTheFirst)
{
    class CTestFactory : public Game::CModifierFactoryOf<Game::CSpeedBuff>
    {
    public:
        CTestFactory() : CModifierFactoryOf("TestOnlyType") {}
    };
    CModifierFactoryManager& Registry = CModifierFactoryManager::GetInstance();
    TestSupport::CAssertionRecorder Reports;
    // The registry is handed the new factory, and nothing in this test deletes it.
    Registry.AddModifierFactory(new CTestFactory());
    EXPECT_EQ(Reports.GetCount(), 0u);
    auto* pSecond = new CTestFactory();
    Registry.AddModifierFactory(pSecond);
    EXPECT_TRUE(Reports.Contains("A factory already exist for this type"));
    EXPECT_EQ(Registry.FindModifierFactory("TestOnlyType"), pSecond);
    EXPECT_TRUE(Registry.RemoveModifierFactory("TestOnlyType"));
    // The second removal finds nothing: the replaced factory does not come back, and the shared
    // registry is left without the test type.
    EXPECT_FALSE(Registry.RemoveModifierFactory("TestOnlyType"));
}

TEST_F(ModifierTest, TargetsAreCheckedWhenHandedOver)
{
    CTarget Target;
    Target.m_fValue = 10.0f;
    std::unique_ptr<CModifier> pBuff = Create(MakeData("Haste", {"SpeedBuff", 1.0f, 5.0f, true}), &Target);
    // Cleared, the modifier runs on without touching anything.
    pBuff->SetTarget(nullptr);
    pBuff->Update(1.0f);
    EXPECT_EQ(Target.m_fValue, 10.0f);
    EXPECT_EQ(pBuff->GetTargetValue(), 0.0f);

    CLifeOnly Tower;
    // From here a fatal error arrives as an exception that the test can catch.
    TestSupport::CFatalThrows Fatal;
    try
    {
        // The cast is checked at the hand-over itself, with no Update needed to bring the error
        // out.
        pBuff->SetTarget(&Tower);
        ADD_FAILURE() << "no fatal bad cast";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("Bad cast, object type is not this one"), std::string::npos);
    }
}
