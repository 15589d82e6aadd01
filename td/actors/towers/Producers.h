// Towers that make objects instead of shooting: the bomb dispenser puts a
// crate on its tile for the player to take, the generator drops cogs. Their
// Idle never finds a creep but they always "have a target", so they go to
// Fire whenever the delay has passed; the object itself comes from a DoEvent
// message of the Fire animation.
#pragma once

#include "base/Handle.h"
#include "td/actors/objects/Crate.h"
#include "td/actors/towers/Tower.h"

namespace TD
{
class CBombDispenser : public CTower, public ICrateDispenser
{
    BASE_DECLARE_TYPE(CBombDispenser, CTower)
public:
    using CTower::CTower;
    ~CBombDispenser() override;

    CCreep* FindTarget(uint32_t /*_uRange*/) const override { return nullptr; }
    // Never while a crate waits to be taken.
    bool IsReadyToShoot() const override;
    bool HasTarget() const override { return true; }

    // The crate was used up or destroyed: the next one comes a full delay
    // from now.
    void ReleaseCrate(CCrate* _pCrate) override;
    CCrate* GetHeldCrate() const { return m_HeldCrate.Get(); }

protected:
    // The first crate comes a full delay after the dispenser is placed.
    void OnActivate() override;
    void OnAnimationMessage(const Engine::CAnimationMessage& _Message) override;
    // A crate still waiting goes with the dispenser.
    void OnRemovedFromLevel() override;

private:
    // A handle: the field may free the crate first.
    Base::CHandle<CCrate> m_HeldCrate;
};

class CGenerator : public CTower
{
    BASE_DECLARE_TYPE(CGenerator, CTower)
public:
    // The templates' class name its factory is registered under.
    static constexpr const char* ClassName = "Generator";

    // Counted among the generators in existence, previews included; the
    // first cogs come a full delay after the generator is placed.
    explicit CGenerator(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template);
    ~CGenerator() override;

    CCreep* FindTarget(uint32_t /*_uRange*/) const override { return nullptr; }
    // The delay, stretched by the multiplier for the number of generators.
    bool IsReadyToShoot() const override;
    bool HasTarget() const override { return true; }
    bool IsGenerator() const override { return true; }

    // Game parameter 38, 39 or 40 as the count passes parameters 36 and 37.
    static float GetDelayMultiplier();
    static int GetCount() { return s_iCount; }
    // Whether the template makes a generator (null makes nothing).
    static bool IsGeneratorTemplate(const CTDActorTemplate* _pTemplate);

protected:
    void OnAnimationMessage(const Engine::CAnimationMessage& _Message) override;

private:
    static int s_iCount;
};
} // namespace TD
