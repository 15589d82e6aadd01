// The creep kinds that own a skill or change a few of the creep's ways:
// they walk and carry as every creep does, except where said here.
#pragma once

#include "td/actors/creeps/Creep.h"

namespace TD
{
class CRocketJumpSkill;
class CTeleporterSkill;

// Whether the creep walks its path in GoToCow or CarryCow: kinds start
// their own moves only from there, never over a portal or a jump.
bool IsCreepWalking(const CCreep& _Creep);

// At death the towers around it are overclocked.
class CClown : public CCreep
{
    BASE_DECLARE_TYPE(CClown, CCreep)
public:
    static constexpr uint32_t RadiusParam = 8;
    using CCreep::CCreep;

protected:
    void OnKilled() override;
};

// Its animation's type-5 message spawns the generated actor, death does not.
class CRedNinja : public CCreep
{
    BASE_DECLARE_TYPE(CRedNinja, CCreep)
public:
    static constexpr int32_t SpawnMessageType = 5;
    using CCreep::CCreep;
    void OnAnimationMessage(const Engine::CAnimationMessage& _Message) override;

protected:
    void OnKilled() override {}
};

// Walks under cover (its animations end with "UnderCover") until a zap
// unmasks it, once: it then walks at game parameter 22 tiles per second
// and is a plain target.
class CIncognito : public CCreep
{
    BASE_DECLARE_TYPE(CIncognito, CCreep)
public:
    static constexpr uint32_t UnmaskedSpeedParam = 22;
    static constexpr float ThreatUnderCover = -5.0f;

    explicit CIncognito(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool IsUnderCover() const { return m_bUnderCover; }
    // A creep's, and the unmasking's Skill, which plays unmasked.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    static Base::CString NameUnderCover(const Base::CString& _strName, bool _bUnderCover);
    // No stun and no difficulty: the speed it walks at.
    float GetBaseSpeed() const override { return m_fSpeedValue; }

protected:
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const override;
    void OnZapped() override;

private:
    float m_fSpeedValue = 0.0f;
    bool m_bUnderCover = true;
};

// A riff makes it berserk, once: new life, a higher speed, and no damage
// pictures from then on.
class CRoadie : public CCreep
{
    BASE_DECLARE_TYPE(CRoadie, CCreep)
public:
    static constexpr uint32_t BerserkLifeParam = 6;
    static constexpr uint32_t BerserkSpeedParam = 7;

    explicit CRoadie(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    // Not when already berserk, nor dead.
    void GoBerserk();
    bool IsBerserk() const { return m_bBerserk; }
    // A creep's, and the riff's Skill, which plays berserk.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    static Base::CString NameBerserk(const Base::CString& _strName, bool _bBerserk);
    float GetBaseSpeed() const override { return IsStunned() ? StunnedSpeed : m_fSpeedValue; }
    bool ShowsDamage() const override { return !m_bBerserk; }

protected:
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const override;

private:
    float m_fSpeedValue = 0.0f;
    bool m_bBerserk = false;
};

// The kinds that keep walking while their skill plays.
class CFreezer : public CCreep
{
    BASE_DECLARE_TYPE(CFreezer, CCreep)
public:
    static constexpr uint32_t CoolDownParam = 44;
    explicit CFreezer(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool CanMoveDuringSkill() const override { return true; }
};

class CMetalGuitarist : public CCreep
{
    BASE_DECLARE_TYPE(CMetalGuitarist, CCreep)
public:
    static constexpr uint32_t CoolDownParam = 4;
    explicit CMetalGuitarist(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool CanMoveDuringSkill() const override { return true; }
};

class CProfessor : public CCreep
{
    BASE_DECLARE_TYPE(CProfessor, CCreep)
public:
    static constexpr uint32_t CoolDownParam = 0;
    explicit CProfessor(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool CanMoveDuringSkill() const override { return true; }
};

class CMaid : public CCreep
{
    BASE_DECLARE_TYPE(CMaid, CCreep)
public:
    explicit CMaid(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
};

// Jumps once: ahead from a start dummy on its entrance path, or back from an
// end dummy while it carries a cow along the waypoints. Then it is unarmed
// (its animations end with "Unarmed").
class CSoldier : public CCreep
{
    BASE_DECLARE_TYPE(CSoldier, CCreep)
public:
    explicit CSoldier(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool Update(float _fDeltaTime) override;
    bool IsUnarmed() const { return m_bUnarmed; }
    static Base::CString NameUnarmed(const Base::CString& _strName, bool _bUnarmed);

protected:
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const override;

private:
    CRocketJumpSkill* m_pRocketJump = nullptr;
    bool m_bUnarmed = false;
};

// Opens the portals when it stands on a portal tile whose portal is shut.
// It tries once per visit of a tile: a portal tile whose portal does not
// open (none stands there) would otherwise hold it for ever, its cool-down
// running out while it plays its opening.
class CTeleporter : public CCreep
{
    BASE_DECLARE_TYPE(CTeleporter, CCreep)
public:
    static constexpr float CoolDown = 1.0f;
    explicit CTeleporter(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    bool Update(float _fDeltaTime) override;

private:
    CTeleporterSkill* m_pTeleporter = nullptr;
    // Row * columns + column of the tile it last opened from; -1 once it
    // has left it.
    int32_t m_iOpenedFrom = -1;
};
} // namespace TD
