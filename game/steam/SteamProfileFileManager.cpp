/*
 * Routes each profile file operation either to the local manager or to the Steam cloud. Every
 * operation asks the cloud system anew whether it is enabled, so a switch takes effect with the
 * next call; nothing here copies files from one side to the other. On the cloud side, names first
 * go through GetCloudFileName, while the conversion between a resource and its bytes is shared
 * with the standard local manager.
 */
#include "game/steam/SteamProfileFileManager.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "game/steam/CloudSystem.h"

namespace Game
{
namespace Steam
{
CSteamProfileFileManager::CSteamProfileFileManager()
    : CSteamProfileFileManager(std::make_unique<CStandardProfileFileManager>())
{
}

// Takes ownership. The pointer must not be null, as each call made while the cloud is off goes
// through it unchecked.
CSteamProfileFileManager::CSteamProfileFileManager(std::unique_ptr<IProfileFileManager> _pLocal)
    : m_pLocal(std::move(_pLocal))
{
}

CSteamProfileFileManager::~CSteamProfileFileManager() = default;

Base::CFileName CSteamProfileFileManager::GetCloudFileName(const Base::CFileName& _FileName)
{
    // The result has no folder either, so coding a name twice changes nothing: a second pass
    // returns it from here. The folder is not part of the coded name, so two paths that differ
    // only by folder give the same cloud file.
    if (_FileName.GetSubDirectory().GetPath().empty())
        return _FileName;
    // Up to 0x7F: 64 characters serve, six bits each.
    return Base::CFileName(CodeFileName(_FileName.GetFileNameNoExt(), 0x7F) + "." +
                           _FileName.GetExtension().GetText());
}

void CSteamProfileFileManager::DeleteFile(const Base::CFileName& _FileName)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->DeleteFile(_FileName);
    Cloud.DeleteFile(GetCloudFileName(_FileName));
}

bool CSteamProfileFileManager::FileExists(const Base::CFileName& _FileName)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->FileExists(_FileName);
    return Cloud.FileExists(GetCloudFileName(_FileName));
}

bool CSteamProfileFileManager::NameTaken(const Base::CFileName& _FileName)
{
    if (!CCloudSystem::GetInstance().IsEnabled())
        return m_pLocal->NameTaken(_FileName);
    // In the cloud a name is taken exactly when its file exists; the local manager may decide by
    // its own rule.
    return FileExists(_FileName);
}

Base::CFileName CSteamProfileFileManager::GetListedName(const Base::CFileName& _FileName) const
{
    if (!CCloudSystem::GetInstance().IsEnabled())
        return m_pLocal->GetListedName(_FileName);
    // Gives the form in which ListFiles reports the file, so that a profile saved under a local
    // name can be matched with its entry in the list.
    return GetCloudFileName(_FileName);
}

// With the cloud on, _Folder is not used, since cloud files have none; the extension alone selects
// the files.
void CSteamProfileFileManager::ListFiles(std::vector<Base::CFileName>& _Files,
                                         const Base::CDirName& _Folder,
                                         const Base::CString& _strExtension)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->ListFiles(_Files, _Folder, _strExtension);
    BASE_ASSERT(_Files.empty());
    // Each new file goes before the first placed one that is not newer: the
    // newest first and, among equal times, the later index first. Sorted
    // once rather than placed one by one, and a name is looked up in a set:
    // the cloud may hold many files. Names already in the list stay after
    // the new ones, as they would with time 0.
    std::set<Base::CFileName> Listed(_Files.begin(), _Files.end());
    struct SFound
    {
        Base::CFileName m_Name;
        uint64_t m_uTime;
        uint32_t m_uIndex;
    };
    std::vector<SFound> Found;
    const uint32_t uCount = Cloud.GetFileCount();
    for (uint32_t i = 0; i < uCount; ++i)
    {
        Base::CFileName Name = Cloud.GetFileNameByIndex(i);
        // Compared as exact text with the part that GetCloudFileName puts after the dot.
        if (Name.GetExtension().GetText() != _strExtension)
            continue;
        // The insert both tests and records the name, so a name already in _Files, or met twice in
        // the cloud, is not added again.
        if (!Listed.insert(Name).second)
            continue;
        const uint64_t uTime = Cloud.GetFileTimestamp(Name);
        Base::CLogger::GetInstance().Log("Adding profile file Name" + Name.GetFullFileName(),
                                         Base::LogLevel::Information, 0);
        // The name is moved out last, after the time lookup and the log line have used it.
        Found.push_back(SFound{std::move(Name), uTime, i});
    }
    std::sort(Found.begin(), Found.end(), [](const SFound& _A, const SFound& _B) {
        // The index settles equal times, which makes the order the same on each run over the same
        // listing. Files 0, 1 and 2 with times 5, 9 and 9 come out as 2, 1, 0.
        return _A.m_uTime != _B.m_uTime ? _A.m_uTime > _B.m_uTime : _A.m_uIndex > _B.m_uIndex;
    });
    std::vector<Base::CFileName> Ordered;
    Ordered.reserve(Found.size() + _Files.size());
    for (SFound& File : Found)
        Ordered.push_back(std::move(File.m_Name));
    Ordered.insert(Ordered.end(), _Files.begin(), _Files.end());
    _Files = std::move(Ordered);
}

uint64_t CSteamProfileFileManager::GetFileTime(const Base::CFileName& _FileName)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->GetFileTime(_FileName);
    return Cloud.GetFileTimestamp(GetCloudFileName(_FileName));
}

void CSteamProfileFileManager::Save(const Engine::CResourceHandle& _Resource,
                                    const Base::CFileName& _FileName)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->Save(_Resource, _FileName);
    Base::CBuffer Data;
    // The whole profile is built in memory before the cloud is touched, so a failure while writing
    // it out leaves the cloud file as it was.
    CStandardProfileFileManager::SaveToBuffer(_Resource, _FileName, Data);
    const Base::CFileName CloudName = GetCloudFileName(_FileName);
    // The cloud reports a refusal as false; it becomes an exception here because Save has no
    // result by which the caller could notice it.
    if (!Cloud.WriteFile(CloudName, Data))
        throw Base::CFileException("bRes", "The cloud refused " + CloudName.GetFullFileName());
}

Engine::CResourceHandle CSteamProfileFileManager::Load(const Base::CFileName& _FileName)
{
    CCloudSystem& Cloud = CCloudSystem::GetInstance();
    if (!Cloud.IsEnabled())
        return m_pLocal->Load(_FileName);
    const Base::CFileName CloudName = GetCloudFileName(_FileName);
    const uint32_t uSize = Cloud.GetFileSize(CloudName);
    // The size is checked before the read, so an oversized file is never brought into memory. A
    // file of exactly MaxFileSize bytes still passes.
    if (uSize > MaxFileSize)
        throw Base::CException("uSize <= MaxFileSize",
                               "The cloud file " + CloudName.GetFullFileName() + " is " +
                                   Base::ConvertToString(uSize) + " bytes, more than any profile holds: it is not read");
    Base::CBuffer Data;
    if (!Cloud.ReadFile(CloudName, Data))
        throw Base::CFileException("fileSize == sizeRead",
                                   "Cannot read " + CloudName.GetFullFileName() + " from the cloud");
    // The loader gets the cloud's name, not the caller's, so a profile loads under the same name
    // whichever of the two forms was asked for.
    return CStandardProfileFileManager::LoadFromBuffer(CloudName, Data);
}
} // namespace Steam
} // namespace Game
