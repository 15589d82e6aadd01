// The template of each family of actors, with the tuning values its files
// add to the common and deck parts, and the two templates that are resources
// of their own (the tower projectile and the zapper). Distances and speeds are
// held in pixels (one tile is kPixelsPerTile pixels), times in seconds.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/FileName.h"
#include "base/String.h"
#include "base/maths/Vector2.h"
#include "td/data/templates/ActorTemplate.h"

namespace Engine
{
class CTrailData;
class CVfxData;
} // namespace Engine

namespace TD
{
// Template files give distances in tiles; the game works in pixels.
constexpr float kPixelsPerTile = 77.0f;

class CTowerProjectileTemplate;

// The two reaches are in different units: a range of 2 means two tiles, or 154 pixels at 77 a
// tile, while a damage range of 2 is only 2 pixels.
class CTowerParams
{
    BASE_DECLARE_ROOT_TYPE(CTowerParams)
public:
    virtual ~CTowerParams() = default;
    // Every field takes part, so one added to the class must be added here too, or two sets that
    // differ in it alone would compare equal. The floats are compared exactly: delays of 5.0 and
    // 5.001 differ, and a NaN makes a set unequal even to itself.
    bool operator==(const CTowerParams& _Other) const
    {
        return m_iImpactPower == _Other.m_iImpactPower && m_iAOEPower == _Other.m_iAOEPower &&
               m_uRange == _Other.m_uRange && m_fOverclockDuration == _Other.m_fOverclockDuration &&
               m_fDownDuration == _Other.m_fDownDuration && m_fDamageRange == _Other.m_fDamageRange &&
               m_fShootingDelay == _Other.m_fShootingDelay;
    }

    int32_t m_iImpactPower = 1;
    int32_t m_iAOEPower = 1;
    // In tiles, not pixels: the tower counts the tiles around it.
    uint32_t m_uRange = 1;
    float m_fOverclockDuration = 1.0f;
    float m_fDownDuration = 10.0f;
    // Pixels: the radius of the impact area.
    float m_fDamageRange = 0.0f;
    float m_fShootingDelay = 5.0f;
};

// The two handles differ in what they accept. The generated object is typed on the common actor
// template, so it can name a creep, cow, gear or obstacle template alike; the fired object can
// only be a projectile.
class CTowerTemplate : public CTDActorFromDeckTemplate
{
    BASE_DECLARE_TYPE(CTowerTemplate, CTDActorFromDeckTemplate)
public:
    CTowerTemplate();
    ~CTowerTemplate() override;

    const CTowerParams& GetParams() const { return m_Params; }
    // Replaces the whole set. To change one value, copy what GetParams returns, edit the copy and
    // set it back. Fields of a class derived from CTowerParams are cut off by this copy.
    void SetParams(const CTowerParams& _Params) { m_Params = _Params; }
    const Engine::CTypedResourceHandle<CTDActorTemplate>& GetGeneratedObjectTemplate() const
    {
        return m_GeneratedObjectTemplate;
    }
    void SetGeneratedObjectTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template)
    {
        m_GeneratedObjectTemplate = _Template;
    }
    // Invalid: the tower hits its target at once instead of firing.
    const Engine::CTypedResourceHandle<CTowerProjectileTemplate>& GetFiredObjectTemplate() const
    {
        return m_FiredObjectTemplate;
    }
    void SetFiredObjectTemplate(const Engine::CTypedResourceHandle<CTowerProjectileTemplate>& _Template);

private:
    CTowerParams m_Params;
    Engine::CTypedResourceHandle<CTDActorTemplate> m_GeneratedObjectTemplate;
    Engine::CTypedResourceHandle<CTowerProjectileTemplate> m_FiredObjectTemplate;
};

// Not an actor template: it derives from the resource base directly, so it has none of the common
// actor values and states its own material, size, speed and life time.
class CTowerProjectileTemplate : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTowerProjectileTemplate, Engine::IResource)
public:
    CTowerProjectileTemplate();
    ~CTowerProjectileTemplate() override;

    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetMaterial() const { return m_Material; }
    void SetMaterial(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material) { m_Material = _Material; }
    // Pixels per second.
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float _fSpeed) { m_fSpeed = _fSpeed; }
    float GetMaxLifeTime() const { return m_fMaxLifeTime; }
    // Together with the speed this bounds the flight: 385 pixels per second for 2 seconds is at
    // most 770 pixels, or 10 tiles.
    void SetMaxLifeTime(float _fTime) { m_fMaxLifeTime = _fTime; }
    const CFloat2& GetSize() const { return m_Size; }
    void SetSize(const CFloat2& _Size) { m_Size = _Size; }

    Engine::CTypedResourceHandle<Engine::CVfxData> m_VfxOnImpact;

private:
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Material;
    CFloat2 m_Size{1.0f, 1.0f};
    float m_fSpeed = 1.0f;
    float m_fMaxLifeTime = 1.0f;
};

class CCreepTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CCreepTemplate, CTDActorTemplate)
public:
    // Set as one block through SetValues, so a caller that changes one number must start from a
    // copy of GetValues, or the other two take whatever its own block holds. The defaults are
    // speed 0, 1 hit point and a threat of 1.
    struct CValues
    {
        // Pixels per second.
        float m_fSpeed = 0.0f;
        float m_fHitPoints = 1.0f;
        float m_fThreat = 1.0f;
    };

    CCreepTemplate();
    ~CCreepTemplate() override;

    const CValues& GetValues() const { return m_Values; }
    void SetValues(const CValues& _Values) { m_Values = _Values; }
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetPreview() const { return m_Preview; }
    void SetPreview(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Preview) { m_Preview = _Preview; }
    // Later entries are drawn for larger losses of life.
    void AddDamage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material) { m_Damages.push_back(_Material); }
    uint32_t GetDamageCount() const { return static_cast<uint32_t>(m_Damages.size()); }
    // Valid indices run from 0 to GetDamageCount() - 1. The result may refer into the list itself,
    // so copy the handle if pictures are added or removed while it is in use: a growing vector
    // moves its elements.
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetDamage(uint32_t _uIndex) const;
    // An index past the list is reported ("_index < size") and changes
    // nothing; removing shifts the later pictures down.
    void SetDamage(uint32_t _uIndex, const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material);
    // With pictures A, B and C, removing index 1 leaves A at 0 and C at 1. To remove several, go
    // from the highest index down, or the later indices will name the wrong pictures.
    void RemoveDamage(uint32_t _uIndex);

    Base::CString m_strNameIdentifier;
    Base::CString m_strDescriptionIdentifier;
    Base::CString m_strResistanceIdentifier;
    Base::CString m_strSpeedIdentifier;
    Base::CString m_strObjectiveRocketJumpAnim;
    // Shown among the aliens of the level's preview at the ship.
    bool m_bAppearsInPreview = true;

private:
    CValues m_Values;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Preview;
    std::vector<Engine::CTypedResourceHandle<Engine::CMaterial>> m_Damages;
};

class CCowTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CCowTemplate, CTDActorTemplate)
public:
    // Pixels per second.
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float _fSpeed) { m_fSpeed = _fSpeed; }

private:
    float m_fSpeed = 0.0f;
};

// By default a gear is worth 1, lasts 1 second, can be grabbed within 77 pixels (one tile) and
// gives no alert, since its alert time is negative.
class CGearParams
{
    BASE_DECLARE_ROOT_TYPE(CGearParams)
public:
    virtual ~CGearParams() = default;

    uint32_t m_uGearValue = 1;
    float m_fLifeTime = 1.0f;
    // Pixels.
    float m_fGrabRange = kPixelsPerTile;
    // Negative: the gear gives no alert before it decays.
    float m_fAlertTime = -1.0f;
};

class CGearTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CGearTemplate, CTDActorTemplate)
public:
    const CGearParams& GetParams() const { return m_Params; }
    void SetParams(const CGearParams& _Params) { m_Params = _Params; }

private:
    CGearParams m_Params;
};

// Adds no value of its own. The type alone tells a deck object from a tower, the other template
// here that builds on the deck part.
class CDeckObjectTemplate : public CTDActorFromDeckTemplate
{
    BASE_DECLARE_TYPE(CDeckObjectTemplate, CTDActorFromDeckTemplate)
};

// Two separate settings say what can destroy the obstacle: the zapper flag, off by default, and
// the file name of a deck-object template. Neither implies the other.
class CObstacleTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CObstacleTemplate, CTDActorTemplate)
public:
    bool IsDestroyedByZapper() const { return m_bDestroyedByZapper; }
    void SetDestroyedByZapper(bool _bDestroyed) { m_bDestroyedByZapper = _bDestroyed; }
    float GetDestructionTime() const { return m_fDestructionTime; }
    void SetDestructionTime(float _fTime) { m_fDestructionTime = _fTime; }
    // The deck-object template whose actors can destroy the obstacle: a name
    // compared with theirs, never loaded from here.
    const Base::CFileName& GetDestructingObject() const { return m_DestructingObject; }
    void SetDestructingObject(const Base::CFileName& _FileName) { m_DestructingObject = _FileName; }

private:
    bool m_bDestroyedByZapper = false;
    float m_fDestructionTime = 0.0f;
    Base::CFileName m_DestructingObject;
};

// An obstacle that also holds a schedule of squads and keeps the destruction settings it inherits.
// The total is squad count times aliens per squad: 10 by default, or 30 with 3 per squad, where
// two gaps of 0.5 seconds put 1 second between a squad's first alien and its last.
class CGraveTemplate : public CObstacleTemplate
{
    BASE_DECLARE_TYPE(CGraveTemplate, CObstacleTemplate)
public:
    CGraveTemplate();
    ~CGraveTemplate() override;

    float m_fTimeBeforeFirstSquad = 0.0f;
    float m_fTimeBetween2Aliens = 0.5f;
    float m_fTimeBetween2Squads = 2.0f;
    uint32_t m_uSquadCount = 10;
    uint32_t m_uAlienPerSquad = 1;
    Engine::CTypedResourceHandle<CCreepTemplate> m_AlienTemplate;
};

class CBarneyTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CBarneyTemplate, CTDActorTemplate)
public:
    CBarneyTemplate();
    ~CBarneyTemplate() override;

    const Engine::CTypedResourceHandle<CGearTemplate>& GetGearTemplate() const { return m_GeneratedCog; }
    void SetGearTemplate(const Engine::CTypedResourceHandle<CGearTemplate>& _Template) { m_GeneratedCog = _Template; }
    // Returns a reference, so what the caller holds follows a later SetGenerationDelay and must
    // not outlive the template. Copy it to keep the value.
    const float& GetGenerationDelay() const { return m_fGenerationDelay; }
    void SetGenerationDelay(float _fDelay) { m_fGenerationDelay = _fDelay; }
    const uint32_t& GetCogLimit() const { return m_uCogLimit; }
    void SetCogLimit(uint32_t _uLimit) { m_uCogLimit = _uLimit; }

private:
    Engine::CTypedResourceHandle<CGearTemplate> m_GeneratedCog;
    float m_fGenerationDelay = 0.0f;
    uint32_t m_uCogLimit = 0;
};

// The handle is typed on the deck part, the base of both CTowerTemplate and CDeckObjectTemplate,
// so a crate can hold either.
class CCrateTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CCrateTemplate, CTDActorTemplate)
public:
    CCrateTemplate();
    ~CCrateTemplate() override;

    // The deck element the crate holds.
    Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> m_ObjectTemplate;
};

class CZapperTemplate : public Engine::IResource
{
    BASE_DECLARE_TYPE(CZapperTemplate, Engine::IResource)
public:
    using CAnimationMap = std::map<Base::CString, Engine::CTypedResourceHandle<Engine::CAnimation>>;
    using CSoundMap = std::map<Base::CString, Engine::CTypedResourceHandle<Engine::CSound>>;
    using CVfxMap = std::map<Base::CString, Engine::CTypedResourceHandle<Engine::CVfxData>>;

    CZapperTemplate();
    ~CZapperTemplate() override;

    // The cursor's skin while the zapper is held.
    const Engine::CTypedResourceHandle<Engine::CSkinData>& GetSkin() const { return m_Skin; }
    void SetSkin(const Engine::CTypedResourceHandle<Engine::CSkinData>& _Skin) { m_Skin = _Skin; }
    const CAnimationMap& GetAnimations() const { return m_Animations; }
    // An absent name answers one shared invalid handle.
    const Engine::CTypedResourceHandle<Engine::CAnimation>& GetAnimation(const Base::CString& _strName) const;
    void SetAnimation(const Base::CString& _strName, const Engine::CTypedResourceHandle<Engine::CAnimation>& _Anim);
    void AddAnimation(const Base::CString& _strName, const Engine::CTypedResourceHandle<Engine::CAnimation>& _Anim)
    {
        SetAnimation(_strName, _Anim);
    }
    // Does nothing for an absent name. A reference to the removed handle is dead afterwards, while
    // those to other entries stay good, as std::map does not move its elements.
    void RemoveAnimation(const Base::CString& _strName) { m_Animations.erase(_strName); }
    const Engine::CTypedResourceHandle<Engine::CSound>& GetSound(const Base::CString& _strName) const;
    const Engine::CTypedResourceHandle<Engine::CVfxData>& GetVfx(const Base::CString& _strName) const;

    float m_fGUICoolDownTime = 0.0f;
    float m_fHandCoolDownTime = 0.0f;
    float m_fOverheatTime = 1.0f;
    float m_fDownTime = 0.0f;
    float m_fDPS = 1.0f;
    CSoundMap m_Sounds;
    CVfxMap m_Vfx;
    Engine::CTypedResourceHandle<Engine::CTrailData> m_Trail;

private:
    CAnimationMap m_Animations;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_Skin;
};
} // namespace TD
