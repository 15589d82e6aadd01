#include "game/ProfileManager.h"

#include <algorithm>

namespace Game
{
IProfile* CProfileManager::AddProfile(std::unique_ptr<IProfile> _pProfile)
{
    if (_pProfile == nullptr)
        return nullptr;
    m_Profiles.push_back(std::move(_pProfile));
    return m_Profiles.back().get();
}

IProfile* CProfileManager::GetProfile(size_t _Index) const
{
    return _Index < m_Profiles.size() ? m_Profiles[_Index].get() : nullptr;
}

bool CProfileManager::SetCurrentProfile(IProfile* _pProfile)
{
    const bool bListed = std::any_of(m_Profiles.begin(), m_Profiles.end(),
                                     [_pProfile](const std::unique_ptr<IProfile>& p) { return p.get() == _pProfile; });
    if (!bListed)
        return false;
    m_pCurrentProfile = _pProfile;
    return true;
}
} // namespace Game
