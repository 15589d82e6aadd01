// Objects that offer their values to modifiers, for the tests of skills and
// modifiers: one with a life only, one with a life and a speed.
#pragma once

#include "game/skills/Alterable.h"

namespace AlterableTargets
{
class CLifeOnly : public Game::IHasAlterableLife
{
    BASE_DECLARE_TYPE(CLifeOnly, Game::IHasAlterableLife)
public:
    float GetValue() const override { return m_fValue; }
    float GetBaseValue() const override { return m_fBase; }
    void SetValue(float _fValue) override { m_fValue = _fValue; }

    float m_fValue = 0.0f;
    float m_fBase = 0.0f;
};

// Both interfaces name their operations alike, so the object gives one value
// for both; the tests give each modifier kind a target object of its own.
class CLifeAndSpeed : public Game::IHasAlterableLife, public Game::IHasAlterableSpeed
{
    BASE_DECLARE_TYPE2(CLifeAndSpeed, Game::IHasAlterableLife, Game::IHasAlterableSpeed)
public:
    float GetValue() const override { return m_fValue; }
    float GetBaseValue() const override { return m_fBase; }
    void SetValue(float _fValue) override { m_fValue = _fValue; }

    // As handed over by an owner: once, as its alterable.
    Game::IAlterable* AsAlterable() { return static_cast<Game::IHasAlterableLife*>(this); }

    float m_fValue = 0.0f;
    float m_fBase = 0.0f;
};
} // namespace AlterableTargets
