// The one owner of every resource of the running program. It keeps each
// resource in one list and knows it under a case-insensitive name; handles
// count the references and call back here when the last one goes.
#pragma once

#include <map>

#include "base/DirName.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CResourceLoaderManager;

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

class CResourceManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceManager, Base::IUncopyable)
public:
    CResourceManager();
    // Resources still listed are not deleted: leaving any is a fault that the
    // shutdown reports.
    virtual ~CResourceManager();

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

    // A handle on the resource known under the name, or an invalid handle;
    // never creates anything.
    CResourceHandle GetLoadedResource(const Base::CString& _strName);

    // Started by the application's start-up queue; false keeps the queue
    // waiting on this step.
    virtual bool Init();
    virtual void Shutdown();
    // Runs the loads queued since the last frame.
    virtual void Update(float _fDeltaTime);

    void SetCheckLevel(ResourceCheck::Type _Level) { m_CheckLevel = _Level; }
    ResourceCheck::Type GetCheckLevel() const { return m_CheckLevel; }
    void SetDataFolder(const Base::CDirName& _DataFolder) { m_DataFolder = _DataFolder; }
    const Base::CDirName& GetDataFolder() const { return m_DataFolder; }

    // Frees a resource whose last reference is gone; only handles call it.
    void ReleaseResource(CResourceIterator _pResource);

    // The loader registry, owned; null until the manager's start creates it.
    CResourceLoaderManager* GetLoaderManager() const { return m_pLoaderManager; }

    bool IsListEnd(const CResourceIterator& _oIter) const { return _oIter == m_Resources.end(); }
    size_t GetResourceCount() const { return m_Resources.size(); }

protected:
    CResourceIterator FindEntry(const Base::CString& _strName);
    // Takes ownership; the new entry goes to the front of the list.
    CResourceIterator AddResource(IResource* _pResource, const Base::CString& _strName);

    // Keyed by the upper-cased name.
    std::map<Base::CString, CResourceIterator> m_ResourceMap;
    CResourceList m_Resources;
    CResourceLoaderManager* m_pLoaderManager = nullptr;
    Base::CDirName m_DataFolder;
    ResourceCheck::Type m_CheckLevel = ResourceCheck::None;
};
} // namespace Engine
