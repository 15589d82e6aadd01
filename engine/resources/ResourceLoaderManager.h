// The loader registry: file extension -> type description with the loader
// that reads files of that extension.
#pragma once

#include "engine/resources/ResourceTypeRegistry.h"

namespace Engine
{
class CResourceLoaderManager : public CResourceTypeRegistry
{
    BASE_DECLARE_TYPE(CResourceLoaderManager, CResourceTypeRegistry)
public:
    // The rows Init registers and Shutdown removes: the engine's own by default.
    explicit CResourceLoaderManager(std::span<const CResourceTypeRow> _EngineTypes = GetEngineLoaderTypes())
        : CResourceTypeRegistry(Kind::Loader, _EngineTypes)
    {
    }

    // The registry owns the info from now on.
    void AddResourceLoaderFactory(const Base::CCRCString& _extension, CResourceInfo* _pInfo)
    {
        Add(_extension, _pInfo);
    }
    void RemoveResourceLoaderFactory(const Base::CCRCString& _extension) { Remove(_extension); }

    // Appends every info of the type name (exact case), in ascending key order.
    void FindInfosByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const
    {
        FindByType(_strType, _Infos);
    }
};
} // namespace Engine
