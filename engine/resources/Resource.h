// The base of everything loaded from a data file. Resources are owned by the
// resource manager and reached through counted handles (ResourceHandle.h); the
// count lives here, in the IManaged base.
#pragma once

#include <list>

#include "base/Event.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Engine
{
class IResource : public Base::IManaged
{
    BASE_DECLARE_TYPE(IResource, Base::IUncopyable)
public:
    IResource() = default;
    virtual ~IResource() = default;

    // No resource class overrides it; kept so derived classes' own virtual
    // operations come after it.
    virtual void OnResourceHook() {}

    const Base::CString& GetName() const { return m_strName; }
    // Only the resource manager names resources.
    void SetName(const Base::CString& _strName) { m_strName = _strName; }
    // As the requester named it, before any mapping onto the data folder;
    // empty for resources made at run time.
    const Base::CFileName& GetFileName() const { return m_FileName; }
    void SetFileName(const Base::CFileName& _FileName) { m_FileName = _FileName; }

    bool IsStreamed() const { return m_bStreamed; }
    bool IsLoadRequested() const { return m_bLoadRequested; }
    bool IsLoaded() const { return m_bLoaded; }
    // Its load threw, or a file it asked for while loading failed: the
    // resource holds nothing, or not all it names. Set once and kept; it is
    // never loaded again while it lives.
    bool IsLoadFailed() const { return m_bLoadFailed; }
    // Sets the flag, then raises the Loaded event, also when it was set already.
    void SetLoaded();

    // Subscribers must leave before they let go of their handles.
    void RegisterToEventLoaded(Base::CEventSubscriber<void()>* _pSubscriber)
    {
        m_EventLoaded.AddSubscriber(_pSubscriber);
    }
    void UnregisterFromEventLoaded(Base::CEventSubscriber<void()>* _pSubscriber)
    {
        m_EventLoaded.RemoveSubscriber(_pSubscriber);
    }

private:
    friend class CResourceManager;

    Base::CEvent<void()> m_EventLoaded;
    Base::CString m_strName;
    Base::CFileName m_FileName;
    bool m_bStreamed = false;
    bool m_bLoadRequested = false;
    bool m_bLoaded = false;
    bool m_bLoadFailed = false;
};

// Entries never move while they exist: handles keep iterators on them.
using CResourceList = std::list<IResource*>;
using CResourceIterator = CResourceList::iterator;
} // namespace Engine
