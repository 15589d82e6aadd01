/*
 * Keeps the saver types by file extension and passes each call on to one info map, which is given
 * the saver's report texts. Init registers the rows handed to the constructor and Shutdown
 * unregisters those same rows, so a type added through AddResourceSaverFactory needs its own
 * remove call.
 */
#include "engine/resources/ResourceSaverManager.h"

namespace Engine
{
namespace
{
// Filled in by position, so the order must follow the members of CTexts.
const CResourceInfoMap::CTexts kTexts = {
    "m_ResourceSaverInfo.Find(_extension) == m_ResourceSaverInfo.End()",
    "Saver for this extension already exists!",
    "oIter != m_ResourceSaverInfo.End()",
    "m_ResourceSaverInfo.IsEmpty()",
    "someone called AddResourceSaverFactory without calling RemoveResourceSaverFactory",
};
} // namespace

// The span is a view of the rows and no copy: the table must stay alive until Shutdown has read it
// again.
CResourceSaverManager::CResourceSaverManager(std::span<const CResourceTypeRow> _EngineTypes)
    : m_EngineTypes(_EngineTypes), m_ResourceSaverInfo(kTexts)
{
}

CResourceSaverManager::~CResourceSaverManager() = default;

bool CResourceSaverManager::Init()
{
    m_ResourceSaverInfo.Register(m_EngineTypes, true);
    return true;
}

void CResourceSaverManager::Shutdown()
{
    m_ResourceSaverInfo.Unregister(m_EngineTypes);
}

void CResourceSaverManager::AddResourceSaverFactory(const Base::CCRCString& _extension,
                                                      CResourceInfo* _pInfo)
{
    m_ResourceSaverInfo.Add(_extension, _pInfo);
}

void CResourceSaverManager::RemoveResourceSaverFactory(const Base::CCRCString& _extension)
{
    m_ResourceSaverInfo.Remove(_extension);
}

CResourceInfo* CResourceSaverManager::FindInfo(const Base::CCRCString& _Extension) const
{
    return m_ResourceSaverInfo.Find(_Extension);
}

CResourceInfo* CResourceSaverManager::FindInfo(const Base::CFileName& _FileName) const
{
    return m_ResourceSaverInfo.Find(GetExtensionKey(_FileName));
}

bool CResourceSaverManager::HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const
{
    const CResourceInfo* pInfo = FindInfo(_FileName);
    // Written in both cases, so the caller's flag becomes false for an unknown extension and keeps
    // no earlier value.
    if (_pHasHeader != nullptr)
        *_pHasHeader = pInfo != nullptr && pInfo->m_bHasHeader;
    return pInfo != nullptr;
}

size_t CResourceSaverManager::DetachInfo(const Base::CCRCString& _Extension)
{
    return m_ResourceSaverInfo.Detach(_Extension);
}
} // namespace Engine
