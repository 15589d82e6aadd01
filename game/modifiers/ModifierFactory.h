// Live modifiers are made by name: the data's Type picks a factory from one
// registry, made on first use with the three kinds the game has. The
// registry owns its factories until the program ends.
#pragma once

#include <map>

#include "base/CRC32.h"
#include "base/TypeInfo.h"
#include "engine/resources/ResourceHandle.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"

namespace Game
{
class CModifierFactory
{
    BASE_DECLARE_ROOT_TYPE(CModifierFactory)
public:
    explicit CModifierFactory(const Base::CCRCString& _ModifierType) : m_ModifierType(_ModifierType) {}
    virtual ~CModifierFactory() = default;
    CModifierFactory(const CModifierFactory&) = delete;
    CModifierFactory& operator=(const CModifierFactory&) = delete;

    // The caller owns the new modifier.
    virtual CModifier* CreateModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data) = 0;
    // Null is ignored.
    virtual void DestroyModifier(CModifier* _pModifier);

    const Base::CCRCString& GetModifierType() const { return m_ModifierType; }

private:
    Base::CCRCString m_ModifierType;
};

// The factory of one modifier class under one type name.
template <class Made>
class CModifierFactoryOf : public CModifierFactory
{
public:
    using CModifierFactory::CModifierFactory;
    CModifier* CreateModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data) override
    {
        return new Made(_Data);
    }
};

class CLifeDotFactory final : public CModifierFactoryOf<CLifeDot>
{
    BASE_DECLARE_TYPE(CLifeDotFactory, CModifierFactory)
public:
    CLifeDotFactory() : CModifierFactoryOf("LifeDot") {}
};

class CSpeedDebuffFactory final : public CModifierFactoryOf<CSpeedDebuff>
{
    BASE_DECLARE_TYPE(CSpeedDebuffFactory, CModifierFactory)
public:
    CSpeedDebuffFactory() : CModifierFactoryOf("SpeedDebuff") {}
};

class CSpeedBuffFactory final : public CModifierFactoryOf<CSpeedBuff>
{
    BASE_DECLARE_TYPE(CSpeedBuffFactory, CModifierFactory)
public:
    CSpeedBuffFactory() : CModifierFactoryOf("SpeedBuff") {}
};

class CModifierFactoryManager
{
public:
    // Made on first use with LifeDot, SpeedDebuff and SpeedBuff.
    static CModifierFactoryManager& GetInstance();

    ~CModifierFactoryManager();
    CModifierFactoryManager(const CModifierFactoryManager&) = delete;
    CModifierFactoryManager& operator=(const CModifierFactoryManager&) = delete;

    // Takes ownership. A type already registered is reported, and the new
    // factory replaces the old one, which is destroyed.
    void AddModifierFactory(CModifierFactory* _pModifierFactory);
    // Destroys the factory of the type; false when there is none.
    bool RemoveModifierFactory(const Base::CCRCString& _ModifierType);
    CModifierFactory* FindModifierFactory(const Base::CCRCString& _ModifierType) const;

    // A new modifier of the data's Type. Data without a factory ("Modifier
    // Factory not found") or no data at all is reported and gives null:
    // callers hand the result straight to the target, which skips null.
    CModifier* CreateModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data);

private:
    CModifierFactoryManager();

    std::map<Base::CCRCString, CModifierFactory*> m_Factories;
};
} // namespace Game
