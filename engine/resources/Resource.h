// The base of everything loaded from a data file. Resources are owned by the
// resource manager and reached through counted handles (ResourceHandle.h); the
// count lives here, in the IManaged base.
#pragma once

#include <list>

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

    bool IsStreamed() const { return m_bStreamed; }
    bool IsLoadRequested() const { return m_bLoadRequested; }
    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded();

private:
    friend class CResourceManager;

    Base::CString m_strName;
    bool m_bStreamed = false;
    bool m_bLoadRequested = false;
    bool m_bLoaded = false;
};

// Entries never move while they exist: handles keep iterators on them.
using CResourceList = std::list<IResource*>;
using CResourceIterator = CResourceList::iterator;
} // namespace Engine
