// The sound mixer: how each sound file is to be played (its mix entry) and
// one general volume per kind of sound. Changing a general volume raises the
// volume event, through which the sound player re-applies it to the tracks
// of that kind at once.
#pragma once

#include <map>

#include "base/Array.h"
#include "base/Event.h"
#include "base/String.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/sound/SoundType.h"

namespace Engine
{
// The mixer keeps the same record the sound mix files hold.
using CSoundMixEntry = CSoundMixInfo;

class CSoundMixer
{
public:
    using VolumeEvent = Base::CEvent<void(SoundType::Type, float)>;
    static constexpr size_t SoundTypeCount = 4;

    // Every general volume starts at 1.
    CSoundMixer();
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    float GetGeneralVolume(SoundType::Type _Type) const;
    // A value equal to the stored one changes nothing and raises nothing.
    void SetGeneralVolume(SoundType::Type _Type, float _fVolume);

    // The entry of that file name (compared as text), else the default entry
    // (volume 1, pitch 1 to 1, priority 5, at most 5 at once, FX).
    const CSoundMixEntry& GetMixEntry(const Base::CString& _strFileName) const;
    void SetMixEntry(const Base::CString& _strFileName, const CSoundMixEntry& _Entry);
    // Copies every entry of the data; an entry of a known name replaces it.
    void AddSoundMix(const CTypedResourceHandle<CSoundMixData>& _SoundMix);

    void RegisterToEventVolume(VolumeEvent::Subscriber* _pSubscriber) { m_VolumeEvent.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventVolume(VolumeEvent::Subscriber* _pSubscriber)
    {
        m_VolumeEvent.RemoveSubscriber(_pSubscriber);
    }

private:
    VolumeEvent m_VolumeEvent;
    std::map<Base::CString, CSoundMixEntry> m_MixEntries;
    Base::CFixedArray<float, SoundTypeCount> m_GeneralVolumes;
};
} // namespace Engine
