// The parameters of a modifier ("ahsmodifier" files): which factory makes
// the live effect, how long it runs, by how much and on what it acts. Many
// live modifiers share one data resource; they are told apart by its name.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/resources/Resource.h"

namespace Game
{
class CModifierData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CModifierData, Engine::IResource)
public:
    // The factory's name: "LifeDot", "SpeedDebuff" or "SpeedBuff".
    const Base::CString& GetModifierType() const { return m_strType; }
    void SetModifierType(const Base::CString& _strType) { m_strType = _strType; }
    // Lets target code recognise kinds of effects.
    uint32_t GetSubtype() const { return m_uSubtype; }
    void SetSubtype(uint32_t _uSubtype) { m_uSubtype = _uSubtype; }
    // Seconds; 0 or less never runs unless the effect is permanent.
    float GetDuration() const { return m_fDuration; }
    void SetDuration(float _fDuration) { m_fDuration = _fDuration; }
    // Per second when absolute, else a ratio of a value of the target.
    float GetModifier() const { return m_fModifier; }
    void SetModifier(float _fModifier) { m_fModifier = _fModifier; }
    bool IsPermanent() const { return m_bPermanent; }
    void SetPermanent(bool _bPermanent) { m_bPermanent = _bPermanent; }
    // Only reported to whoever asks; nothing acts on it.
    bool IsBenefic() const { return m_bBenefic; }
    void SetBenefic(bool _bBenefic) { m_bBenefic = _bBenefic; }
    bool IsAbsolute() const { return m_bAbsolute; }
    void SetAbsolute(bool _bAbsolute) { m_bAbsolute = _bAbsolute; }
    // For a ratio: of the target's base value, else of its current value.
    bool IsOnBaseStat() const { return m_bOnBaseStat; }
    void SetOnBaseStat(bool _bOnBaseStat) { m_bOnBaseStat = _bOnBaseStat; }

private:
    Base::CString m_strType;
    uint32_t m_uSubtype = 0;
    float m_fDuration = -1.0f;
    float m_fModifier = 0.0f;
    bool m_bPermanent = false;
    bool m_bBenefic = false;
    bool m_bAbsolute = false;
    bool m_bOnBaseStat = true;
};
} // namespace Game
