// The saver registry: file extension -> type description with the saver
// that writes files of that extension.
#pragma once

#include "engine/resources/ResourceTypeRegistry.h"

namespace Engine
{
class CResourceSaverManager : public CResourceTypeRegistry
{
    BASE_DECLARE_TYPE(CResourceSaverManager, CResourceTypeRegistry)
public:
    // The rows Init registers and Shutdown removes: the engine's own by default.
    explicit CResourceSaverManager(std::span<const CResourceTypeRow> _EngineTypes = GetEngineSaverTypes())
        : CResourceTypeRegistry(Kind::Saver, _EngineTypes)
    {
    }

    // The registry owns the info from now on.
    void AddResourceSaverFactory(const Base::CCRCString& _extension, CResourceInfo* _pInfo)
    {
        Add(_extension, _pInfo);
    }
    void RemoveResourceSaverFactory(const Base::CCRCString& _extension) { Remove(_extension); }
};
} // namespace Engine
