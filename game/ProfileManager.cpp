#include "game/ProfileManager.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "game/ProfileFileManager.h"
#include "game/steam/SteamProfileFileManager.h"

namespace Game
{
namespace
{
// A name as players read it in a list, in the game's code page
// (Windows-1252): letters without their case or accents, so "anne", "Anne"
// and "\xC9mile" stand where a reader looks for them.
std::string ReadingKey(const Base::CString& _strName)
{
    std::string strKey;
    for (const char c : std::string(_strName))
    {
        const unsigned char u = static_cast<unsigned char>(c);
        const unsigned char uLower = (u >= 0xC0 && u <= 0xDE && u != 0xD7) ? static_cast<unsigned char>(u + 0x20) : u;
        if (u >= 'A' && u <= 'Z')
            strKey += static_cast<char>(u - 'A' + 'a');
        else if (uLower >= 0xE0 && uLower <= 0xE5)
            strKey += 'a';
        else if (uLower == 0xE6)
            strKey += "ae";
        else if (uLower == 0xE7)
            strKey += 'c';
        else if (uLower >= 0xE8 && uLower <= 0xEB)
            strKey += 'e';
        else if (uLower >= 0xEC && uLower <= 0xEF)
            strKey += 'i';
        else if (uLower == 0xF1)
            strKey += 'n';
        else if ((uLower >= 0xF2 && uLower <= 0xF6) || uLower == 0xF8)
            strKey += 'o';
        else if (uLower >= 0xF9 && uLower <= 0xFC)
            strKey += 'u';
        else if (uLower == 0xFD || u == 0xFF || u == 0x9F)
            strKey += 'y';
        else if (u == 0xDF)
            strKey += "ss";
        else if (u == 0x8A || u == 0x9A)
            strKey += 's';
        else if (u == 0x8E || u == 0x9E)
            strKey += 'z';
        else if (u == 0x8C || u == 0x9C)
            strKey += "oe";
        else
            strKey += c;
    }
    return strKey;
}

// One order whatever the files' dates or the order they were made in: by
// name as read, then by the exact letters (names differing only in case may
// both exist), then by file.
bool ListsBefore(const IProfile& _A, const IProfile& _B)
{
    const std::string strA = ReadingKey(_A.GetName());
    const std::string strB = ReadingKey(_B.GetName());
    if (strA != strB)
        return strA < strB;
    if (_A.GetName() != _B.GetName())
        return std::string(_A.GetName()) < std::string(_B.GetName());
    return std::string(_A.GetFileName().GetFullFileName()) < std::string(_B.GetFileName().GetFullFileName());
}
} // namespace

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
    // By the full names, made once each (the order of names as file names).
    std::set<std::string> Held;
    for (const std::unique_ptr<IProfile>& pProfile : m_Profiles)
        Held.insert(m_pFileManager->GetListedName(pProfile->GetFileName()).GetFullFileName());
    std::vector<std::unique_ptr<IProfile>> Loaded;
    for (const Base::CFileName& File : Files)
    {
        if (!Held.insert(File.GetFullFileName()).second)
            continue;
        if (std::unique_ptr<IProfile> pProfile = LoadProfile(File))
            Loaded.push_back(std::move(pProfile));
    }
    // Placed all at once, as one by one they would stand: after those of
    // the same place already listed, in the order they were read. One
    // insertion each would move the whole list for every file; the keys
    // are made once per profile, not at every comparison.
    struct SPlaced
    {
        std::string m_strKey;
        std::string m_strName;
        std::string m_strFile;
        std::unique_ptr<IProfile> m_pProfile;
    };
    const auto Place = [](std::unique_ptr<IProfile> _pProfile)
    {
        return SPlaced{ReadingKey(_pProfile->GetName()), std::string(_pProfile->GetName()),
                       std::string(_pProfile->GetFileName().GetFullFileName()), std::move(_pProfile)};
    };
    const auto Before = [](const SPlaced* _pA, const SPlaced* _pB)
    {
        return std::tie(_pA->m_strKey, _pA->m_strName, _pA->m_strFile) <
               std::tie(_pB->m_strKey, _pB->m_strName, _pB->m_strFile);
    };
    std::vector<SPlaced> Listed;
    Listed.reserve(m_Profiles.size());
    for (std::unique_ptr<IProfile>& pProfile : m_Profiles)
        Listed.push_back(Place(std::move(pProfile)));
    std::vector<SPlaced> New;
    New.reserve(Loaded.size());
    for (std::unique_ptr<IProfile>& pProfile : Loaded)
        New.push_back(Place(std::move(pProfile)));
    std::vector<SPlaced*> ListedOrder;
    for (SPlaced& Placed : Listed)
        ListedOrder.push_back(&Placed);
    std::vector<SPlaced*> NewOrder;
    for (SPlaced& Placed : New)
        NewOrder.push_back(&Placed);
    std::stable_sort(NewOrder.begin(), NewOrder.end(), Before);
    std::vector<SPlaced*> Merged;
    Merged.reserve(ListedOrder.size() + NewOrder.size());
    std::merge(ListedOrder.begin(), ListedOrder.end(), NewOrder.begin(), NewOrder.end(),
               std::back_inserter(Merged), Before);
    m_Profiles.clear();
    for (SPlaced* pPlaced : Merged)
        m_Profiles.push_back(std::move(pPlaced->m_pProfile));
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
    // In its place in the list: the list reads the same at every start, and
    // a profile made now stands where the next start will list it.
    const auto oPlace = std::upper_bound(m_Profiles.begin(), m_Profiles.end(), _pProfile,
                                         [](const std::unique_ptr<IProfile>& _pNew, const std::unique_ptr<IProfile>& _pListed)
                                         { return ListsBefore(*_pNew, *_pListed); });
    return m_Profiles.insert(oPlace, std::move(_pProfile))->get();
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
    // What stays (a file without the right to remove it, a folder listed in
    // a file's place) keeps its profile listed: dropped from the list, it
    // would be back at the next start unannounced.
    if (m_pFileManager->NameTaken(pProfile->GetFileName()))
    {
        Base::CLogger::GetInstance().Log("The save file " + pProfile->GetFileName().GetShownName() +
                                             " could not be deleted: the save stays listed",
                                         Base::LogLevel::Error);
        return;
    }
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
