#include "game/ProfileManager.h"

#include <algorithm>
#include <set>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "game/ProfileFileManager.h"
#include "game/steam/SteamProfileFileManager.h"

namespace Game
{
CProfileManager::CProfileManager()
    : CProfileManager(std::make_unique<Steam::CSteamProfileFileManager>())
{
}

CProfileManager::CProfileManager(std::unique_ptr<IProfileFileManager> _pFileManager)
    : m_pFileManager(std::move(_pFileManager))
{
}

CProfileManager::~CProfileManager()
{
    m_pCurrentProfile = nullptr;
    m_Profiles.clear();
    m_Retired.clear();
    m_pFileManager.reset();
}

void CProfileManager::LoadProfiles(const Base::CDirName& _Folder,
                                   const Base::CString& _strExtension)
{
    std::vector<Base::CFileName> Files;
    m_pFileManager->ListFiles(Files, _Folder, _strExtension);
    // A second listing would otherwise read every profile again; the names
    // held are looked up at once, however many files the folder holds.
    std::set<Base::CFileName> Held;
    for (const std::unique_ptr<IProfile>& pProfile : m_Profiles)
        Held.insert(pProfile->GetFileName());
    for (const Base::CFileName& File : Files)
    {
        if (!Held.insert(File).second)
            continue;
        AddProfile(LoadProfile(File));
    }
}

IProfile* CProfileManager::AddNewProfile(const Base::CFileName& _FileName,
                                         const Base::CString& _strName)
{
    IProfile* pProfile = AddProfile(CreateProfile(_FileName, _strName));
    if (pProfile == nullptr)
        return nullptr;
    m_pCurrentProfile = pProfile;
    pProfile->SaveAs(_FileName);
    return pProfile;
}

IProfile* CProfileManager::AddProfile(std::unique_ptr<IProfile> _pProfile)
{
    if (_pProfile == nullptr)
        return nullptr;
    m_Profiles.push_back(std::move(_pProfile));
    return m_Profiles.back().get();
}

bool CProfileManager::SaveCurrentSave()
{
    if (m_pCurrentProfile == nullptr)
        return false;
    m_pCurrentProfile->StoreFromGame();
    return m_pCurrentProfile->Save();
}

void CProfileManager::SetAsCurrentSave(IProfile* _pProfile)
{
    if (_pProfile == nullptr)
        return;
    m_pCurrentProfile = _pProfile;
    // A deleted profile is freed once it is no longer current.
    std::erase_if(m_Retired, [this](const std::unique_ptr<IProfile>& p)
                  { return p.get() != m_pCurrentProfile; });
    _pProfile->ApplyToGame();
}

void CProfileManager::SetAsCurrentSave(const Base::CString& _strName)
{
    for (const std::unique_ptr<IProfile>& pProfile : m_Profiles)
    {
        if (pProfile->GetName() == _strName)
            return SetAsCurrentSave(pProfile.get());
    }
}

bool CProfileManager::SetCurrentProfile(IProfile* _pProfile)
{
    const bool bListed = std::any_of(m_Profiles.begin(), m_Profiles.end(),
                                     [_pProfile](const std::unique_ptr<IProfile>& p)
                                     { return p.get() == _pProfile; });
    if (!bListed)
        return false;
    m_pCurrentProfile = _pProfile;
    std::erase_if(m_Retired, [this](const std::unique_ptr<IProfile>& p)
                  { return p.get() != m_pCurrentProfile; });
    return true;
}

IProfile* CProfileManager::GetSave(size_t _Index) const
{
    return _Index < m_Profiles.size() ? m_Profiles[_Index].get() : nullptr;
}

bool CProfileManager::DoesSaveExist(const Base::CString& _strName) const
{
    return std::any_of(m_Profiles.begin(), m_Profiles.end(),
                       [&_strName](const std::unique_ptr<IProfile>& p)
                       { return p->GetName() == _strName; });
}

IProfile* CProfileManager::FindSaveByFileName(const Base::CFileName& _FileName) const
{
    for (const std::unique_ptr<IProfile>& pProfile : m_Profiles)
    {
        if (pProfile->GetFileName() == _FileName)
            return pProfile.get();
    }
    return nullptr;
}

IProfile* CProfileManager::GetNewestSave() const
{
    if (m_pCurrentProfile != nullptr)
        return m_pCurrentProfile;
    if (m_Profiles.empty())
        return nullptr;
    if (m_Profiles.size() == 1)
        return m_Profiles.front().get();
    IProfile* pNewest = nullptr;
    uint64_t uNewest = 0;
    for (const std::unique_ptr<IProfile>& pProfile : m_Profiles)
    {
        const uint64_t uTime = m_pFileManager->GetFileTime(pProfile->GetFileName());
        if (uTime > uNewest)
        {
            uNewest = uTime;
            pNewest = pProfile.get();
        }
    }
    return pNewest;
}

void CProfileManager::DeleteSave(size_t _Index)
{
    if (_Index >= m_Profiles.size())
        return;
    IProfile* pProfile = m_Profiles[_Index].get();
    BASE_ASSERT(pProfile != m_pCurrentProfile);
    m_pFileManager->DeleteFile(pProfile->GetFileName());
    std::unique_ptr<IProfile> pRemoved = std::move(m_Profiles[_Index]);
    m_Profiles.erase(m_Profiles.begin() + static_cast<std::ptrdiff_t>(_Index));
    // The current profile stays usable: the game still runs on it.
    if (pRemoved.get() == m_pCurrentProfile)
        m_Retired.push_back(std::move(pRemoved));
}

void CProfileManager::SaveProfileFile(const Engine::CResourceHandle& _Resource,
                                      const Base::CFileName& _FileName)
{
    m_pFileManager->Save(_Resource, _FileName);
}

Engine::CResourceHandle CProfileManager::LoadProfileFile(const Base::CFileName& _FileName)
{
    return m_pFileManager->Load(_FileName);
}
} // namespace Game
