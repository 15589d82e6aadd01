#include "engine/resources/data/SoundMixData.h"

namespace Engine
{
const CSoundMixInfo& CSoundMixData::GetSoundMix(const Base::CString& _strName) const
{
    // Static, because a reference to it is returned and must stay valid after the call.
    static const CSoundMixInfo s_Default;
    const auto oIter = m_SoundMixes.find(_strName);
    return oIter != m_SoundMixes.end() ? oIter->second : s_Default;
}
} // namespace Engine
