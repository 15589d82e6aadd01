// The skills creep kinds carry. Each lives as long as its creep, is switched
// on when the creep sets out (the teleporter's at once) and is updated only
// while the creep lives. Freeze, riff and shield play the creep's "Skill"
// animation and act on its type-5 message; the vacuum pulls every update;
// the rocket jump and the teleporter are used by their creep's own update.
#pragma once

#include <vector>

#include "base/EventSubscriber.h"
#include "engine/resources/ResourceHandle.h"
#include "game/skills/Skill.h"

namespace Engine
{
class CAnimationMessage;
} // namespace Engine

namespace Game
{
class CModifierData;
} // namespace Game

namespace TD
{
class CCreep;

class CCreepSkill : public Game::CSkill
{
    BASE_DECLARE_TYPE(CCreepSkill, Game::CSkill)
public:
    explicit CCreepSkill(CCreep* _pCreep) : m_pCreep(_pCreep) {}
    CCreep* GetCreep() const { return m_pCreep; }
    // What the states the skill puts its creep in play, before the creep's
    // kind translates them.
    virtual void ListPlayedNames(std::vector<const char*>& /*_Names*/) const {}

protected:
    CCreep* m_pCreep;
};

// Uses itself whenever it is ready.
class CSelfUsedCreepSkill : public CCreepSkill
{
    BASE_DECLARE_TYPE(CSelfUsedCreepSkill, CCreepSkill)
public:
    using CCreepSkill::CCreepSkill;
    bool Update(float _fDeltaTime) override;

protected:
    // Whether a ready skill may be used now.
    virtual bool CanUseNow() const { return true; }
};

// Enters the creep's Skill state and waits for the animation's type-5
// message to act around the creep.
class CAnimatedCreepSkill : public CSelfUsedCreepSkill
{
    BASE_DECLARE_TYPE(CAnimatedCreepSkill, CSelfUsedCreepSkill)
public:
    static constexpr int32_t ActMessageType = 5;

    explicit CAnimatedCreepSkill(CCreep* _pCreep);
    ~CAnimatedCreepSkill() override;
    void ListPlayedNames(std::vector<const char*>& _Names) const override;
    CAnimatedCreepSkill(const CAnimatedCreepSkill&) = delete;
    CAnimatedCreepSkill& operator=(const CAnimatedCreepSkill&) = delete;

    void OnAnimationMessage(const Engine::CAnimationMessage& _Message);
    bool IsWaitingForMessage() const { return m_bSubscribed; }

protected:
    // Only from a walking state: a creep passing a portal, jumping or
    // escaping would lose its way if its state were replaced there; the
    // skill then waits, ready, for the walk to resume.
    bool CanUseNow() const override;
    void OnUsed() override;
    // The effect, at the creep's position.
    virtual void Act() = 0;

private:
    void Unsubscribe();

    Base::CEventMemberSubscriber<CAnimatedCreepSkill, void(const Engine::CAnimationMessage&)> m_MessageSubscriber;
    bool m_bSubscribed = false;
};

// Freezes the active towers within game parameter 45 tiles.
class CFreezeSkill : public CAnimatedCreepSkill
{
    BASE_DECLARE_TYPE(CFreezeSkill, CAnimatedCreepSkill)
public:
    static constexpr uint32_t RadiusParam = 45;
    using CAnimatedCreepSkill::CAnimatedCreepSkill;

protected:
    void Act() override;
};

// Makes the roadies within game parameter 5 tiles go berserk.
class CRiffSkill : public CAnimatedCreepSkill
{
    BASE_DECLARE_TYPE(CRiffSkill, CAnimatedCreepSkill)
public:
    static constexpr uint32_t RadiusParam = 5;
    using CAnimatedCreepSkill::CAnimatedCreepSkill;

protected:
    void Act() override;
};

// Shields the creeps within game parameter 1 tiles, its own creep too.
class CShieldSkill : public CAnimatedCreepSkill
{
    BASE_DECLARE_TYPE(CShieldSkill, CAnimatedCreepSkill)
public:
    static constexpr uint32_t RadiusParam = 1;
    static constexpr uint32_t DurationParam = 2;
    static constexpr const char* ModifierFile = "Data/Modifiers/ShieldSkillModifier.ahsmodifier";

    // Every shield of the game lasts game parameter 2 seconds: the data is
    // shared.
    explicit CShieldSkill(CCreep* _pCreep);
    ~CShieldSkill() override;
    const Engine::CTypedResourceHandle<Game::CModifierData>& GetModifierData() const { return m_ModifierData; }

protected:
    void Act() override;

private:
    Engine::CTypedResourceHandle<Game::CModifierData> m_ModifierData;
};

// Pulls the vacuumable actors within game parameter 28 tiles toward the
// creep, at every update with a cool-down of 0.
class CVacuumSkill : public CSelfUsedCreepSkill
{
    BASE_DECLARE_TYPE(CVacuumSkill, CSelfUsedCreepSkill)
public:
    static constexpr uint32_t RadiusParam = 28;
    using CSelfUsedCreepSkill::CSelfUsedCreepSkill;

protected:
    void OnUsed() override;
};

// To the first tile of the other dummy kind. Without one it is reported and
// the creep walks on.
class CRocketJumpSkill : public CCreepSkill
{
    BASE_DECLARE_TYPE(CRocketJumpSkill, CCreepSkill)
public:
    using CCreepSkill::CCreepSkill;
    // Whether the jump started.
    bool HasJumped() const { return m_bJumped; }
    void ListPlayedNames(std::vector<const char*>& _Names) const override;

protected:
    void OnUsed() override;

private:
    bool m_bJumped = false;
};

// Opens the map's portals through the creep's OpenPortal state.
class CTeleporterSkill : public CCreepSkill
{
    BASE_DECLARE_TYPE(CTeleporterSkill, CCreepSkill)
public:
    using CCreepSkill::CCreepSkill;
    void ListPlayedNames(std::vector<const char*>& _Names) const override;

protected:
    void OnUsed() override;
};
} // namespace TD
