/*
 * Gives the loader side its registry by forwarding to a CResourceInfoMap, with texts that word its
 * reports for loaders. Init must run before the engine's types can be found, and Shutdown expects
 * entries added by others to have been removed by then.
 */
#include "engine/resources/ResourceLoaderManager.h"

namespace Engine
{
namespace
{
// Filled by position, so the order must follow the members of CTexts: two texts for a duplicate,
// one for a missing entry, two for leftovers.
const CResourceInfoMap::CTexts kTexts = {
    "m_ResourceInfo.Find(_extension) == m_ResourceInfo.End()",
    "Loader for this extension already exists!",
    "oIter != m_ResourceInfo.End()",
    "m_ResourceInfo.IsEmpty()",
    "someone called AddResourceLoaderFactory without calling RemoveResourceLoaderFactory",
};
} // namespace

CResourceLoaderManager::CResourceLoaderManager(std::span<const CResourceTypeRow> _EngineTypes)
    : m_EngineTypes(_EngineTypes), m_ResourceInfo(kTexts)
{
}

CResourceLoaderManager::~CResourceLoaderManager() = default;

bool CResourceLoaderManager::Init()
{
    // False selects the rows' loader factories. A row without one is reported but does not make
    // Init fail.
    m_ResourceInfo.Register(m_EngineTypes, false);
    return true;
}

void CResourceLoaderManager::Shutdown()
{
    m_ResourceInfo.Unregister(m_EngineTypes);
}

void CResourceLoaderManager::AddResourceLoaderFactory(const Base::CCRCString& _extension,
                                                      CResourceInfo* _pInfo)
{
    m_ResourceInfo.Add(_extension, _pInfo);
}

void CResourceLoaderManager::RemoveResourceLoaderFactory(const Base::CCRCString& _extension)
{
    m_ResourceInfo.Remove(_extension);
}

CResourceInfo* CResourceLoaderManager::FindInfo(const Base::CCRCString& _Extension) const
{
    return m_ResourceInfo.Find(_Extension);
}

CResourceInfo* CResourceLoaderManager::FindInfo(const Base::CFileName& _FileName) const
{
    return m_ResourceInfo.Find(GetExtensionKey(_FileName));
}

bool CResourceLoaderManager::HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const
{
    const CResourceInfo* pInfo = FindInfo(_FileName);
    // Written even when no info is found, as false, so the caller's flag is never left unset; null
    // means the caller does not want it.
    if (_pHasHeader != nullptr)
        *_pHasHeader = pInfo != nullptr && pInfo->m_bHasHeader;
    return pInfo != nullptr;
}

size_t CResourceLoaderManager::DetachInfo(const Base::CCRCString& _Extension)
{
    return m_ResourceInfo.Detach(_Extension);
}

void CResourceLoaderManager::FindInfosByType(const Base::CString& _strType,
                                             Base::CArray<CResourceInfo*>& _Infos) const
{
    m_ResourceInfo.FindByType(_strType, _Infos);
}
} // namespace Engine
