// The loader registry: file extension -> type description with the loader
// that reads files of that extension. The engine's own types are registered
// by Init; other subsystems add theirs after the resource manager started
// and remove them before it shuts down.
#pragma once

#include <span>

#include "base/Array.h"
#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceInfoMap.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CResourceLoaderManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceLoaderManager, Base::IUncopyable)
public:
    // The rows Init registers and Shutdown removes: the engine's own by default.
    explicit CResourceLoaderManager(
        std::span<const CResourceTypeRow> _EngineTypes = GetEngineLoaderTypes());
    virtual ~CResourceLoaderManager();

    virtual bool Init();
    virtual void Shutdown();

    // The registry owns the info from now on.
    void AddResourceLoaderFactory(const Base::CCRCString& _extension, CResourceInfo* _pInfo);
    void RemoveResourceLoaderFactory(const Base::CCRCString& _extension);

    // Extensions are keyed exactly as spelled: "PNG" is not "png".
    CResourceInfo* FindInfo(const Base::CCRCString& _Extension) const;
    CResourceInfo* FindInfo(const Base::CFileName& _FileName) const;
    // Whether the file's extension has an entry; _pHasHeader (may be null)
    // receives the entry's header flag, false without an entry.
    bool HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const;
    size_t DetachInfo(const Base::CCRCString& _Extension);
    // Appends every info of the type name (exact case), in ascending key order.
    void FindInfosByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const;

    size_t GetInfoCount() const { return m_ResourceInfo.GetSize(); }

private:
    std::span<const CResourceTypeRow> m_EngineTypes;
    CResourceInfoMap m_ResourceInfo;
};
} // namespace Engine
