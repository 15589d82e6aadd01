/*
 * Checks when a skill can be used and how alterable objects answer type queries. A skill derived
 * for the tests journals its hooks and its used event, so a test can drive Activate, Update,
 * EndCoolDown and Use and then compare the exact sequence. These calls share the elapsed time:
 * Update adds to it, Use sets it back to 0, and a use is refused while the skill is inactive or
 * that time is below the cooldown. The last test sends objects with different interfaces through
 * IsTypeOf and AlterableCast, including a cast that must fail.
 */
#include "game/skills/Skill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "game/skills/Alterable.h"
#include "tests/support/TestSupport.h"

using Game::CSkill;

namespace
{
// Writes each hook and each raise of the used event into one journal, so
// their order shows.
class CJournalSkill : public CSkill
{
public:
    CJournalSkill()
    {
        m_Subscriber.Set(this, &CJournalSkill::OnUsedEvent);
        RegisterToEventUsed(&m_Subscriber);
    }
    // The event keeps a pointer to m_Subscriber, and the base part with the event outlives this
    // class's members. The destructor body runs before the members go, so the pointer is taken out
    // while it is still valid.
    ~CJournalSkill() override { UnregisterFromEventUsed(&m_Subscriber); }

    std::vector<std::string> m_Journal;

protected:
    void OnActivate() override { m_Journal.push_back("activate"); }
    void OnDeactivate() override { m_Journal.push_back("deactivate"); }
    void OnUsed() override { m_Journal.push_back("used"); }

private:
    void OnUsedEvent(CSkill* _pSkill)
    {
        // The event hands over the skill that raised it; a wrong sender would show in the journal
        // as a different line.
        m_Journal.push_back(_pSkill == this ? "event" : "event from another skill");
    }

    Base::CEventMemberSubscriber<CJournalSkill, void(CSkill*)> m_Subscriber;
};
} // namespace

TEST(SkillTest, CooldownsDecideWhetherUpdateReportsReadyAndUseWorks)
{
    // Updates run first (with the skill in its starting activity), then the
    // activity switch, then one Update(0) and one Use.
    const struct
    {
        const char* m_szWhat;
        float m_fCoolDown;
        std::vector<float> m_Updates;
        bool m_bActiveDuringUpdates;
        bool m_bActivateAfter;
        bool m_bEndCoolDown;
        // What Update(0) returns. It agrees with m_bUsed in every row: a skill that reports ready
        // can be used, one that does not refuses.
        bool m_bLastUpdate;
        bool m_bUsed;
        // Read after the attempt to use. A successful use with a cooldown of 2 leaves 0 of 2
        // elapsed, so the skill cools down again; with a cooldown of 0 there is nothing to wait
        // for.
        bool m_bCoolingDownAfter;
    } kCases[] = {
        {"new inactive skill", 0.0f, {}, false, false, false, false, false, false},
        {"new skill switched on is ready", 0.0f, {}, false, true, false, true, true, false},
        {"half the cooldown", 2.0f, {1.0f}, true, true, false, false, false, true},
        {"exactly the cooldown", 2.0f, {2.0f}, true, true, false, true, true, true},
        {"cooldown in two steps", 2.0f, {0.5f, 1.5f}, true, true, false, true, true, true},
        {"waited while inactive", 2.0f, {3.0f}, false, true, false, true, true, true},
        {"inactive past the cooldown stays unused", 2.0f, {3.0f}, false, false, false, false, false, false},
        {"cooldown ended by hand", 1000.0f, {}, true, true, true, true, true, true},
        {"no cooldown is never cooling down", 0.0f, {}, true, true, false, true, true, false},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        CJournalSkill Skill;
        Skill.SetCoolDownTime(Case.m_fCoolDown);
        if (Case.m_bActiveDuringUpdates)
            Skill.Activate();
        for (float fStep : Case.m_Updates)
        {
            const bool bReady = Skill.Update(fStep);
            // The elapsed time is read after the step, so it includes it. It grows for an inactive
            // skill too, but such a skill does not report ready; that is why waiting 3 s while
            // inactive pays off once it is switched on.
            EXPECT_EQ(bReady, Case.m_bActiveDuringUpdates && Skill.GetElapsedTime() >= Case.m_fCoolDown);
        }
        if (Case.m_bActivateAfter)
            Skill.Activate();
        if (Case.m_bEndCoolDown)
            Skill.EndCoolDown();
        EXPECT_EQ(Skill.Update(0.0f), Case.m_bLastUpdate);
        Skill.Use();
        // The journal is empty in the row that never activates the skill, and back() must not be
        // called then. A refused use adds no line, which leaves "activate" as the last one.
        const bool bUsed = !Skill.m_Journal.empty() && Skill.m_Journal.back() == "used";
        EXPECT_EQ(bUsed, Case.m_bUsed);
        if (Case.m_bUsed)
        {
            EXPECT_EQ(Skill.GetElapsedTime(), 0.0f);
        }
        EXPECT_EQ(Skill.IsCoolingDown(), Case.m_bCoolingDownAfter);
    }
}

TEST(SkillTest, HooksRunOnRealChangesAndTheEventComesBeforeOnUsed)
{
    CJournalSkill Skill;
    Skill.Deactivate();
    Skill.Activate();
    Skill.Activate();
    Skill.Use();
    Skill.Use();
    Skill.Deactivate();
    Skill.Deactivate();
    Skill.Use();
    // The cooldown is 0 by default, so both uses while active count. Switching to the state the
    // skill is already in adds nothing, nor does the use after the final Deactivate.
    EXPECT_EQ(Skill.m_Journal, (std::vector<std::string>{"activate", "event", "used", "event", "used", "deactivate"}));
    EXPECT_FALSE(Skill.IsActive());
}

TEST(SkillTest, UsingRestartsTheCooldownAndEndCoolDownSkipsIt)
{
    CJournalSkill Skill;
    Skill.SetCoolDownTime(5.0f);
    EXPECT_EQ(Skill.GetCoolDownTime(), 5.0f);
    Skill.Activate();
    EXPECT_TRUE(Skill.IsCoolingDown());
    Skill.EndCoolDown();
    // EndCoolDown moves the elapsed time one second past the cooldown, 5 + 1 = 6, rather than
    // changing the cooldown itself.
    EXPECT_EQ(Skill.GetElapsedTime(), 6.0f);
    EXPECT_FALSE(Skill.IsCoolingDown());
    Skill.Use();
    EXPECT_TRUE(Skill.IsCoolingDown());
    EXPECT_FALSE(Skill.Update(4.5f));
    // Refused at 4.5 of 5 s, and it must not restart the wait: the next 0.5 s complete the 5 s,
    // where a restart would leave just 0.5.
    Skill.Use();
    EXPECT_TRUE(Skill.Update(0.5f));
    EXPECT_EQ(Skill.m_Journal, (std::vector<std::string>{"activate", "event", "used"}));
}

namespace
{
class CLifeOnly : public Game::IHasAlterableLife
{
    BASE_DECLARE_TYPE(CLifeOnly, Game::IHasAlterableLife)
public:
    float GetValue() const override { return 1.0f; }
    float GetBaseValue() const override { return 2.0f; }
    void SetValue(float) override {}
};

class CLifeAndSpeed : public Game::IHasAlterableLife, public Game::IHasAlterableSpeed
{
    BASE_DECLARE_TYPE2(CLifeAndSpeed, Game::IHasAlterableLife, Game::IHasAlterableSpeed)
public:
    // Both interfaces share these names; the object gives one value for both.
    float GetValue() const override { return 3.0f; }
    float GetBaseValue() const override { return 4.0f; }
    void SetValue(float) override {}
};

// Alterable, but with neither life nor speed: the case in which a cast to the life interface has
// to fail.
class CNeither : public Game::IAlterable
{
    BASE_DECLARE_TYPE(CNeither, Game::IAlterable)
};
} // namespace

TEST(AlterableTest, IdentitiesAndCrossCasts)
{
    CLifeOnly Life;
    CLifeAndSpeed Both;
    CNeither Neither;
    const struct
    {
        const char* m_szWhat;
        Game::IAlterable* m_pObject;
        bool m_bLife;
        bool m_bSpeed;
    } kCases[] = {
        {"life only", &Life, true, false},
        {"life and speed", &Both, true, true},
        {"neither", &Neither, false, false},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        EXPECT_TRUE(Case.m_pObject->IsTypeOf(Game::IAlterable::GetStaticType()));
        EXPECT_EQ(Case.m_pObject->IsTypeOf(Game::IHasAlterableLife::GetStaticType()), Case.m_bLife);
        EXPECT_EQ(Case.m_pObject->IsTypeOf(Game::IHasAlterableSpeed::GetStaticType()), Case.m_bSpeed);
        // Turns a fatal report into an exception, so the bad cast below can be caught and its text
        // checked without ending the test program.
        TestSupport::CFatalThrows Fatal;
        if (Case.m_bLife)
        {
            EXPECT_NE(Game::AlterableCast<Game::IHasAlterableLife>(Case.m_pObject), nullptr);
        }
        else
        {
            try
            {
                Game::AlterableCast<Game::IHasAlterableLife>(Case.m_pObject);
                ADD_FAILURE() << "no fatal bad cast";
            }
            catch (const TestSupport::CFatalThrown& Thrown)
            {
                EXPECT_NE(Thrown.m_strReport.find("Bad cast, object type is not this one"), std::string::npos);
            }
        }
    }
    // The object holds its life and speed parts side by side, so the cast must find the speed
    // part, not merely relabel the address. The comparison with the compiler's own conversion
    // shows that it does.
    Game::IHasAlterableSpeed* pSpeed = Game::AlterableCast<Game::IHasAlterableSpeed>(static_cast<Game::IAlterable*>(&Both));
    ASSERT_EQ(pSpeed, static_cast<Game::IHasAlterableSpeed*>(&Both));
    EXPECT_EQ(pSpeed->GetBaseValue(), 4.0f);
    // A null pointer passes through as null; it is not treated as a bad cast.
    EXPECT_EQ(Game::AlterableCast<Game::IHasAlterableLife>(nullptr), nullptr);
}
