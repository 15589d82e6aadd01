// How each sound of a set is to be played: volume, random pitch range, the
// most copies at once, priority and kind. Levels and actor templates carry one
// each; the sound mixer copies its entries into its own table.
#pragma once

#include <cstdint>
#include <map>

#include "base/String.h"
#include "engine/resources/Resource.h"
#include "engine/sound/SoundType.h"

namespace Engine
{
struct CSoundMixInfo
{
    float m_fVolume = 1.0f;
    float m_fMinPitchRatio = 1.0f;
    float m_fMaxPitchRatio = 1.0f;
    uint32_t m_uPriority = 5;
    uint32_t m_uMaxInstance = 5;
    SoundType::Type m_Type = SoundType::FX;

    bool operator==(const CSoundMixInfo&) const = default;
};

class CSoundMixData : public IResource
{
    BASE_DECLARE_TYPE(CSoundMixData, IResource)
public:
    // Keyed by the sound's full file name, byte order, letter case included.
    using CSoundMixMap = std::map<Base::CString, CSoundMixInfo>;

    static CSoundMixData* Create() { return new CSoundMixData(); }

    // Replaces an entry of the same name.
    void SetSoundMix(const Base::CString& _strName, const CSoundMixInfo& _Info) { m_SoundMixes[_strName] = _Info; }
    // A sound without an entry plays with the values of a new record.
    const CSoundMixInfo& GetSoundMix(const Base::CString& _strName) const;
    const CSoundMixMap& GetSoundMixes() const { return m_SoundMixes; }

private:
    CSoundMixMap m_SoundMixes;
};
} // namespace Engine
