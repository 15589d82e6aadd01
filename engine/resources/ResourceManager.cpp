#include "engine/resources/ResourceManager.h"

#include <filesystem>
#include <system_error>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "base/CommandInterpreter.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/Logger.h"
#include "base/Timer.h"
#include "engine/app/Application.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/LoadResourceCommand.h"
#include "engine/resources/formats/MasterFileData.h"
#include "engine/resources/ResourceImporter.h"
#include "engine/resources/ResourceImporterManager.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceSaver.h"

namespace Engine
{
namespace
{
// Every live manager, oldest first; the last one is the running one.
std::vector<CResourceManager*>& LiveManagers()
{
    static std::vector<CResourceManager*> s_Managers;
    return s_Managers;
}
} // namespace

CResourceManager& GetResourceManager()
{
    if (LiveManagers().empty())
        Base::FatalError("HasResourceManager()", "No resource manager is running");
    return *LiveManagers().back();
}

bool HasResourceManager()
{
    return !LiveManagers().empty();
}

CResourceManager::CResourceManager()
{
    m_uLogSystem = Base::CLogger::GetInstance().AddSystem("Resources");
    LiveManagers().push_back(this);
}

CResourceManager::~CResourceManager()
{
    Teardown(false);
    std::erase(LiveManagers(), this);
}

bool CResourceManager::Init()
{
    // Registries handed in beforehand (tests with their own rows) are kept.
    if (m_pLoaderManager == nullptr)
        m_pLoaderManager = std::make_unique<CResourceLoaderManager>();
    if (!m_pLoaderManager->Init())
        return false;
    if (m_pSaverManager == nullptr)
        m_pSaverManager = std::make_unique<CResourceSaverManager>();
    if (!m_pSaverManager->Init())
        return false;
    if (m_pImporterManager == nullptr)
        m_pImporterManager = std::make_unique<CResourceImporterManager>();
    if (!m_pImporterManager->Init())
        return false;

    RegisterLoadCommand();

    if (m_MasterFileName.IsValid())
    {
        try
        {
            m_MasterFile = LoadResource(m_MasterFileName);
        }
        catch (const Base::CException&)
        {
            // Read at once and failed, and reported where it ran: without a
            // master file every file is taken as having no record.
        }
    }
    return true;
}

void CResourceManager::Shutdown()
{
    Teardown(true);
}

void CResourceManager::Teardown(bool _bRequireNoResources)
{
    UnregisterLoadCommand();

    // The manager's own references would otherwise count as leftovers: the
    // master file is always still held here, and queued requests hold theirs.
    // Requests leave through a swap: their handles may free resources
    // through this manager.
    m_MasterFile.Release();
    std::list<CResourceLoadRequest> Requests;
    Requests.swap(m_LoadRequests);
    m_QueuedRequests.clear();
    m_WaitingLoads.clear();
    m_UnmarkedWaitingLoads.clear();
    Requests.clear();

    if (_bRequireNoResources && !m_ResourceMap.empty())
        Base::FatalError("m_ResourceMap.IsEmpty()", "Some resources haven't been released!!");

    m_OpenedStreamMap.clear();
    // Registries a failed shutdown left behind still own their loaders.
    if (m_pImporterManager != nullptr)
        m_pImporterManager->Shutdown();
    m_pImporterManager.reset();
    if (m_pSaverManager != nullptr)
        m_pSaverManager->Shutdown();
    m_pSaverManager.reset();
    if (m_pLoaderManager != nullptr)
        m_pLoaderManager->Shutdown();
    m_pLoaderManager.reset();
}

void CResourceManager::SetLoaderManager(std::unique_ptr<CResourceLoaderManager> _pLoaders)
{
    m_pLoaderManager = std::move(_pLoaders);
}

void CResourceManager::SetSaverManager(std::unique_ptr<CResourceSaverManager> _pSavers)
{
    m_pSaverManager = std::move(_pSavers);
}

Base::CCRCString CResourceManager::GetExtensionID(const Base::CFileName& _FileName)
{
    return GetExtensionKey(_FileName);
}

Base::CFileName CResourceManager::MapToDataFolder(const Base::CFileName& _FileName) const
{
    if (!_FileName.IsValid())
        return _FileName;
    const Base::CDirName& Directory = _FileName.GetSubDirectory();
    const Base::CString& strDirectory = Directory.GetPath();
    if (m_DataFolder.GetPath().empty() || !Directory.IsValid() || !Directory.IsRelative() ||
        strDirectory.empty())
        return _FileName;

    // The first part, whatever it says ("Data" in practice), becomes the
    // data folder.
    const size_t uFirstEnd = strDirectory.find('\\');
    const Base::CString strRest = strDirectory.substr(uFirstEnd + 1);
    const Base::CDirName Mapped(m_DataFolder.GetPath() + strRest);
    return Base::CFileName::Combine(Mapped, Base::CFileName(_FileName.GetFileName()));
}

namespace
{
bool IsBelowRoot(const Base::CFileName& _FileName)
{
    const Base::CDirName& Directory = _FileName.GetSubDirectory();
    if (!Directory.IsRelative() || Directory.IsNetwork())
        return false;
    Base::CArray<Base::CString> Parts;
    Directory.GetParts(Parts);
    return std::none_of(Parts.begin(), Parts.end(), [](const Base::CString& _strPart) { return _strPart == ".."; });
}
} // namespace

bool CResourceManager::IsConfinedName(const Base::CFileName& _FileName, const char* _szOperation)
{
    const bool bConfined = IsBelowRoot(_FileName);
    if (!bConfined)
    {
        const Base::CString strMessage = Base::CString(_szOperation) + " refused " + _FileName.GetFullFileName() +
                                         ": resource names must stay below the data folder (no absolute "
                                         "path, drive or '..' part)";
        Base::AssertMsg(false, "IsConfinedName(_FileName)", strMessage.c_str(), "", 0);
    }
    return bConfined;
}

Base::CCRC32 CResourceManager::GetMasterCRC(const Base::CFileName& _FileName) const
{
    const CMasterFileData* pMaster = m_MasterFile.Get();
    // A master file that could not be read whole has no record to trust:
    // every file is taken as having none.
    if (pMaster == nullptr || pMaster->IsLoadFailed())
        return Base::CCRC32::Null();
    return pMaster->GetCRC(_FileName);
}

CResourceHandle CResourceManager::LoadResource(const Base::CFileName& _FileName)
{
    if (!_FileName.IsValid())
        return CResourceHandle();
    if (!IsConfinedName(_FileName, "LoadResource"))
        return CResourceHandle();

    const Base::CFileName Path = MapToDataFolder(_FileName);
    CResourceInfo* pInfo = m_pLoaderManager != nullptr ? m_pLoaderManager->FindInfo(Path) : nullptr;
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
    {
        // A name of no known type comes from data (a file, a script, the
        // command line): refused, not the end of the program.
        const Base::CString strMessage = "No loader Found for file " + Path.GetFullFileName();
        Base::AssertMsg(false, "pInfo && pInfo->m_pLoader", strMessage.c_str(), "", 0);
        return CResourceHandle();
    }

    CResourceHandle Resource = pInfo->m_pLoader->CreateResource(_FileName.GetFullFileName());
    IResource* pResource = Resource.IsValidHandle() ? Resource.GetResource() : nullptr;
    if (pResource != nullptr)
    {
        pResource->SetFileName(_FileName);
        // Handing the resource to its own dependency would also make the
        // two hold each other for ever.
        if (pResource->IsLoadRequested() && ReportCycle(pResource))
            return CResourceHandle();
        // Failed before, it is not read again: the loads that ask for it
        // now hold less than they name, as when it fails under them.
        if (pResource->IsLoadFailed() && !m_Loading.empty())
            FailWaitingLoads(*pResource);
        if (!pResource->IsLoadRequested())
        {
            if (m_bDeferredLoading)
            {
                CResourceLoadRequest Request;
                Request.m_Handle = Resource;
                Request.m_pInfo = pInfo;
                QueueRequest(Request);
            }
            else
            {
                pResource->m_bLoadRequested = true;
                // The master file records names as the game knows them, so
                // the lookup uses the name as requested, not as mapped.
                const Base::CCRC32 MasterCRC = GetMasterCRC(_FileName);
                RunAtOnce(*pResource, [&] { pInfo->m_pLoader->LoadFile(Resource, Path, pInfo, m_CheckLevel, MasterCRC); });
                m_ToldFailures.erase(FileNameKey(*pResource));
                pResource->SetLoaded();
            }
        }
    }
    if (!Resource.IsValidHandle())
        Base::Assert(false, "pResource.IsValidHandle()", "", 0);
    return Resource;
}

template <class TLoad>
void CResourceManager::RunAtOnce(IResource& _Resource, TLoad&& _Load)
{
    // A load at once throws to the caller that asked for it, which is where
    // it runs and where it is told; the resource is marked failed first, so
    // that a later request for it does not wait for a load that never comes.
    try
    {
        const CLoadingScope Loading(m_Loading, &_Resource);
        _Load();
    }
    catch (const Base::CException& Failure)
    {
        OnLoadFailed(_Resource, Failure.GetMessage(), false);
        throw;
    }
    catch (...)
    {
        _Resource.m_bLoadFailed = true;
        throw;
    }
}

bool CResourceManager::IsFileMissing(const Base::CFileName& _FileName) const
{
    if (!_FileName.IsValid() || !IsBelowRoot(_FileName))
        return false;
    auto oKnown = m_ResourceMap.find(_FileName.GetFullFileName().ToUpper());
    if (oKnown != m_ResourceMap.end() && ((*oKnown->second)->IsLoadRequested() || (*oKnown->second)->IsLoaded()))
        return false;
    const Base::CFileName Path = MapToDataFolder(_FileName);
    const CResourceInfo* pInfo = m_pLoaderManager != nullptr ? m_pLoaderManager->FindInfo(Path) : nullptr;
    const Base::CFileSystem& FileSystem = Base::CFileSystem::GetInstance();
    for (const Base::CFileName& Candidate : CResourceLoader::GetCandidateFiles(Path, pInfo))
        if (FileSystem.FileExists(Candidate))
            return false;
    return true;
}

Base::CString CResourceManager::GetRequestProblem(const Base::CFileName& _FileName, Base::CTypeID _Type,
                                                  bool _bStreamed)
{
    if (!_FileName.IsValid())
        return "it is not a valid file name";
    if (!IsBelowRoot(_FileName))
        return "names must stay below the data folder (no absolute path, drive or '..' part)";
    const Base::CFileName Path = MapToDataFolder(_FileName);
    const CResourceInfo* pInfo = m_pLoaderManager != nullptr ? m_pLoaderManager->FindInfo(Path) : nullptr;
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
        return "it is a file of no known type";
    if (_Type != Base::CTypeID())
    {
        // The loader's empty resource tells its class; one made only to be
        // asked goes again with its handle.
        const Base::CString strName = _FileName.GetFullFileName();
        CResourceHandle Probe = GetLoadedResource(strName);
        if (!Probe.IsValidHandle())
            Probe = pInfo->m_pLoader->CreateResource(strName);
        if (Probe.GetResource() == nullptr || !Probe.GetResource()->IsTypeOf(_Type))
            return "it is a file of another kind (" + pInfo->m_strType + ")";
    }
    // A stream opens the file itself, without the loaders' search for the
    // same data in another format.
    if (_bStreamed ? !Base::CFileSystem::GetInstance().FileExists(Path) &&
                         m_OpenedStreamMap.find(_FileName.GetFullFileName().ToUpper()) == m_OpenedStreamMap.end()
                   : IsFileMissing(_FileName))
    {
        // A regular file that does not open is there, and the player can
        // mend its permissions: it is not told as missing.
        std::error_code Error;
        if (std::filesystem::is_regular_file(Base::CFile::GetPlatformPath(Path), Error))
            return "the file cannot be read (permission denied)";
        return "the file does not exist";
    }
    return Base::CString();
}

CResourceHandle CResourceManager::LoadResourceFromStream(const Base::CString& _strName,
                                                         const Base::CFileName& _FileName,
                                                         Base::CStreamReader& _Reader,
                                                         const Base::CCRCString& _Extension, uint32_t _uLength)
{
    CResourceInfo* pInfo = m_pLoaderManager != nullptr ? m_pLoaderManager->FindInfo(_Extension) : nullptr;
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
    {
        Base::AssertMsg(false, "pInfo && pInfo->m_pLoader",
                        ("No loader found for this stream (trying to load " + _strName + ")").c_str(), "", 0);
        return CResourceHandle();
    }

    CResourceHandle Resource = pInfo->m_pLoader->CreateResource(_strName);
    IResource* pResource = Resource.IsValidHandle() ? Resource.GetResource() : nullptr;
    if (pResource != nullptr && pResource->IsLoadRequested() && ReportCycle(pResource))
        return CResourceHandle();
    if (pResource != nullptr && pResource->IsLoadFailed() && !m_Loading.empty())
        FailWaitingLoads(*pResource);
    if (pResource != nullptr && !pResource->IsLoadRequested())
    {
        if (m_bDeferredLoading)
        {
            CResourceLoadRequest Request;
            Request.m_Reader = _Reader;
            Request.m_bFromReader = true;
            Request.m_Handle = Resource;
            Request.m_uLength = _uLength;
            Request.m_pInfo = pInfo;
            QueueRequest(Request);
        }
        else
        {
            pResource->m_bLoadRequested = true;
            const Base::CCRC32 MasterCRC =
                m_CheckLevel == ResourceCheck::UseMasterFile ? GetMasterCRC(_FileName) : Base::CCRC32::Null();
            RunAtOnce(*pResource, [&] {
                pInfo->m_pLoader->LoadResource(Resource, _FileName, _Reader, pInfo, m_CheckLevel, MasterCRC, _uLength);
            });
            pResource->SetLoaded();
        }
    }
    if (!Resource.IsValidHandle())
        Base::Assert(false, "pResource.IsValidHandle()", "", 0);
    return Resource;
}

CResourceHandle CResourceManager::LoadStreamedResource(const Base::CFileName& _FileName)
{
    if (!_FileName.IsValid())
    {
        Base::Assert(false, "0", "", 0);
        return CResourceHandle();
    }
    if (!IsConfinedName(_FileName, "LoadStreamedResource"))
        return CResourceHandle();

    const Base::CFileName Path = MapToDataFolder(_FileName);
    CResourceInfo* pInfo = m_pLoaderManager != nullptr ? m_pLoaderManager->FindInfo(Path) : nullptr;
    if (pInfo != nullptr && pInfo->m_pLoader == nullptr)
        Base::FatalError("!pInfo || pInfo->m_pLoader != NULL", "No loader for this type of file");
    if (pInfo == nullptr)
    {
        // Nothing could read the file: report instead of opening it for nobody.
        Base::AssertMsg(false, "pInfo", ("No loader for this type of file: " + Path.GetFullFileName()).c_str(),
                        "", 0);
        return CResourceHandle();
    }

    const Base::CString strKey = _FileName.GetFullFileName().ToUpper();
    auto oFile = m_OpenedStreamMap.find(strKey);
    bool bOpenedHere = false;
    if (oFile == m_OpenedStreamMap.end())
    {
        auto pNewFile = std::make_unique<Base::CFile>();
        pNewFile->OpenForRead(Path);
        oFile = m_OpenedStreamMap.emplace(strKey, std::move(pNewFile)).first;
        bOpenedHere = true;
    }
    Base::CFile* pFile = oFile->second.get();

    CResourceHandle Resource = pInfo->m_pLoader->CreateResource(_FileName.GetFullFileName());
    IResource* pResource = Resource.IsValidHandle() ? Resource.GetResource() : nullptr;
    if (pResource == nullptr)
        Base::Assert(false, "pResource.IsValidHandle()", "", 0);
    if (pResource != nullptr && !pResource->IsLoadRequested())
    {
        // Named before the loader reads, so what it reports names the file.
        pResource->SetFileName(_FileName);
        pResource->m_bLoadRequested = true;
        if (pFile->GetSize() > CResourceLoader::kMaxDataSize)
        {
            // Bounded as a file read whole is: a decoder looks through all
            // that follows its last page for another, at every rewind. The
            // resource stays asked for and failed, so the file is neither
            // opened nor told again while it lives.
            pResource->m_bLoadFailed = true;
            ReportFailure(*pResource, CResourceLoader::DescribeTooLarge(_FileName), false);
            if (bOpenedHere && !pFile->IsStillUsed())
                m_OpenedStreamMap.erase(oFile);
            return Resource;
        }
        pInfo->m_pLoader->Stream(Resource, pFile);
        pResource->m_bStreamed = true;
    }
    else if (bOpenedHere && !pFile->IsStillUsed())
    {
        // The resource reads from elsewhere already: nobody will use this file.
        m_OpenedStreamMap.erase(oFile);
    }
    return Resource;
}

CResourceHandle CResourceManager::ImportResource(CResourceImporterOptions* _pOptions)
{
    CResourceImporter* pResourceImporter =
        m_pImporterManager != nullptr && _pOptions != nullptr ? m_pImporterManager->GetImporter(*_pOptions) : nullptr;
    if (pResourceImporter == nullptr)
        Base::FatalError("pResourceImporter", "No Importer for this type of file");

    CResourceHandle Resource = pResourceImporter->Import(_pOptions);
    if (!Resource.IsValidHandle())
    {
        Base::Assert(false, "pResource.IsValidHandle()", "", 0);
        return Resource;
    }
    m_ResourceMap[Resource.GetResource()->GetName().ToUpper()] = Resource.m_oIter;
    return Resource;
}

Base::CCRC32 CResourceManager::SaveResource(const CResourceHandle& _Resource, const Base::CFileName& _FileName)
{
    if (!IsConfinedName(_FileName, "SaveResource"))
        throw Base::CFileException("IsConfinedName(_FileName)",
                                   "Cannot save " + _FileName.GetFullFileName() + " outside the data folder");

    const Base::CFileName Path = MapToDataFolder(_FileName);
    CResourceInfo* pResourceInfo = m_pSaverManager != nullptr ? m_pSaverManager->FindInfo(Path) : nullptr;
    if (pResourceInfo != nullptr && pResourceInfo->m_pSaver == nullptr)
        Base::FatalError("!pResourceInfo || pResourceInfo->m_pSaver != NULL", "No Saver for this type of file");
    if (pResourceInfo == nullptr)
        throw Base::CFileException("pResourceInfo", "No Saver for file " + Path.GetFullFileName());

    const Base::CCRC32 Crc = pResourceInfo->m_pSaver->SaveFile(_Resource, Path, *pResourceInfo);
    if (IResource* pResource = _Resource.IsValidHandle() ? _Resource.GetResource() : nullptr)
        pResource->SetFileName(_FileName);
    // Recorded under the name the loads look it up with.
    if (CMasterFileData* pMaster = m_MasterFile.Get(); pMaster != nullptr && _FileName != m_MasterFileName)
        pMaster->SetCRC(_FileName, Crc);
    return Crc;
}

void CResourceManager::SaveResourceToStream(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer,
                                            const Base::CCRCString& _Extension)
{
    CResourceInfo* pResourceInfo = m_pSaverManager != nullptr ? m_pSaverManager->FindInfo(_Extension) : nullptr;
    if (pResourceInfo != nullptr && pResourceInfo->m_pSaver == nullptr)
        Base::FatalError("!pResourceInfo || pResourceInfo->m_pSaver != NULL", "No Saver for this type of file");
    if (pResourceInfo == nullptr)
        throw Base::CException("pResourceInfo", "No Saver for this type of file");
    pResourceInfo->m_pSaver->SaveResource(_Resource, _Writer, *pResourceInfo);
}

void CResourceManager::QueueRequest(const CResourceLoadRequest& _Request)
{
    const auto oQueued = m_QueuedRequests.find(_Request.m_Handle.GetResource());
    if (oQueued != m_QueuedRequests.end())
    {
        // Asked for by a running load: it must run before the one asking,
        // wherever it waited, so the asker is not marked loaded too early.
        if (m_bPushFront)
        {
            m_LoadRequests.splice(m_LoadRequests.begin(), m_LoadRequests, oQueued->second);
            ++m_uFrontInsertions;
        }
        return;
    }
    if (m_bPushFront)
    {
        m_LoadRequests.push_front(_Request);
        ++m_uFrontInsertions;
    }
    else
    {
        m_LoadRequests.push_back(_Request);
    }
    const auto oAdded = m_bPushFront ? m_LoadRequests.begin() : std::prev(m_LoadRequests.end());
    m_QueuedRequests.emplace(_Request.m_Handle.GetResource(), oAdded);
}

void CResourceManager::EraseRequest(const CResourceHandle& _Handle)
{
    const auto oQueued = m_QueuedRequests.find(_Handle.GetResource());
    if (oQueued == m_QueuedRequests.end())
        return;
    // Destroyed outside the queue: its handle may free the resource.
    const CResourceLoadRequest Leaving = *oQueued->second;
    m_LoadRequests.erase(oQueued->second);
    m_WaitingLoads.erase(Leaving.m_Handle.GetResource());
    if (m_WaitingLoads.empty())
        m_UnmarkedWaitingLoads.clear();
    m_QueuedRequests.erase(oQueued);
}

void CResourceManager::RunRequest(CResourceLoadRequest& _Request)
{
    IResource* pResource = _Request.m_Handle.GetResource();
    const Base::CFileName Path = MapToDataFolder(pResource->GetFileName());
    const Base::CCRC32 MasterCRC = m_CheckLevel == ResourceCheck::UseMasterFile
                                       ? GetMasterCRC(pResource->GetFileName())
                                       : Base::CCRC32::Null();
    CResourceLoader* pLoader = _Request.m_pInfo->m_pLoader;
    const CLoadingScope Loading(m_Loading, pResource);
    if (_Request.m_bFromReader)
        pLoader->LoadResource(_Request.m_Handle, Path, _Request.m_Reader, _Request.m_pInfo, m_CheckLevel, MasterCRC,
                              _Request.m_uLength);
    else
        pLoader->LoadFile(_Request.m_Handle, Path, _Request.m_pInfo, m_CheckLevel, MasterCRC);
}

void CResourceManager::RunFrontRequest()
{
    // A copy: requests queued meanwhile may move the queue's entries.
    CResourceLoadRequest Request = m_LoadRequests.front();
    IResource* pResource = Request.m_Handle.GetResource();
    if (pResource->IsLoadRequested())
    {
        // Back at the front once what it asked for has run. One read at
        // once meanwhile (asked for while loading was not deferred) that
        // failed there stays failed, as it would have failed here.
        if (!pResource->IsLoaded() && (!pResource->IsLoadFailed() || m_WaitingLoads.contains(pResource)))
            pResource->SetLoaded();
        EraseRequest(Request.m_Handle);
        return;
    }
    pResource->m_bLoadRequested = true;
    m_bPushFront = true;
    const uint64_t uInsertionsBefore = m_uFrontInsertions;
    Base::CString strFailure;
    try
    {
        RunRequest(Request);
    }
    catch (const Base::CException& Failure)
    {
        strFailure = Failure.GetMessage();
    }
    catch (const std::exception& Failure)
    {
        strFailure = Failure.what();
    }
    m_bPushFront = false;
    if (!strFailure.empty())
    {
        // The failure stays with its file: the frame and the other loads go
        // on, and whoever waits on the file can tell it failed.
        OnLoadFailed(*pResource, strFailure, true);
        EraseRequest(Request.m_Handle);
        return;
    }
    if (m_uFrontInsertions == uInsertionsBefore)
    {
        m_ToldFailures.erase(FileNameKey(*pResource));
        pResource->SetLoaded();
        EraseRequest(Request.m_Handle);
    }
    else if (m_QueuedRequests.contains(pResource))
    {
        m_WaitingLoads.insert(pResource);
        m_UnmarkedWaitingLoads.push_back(pResource);
    }
}

void CResourceManager::OnLoadFailed(IResource& _Resource, const Base::CString& _strFailure, bool _bQueued)
{
    _Resource.m_bLoadFailed = true;
    const bool bMaster = m_MasterFileName.IsValid() && _Resource.GetFileName() == m_MasterFileName;
    // A load at once is told by its caller, which catches it; only the
    // master file's own caller is this manager.
    if (_bQueued || bMaster)
        ReportFailure(_Resource, _strFailure, bMaster);
    if (!_bQueued)
        return;
    FailWaitingLoads(_Resource);
}

void CResourceManager::FailWaitingLoads(const IResource& _Failed)
{
    // The loads on the stack asked for it, each through the one inside it.
    for (IResource* pLoading : m_Loading)
        if (pLoading != &_Failed)
            pLoading->m_bLoadFailed = true;
    // The loads waiting in the queue for what they asked for all stand
    // behind the one that runs: requests made by a running load go in front
    // of it. So each started one behind it asked for it, directly or
    // through another, and holds less than it names. A load once marked stays
    // failed: only those that began waiting since the last failure are new
    // (an address listed may have gone, so only one still waiting is read).
    for (IResource* pWaiting : m_UnmarkedWaitingLoads)
        if (pWaiting != &_Failed && m_WaitingLoads.contains(pWaiting))
        {
            pWaiting->m_bLoadFailed = true;
            ++m_uWaitingLoadsMarked;
        }
    m_UnmarkedWaitingLoads.clear();
}

void CResourceManager::ReportFailure(const IResource& _Resource, const Base::CString& _strFailure, bool _bMaster)
{
    const Base::CString strName =
        _Resource.GetFileName().IsValid() ? _Resource.GetFileName().GetFullFileName() : _Resource.GetName();
    Base::CString strMessage = _strFailure;
    if (strMessage.find(strName) == Base::CString::npos &&
        (!_Resource.GetFileName().IsValid() ||
         strMessage.find(_Resource.GetFileName().GetShownName()) == Base::CString::npos))
        strMessage += " in " + strName;
    // Told once per file and failure: a file asked for again and again (each
    // time its resource has gone) fails the same way each time.
    const Base::CString strKey = FileNameKey(_Resource);
    const auto oTold = m_ToldFailures.find(strKey);
    if (oTold != m_ToldFailures.end() && oTold->second == strMessage)
        return;
    m_ToldFailures[strKey] = strMessage;
    Base::CLogger::GetInstance().Log(
        _bMaster ? "Master file " + strName + " cannot be read (" + strMessage +
                      "): its table is left empty, and every file is accepted without its record"
                : "Load of " + strName + " failed (" + strMessage + "): the resource is left empty",
        _bMaster ? Base::LogLevel::Warning : Base::LogLevel::Error);
}

void CResourceManager::Update(float /*_fDeltaTime*/)
{
    if (m_LoadRequests.empty())
        return;
    const uint64_t uStart = Base::GetTimeInMilliseconds();
    do
        RunFrontRequest();
    while (!m_LoadRequests.empty() && Base::GetTimeInMilliseconds() - uStart < kLoadBudgetMilliseconds);
}

void CResourceManager::FinishStartedLoads()
{
    while (m_Loading.empty() && !m_WaitingLoads.empty())
        RunFrontRequest();
}

void CResourceManager::FinishQueuedLoad(const CResourceHandle& _Resource)
{
    const IResource* pResource = _Resource.GetResource();
    if (pResource == nullptr || !m_Loading.empty())
        return;
    RunQueuedLoad(_Resource);
    // What the load asked for stands in front of it: the queue runs from
    // there until the load's own request has gone.
    while (m_Loading.empty() && m_QueuedRequests.contains(pResource))
        RunFrontRequest();
}

void CResourceManager::RunQueuedLoad(const CResourceHandle& _Resource)
{
    const IResource* pResource = _Resource.GetResource();
    const auto oQueued = pResource != nullptr ? m_QueuedRequests.find(pResource) : m_QueuedRequests.end();
    // A load running now (this is asked from within it) or one that waits
    // for what it asked for is left to the queue.
    if (oQueued == m_QueuedRequests.end() || pResource->IsLoadRequested() || !m_Loading.empty())
        return;
    m_LoadRequests.splice(m_LoadRequests.begin(), m_LoadRequests, oQueued->second);
    RunFrontRequest();
}

Base::CString CResourceManager::FileNameKey(const IResource& _Resource)
{
    const Base::CFileName& FileName = _Resource.GetFileName();
    return FileName.IsValid() ? FileName.GetFullFileName().ToUpper() : Base::CString();
}

bool CResourceManager::ReportCycle(const IResource* _pResource)
{
    // Only a load that is running can ask for a resource through its own
    // dependencies: either the resource's load is still on the stack
    // (immediate), or it has run and waits in the queue for what it asked
    // for (deferred), which the running load is part of.
    if (m_Loading.empty() || _pResource->IsLoaded())
        return false;
    const bool bLoading = std::find(m_Loading.begin(), m_Loading.end(), _pResource) != m_Loading.end() ||
                          m_QueuedRequests.contains(_pResource);
    if (!bLoading)
        return false;
    auto NameOf = [](const IResource* _pNamed) {
        return _pNamed->GetFileName().IsValid() ? _pNamed->GetFileName().GetFullFileName() : _pNamed->GetName();
    };
    Base::CString strChain;
    for (const IResource* pLoading : m_Loading)
        strChain += NameOf(pLoading) + " -> ";
    strChain += NameOf(_pResource);
    const Base::CString strMessage = "Resource loading cycle: " + strChain +
                                     ", which is still loading and is not requested again";
    Base::AssertMsg(false, "!IsBeingLoaded(pResource)", strMessage.c_str(), "", 0);
    return true;
}

CResourceIterator CResourceManager::FindEntry(const Base::CString& _strName)
{
    auto oFound = m_ResourceMap.find(_strName.ToUpper());
    return oFound != m_ResourceMap.end() ? oFound->second : m_Resources.end();
}

CResourceIterator CResourceManager::AddResource(IResource* _pResource,
                                                const Base::CString& _strName)
{
    m_Resources.push_front(_pResource);
    CResourceIterator oIter = m_Resources.begin();
    _pResource->SetName(_strName);
    m_ResourceMap[_strName.ToUpper()] = oIter;
    return oIter;
}

CTypedResourceHandle<CTexture> CResourceManager::GetOrCreateTexture(const Base::CString& _strName)
{
    CResourceIterator oIter = FindEntry(_strName);
    if (oIter == m_Resources.end())
    {
        CApplication* pApplication = GetApplication();
        CRenderer* pRenderer = pApplication != nullptr ? pApplication->GetRenderer() : nullptr;
        CTexture* pTexture = pRenderer != nullptr ? pRenderer->CreateTexture() : new CTexture();
        oIter = AddResource(pTexture, _strName);
    }
    return CTypedResourceHandle<CTexture>(oIter);
}

CResourceHandle CResourceManager::GetLoadedResource(const Base::CString& _strName)
{
    CResourceIterator oIter = FindEntry(_strName);
    return oIter != m_Resources.end() ? CResourceHandle(oIter) : CResourceHandle();
}

void CResourceManager::RenameResource(const CResourceHandle& _Resource, const Base::CString& _strNewName)
{
    IResource* pResource = _Resource.IsValidHandle() ? _Resource.GetResource() : nullptr;
    if (pResource == nullptr)
        return;
    const Base::CString strOldKey = pResource->GetName().ToUpper();
    const Base::CString strNewKey = _strNewName.ToUpper();
    if (strOldKey == strNewKey)
        return;

    // Another resource known under the new name keeps its entry in the list
    // and its handles, which release through that entry, not through the
    // name: only the name moves, and no count does, or the counts taken over
    // would never be given back.
    m_ResourceMap[strNewKey] = _Resource.m_oIter;
    pResource->SetName(_strNewName);
    // A resource loaded from a file stays known under the file's name, so a
    // second request for the file finds it instead of loading a new copy.
    // It may later take another file name (asked for as a file under its
    // new name, or saved elsewhere): the kept name goes with it all the same.
    if (strOldKey == FileNameKey(*pResource))
    {
        std::vector<Base::CString>& Kept = m_KeptNames[pResource];
        if (std::find(Kept.begin(), Kept.end(), strOldKey) == Kept.end())
            Kept.push_back(strOldKey);
        return;
    }
    auto oOld = m_ResourceMap.find(strOldKey);
    if (oOld != m_ResourceMap.end() && oOld->second == _Resource.m_oIter)
        m_ResourceMap.erase(oOld);
}

void CResourceManager::ReleaseResource(CResourceIterator _pResource)
{
    IResource* pResource = *_pResource;
    BASE_ASSERT(!(*_pResource)->IsStillUsed());

    // A rename or an import may have pointed the name at another entry since;
    // that entry keeps its name.
    std::vector<Base::CString> Keys = {pResource->GetName().ToUpper(), FileNameKey(*pResource)};
    if (auto oKept = m_KeptNames.find(pResource); oKept != m_KeptNames.end())
    {
        Keys.insert(Keys.end(), oKept->second.begin(), oKept->second.end());
        m_KeptNames.erase(oKept);
    }
    for (const Base::CString& strKey : Keys)
    {
        auto oName = m_ResourceMap.find(strKey);
        if (oName != m_ResourceMap.end() && oName->second == _pResource)
            m_ResourceMap.erase(oName);
    }
    m_Resources.erase(_pResource);

    Base::CString strStreamKey;
    const bool bStreamed = pResource->IsStreamed();
    if (bStreamed)
    {
        strStreamKey = pResource->GetFileName().GetFullFileName().ToUpper();
        Base::Assert(m_OpenedStreamMap.find(strStreamKey) != m_OpenedStreamMap.end(),
                     "oIter != m_OpenedStreamMap.End()", "", 0);
    }

    // Deleting may drop handles the resource holds and so re-enter here; the
    // containers are consistent by now.
    delete pResource;

    if (bStreamed)
    {
        auto oFile = m_OpenedStreamMap.find(strStreamKey);
        if (oFile != m_OpenedStreamMap.end() && !oFile->second->IsStillUsed())
            m_OpenedStreamMap.erase(oFile);
    }
}
} // namespace Engine

namespace Engine
{
void CResourceManager::RegisterLoadCommand()
{
    if (m_bLoadCommandRegistered)
        return;
    m_bLoadCommandRegistered = m_Commands.Add(std::make_unique<CLoadResourceCommandFactory>());
}

void CResourceManager::UnregisterLoadCommand()
{
    if (!m_bLoadCommandRegistered)
        return;
    m_Commands.Release();
    m_bLoadCommandRegistered = false;
}
} // namespace Engine
