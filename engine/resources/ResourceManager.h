// The one owner of every resource of the running program. It keeps each
// resource in one list and knows it under a case-insensitive name; handles
// count the references and call back here when the last one goes. Files are
// found by name under the data folder through the loader of their extension,
// loaded at once or queued and run within a per-frame budget.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/CRC32.h"
#include "base/CommandFactorySet.h"
#include "base/DirName.h"
#include "base/FileName.h"
#include "base/StreamReader.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "base/Uncopyable.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourceLoader.h"

namespace Base
{
class CFile;
class CStreamWriter;
class CCommandFactory;
} // namespace Base

namespace Engine
{
class CMasterFileData;
class CResourceImporterManager;
class CResourceImporterOptions;
class CResourceInfo;
class CResourceLoaderManager;
class CResourceSaverManager;
class CTexture;

namespace Detail
{
// Resource classes with a static Create (for instance one that makes a class
// derived from T) are made through it; others with a plain new.
template <class T>
IResource* CreateResourceObject()
{
    if constexpr (requires { T::Create(); })
        return T::Create();
    else
        return new T();
}
} // namespace Detail

// One queued load. Its handle keeps the resource alive while it waits; a
// load from a caller's stream or buffer keeps a reader on it.
class CResourceLoadRequest
{
public:
    Base::CStreamReader m_Reader;
    CResourceHandle m_Handle;
    uint32_t m_uLength = 0;
    CResourceInfo* m_pInfo = nullptr;
    // Set for loads from the caller's data: a reader over memory names no
    // stream, and must not fall back to the file.
    bool m_bFromReader = false;
};

class CResourceManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceManager, Base::IUncopyable)
public:
    // The longest a frame's update keeps starting queued loads.
    static constexpr uint64_t kLoadBudgetMilliseconds = 16;

    CResourceManager();
    // Resources still listed are not deleted: leaving any is a fault that the
    // shutdown reports. Whatever the shutdown did not free goes here, in the
    // same order.
    virtual ~CResourceManager();

    // Creates and starts the registries, offers the "LoadResource" command
    // and requests the master file when one is named.
    virtual bool Init();
    // Drops the manager's own handles and queue, then ends the program when
    // any resource is still held; finally deletes the registries.
    virtual void Shutdown();

    // Registries handed in before Init (for instance with rows of one's own)
    // are kept by Init instead of the engine's.
    void SetLoaderManager(std::unique_ptr<CResourceLoaderManager> _pLoaders);
    void SetSaverManager(std::unique_ptr<CResourceSaverManager> _pSavers);

    void SetDataFolder(const Base::CDirName& _DataFolder) { m_DataFolder = _DataFolder; }
    const Base::CDirName& GetDataFolder() const { return m_DataFolder; }
    void SetCheckLevel(ResourceCheck::Type _Level) { m_CheckLevel = _Level; }
    ResourceCheck::Type GetCheckLevel() const { return m_CheckLevel; }
    void SetMasterFileName(const Base::CFileName& _FileName) { m_MasterFileName = _FileName; }
    const CTypedResourceHandle<CMasterFileData>& GetMasterFile() const { return m_MasterFile; }
    void SetDeferredLoading(bool _bDeferred) { m_bDeferredLoading = _bDeferred; }
    bool IsDeferredLoading() const { return m_bDeferredLoading; }
    // True while deferred loading is on and loads wait in the queue.
    bool IsLoading() const { return m_bDeferredLoading && !m_LoadRequests.empty(); }
    // How often a failure marked a waiting load failed, for tests.
    uint64_t GetWaitingLoadsMarked() const { return m_uWaitingLoadsMarked; }
    size_t GetQueuedCount() const { return m_LoadRequests.size(); }

    // Runs queued loads from the front: at least one, and no new one once the
    // budget has passed since the call began. The frame time is not used.
    // A load that fails is reported naming its file and marked failed, with
    // the loads waiting for it; the others go on.
    virtual void Update(float _fDeltaTime);

    // The registries, owned; null until Init creates them.
    CResourceLoaderManager* GetLoaderManager() const { return m_pLoaderManager.get(); }
    CResourceSaverManager* GetSaverManager() const { return m_pSaverManager.get(); }
    CResourceImporterManager* GetImporterManager() const { return m_pImporterManager.get(); }

    static Base::CCRCString GetExtensionID(const Base::CFileName& _FileName);
    // The directory's first part replaced by the data folder, when one is set
    // and the directory is relative; other names are returned unchanged.
    Base::CFileName MapToDataFolder(const Base::CFileName& _FileName) const;
    // Whether a name from data, scripts or commands stays below its root:
    // relative, without drive, network root or ".." part. A refused name is
    // reported with the operation's text.
    static bool IsConfinedName(const Base::CFileName& _FileName, const char* _szOperation);

    // Whether LoadResource would have to open the file and finds neither it
    // nor a file of its type in another format: a name from data that points
    // nowhere, told by whoever read it while it still knows where it stands.
    // False for a resource already requested, and for a name it would refuse.
    bool IsFileMissing(const Base::CFileName& _FileName) const;
    // What stops a valid name handed in from outside the data (a script's
    // argument) from giving a resource of class _Type (any class when
    // null), read whole or opened as a stream: outside the data folder, of
    // no known type, of another class, or missing. Empty when nothing does.
    // Nothing is loaded, queued or reported.
    Base::CString GetRequestProblem(const Base::CFileName& _FileName, Base::CTypeID _Type, bool _bStreamed = false);
    // A handle on the resource of that name, loaded at once or queued; an
    // invalid handle for an invalid or refused name, and for a resource that
    // a running load asks for while its own load has not finished (a
    // cycle). Fatal when the extension has no loader.
    CResourceHandle LoadResource(const Base::CFileName& _FileName);
    // Runs the queued load of the resource now, as the queue's update would
    // at its front: what the load asks for is queued ahead of it, and it is
    // marked loaded once that has run. A load that fails leaves the
    // resource requested, unloaded, marked failed and out of the queue.
    // Nothing when the resource's load is not waiting to run.
    void RunQueuedLoad(const CResourceHandle& _Resource);
    // Runs the queued load of the resource now and, after it, everything it
    // asked for, so that the resource is loaded or failed on return (failed
    // too when a file it asked for failed). Nothing while a load runs.
    void FinishQueuedLoad(const CResourceHandle& _Resource);
    // Runs the queue from its front until no load that has begun still
    // waits for what it asked for: a load run out of turn may ask for one of
    // those, which would read as a cycle.
    void FinishStartedLoads();
    // Loads data the caller already holds through the loader of the key.
    CResourceHandle LoadResourceFromStream(const Base::CString& _strName, const Base::CFileName& _FileName,
                                           Base::CStreamReader& _Reader, const Base::CCRCString& _Extension,
                                           uint32_t _uLength);
    // A resource that reads from its open file while it plays; the file is
    // opened once per name and closed with the last resource using it.
    CResourceHandle LoadStreamedResource(const Base::CFileName& _FileName);
    CResourceHandle ImportResource(CResourceImporterOptions* _pOptions);

    // Writes the resource with its header and returns the body's CRC, which
    // the master file records. Throws Base::CFileException, keeping the old
    // file, when the file cannot be written or the name is refused.
    Base::CCRC32 SaveResource(const CResourceHandle& _Resource, const Base::CFileName& _FileName);
    void SaveResourceToStream(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer,
                              const Base::CCRCString& _Extension);

    // The resource known under the name (any letter case), or a new empty one
    // of class T, neither requested nor loaded. A known resource of another
    // class is reported and gives an invalid handle.
    template <class T>
    CTypedResourceHandle<T> GetNamedResource(const Base::CString& _strName)
    {
        CResourceIterator oIter = FindEntry(_strName);
        if (oIter == m_Resources.end())
            oIter = AddResource(Detail::CreateResourceObject<T>(), _strName);
        return CTypedResourceHandle<T>(oIter);
    }

    // The texture known under the name, or a new empty one made by the
    // application's renderer so it can later hold device pixels (a plain
    // texture while there is no renderer). A known resource of another class
    // is reported and gives an invalid handle.
    CTypedResourceHandle<CTexture> GetOrCreateTexture(const Base::CString& _strName);

    // A handle on the resource known under the name, or an invalid handle;
    // never creates anything.
    CResourceHandle GetLoadedResource(const Base::CString& _strName);
    // The name finds this resource from now on; a resource that held it
    // stays alive for its own handles. A change of letter case only changes
    // nothing.
    void RenameResource(const CResourceHandle& _Resource, const Base::CString& _strNewName);

    // Frees a resource whose last reference is gone; only handles call it.
    void ReleaseResource(CResourceIterator _pResource);

    bool IsListEnd(const CResourceIterator& _oIter) const { return _oIter == m_Resources.end(); }
    size_t GetResourceCount() const { return m_Resources.size(); }
    size_t GetOpenedStreamCount() const { return m_OpenedStreamMap.size(); }

protected:
    CResourceIterator FindEntry(const Base::CString& _strName);
    // Takes ownership; the new entry goes to the front of the list.
    CResourceIterator AddResource(IResource* _pResource, const Base::CString& _strName);

    // Queues a load unless the resource is queued already. A request made
    // while another runs goes in front of the one running; one already
    // queued further back is moved there, so nothing is marked loaded before
    // what it asked for.
    void QueueRequest(const CResourceLoadRequest& _Request);
    // Runs the request's loader; the push-front flag is set meanwhile.
    void RunRequest(CResourceLoadRequest& _Request);
    // Runs the request at the queue's front: its load, or, once what the
    // load asked for has run, its end.
    void RunFrontRequest();
    // Marks the resource failed. A queued one is reported here, once and
    // naming the file, and the queued loads waiting for it are marked too;
    // a load at once is told by the caller it throws to.
    void OnLoadFailed(IResource& _Resource, const Base::CString& _strFailure, bool _bQueued);
    // Marks failed every load that now waits for _Failed: those running and
    // those begun that wait in the queue for what they asked for.
    void FailWaitingLoads(const IResource& _Failed);
    void ReportFailure(const IResource& _Resource, const Base::CString& _strFailure, bool _bMaster);
    // The failure last told of each file (by FileNameKey), until it loads.
    std::map<Base::CString, Base::CString> m_ToldFailures;
    // Runs a load at once within the loading scope of the resource.
    template <class TLoad>
    void RunAtOnce(IResource& _Resource, TLoad&& _Load);
    // Removes the request of that resource from wherever it stands.
    void EraseRequest(const CResourceHandle& _Handle);
    Base::CCRC32 GetMasterCRC(const Base::CFileName& _FileName) const;
    // The upper-cased full file name the resource was loaded from; empty for
    // one made without a file.
    static Base::CString FileNameKey(const IResource& _Resource);
    // Reports a request, made by a running load, for a resource whose own
    // load has not finished: a cycle in the files' dependencies. The asker
    // then gets no handle, so the cycle ends there (neither loaded again nor
    // held by its own dependency) and the rest loads. True when reported.
    bool ReportCycle(const IResource* _pResource);

    // The loads running now, outermost first, while a loader runs.
    class CLoadingScope
    {
    public:
        CLoadingScope(std::vector<IResource*>& _Loading, IResource* _pResource) : m_Loading(_Loading)
        {
            m_Loading.push_back(_pResource);
        }
        ~CLoadingScope() { m_Loading.pop_back(); }
        CLoadingScope(const CLoadingScope&) = delete;
        CLoadingScope& operator=(const CLoadingScope&) = delete;

    private:
        std::vector<IResource*>& m_Loading;
    };
    void RegisterLoadCommand();
    void UnregisterLoadCommand();
    // The one teardown order, shared by Shutdown and the destructor: the
    // command, the manager's own references, the check for leftovers (only
    // when asked), the opened files, then the registries.
    void Teardown(bool _bRequireNoResources);

    std::unique_ptr<CResourceLoaderManager> m_pLoaderManager;
    std::unique_ptr<CResourceSaverManager> m_pSaverManager;
    std::unique_ptr<CResourceImporterManager> m_pImporterManager;
    uint32_t m_uLogSystem = 0;
    // Keyed by the upper-cased name.
    std::map<Base::CString, CResourceIterator> m_ResourceMap;
    // The file names renamed resources are still known under, besides their
    // own name and file name: erased with them.
    std::unordered_map<const IResource*, std::vector<Base::CString>> m_KeptNames;
    CResourceList m_Resources;
    // Keyed by the upper-cased full file name as requested.
    std::map<Base::CString, std::unique_ptr<Base::CFile>> m_OpenedStreamMap;
    std::list<CResourceLoadRequest> m_LoadRequests;
    // Each queued request by its resource (one each): a file naming many
    // resources asks whether each is queued, and moves it, at once.
    std::unordered_map<const IResource*, std::list<CResourceLoadRequest>::iterator> m_QueuedRequests;
    // The loads begun that wait in the queue for what they asked for, each
    // held by its request: a failure marks them without a walk over the
    // whole queue, which a file naming many failing files would make once
    // per file.
    std::unordered_set<IResource*> m_WaitingLoads;
    // Those of them no failure has marked yet, as they began waiting.
    std::vector<IResource*> m_UnmarkedWaitingLoads;
    std::vector<IResource*> m_Loading;
    Base::CDirName m_DataFolder;
    ResourceCheck::Type m_CheckLevel = ResourceCheck::None;
    CTypedResourceHandle<CMasterFileData> m_MasterFile;
    Base::CFileName m_MasterFileName;
    bool m_bLoadCommandRegistered = false;
    // The "LoadResource" factory, out of the command registry at Shutdown.
    Base::CCommandFactorySet m_Commands;
    // Counts requests put in front of a running one, to tell whether it
    // asked for anything.
    uint64_t m_uFrontInsertions = 0;
    uint64_t m_uWaitingLoadsMarked = 0;
    bool m_bDeferredLoading = true;
    bool m_bPushFront = false;
};

// The one way handles, loaders and the rest of the engine reach the running
// manager: the newest one constructed and not yet destroyed. A manager is not
// tied to an application, so it runs (and is tested) on its own. Asking while
// none exists is a fatal error: nothing can hold a resource without one.
CResourceManager& GetResourceManager();
// Whether a manager exists, for code that has something to do without one.
bool HasResourceManager();
} // namespace Engine
