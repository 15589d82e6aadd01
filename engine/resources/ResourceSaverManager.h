// The saver registry: file extension -> type description with the saver
// that writes files of that extension. The engine's own types are registered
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
class CResourceSaverManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceSaverManager, Base::IUncopyable)
public:
    // The rows Init registers and Shutdown removes: the engine's own by default.
    explicit CResourceSaverManager(
        std::span<const CResourceTypeRow> _EngineTypes = GetEngineSaverTypes());
    virtual ~CResourceSaverManager();

    virtual bool Init();
    virtual void Shutdown();

    // The registry owns the info from now on.
    void AddResourceSaverFactory(const Base::CCRCString& _extension, CResourceInfo* _pInfo);
    void RemoveResourceSaverFactory(const Base::CCRCString& _extension);

    // Extensions are keyed exactly as spelled: "PNG" is not "png".
    CResourceInfo* FindInfo(const Base::CCRCString& _Extension) const;
    CResourceInfo* FindInfo(const Base::CFileName& _FileName) const;
    // Whether the file's extension has an entry; _pHasHeader (may be null)
    // receives the entry's header flag, false without an entry.
    bool HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const;
    size_t DetachInfo(const Base::CCRCString& _Extension);

    size_t GetInfoCount() const { return m_ResourceSaverInfo.GetSize(); }

private:
    std::span<const CResourceTypeRow> m_EngineTypes;
    CResourceInfoMap m_ResourceSaverInfo;
};
} // namespace Engine
