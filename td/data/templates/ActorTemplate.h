// The base of every actor template: the resource a map actor is made from.
// It names the actor class the actor manager builds, with the skin,
// animations, sounds, collision shapes and extra texts and files the actor
// uses. CTDActorFromDeckTemplate adds what the deck needs of the elements the
// player places: texts, price, placement rules and cool-down.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/String.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourcePack.h"

namespace Engine
{
class C2DCollisionData;
class CAnimation;
class CMaterial;
class CSkinData;
class CSound;
} // namespace Engine

namespace Game
{
class CModifierData;
} // namespace Game

namespace TD
{
class CGearTemplate;

class CTDActorTemplate : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTDActorTemplate, Engine::IResource)
public:
    struct CSoundEntry
    {
        Engine::CTypedResourceHandle<Engine::CSound> m_Sound;
        bool m_bLoop = false;
    };
    using CAnimationMap = std::map<Base::CString, Engine::CTypedResourceHandle<Engine::CAnimation>>;
    using CSoundMap = std::map<Base::CString, CSoundEntry>;

    CTDActorTemplate();
    ~CTDActorTemplate() override;

    const Engine::CTypedResourceHandle<Engine::CSkinData>& GetSkin() const { return m_Skin; }
    void SetSkin(const Engine::CTypedResourceHandle<Engine::CSkinData>& _Skin) { m_Skin = _Skin; }
    const Engine::CTypedResourceHandle<Engine::C2DCollisionData>& GetCollisionData() const { return m_CollisionData; }
    void SetCollisionData(const Engine::CTypedResourceHandle<Engine::C2DCollisionData>& _Data)
    {
        m_CollisionData = _Data;
    }
    const Engine::CTypedResourceHandle<CTDActorTemplate>& GetGeneratedActorTemplate() const
    {
        return m_GeneratedActorTemplate;
    }
    void SetGeneratedActorTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template)
    {
        m_GeneratedActorTemplate = _Template;
    }
    // The key under which the actor manager finds the actor's factory.
    const Base::CString& GetClassName() const { return m_strClassName; }
    void SetClassName(const Base::CString& _strClassName) { m_strClassName = _strClassName; }

    // An absent name answers one shared invalid handle and adds no entry.
    const Engine::CTypedResourceHandle<Engine::CAnimation>& GetAnimation(const Base::CString& _strName) const;
    // An absent name leaves *_pLoop as it was.
    const Engine::CTypedResourceHandle<Engine::CSound>& GetSound(const Base::CString& _strName,
                                                                  bool* _pLoop = nullptr) const;
    // Both replace an entry of the same name.
    void AddAnimation(const Base::CString& _strName, const Engine::CTypedResourceHandle<Engine::CAnimation>& _Anim);
    void AddSound(const Base::CString& _strName, const Engine::CTypedResourceHandle<Engine::CSound>& _Sound,
                  bool _bLoop);
    const CAnimationMap& GetAnimations() const { return m_Animations; }
    const CSoundMap& GetSounds() const { return m_Sounds; }

    // Indices into the game's text table, when it was there at load time.
    const std::vector<uint32_t>& GetTextIndices() const { return m_TextIndices; }
    void AddTextIndex(uint32_t _uIndex) { m_TextIndices.push_back(_uIndex); }
    // The texts as read, kept when there was no text table to take them.
    const Engine::CLocalizedTextArray& GetPendingTexts() const { return m_PendingTexts; }
    void SetPendingTexts(const Engine::CLocalizedTextArray& _Texts) { m_PendingTexts = _Texts; }

    const Engine::CTypedResourceHandle<Engine::CResourcePack>& GetAdditionalResource() const
    {
        return m_AdditionalResource;
    }
    void SetAdditionalResource(const Engine::CTypedResourceHandle<Engine::CResourcePack>& _Pack)
    {
        m_AdditionalResource = _Pack;
    }

private:
    std::vector<uint32_t> m_TextIndices;
    Engine::CLocalizedTextArray m_PendingTexts;
    Engine::CTypedResourceHandle<Engine::CResourcePack> m_AdditionalResource;
    CAnimationMap m_Animations;
    CSoundMap m_Sounds;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_Skin;
    Engine::CTypedResourceHandle<Engine::C2DCollisionData> m_CollisionData;
    Base::CString m_strClassName;
    Engine::CTypedResourceHandle<CTDActorTemplate> m_GeneratedActorTemplate;
};

class CTDActorFromDeckTemplate : public CTDActorTemplate
{
    BASE_DECLARE_TYPE(CTDActorFromDeckTemplate, CTDActorTemplate)
public:
    // Takes the game's dismantling gear when a game with its resource paths
    // is running; a template made without one has none.
    CTDActorFromDeckTemplate();
    ~CTDActorFromDeckTemplate() override;

    uint32_t GetCost() const { return m_uCost; }
    void SetCost(uint32_t _uCost) { m_uCost = _uCost; }
    float GetCoolDownDuration() const { return m_fCoolDownDuration; }
    void SetCoolDownDuration(float _fDuration) { m_fCoolDownDuration = _fDuration; }
    bool IsBuiltOnEmptyTile() const { return m_bBuiltOnEmptyTile; }
    void SetBuiltOnEmptyTile(bool _bEmpty) { m_bBuiltOnEmptyTile = _bEmpty; }
    // Tile flag bits: a tile qualifies when it has all of them.
    uint32_t GetCanBeBuiltOn() const { return m_uCanBeBuiltOn; }
    void AddCanBeBuiltOn(uint32_t _uFlags) { m_uCanBeBuiltOn |= _uFlags; }
    uint32_t GetCannotBeBuiltOn() const { return m_uCannotBeBuiltOn; }
    void AddCannotBeBuiltOn(uint32_t _uFlags) { m_uCannotBeBuiltOn |= _uFlags; }
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetDeckPreview() const { return m_DeckPreview; }
    void SetDeckPreview(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Preview) { m_DeckPreview = _Preview; }
    const Engine::CTypedResourceHandle<CGearTemplate>& GetGearTemplate() const { return m_GearTemplate; }
    const std::vector<Engine::CTypedResourceHandle<Game::CModifierData>>& GetModifiersToPlace() const
    {
        return m_ModifiersToPlace;
    }
    // The same resource twice gives two entries.
    void AddModifierToPlace(const Engine::CTypedResourceHandle<Game::CModifierData>& _Modifier)
    {
        m_ModifiersToPlace.push_back(_Modifier);
    }

    // Localizer keys of the deck's tooltip texts; empty gives an empty text.
    Base::CString m_strNameIdentifier;
    Base::CString m_strDescriptionIdentifier;
    Base::CString m_strDamageIdentifier;
    Base::CString m_strRangeIdentifier;
    Base::CString m_strRateIdentifier;
    Base::CString m_strCooldownIdentifier;
    Base::CString m_strCostIdentifier;

private:
    Engine::CTypedResourceHandle<CGearTemplate> m_GearTemplate;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_DeckPreview;
    std::vector<Engine::CTypedResourceHandle<Game::CModifierData>> m_ModifiersToPlace;
    uint32_t m_uCost = 0;
    uint32_t m_uCanBeBuiltOn = 0;
    uint32_t m_uCannotBeBuiltOn = 0;
    float m_fCoolDownDuration = 1.0f;
    bool m_bBuiltOnEmptyTile = true;
};
} // namespace TD
