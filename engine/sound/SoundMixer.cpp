/*
 * Keeps mix entries by file name and volumes by sound type. A changed volume is stored before its
 * event is raised, so subscribers reading it back get the new value.
 */
#include "engine/sound/SoundMixer.h"

#include "base/Assert.h"

namespace Engine
{
CSoundMixer::CSoundMixer()
{
    for (size_t i = 0; i < SoundTypeCount; ++i)
        m_GeneralVolumes.Add(1.0f);
}

float CSoundMixer::GetGeneralVolume(SoundType::Type _Type) const
{
    return m_GeneralVolumes[size_t(uint32_t(_Type))];
}

void CSoundMixer::SetGeneralVolume(SoundType::Type _Type, float _fVolume)
{
    // Going through uint32_t turns a negative type into a huge index, -1 into 4294967295, so the
    // single upper bound check rejects it too.
    const size_t Index = size_t(uint32_t(_Type));
    if (Index >= SoundTypeCount)
    {
        BASE_ASSERT(Index < SoundTypeCount);
        return;
    }
    if (m_GeneralVolumes[Index] == _fVolume)
        return;
    m_GeneralVolumes[Index] = _fVolume;
    m_VolumeEvent.Call(_Type, _fVolume);
}

const CSoundMixEntry& CSoundMixer::GetMixEntry(const Base::CString& _strFileName) const
{
    // One static entry serves every unknown name, so the returned reference outlives the call and
    // the map does not grow.
    static const CSoundMixEntry s_Default;
    const auto oIter = m_MixEntries.find(_strFileName);
    return oIter != m_MixEntries.end() ? oIter->second : s_Default;
}

void CSoundMixer::SetMixEntry(const Base::CString& _strFileName, const CSoundMixEntry& _Entry)
{
    m_MixEntries[_strFileName] = _Entry;
}

void CSoundMixer::AddSoundMix(const CTypedResourceHandle<CSoundMixData>& _SoundMix)
{
    if (!_SoundMix.IsValidHandle())
        return;
    for (const auto& [strName, Entry] : _SoundMix->GetSoundMixes())
        SetMixEntry(strName, Entry);
}
} // namespace Engine
